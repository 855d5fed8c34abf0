/*
 * Holds sixteen channel flags and an all-channels flag, converts them to and from one integer and
 * answers whether a channel passes. The flags array is the only state: its last slot, flags[16],
 * overrides the sixteen before it in isChannelEnabled(), while the integer form keeps that flag in
 * bit 0.
 */
#include "update/events/MidiChannelFilterData.h"

#include <cstdint>
#include <cstdlib>

namespace kobu
{

MidiChannelFilterData::MidiChannelFilterData() noexcept
{
    flags[numChannels] = true;
}

// Overwrites every flag. For example, -3 has the magnitude 3, so bits 0 and 1 set the all-channels
// flag and channel 1.
void MidiChannelFilterData::channelFlagsFromBitMask (int data) noexcept
{
    // The magnitude, computed wide so that the lowest int has one too.
    const auto magnitude = (uint64_t) std::abs ((int64_t) data);

    flags[numChannels] = (magnitude & 1u) != 0;

    for (int channel = 1; channel <= numChannels; ++channel)
        flags[channel - 1] = ((magnitude >> channel) & 1u) != 0;
}

int MidiChannelFilterData::exportData() const noexcept
{
    int data = flags[numChannels] ? 1 : 0;

    for (int channel = 1; channel <= numChannels; ++channel)
        if (flags[channel - 1])
            data |= 1 << channel;

    return data;
}

bool MidiChannelFilterData::isChannelEnabled (int midiChannel) const noexcept
{
    // With the all-channels flag clear, a number outside 0-16 is turned down by getChannelFlag().
    if (midiChannel == 0 || areAllChannelsEnabled())
        return true;

    return getChannelFlag (midiChannel);
}

bool MidiChannelFilterData::getChannelFlag (int midiChannel) const noexcept
{
    return juce::isPositiveAndNotGreaterThan (midiChannel, numChannels) && midiChannel > 0
        && flags[midiChannel - 1];
}

void MidiChannelFilterData::setEnableMidiChannel (int midiChannel, bool shouldBeEnabled) noexcept
{
    if (midiChannel > 0 && midiChannel <= numChannels)
        flags[midiChannel - 1] = shouldBeEnabled;
}

} // namespace kobu
