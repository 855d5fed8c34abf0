#pragma once

#include "core/modulation/Modulator.h"

#include <bitset>

namespace kobu
{

//==============================================================================
/** The attribute values of a built-in modulator: one value and one default per attribute, in
    index order. The module stores them in its state tree under the attribute ids and restores
    them from there (an absent property restores the default).
*/
class StoredAttributes
{
public:
    /** Appends an attribute; one that is not stored stays out of the state tree. */
    void add (float initialValue, float defaultValue, bool isStored = true);

    int size() const noexcept                               { return values.size(); }
    bool contains (int index) const noexcept                { return juce::isPositiveAndBelow (index, values.size()); }

    float get (int index) const noexcept                    { return contains (index) ? values[index] : 0.0f; }
    float getDefault (int index) const noexcept             { return contains (index) ? defaults[index] : 0.0f; }
    void set (int index, float value) noexcept              { if (contains (index)) values.set (index, value); }

    /** Writes every attribute under its id (the module's attribute firstIndex + i). */
    void store (juce::ValueTree& v, const Processor& p, int firstIndex) const;

    /** Reads every attribute through the module's setInternalAttribute(). */
    void restore (const juce::ValueTree& v, Processor& p, int firstIndex) const;

private:
    juce::Array<float> values, defaults;
    juce::Array<bool> stored;
};

//==============================================================================
/** The common part of the built-in voice-start modulators: stored attributes and, until the
    class computes its own value, the value that leaves the modulated quantity unchanged.
*/
class BuiltInVoiceStartModulator : public VoiceStartModulator
{
public:
    BuiltInVoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    float computeStartValue (const KobuEvent&) override     { return getNeutralRawValue(); }

    float getAttribute (int index) const override           { return attributes.get (index); }
    float getDefaultValue (int index) const override        { return attributes.getDefault (index); }
    void setInternalAttribute (int index, float newValue) override { attributes.set (index, newValue); }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

protected:
    /** Names an attribute with its initial and default value. */
    void addAttribute (const juce::Identifier& id, float initialValue, float defaultValue, bool isStored = true);

    StoredAttributes attributes;
};

//==============================================================================
/** The common part of the built-in time-variant modulators: stored attributes and, until the
    class computes its own values, the value that leaves the modulated quantity unchanged.
*/
class BuiltInTimeVariantModulator : public TimeVariantModulator
{
public:
    BuiltInTimeVariantModulator (MainController* mc, const juce::String& id);

    void calculateBlock (int startIndex, int numValues) override;
    void handleKobuEvent (const KobuEvent&) override        {}

    float getAttribute (int index) const override           { return attributes.get (index); }
    float getDefaultValue (int index) const override        { return attributes.getDefault (index); }
    void setInternalAttribute (int index, float newValue) override { attributes.set (index, newValue); }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

protected:
    void addAttribute (const juce::Identifier& id, float initialValue, float defaultValue, bool isStored = true);

    StoredAttributes attributes;
};

//==============================================================================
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
