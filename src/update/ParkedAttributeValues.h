#pragma once

#include "update/RealtimeContext.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

namespace kobu
{

/** Attribute values that a setter could not apply because another thread held what they
    change, kept by attribute index until a thread that may apply them takes them.

    Each index has at most one place, also while several threads park it at once: a value
    parked for an index that already waits replaces the older one, so that what is taken is
    the newest value of each index. Any thread may park and read a value at any time; park()
    and find() never wait, lock or allocate.

    The places are a fixed table: when every place holds a value of another index (more
    indexes than the table has places wait at once), park() answers false and keeps nothing.

    @code
    if (! lock.tryEnterWrite())
        parked.park (index, value);                           // any thread

    parked.take ([&] (int i, float v) { apply (i, v); });     // one thread at a time
    @endcode

    Threads: park() and find() from any number of threads; take() from one thread at a time
    (a thread that holds a write lock, which orders the takers).
*/
class ParkedAttributeValues
{
public:
    /** The most indexes that wait at once. */
    static constexpr int capacity = 256;

    ParkedAttributeValues() noexcept;

    /** Keeps the value for the index (0 or more), replacing one that waits for it; false when
        the index is negative, when no place is free, or when other threads changed the places
        it tried more than 256 times meanwhile (it never waits for them).
    */
    bool park (int index, float value) noexcept KOBU_NONBLOCKING;

    /** The value that waits for the index, if one does. */
    bool find (int index, float& value) const noexcept KOBU_NONBLOCKING;

    /** True while a value may wait (a snapshot). */
    bool hasValues() const noexcept                 { return numParked.load (std::memory_order_acquire) > 0; }

    /** Calls apply (index, value) for each waiting value and frees its place, once per index.
        A value parked meanwhile is given by this call or waits for the next one.
    */
    template <typename ApplyFunction>
    void take (ApplyFunction&& apply) noexcept
    {
        if (! hasValues())
            return;

        // An index taken here and parked again further on waits for the next call, so that
        // each index is given once.
        std::array<int, (size_t) capacity> takenIndexes;
        int numTaken = 0;

        for (auto& place : places)
        {
            const auto p = place.load();

            if (! isWaiting (p))
                continue;

            const int index = indexOf (p);

            if (std::find (takenIndexes.begin(), takenIndexes.begin() + numTaken, index) != takenIndexes.begin() + numTaken)
                continue;

            // Only this call empties a waiting place: it still holds the index, and perhaps a
            // newer value.
            const auto taken = place.exchange (emptyPlace);
            numParked.fetch_sub (1);
            takenIndexes[(size_t) numTaken++] = index;
            apply (index, valueOf (taken));
        }
    }

private:
    // A place: the index + 1 in the upper half (0: empty) and the value's bits in the lower.
    // A place being claimed for an index carries the claim bit until no other place holds the
    // index; only then does it wait (readers and takers see it).
    static constexpr uint64_t emptyPlace = 0;
    static constexpr uint64_t claimBit = uint64_t (1) << 63;

    static uint64_t makePlace (int index, float value) noexcept;
    static int indexOf (uint64_t place) noexcept        { return (int) ((place & ~claimBit) >> 32) - 1; }
    static float valueOf (uint64_t place) noexcept;
    static bool isWaiting (uint64_t place) noexcept     { return place != emptyPlace && (place & claimBit) == 0; }
    static bool isClaimed (uint64_t place) noexcept     { return (place & claimBit) != 0; }

    /** Puts the value into the index's waiting place, if there is one. */
    bool replaceWaitingValue (int index, uint64_t wanted, int& numChangesLeft) noexcept;

    /** Resolves the claim of a place against the other places: true when the value is kept
        (in the claimed place, which then waits, or in another waiting place of the index).
    */
    bool settleClaim (size_t claimed, uint64_t claim, int& numChangesLeft) noexcept;

    std::array<std::atomic<uint64_t>, (size_t) capacity> places;
    std::atomic<int> numParked { 0 };
};

} // namespace kobu
