#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "update/LockfreeQueue.h"

namespace kobu
{

/** The engine's MIDI input: short MIDI messages that are made outside the audio callback (the
    MPE switch centres the timbre controller and the pitch bend this way) and that the audio
    callback takes as incoming MIDI at the start of its next block.

    Any thread may add a message; it is stamped with the millisecond counter. The audio thread
    takes the waiting messages at the start of a block and drops those that waited longer than
    maxAgeMilliseconds (no block came for that long, so they no longer belong to anything).
    The queue holds at most capacity messages: a message that finds it full is dropped. Nothing
    here allocates or locks after construction.

    Only channel messages of one to three bytes are taken: system-exclusive data is refused.
*/
class MidiInputQueue
{
public:
    static constexpr int capacity = 256;
    static constexpr juce::uint32 maxAgeMilliseconds = 500;

    MidiInputQueue() = default;

    /** Adds a message stamped with the millisecond counter; false when it was refused (too
        long, or the queue is full). Any thread.
    */
    bool addMessage (const juce::MidiMessage& m) noexcept;

    /** Adds a message with the given stamp (the millisecond counter when it was made). */
    bool addMessage (const juce::MidiMessage& m, juce::uint32 millisecondCounter) noexcept;

    /** Takes every waiting message, in the order in which they were added, and hands those
        that are not older than maxAgeMilliseconds at the given time to the function, as
        (const juce::uint8* bytes, int numBytes). Audio thread.
    */
    template <typename Function>
    void takeMessages (juce::uint32 now, Function&& f) noexcept
    {
        Entry e;

        while (queue.pop (e))
        {
            // The counter wraps after 49 days: the age is the unsigned difference.
            if (now - e.time <= maxAgeMilliseconds)
                f (static_cast<const juce::uint8*> (e.bytes), (int) e.numBytes);
        }
    }

    /** The number of waiting messages (a snapshot). */
    int getNumWaiting() const noexcept      { return (int) queue.size(); }

private:
    struct Entry
    {
        juce::uint8 bytes[3] = {};
        juce::uint8 numBytes = 0;
        juce::uint32 time = 0;
    };

    LockfreeQueue<Entry> queue { (size_t) capacity };

    JUCE_DECLARE_NON_COPYABLE (MidiInputQueue)
};

} // namespace kobu
