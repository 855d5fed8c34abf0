#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** Which MIDI channels an instrument listens to: one flag for each of the channels 1-16 and
    one for all channels.

    Stored as an integer (in the host state under "MidiChannelFilterData" and in the global
    setting "MIDI_CHANNELS", whose default 1 means all channels): bit 0 is the all-channels
    flag and bit k (1..16) is channel k.
*/
class MidiChannelFilterData
{
public:
    static constexpr int numChannels = 16;

    /** Listens to all channels. */
    MidiChannelFilterData() noexcept;

    /** Fills the flags from the integer form: its magnitude's bit 0 is the all-channels flag,
        bit k is channel k; higher bits are ignored.
    */
    void channelFlagsFromBitMask (int data) noexcept;

    /** The integer form. */
    int exportData() const noexcept;

    /** True when events of the channel (1-16) pass: the channel's flag or the all-channels
        flag is set. Channel 0 (events without a channel) always passes.
    */
    bool isChannelEnabled (int midiChannel) const noexcept;

    /** The flag of one channel (1-16), without regard to the all-channels flag. */
    bool getChannelFlag (int midiChannel) const noexcept;
    void setEnableMidiChannel (int midiChannel, bool shouldBeEnabled) noexcept;

    bool areAllChannelsEnabled() const noexcept         { return flags[numChannels]; }
    void setEnableAllChannels (bool shouldBeEnabled) noexcept { flags[numChannels] = shouldBeEnabled; }

private:
    // Channels 1-16 in order, then the all-channels flag.
    bool flags[numChannels + 1] {};
};

} // namespace kobu
