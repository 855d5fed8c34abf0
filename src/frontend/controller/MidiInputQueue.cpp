/*
 * Copies short MIDI messages into fixed-size, time-stamped entries and queues them for the audio
 * callback.
 */
#include "frontend/controller/MidiInputQueue.h"

#include <cstring>

namespace kobu
{

bool MidiInputQueue::addMessage (const juce::MidiMessage& m) noexcept
{
    return addMessage (m, juce::Time::getMillisecondCounter());
}

bool MidiInputQueue::addMessage (const juce::MidiMessage& m, juce::uint32 millisecondCounter) noexcept
{
    const auto numBytes = m.getRawDataSize();

    // An entry holds three bytes, so this check keeps the copy below within bounds.
    if (numBytes < 1 || numBytes > 3 || m.isSysEx())
        return false;

    Entry e;
    std::memcpy (e.bytes, m.getRawData(), (size_t) numBytes);
    e.numBytes = (juce::uint8) numBytes;
    e.time = millisecondCounter;
    return queue.push (e);
}

} // namespace kobu
