/*
 * Holds shift ranges in the object's own array until they outgrow it, then in a heap block that
 * replaces it. Entries are reached through data(), which picks the heap block once one exists, so
 * a pointer taken before growth is stale afterwards. Nothing here sorts; order is the caller's.
 */
#include "streaming/codec/NormalisationRangeList.h"

#include <algorithm>

namespace mavo
{

void NormalisationRangeList::ensureCapacity (int n)
{
    if (n <= capacity)
        return;

    juce::HeapBlock<NormalisationRange> newStorage ((size_t) n);
    // Copied before the swap, because data() switches to the new block as soon as heap holds it.
    std::copy (data(), data() + numUsed, newStorage.get());
    heap.swapWith (newStorage);
    capacity = n;
}

void NormalisationRangeList::add (const NormalisationRange& range)
{
    if (numUsed == capacity)
        ensureCapacity (capacity * 2);

    data()[numUsed++] = range;
}

void NormalisationRangeList::insert (int index, const NormalisationRange& range)
{
    index = juce::jlimit (0, numUsed, index);

    if (numUsed == capacity)
        ensureCapacity (capacity * 2);

    // Fetched after any growth, which moves the entries.
    auto* d = data();
    // Runs from the back because source and target overlap.
    std::move_backward (d + index, d + numUsed, d + numUsed + 1);
    d[index] = range;
    ++numUsed;
}

void NormalisationRangeList::remove (int index) noexcept
{
    if (index < 0 || index >= numUsed)
        return;

    auto* d = data();
    std::move (d + index + 1, d + numUsed, d + index);
    --numUsed;
}

void NormalisationRangeList::removeEmptyRanges() noexcept
{
    auto* d = data();
    auto* last = std::remove_if (d, d + numUsed, [] (const NormalisationRange& r)
                                 { return ! r.hasAmounts() || r.end <= r.start; });
    numUsed = (int) (last - d);
}

void NormalisationRangeList::addJoining (const NormalisationRange& range)
{
    for (int i = 0; i < numUsed; ++i)
    {
        auto& existing = data()[i];

        if (! existing.hasSameAmounts (range))
            continue;

        // With equal amounts, 0 to 100 followed by 100 to 250 becomes 0 to 250.
        if (existing.end == range.start)
        {
            existing.end = range.end;
            return;
        }

        if (existing.start == range.end)
        {
            existing.start = range.start;
            return;
        }
    }

    add (range);
}

} // namespace mavo
