#pragma once

#include "streaming/codec/NormalisationRange.h"

#include <juce_core/juce_core.h>

#include <array>

namespace mavo
{

/** A growable array of normalisation ranges with room for 20 inside the object, so that the
    buffers of reads up to 16384 samples never touch the heap. Growing beyond that moves the
    entries to the heap.
*/
class NormalisationRangeList
{
public:
    static constexpr int numInnerRanges = 20;

    NormalisationRangeList() = default;

    int size() const noexcept                                     { return numUsed; }
    bool isEmpty() const noexcept                                 { return numUsed == 0; }
    int getCapacity() const noexcept                              { return capacity; }

    NormalisationRange& operator[] (int index) noexcept           { return data()[index]; }
    const NormalisationRange& operator[] (int index) const noexcept { return data()[index]; }

    const NormalisationRange* begin() const noexcept              { return data(); }
    const NormalisationRange* end() const noexcept                { return data() + numUsed; }

    /** Makes room for at least n entries, keeping the present ones. */
    void ensureCapacity (int n);

    void add (const NormalisationRange& range);
    void insert (int index, const NormalisationRange& range);
    void remove (int index) noexcept;
    void clear() noexcept                                         { numUsed = 0; }

    /** Removes every range whose amounts are all zero (or that is empty). */
    void removeEmptyRanges() noexcept;

    /** Adds a range, joining it to an existing one with the same amounts that ends where it
        starts or starts where it ends.
    */
    void addJoining (const NormalisationRange& range);

    NormalisationRangeList (const NormalisationRangeList&) = delete;
    NormalisationRangeList& operator= (const NormalisationRangeList&) = delete;

private:
    NormalisationRange* data() noexcept                           { return heap != nullptr ? heap.get() : inner.data(); }
    const NormalisationRange* data() const noexcept               { return heap != nullptr ? heap.get() : inner.data(); }

    std::array<NormalisationRange, numInnerRanges> inner {};
    juce::HeapBlock<NormalisationRange> heap;
    int numUsed = 0;
    int capacity = numInnerRanges;
};

} // namespace mavo
