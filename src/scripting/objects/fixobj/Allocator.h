#pragma once

#include <juce_core/juce_core.h>

namespace kobu::fixobj
{

/** The memory of fixed-layout records: zero-filled blocks, each starting on a 16-byte
    boundary, which stay where they are until the allocator itself goes.

    One allocator serves a factory and everything made from it (objects, arrays, stacks and
    their member references hold it), so a record's data pointer stays valid for as long as
    anything that can reach the record lives. Blocks are handed out on the thread that runs the
    script; nothing here takes a lock.
*/
class Allocator : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Allocator>;

    Allocator() = default;
    ~Allocator() override = default;

    /** A new block of numBytes zero-filled bytes on a 16-byte boundary (a request of 0 bytes
        or less gives null). Throws std::bad_alloc when the memory cannot be had.
    */
    juce::uint8* allocate (int numBytes);

    /** The number of blocks handed out so far. */
    int getNumBlocks() const noexcept               { return blocks.size(); }

private:
    struct Block
    {
        juce::HeapBlock<juce::uint8> memory;
        int numBytes = 0;
        int advance = 0;
    };

    juce::OwnedArray<Block> blocks;

    JUCE_DECLARE_NON_COPYABLE (Allocator)
};

} // namespace kobu::fixobj
