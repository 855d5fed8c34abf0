#include "scripting/objects/fixobj/Allocator.h"

namespace kobu::fixobj
{

juce::uint8* Allocator::allocate (int numBytes)
{
    if (numBytes <= 0)
        return nullptr;

    constexpr int alignment = 16;

    auto block = std::make_unique<Block>();
    block->memory.calloc ((size_t) numBytes + alignment);

    if (block->memory == nullptr)
        throw std::bad_alloc();

    // The advance is 1 to 16 bytes: a block that starts aligned is advanced by a full 16.
    const auto start = reinterpret_cast<juce::pointer_sized_uint> (block->memory.get());
    block->advance = alignment - (int) (start % alignment);
    block->numBytes = numBytes;

    auto* data = block->memory.get() + block->advance;
    blocks.add (block.release());
    return data;
}

} // namespace kobu::fixobj
