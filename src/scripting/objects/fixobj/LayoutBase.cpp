/*
 * Converts between script values and the packed 4-byte elements of a record, and gives a layout
 * its size, lookup and hash. writeDefaults() sends each item's default through writeValue(), which
 * checks the shape against the item and hands single elements to storeElement(). readElement() is
 * the reverse path and switches on the same type codes, so both switches have to change together.
 */
#include "scripting/objects/fixobj/LayoutBase.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace kobu::fixobj
{

LayoutBase::MemoryLayoutItem::MemoryLayoutItem (Allocator::Ptr allocatorToUse, const juce::Identifier& itemId, int itemType,
                                                int itemOffset, int itemNumElements, const juce::var& itemDefault)
    : id (itemId), type (itemType), offset (itemOffset), numElements (itemNumElements),
      defaultValue (itemDefault), allocator (std::move (allocatorToUse))
{
}

int LayoutBase::MemoryLayoutItem::getByteSize() const noexcept
{
    // Has to agree with the offset step in Factory::buildLayout(), which also skips invalid
    // members.
    return type == Invalid ? 0 : 4 * numElements;
}

void LayoutBase::MemoryLayoutItem::writeValue (juce::uint8* block, const juce::var& value) const
{
    if (block == nullptr || type == Invalid)
        return;

    if (numElements == 1)
    {
        // A one-element array in the prototype ({ x: [5] }) is a scalar member with that default.
        if (auto* values = value.getArray())
        {
            if (values->size() == 1)
                storeElement (block + offset, type, values->getReference (0));
        }
        else
        {
            storeElement (block + offset, type, value);
        }

        return;
    }

    // A member of 3 elements at offset 8 writes at 8, 12 and 16. An array of another length leaves
    // all of them as they were.
    if (auto* values = value.getArray(); values != nullptr && values->size() == numElements)
        for (int i = 0; i < numElements; ++i)
            storeElement (block + offset + 4 * i, type, values->getReference (i));
}

void LayoutBase::MemoryLayoutItem::storeElement (juce::uint8* address, int type, const juce::var& value) noexcept
{
    switch (type)
    {
        case Integer:
        {
            juce::int32 v = 0;

            if (value.isDouble())
            {
                // A double outside the 32-bit range (or NaN) would make the cast undefined.
                const auto d = (double) value;
                // 3.9 gives 3, -3.9 gives -3 and 3e9 gives 2147483647.
                v = std::isnan (d) ? 0
                  : d <= (double) std::numeric_limits<juce::int32>::min() ? std::numeric_limits<juce::int32>::min()
                  : d >= (double) std::numeric_limits<juce::int32>::max() ? std::numeric_limits<juce::int32>::max()
                  : (juce::int32) d;
            }
            else
            {
                v = (juce::int32) (juce::int64) value;
            }

            // memcpy works at any alignment of the address and respects the aliasing rules.
            std::memcpy (address, &v, sizeof (v));
            break;
        }

        case Boolean:
        {
            // True is stored as the same bytes whatever value it came from, which matters to
            // Factory::compare(), as it compares memory.
            const juce::int32 v = (bool) value ? 1 : 0;
            std::memcpy (address, &v, sizeof (v));
            break;
        }

        case Float:
        {
            const auto v = (float) (double) value;
            std::memcpy (address, &v, sizeof (v));
            break;
        }

        default:
            break;
    }
}

juce::var LayoutBase::MemoryLayoutItem::readElement (const juce::uint8* address, int type) noexcept
{
    switch (type)
    {
        case Integer:
        {
            juce::int32 v;
            std::memcpy (&v, address, sizeof (v));
            return (int) v;
        }

        case Boolean:
        {
            juce::int32 v;
            std::memcpy (&v, address, sizeof (v));
            return v != 0;
        }

        case Float:
        {
            float v;
            std::memcpy (&v, address, sizeof (v));
            // 0.1 stored as a float comes back as about 0.10000000149.
            return (double) v;
        }

        default:
            return {};
    }
}

//==============================================================================
LayoutBase::~LayoutBase()
{
    // Cleared first, so that weak references to this layout give null before its items and
    // allocator go.
    masterReference.clear();

    for (int i = items.size(); --i >= 0;)
        items.remove (i);

    allocator = nullptr;
}

int LayoutBase::computeLayoutHash (const MemoryLayoutItem::List& items)
{
    // A single int member named a gives the text "a0" and the hash 31 * 97 + 48 = 3055. Offsets
    // and element counts are left out, so { a: 1 } and { a: [1, 2] } share a hash, and code that
    // copies or compares whole records has to check the size as well.
    juce::String text;

    for (auto* item : items)
        text << item->id.toString() << item->type;

    juce::uint32 hash = 0;

    for (auto t = text.getCharPointer(); ! t.isEmpty();)
        hash = 31u * hash + (juce::uint32) t.getAndAdvance();

    return (int) hash;
}

juce::int64 LayoutBase::getObjectSize() const noexcept
{
    juce::int64 size = 0;

    for (auto* item : items)
        size += item->getByteSize();

    return size;
}

LayoutBase::MemoryLayoutItem* LayoutBase::findItem (const juce::Identifier& id) const noexcept
{
    for (auto* item : items)
        if (item->id == id)
            return item;

    return nullptr;
}

void LayoutBase::writeDefaults (juce::uint8* block) const
{
    // The block is not cleared first: an item that stores nothing leaves its bytes as they are.
    for (auto* item : items)
        item->writeValue (block, item->defaultValue);
}

} // namespace kobu::fixobj
