#pragma once

#include "modules/modulators/ModulatorBases.h"
#include "networks/hosts/HardcodedSwappableEffect.h"

namespace kobu
{

/** The callbacks of a script modulator: the callback id and its parameter names. */
struct ScriptCallbackDescription
{
    juce::Identifier id;
    juce::String parameterNames;
};

//==============================================================================
/** "ScriptVoiceStartModulator": a voice-start modulator whose value a script computes. Its
    controls (and attributes) come from the script.
*/
class JavascriptVoiceStartModulator : public BuiltInVoiceStartModulator
{
public:
    JavascriptVoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "ScriptVoiceStartModulator"; }
    juce::String getDescription() const override            { return "Script Voice Start Modulator"; }

    /** "onInit", "onVoiceStart", "onVoiceStop", "onController", "onControl". */
    static juce::Array<ScriptCallbackDescription> getCallbackDescriptions();
};

/** "ScriptTimeVariantModulator": a time-variant modulator whose values a script computes. */
class JavascriptTimeVariantModulator : public BuiltInTimeVariantModulator
{
public:
    JavascriptTimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m);

    juce::Identifier getType() const override               { return "ScriptTimeVariantModulator"; }
    juce::String getDescription() const override            { return "Script Time Variant Modulator"; }

    /** "onInit", "prepareToPlay", "processBlock", "onNoteOn", "onNoteOff", "onController",
        "onControl".
    */
    static juce::Array<ScriptCallbackDescription> getCallbackDescriptions();
};

/** "ScriptEnvelopeModulator": an envelope whose values a script computes. */
class JavascriptEnvelopeModulator : public BuiltInEnvelope
{
public:
    JavascriptEnvelopeModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "ScriptEnvelopeModulator"; }
    juce::String getDescription() const override            { return "Script Envelope Modulator"; }

    /** "onInit", "onControl". */
    static juce::Array<ScriptCallbackDescription> getCallbackDescriptions();
};

//==============================================================================
/** "Hardcoded Timevariant Modulator": a time-variant modulator whose values a compiled network
    computes, monophonically on one channel at the modulation control rate. Its attributes are
    the network's parameters; it passes every event it receives to the network.

    A network of other than one channel is never run: the modulator's values are then left as
    the chain gave them. A block or an event that meets a network change is skipped.
*/
class HardcodedTimeVariantModulator : public BuiltInTimeVariantModulator,
                                      public HardcodedSwappableEffect
{
public:
    HardcodedTimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m);
    ~HardcodedTimeVariantModulator() override;

    juce::Identifier getType() const override               { return "Hardcoded Timevariant Modulator"; }
    juce::String getName() const override                   { return "HardcodedTimeVariantModulator"; }
    juce::String getDescription() const override            { return "Atime variant modulator wrapper around a compiled DSP network"; }

    float getAttribute (int index) const override           { return getNetworkParameterValue (index); }
    float getDefaultValue (int) const override              { return 1.0f; }
    void setInternalAttribute (int index, float value) override { setHardcodedAttribute (index, value); }

    juce::Identifier getAttributeId (int index) const override  { return getNetworkAttributeId (index); }
    int getAttributeIndex (const juce::Identifier& id) const override { return getNetworkAttributeIds().indexOf (id); }
    int getNumAttributeIds() const override                 { return getNetworkAttributeIds().size(); }
    int getNumAttributes() const override                   { return getNetworkAttributeIds().size(); }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleKobuEvent (const KobuEvent& e) override;
    void calculateBlock (int startIndex, int numValues) KOBU_NONBLOCKING override;

    juce::StringArray getReservedParameterIds() const override;
    bool checkHardcodedChannelCount() override              { return hasSingleChannelNetwork(); }
    juce::String prepareOpaqueNode (vantra::OpaqueNode* n) override { return prepareAtControlRate (n); }
};

//==============================================================================
/** "Hardcoded Envelope Modulator": an envelope whose values a compiled polyphonic network
    computes, per voice on one channel at the modulation control rate.

    A voice start resets the network for the voice and hands it the last event received (the
    note-on that started the voice); its start value is the network's first sample. Later
    events reach the voices they concern through the voice event stack, and the voice sounds
    until the network ends it through the voice-resetter interface. Its attributes are
    "Monophonic", "Retrigger" and then the network's parameters.

    A voice start, block or event that meets a network change leaves the network alone (the
    voice is then not stored, and its start value is 0).
*/
class HardcodedEnvelopeModulator : public HardcodedModuleHost<BuiltInEnvelope>,
                                   public brel::Types::VoiceResetter
{
public:
    HardcodedEnvelopeModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~HardcodedEnvelopeModulator() override;

    juce::Identifier getType() const override               { return "Hardcoded Envelope Modulator"; }
    juce::String getName() const override                   { return "HardcodedEnvelopeModulator"; }
    juce::String getDescription() const override            { return "A envelope modulator wrapper around a compiled DLL node"; }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void handleKobuEvent (const KobuEvent& e) override;
    void calculateBlock (int startIndex, int numValues) KOBU_NONBLOCKING override;

    float startVoice (int voiceIndex) override;
    void stopVoice (int) override                           {}
    void reset (int voiceIndex) override                    { voiceStack.removeVoice (voiceIndex); }
    bool isPlaying (int voiceIndex) const override          { return voiceStack.containsVoice (voiceIndex); }

    juce::StringArray getReservedParameterIds() const override;
    int getNumFixedAttributes() const override              { return numEnvelopeAttributes; }
    bool checkHardcodedChannelCount() override              { return hasSingleChannelNetwork(); }
    juce::String prepareOpaqueNode (vantra::OpaqueNode* n) override { return prepareAtControlRate (n); }

    void onVoiceReset (bool allVoices, int voiceIndex) override;
    int getNumActiveVoices() const override                 { return voiceStack.getNumActiveVoices(); }
    bool usesVoiceResets() const override                   { return true; }

    const brel::Types::VoiceEventStack& getVoiceEventStack() const noexcept { return voiceStack; }

private:
    KobuEvent lastEvent;
    brel::Types::VoiceEventStack voiceStack;
};

} // namespace kobu
