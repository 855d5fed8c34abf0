#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace kobu
{

/** Adds events to a juce::MidiBuffer without ever growing its storage.

    The audio thread may write only into MIDI lists whose room was reserved beforehand with
    MidiBuffer::ensureSize(). JUCE cannot tell how much room a list holds, so the appender is
    told: an event that would take the list past that many bytes is dropped, and later events
    that fit may still follow.

    Events that come in time order are appended directly; JUCE's own addEvent() finds the place
    of every event by a scan from the start of the list. An event earlier than the last one is
    inserted where it belongs.

    @code
    CappedMidiAppender output (hostMidi, reservedBytes);

    for (const auto& e : dueEvents)
        output.add (e.toMidiMessage(), e.getTimestamp());
    @endcode
*/
class CappedMidiAppender
{
public:
    /** The bytes that an event takes in a MIDI list besides its message: its position and
        its size.
    */
    static constexpr int headerSize = (int) (sizeof (juce::int32) + sizeof (juce::uint16));

    /** Appends to the events that the list holds already; the list has room for
        roomInBytes bytes in all.
    */
    CappedMidiAppender (juce::MidiBuffer& target, int roomInBytes) noexcept;

    /** Adds an event; false when it was dropped for want of room (or had no bytes). */
    bool add (const juce::uint8* bytes, int numBytes, int samplePosition) noexcept;

    bool add (const juce::MidiMessage& m, int samplePosition) noexcept
    {
        return add (m.getRawData(), m.getRawDataSize(), samplePosition);
    }

    /** Replaces the target's events by the source's, in order, as far as they fit into the
        target's room.
    */
    static void copy (juce::MidiBuffer& target, const juce::MidiBuffer& source, int roomInBytes) noexcept;

private:
    juce::MidiBuffer& midi;
    const int room;
    int lastPosition;

    JUCE_DECLARE_NON_COPYABLE (CappedMidiAppender)
};

} // namespace kobu
