#pragma once

#include "update/events/KobuEvent.h"

namespace kobu
{

/** A block's events: at most 256 KobuEvents in a fixed array, kept in timestamp order.

    addEvent() inserts in order of the 28-bit timestamps, equal timestamps in the order of
    arrival; an event that finds the buffer full is dropped. Nothing here allocates, so the
    buffer can be filled, sorted and emptied on the audio thread.

    @code
    for (const auto& e : buffer)
        if (e.isNoteOn())
            startVoice (e);
    @endcode
*/
class KobuEventBuffer
{
public:
    static constexpr int bufferSize = 256;

    /** An empty buffer: every slot zero, count 0. */
    KobuEventBuffer() noexcept = default;

    //==============================================================================
    /** Inserts the event after every event whose timestamp is not later than its own. Returns
        false, and changes nothing, when the buffer is full.
    */
    bool addEvent (const KobuEvent& e) noexcept;

    /** Appends the event behind the others, whatever its timestamp; returns false, and changes
        nothing, when the buffer is full. Call sortTimestamps() afterwards if the order matters.
    */
    bool appendEvent (const KobuEvent& e) noexcept;

    /** Moves the events at the front whose timestamp is below the limit into the target (which
        stays sorted; events that the full target drops are lost), then moves the remaining
        events to the front and zeroes the slots that this frees. Expects this buffer to be in
        timestamp order.
    */
    void moveEventsBeforeTimestamp (KobuEventBuffer& target, int limit) noexcept;

    /** Sorts the events by timestamp. The sort is stable: events with equal timestamps keep
        their order, so a note-off and a new note-on at the same sample never swap.
    */
    void sortTimestamps() noexcept;

    /** Removes every event and zeroes the slots that were in use. */
    void clear() noexcept;

    //==============================================================================
    int getNumUsed() const noexcept                     { return numUsed; }
    bool isEmpty() const noexcept                       { return numUsed == 0; }
    bool isFull() const noexcept                        { return numUsed >= bufferSize; }

    /** The event at an index below getNumUsed(). */
    const KobuEvent& getEvent (int index) const noexcept { jassert (juce::isPositiveAndBelow (index, numUsed)); return buffer[index]; }
    KobuEvent& getEvent (int index) noexcept             { jassert (juce::isPositiveAndBelow (index, numUsed)); return buffer[index]; }

    const KobuEvent* begin() const noexcept             { return buffer; }
    const KobuEvent* end() const noexcept               { return buffer + numUsed; }
    KobuEvent* begin() noexcept                         { return buffer; }
    KobuEvent* end() noexcept                           { return buffer + numUsed; }

private:
    KobuEvent buffer[bufferSize] {};
    int numUsed = 0;
};

} // namespace kobu

using kobu::KobuEventBuffer;
