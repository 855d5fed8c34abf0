#pragma once

#include "update/threading/EngineLocks.h"
#include "update/threading/LockHelpers.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <cstdint>

/*  What the parts of the sampler share: the names of its stored state and the rule that says
    when the sound list's edits may take the SampleLock (ModulatorSampler.cpp and the
    ModulatorSampler*.cpp files beside it).
*/

namespace kobu
{

namespace samplerIds
{
    inline const juce::Identifier attributeIds[] = { "PreloadSize", "BufferSize", "VoiceAmount", "RRGroupAmount",
                                                     "SamplerRepeatMode", "PitchTracking", "OneShot", "CrossfadeGroups",
                                                     "Purged", "Reversed", "UseStaticMatrix", "LowPassEnvelopeOrder",
                                                     "Timestretching" };

    inline const juce::Identifier editorStateIds[] = { "SampleStartChainShown", "SettingsShown", "WaveformShown", "MapPanelShown",
                                                       "TableShown", "MidiSelectActive", "CrossfadeTableShown", "BigSampleMap",
                                                       "ChannelShown" };

    inline const juce::Identifier NumChannels ("NumChannels");
    inline const juce::Identifier channels ("channels");
    inline const juce::Identifier channelDataType ("channelData");
    inline const juce::Identifier enabled ("enabled");
    inline const juce::Identifier level ("level");
    inline const juce::Identifier suffix ("suffix");
    inline const juce::Identifier samplemap ("samplemap");
    inline const juce::Identifier SampleMapID ("SampleMapID");

    /** The other sender's slot that tells editors about the sound list. */
    inline constexpr uint8_t sampleListSlot = 4;

    inline juce::String decibelText (float value)
    {
        const float db = value > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (value)) : -100.0f;
        return juce::String (db, 1) + " dB";
    }
} // namespace samplerIds

namespace ModulatorSamplerHelpers
{
    /** True when the calling thread holds the SampleLock or the lock order lets it take it now:
        the order's own rule for this kind (see LockHelpers), asked without a throw, as the audio
        thread may ask too.
    */
    inline bool mayTakeSampleLock (const EngineLocks& locks) noexcept
    {
        using Type = LockHelpers::Type;

        if (locks.currentThreadHoldsLock (Type::SampleLock))
            return true;

        if (EngineLocks::holdsMessageManagerLockOffMessageThread())
            return false;

        return ! locks.currentThreadHoldsLock (Type::IteratorLock) && ! locks.currentThreadHoldsLock (Type::AudioLock);
    }

    /** Copies a group choice (mask, all-groups flag, count and group), not the event id. */
    template <typename GroupSelection>
    void copyGroupChoice (const GroupSelection& from, GroupSelection& to) noexcept
    {
        to.groupMask = from.groupMask;
        to.allGroups = from.allGroups;
        to.groupCount = from.groupCount;
        to.currentGroup = from.currentGroup;
    }
} // namespace ModulatorSamplerHelpers

} // namespace kobu
