#pragma once

#include "scripting/objects/fixobj/Allocator.h"

namespace kobu::fixobj
{

/** The type code of a member of a fixed-layout record. An invalid member (a prototype value
    that is no number) occupies no memory.
*/
enum DataType
{
    Integer = 0,
    Boolean = 1,
    Float = 2,
    Invalid = 3
};

/** The memory layout of a fixed-layout record: an ordered list of typed members at fixed byte
    offsets, the allocator that holds the records' memory, and the hash that identifies the
    layout.

    Every element of a member takes 4 bytes: an int as a 32-bit two's-complement integer, a bool
    as a 32-bit integer holding 0 or 1, a float as an IEEE-754 single. Members follow each other
    in declaration order without padding, so native code that knows a layout (it recognises it
    by its hash) reads a record as a packed struct of 4-byte fields.

    The factory, the arrays and stacks, and every record share this base: a record copies the
    items, allocator and hash of the layout it belongs to and holds that layout weakly.
*/
class LayoutBase
{
public:
    /** One member of a layout: its name, type, offset, number of 4-byte elements and the
        value that a new record starts with.
    */
    struct MemoryLayoutItem : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<MemoryLayoutItem>;
        using List = juce::ReferenceCountedArray<MemoryLayoutItem>;

        MemoryLayoutItem (Allocator::Ptr allocatorToUse, const juce::Identifier& id, int type,
                          int offset, int numElements, const juce::var& defaultValue);

        /** The bytes the member takes in a record: 4 per element, none for an invalid type. */
        int getByteSize() const noexcept;

        /** Stores the value into this member of the record that starts at block: a scalar
            member takes any value but an array; a member of several elements takes only an
            array of exactly that many entries. Values of another shape store nothing.
        */
        void writeValue (juce::uint8* block, const juce::var& value) const;

        /** Converts and stores one element at the address: an int truncated toward zero (and
            limited to the 32-bit range), a bool as 1 or 0, a float rounded from the double.
            An invalid type stores nothing.
        */
        static void storeElement (juce::uint8* address, int type, const juce::var& value) noexcept;

        /** The element at the address as a script value: an int, a bool, a double, or void for
            an invalid type.
        */
        static juce::var readElement (const juce::uint8* address, int type) noexcept;

        const juce::Identifier id;
        const int type;
        const int offset;
        const int numElements;
        const juce::var defaultValue;
        const Allocator::Ptr allocator;
    };

    LayoutBase() = default;
    virtual ~LayoutBase();

    /** The hash of a layout: the string hash (h = 31 h + c over the code points, wrapping in
        32 bits) of every item's name followed by its type code in decimal. Empty gives 0.
    */
    static int computeLayoutHash (const MemoryLayoutItem::List& items);

    /** The sum of the members' sizes. */
    juce::int64 getObjectSize() const noexcept;

    /** The item of that name, or null. */
    MemoryLayoutItem* findItem (const juce::Identifier& id) const noexcept;

    /** Writes every item's default value into the record at block, in item order. */
    void writeDefaults (juce::uint8* block) const;

    Allocator::Ptr allocator;
    MemoryLayoutItem::List items;
    int layoutHash = 0;
    juce::String errorMessage;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (LayoutBase)
};

} // namespace kobu::fixobj
