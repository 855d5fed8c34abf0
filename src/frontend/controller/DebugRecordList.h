#pragma once

#include <juce_core/juce_core.h>

#include "update/GrowingLockfreeQueue.h"

#include <atomic>

namespace kobu
{

/** A list of pending debug-log records of one kind, which the audio thread may append to.

    The records wait in a GrowingLockfreeQueue: an append copies the record in without a lock
    and without waiting. On the audio thread it never allocates: it uses the room that the
    reader made ready (reserve(), which the logger calls when it starts and after every flush,
    on the message thread), and that room follows what the busiest interval between two
    flushes needed, the records that found no room in it included. Any other thread makes more
    room itself when that is gone. So every record is kept; only an audio thread that finds no
    room at all before the next flush drops a record, and counts it, and the room made ready
    after that flush holds it: a load that stays as it is loses nothing from its second
    interval on (up to the queue's most ready segments). (The record's own members must copy
    without allocating: shared strings, weak references made beforehand, plain values.)

    The reader (the log's flush on the message thread) takes the records out, oldest first, and
    destroys them: the audio thread never does.
*/
template <typename RecordType>
class DebugRecordList
{
public:
    /** Room for roomPerSegment records from the start; reserve() keeps numReadySegments more
        segments of that size ready.
    */
    DebugRecordList (int roomPerSegment, int numReadySegments)
        : records ((size_t) juce::jmax (1, roomPerSegment), (size_t) juce::jmax (1, roomPerSegment), 0),
          numReady (juce::jmax (0, numReadySegments))
    {
    }

    /** Copies the record in. Any thread; never waits. A thread that may not allocate (the
        audio thread) uses the ready room only; false (and counted) when it finds none.
    */
    bool add (const RecordType& r, bool mayAllocate)
    {
        if (mayAllocate ? records.pushAllowingAllocation (r) : records.push (r))
            return true;

        numDropped.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    /** Makes room ready for the records to come. Reader only (it allocates). */
    void reserve()                          { records.reserve (numReady); }

    /** Moves every pending record out and hands them to the function, oldest first, with no
        lock held; then makes room ready for the next interval. Reader only (one thread at a
        time).
    */
    template <typename Function>
    void takeAll (Function&& f)
    {
        collect();

        for (const auto& r : taken)
            f (r);

        taken.clearQuick();
        reserve();
    }

    /** The records dropped since the last call, and resets the count. */
    int takeNumDropped() noexcept           { return numDropped.exchange (0, std::memory_order_relaxed); }

    /** A copy of the pending records (tests, diagnostics). Reader only. */
    juce::Array<RecordType> getCopy() const
    {
        collect();
        return taken;
    }

private:
    /** Takes what waits in the queue into the reader's own list, in order. */
    void collect() const
    {
        RecordType r;

        while (records.pop (r))
            taken.add (r);
    }

    mutable GrowingLockfreeQueue<RecordType> records;
    const int numReady;

    mutable juce::Array<RecordType> taken;
    std::atomic<int> numDropped { 0 };

    JUCE_DECLARE_NON_COPYABLE (DebugRecordList)
};

} // namespace kobu
