#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** A fixed-capacity list for the voice and event bookkeeping of sound generators.

    It holds at most Capacity - 1 entries in an inline array, so nothing ever allocates. An
    insert into a full list writes into the spare last slot without counting it: the new entry
    is lost. Removal moves the last entry into the freed slot and resets the last slot, so the
    order is the insertion order only until the first removal.
*/
template <typename ElementType, int Capacity = 256>
class SynthStack
{
public:
    static constexpr int capacity = Capacity;

    /** Appends an entry (lost when the list is full). */
    void insert (const ElementType& e) noexcept
    {
        items[count] = e;
        count = juce::jmin (count + 1, Capacity - 1);
    }

    /** Appends an entry unless an equal one is in the list. */
    void insertIfAbsent (const ElementType& e) noexcept
    {
        if (! contains (e))
            insert (e);
    }

    /** Removes the entry at an index: the last entry takes its place. */
    void removeElement (int index) noexcept
    {
        if (! juce::isPositiveAndBelow (index, count))
            return;

        --count;
        items[index] = items[count];
        items[count] = ElementType();
    }

    /** Removes the first entry equal to e; returns whether there was one. */
    bool remove (const ElementType& e) noexcept
    {
        const int index = indexOf (e);

        if (index < 0)
            return false;

        removeElement (index);
        return true;
    }

    /** Removes every entry equal to e. */
    void removeAll (const ElementType& e) noexcept
    {
        for (int i = 0; i < count;)
        {
            if (items[i] == e)
                removeElement (i);
            else
                ++i;
        }
    }

    int indexOf (const ElementType& e) const noexcept
    {
        for (int i = 0; i < count; ++i)
            if (items[i] == e)
                return i;

        return -1;
    }

    bool contains (const ElementType& e) const noexcept        { return indexOf (e) >= 0; }

    /** Resets every counted entry and empties the list. */
    void clear() noexcept
    {
        for (int i = 0; i < count; ++i)
            items[i] = ElementType();

        count = 0;
    }

    /** Cuts the list to its first n entries. */
    void truncate (int n) noexcept
    {
        while (count > juce::jmax (0, n))
            items[--count] = ElementType();
    }

    int size() const noexcept                                   { return count; }
    bool isEmpty() const noexcept                               { return count == 0; }

    ElementType& operator[] (int index) noexcept                { return items[index]; }
    const ElementType& operator[] (int index) const noexcept    { return items[index]; }

    ElementType* begin() noexcept                               { return items; }
    ElementType* end() noexcept                                 { return items + count; }
    const ElementType* begin() const noexcept                   { return items; }
    const ElementType* end() const noexcept                     { return items + count; }

    /** The last entry; the list must not be empty. */
    ElementType& getLast() noexcept                             { return items[count - 1]; }

private:
    ElementType items[Capacity] {};
    int count = 0;
};

} // namespace kobu
