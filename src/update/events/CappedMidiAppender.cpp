/*
 * Writes events into a juce::MidiBuffer's byte array in the list's own layout: position, size,
 * message. Each event is first checked against a fixed byte budget. Positions at or after the last
 * one are appended, while earlier ones go through JUCE's insertion. copy() clears its target and
 * sends the source's events through the same path.
 */
#include "update/events/CappedMidiAppender.h"

#include <cstring>

namespace kobu
{

CappedMidiAppender::CappedMidiAppender (juce::MidiBuffer& target, int roomInBytes) noexcept
    : midi (target),
      room (roomInBytes),
      lastPosition (target.isEmpty() ? std::numeric_limits<int>::min() : target.getLastEventTime())
{
}

bool CappedMidiAppender::add (const juce::uint8* bytes, int numBytes, int samplePosition) noexcept
{
    if (bytes == nullptr || numBytes <= 0 || numBytes > std::numeric_limits<juce::uint16>::max())
        return false;

    const auto offset = midi.data.size();

    // A 3-byte message takes 9 bytes with its header, so room for 18 bytes holds two and refuses a
    // third.
    if (offset + headerSize + numBytes > room)
        return false;

    // Equal positions are appended, which keeps arrival order within a sample. An earlier event
    // leaves lastPosition as it is, since the list's last event stays the same.
    if (samplePosition < lastPosition)
    {
        // The room is there, so JUCE's insertion does not allocate either.
        midi.addEvent (bytes, numBytes, samplePosition);
        return true;
    }

    lastPosition = samplePosition;
    midi.data.insertMultiple (offset, 0, headerSize + numBytes);

    auto* d = midi.data.begin() + offset;
    juce::writeUnaligned<juce::int32> (d, samplePosition);
    juce::writeUnaligned<juce::uint16> (d + sizeof (juce::int32), (juce::uint16) numBytes);
    std::memcpy (d + headerSize, bytes, (size_t) numBytes);
    return true;
}

void CappedMidiAppender::copy (juce::MidiBuffer& target, const juce::MidiBuffer& source, int roomInBytes) noexcept
{
    // Clearing the target would otherwise wipe the source before it is read.
    if (&target == &source)
        return;

    target.clear();
    CappedMidiAppender appender (target, roomInBytes);

    for (const auto m : source)
        appender.add (m.data, m.numBytes, m.samplePosition);
}

} // namespace kobu
