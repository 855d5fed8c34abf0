#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace kobu
{

/** A list of pending debug-log records of one kind that the audio thread may append to.

    Two arrays of fixed room are made up front. Appending copies the record into the live
    array under a single attempt at a spin lock: when another thread holds the lock, or the
    array is full, the record is dropped and counted instead, so an append never waits and
    never allocates (the record's own members must copy without allocating too: shared
    strings, weak references made beforehand, plain values).

    The reader (the log's flush on the message thread) swaps the live array with the empty
    spare one under the lock, writes the spare's records with no lock held and empties it
    again, keeping its room. Records are therefore destroyed by the reader, never by the
    audio thread.
*/
template <typename RecordType>
class DebugRecordList
{
public:
    explicit DebugRecordList (int roomForRecords)
        : room (juce::jmax (1, roomForRecords))
    {
        live.ensureStorageAllocated (room);
        spare.ensureStorageAllocated (room);
    }

    /** Copies the record in; false (and counted) when the list is full or busy. Any thread. */
    bool tryAdd (const RecordType& r) noexcept
    {
        const juce::SpinLock::ScopedTryLockType sl (lock);

        if (! sl.isLocked() || live.size() >= room)
        {
            numDropped.fetch_add (1, std::memory_order_relaxed);
            return false;
        }

        live.add (r);
        return true;
    }

    /** Moves every pending record out and hands them to the function, oldest first, with no
        lock held. Reader only (one thread at a time).
    */
    template <typename Function>
    void takeAll (Function&& f)
    {
        {
            const juce::SpinLock::ScopedLockType sl (lock);
            live.swapWith (spare);
        }

        for (const auto& r : spare)
            f (r);

        spare.clearQuick();
    }

    /** The records dropped since the last call, and resets the count. */
    int takeNumDropped() noexcept           { return numDropped.exchange (0, std::memory_order_relaxed); }

    /** A copy of the pending records (tests, diagnostics). Not for the audio thread. */
    juce::Array<RecordType> getCopy() const
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        return live;
    }

    int getRoom() const noexcept            { return room; }

private:
    const int room;
    mutable juce::SpinLock lock;
    juce::Array<RecordType> live, spare;
    std::atomic<int> numDropped { 0 };

    JUCE_DECLARE_NON_COPYABLE (DebugRecordList)
};

} // namespace kobu
