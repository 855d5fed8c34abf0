#pragma once

#include "core/modulation/Modulator.h"
#include "modules/modulators/StoredAttributes.h"

#include <bitset>

namespace kobu
{

/** The common part of the built-in envelopes: stored attributes after "Monophonic" and
    "Retrigger", voices that sound from their start until they are stopped or reset, and,
    until the class computes its own values, the value that leaves the modulated quantity
    unchanged.
*/
class BuiltInEnvelope : public EnvelopeModulator
{
public:
    /** The per-voice state: whether the voice sounds. */
    struct VoiceState : public ModulatorState
    {
        using ModulatorState::ModulatorState;

        bool playing = false;
    };

    BuiltInEnvelope (MainController* mc, const juce::String& id, int numVoices);

    ModulatorState* createVoiceState (int voiceIndex) const override { return new VoiceState (voiceIndex); }

    void calculateBlock (int startIndex, int numValues) override;

    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void reset (int voiceIndex) override;
    bool isPlaying (int voiceIndex) const override;

    float getAttribute (int index) const override;
    float getDefaultValue (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

protected:
    /** Names an attribute (from index 2 on) with its initial and default value. */
    void addAttribute (const juce::Identifier& id, float initialValue, float defaultValue, bool isStored = true);

    StoredAttributes attributes;

private:
    std::bitset<256> playingVoices;
};

} // namespace kobu
