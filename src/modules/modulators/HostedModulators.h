#pragma once

#include "core/modulation/ExternalDataOwners.h"
#include "modules/modulators/ModulatorBases.h"
#include "modules/modulators/ScriptModulatorObjects.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ScriptNetworkHolder.h"
#include "scripting/processors/ScriptNetworkVoices.h"
#include "scripting/processors/VariantBuffer.h"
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
/** "ScriptVoiceStartModulator": a voice-start modulator whose value for each new voice is
    what the script's "onVoiceStart" (voiceIndex) returns, as a number; a callback that
    returns nothing, or fails, gives 0. Before the callback runs, the voice's script gain and
    pitch values ("Synth.setVoiceGainValue", "Synth.setVoicePitchValue") go back to 1. Without
    code in "onVoiceStart" a voice gets the last value (1 until a callback gave another). Nothing clamps the value: the chain applies
    intensity and mode.

    The callbacks, by index: "onInit", "onVoiceStart" (voiceIndex), "onVoiceStop" (voiceIndex,
    always 0: it runs on every note-off event), "onController" (on every controller event) and
    "onControl" (number, value). The script sees the events through "Message", its keys through
    "Synth" and the module through "Modulator". A failing callback leaves its error in the
    module's last result. The module's attributes are its interface controls.

    Audio thread: the voice and event callbacks run there; while script code of the module runs
    on another thread they are skipped (the voice keeps the last value).

    Like every script module it holds node networks ("Engine.createDspNetwork"), which its
    state keeps; the start values come from the script, so they process nothing here.
*/
class JavascriptVoiceStartModulator : public JavascriptProcessor,
                                      public ProcessorWithDynamicExternalData,
                                      public ProcessorWithScriptingContent,
                                      public VoiceStartModulator,
                                      public ScriptNetworkHolder
{
public:
    /** The query function that the script registered for the control with this index. */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int componentIndex) const override
    {
        return ProcessorWithScriptingContent::getModulationQueryFunction (componentIndex);
    }

    // The network holder's look-up, not the data holder's (which is private there).
    using ScriptNetworkHolder::getOrCreate;

    enum Callback { onInit = 0, onVoiceStart, onVoiceStop, onController, onControl, numCallbacks };

    JavascriptVoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~JavascriptVoiceStartModulator() override;

    juce::Identifier getType() const override               { return "ScriptVoiceStartModulator"; }
    juce::String getName() const override                   { return "Script Voice Start Modulator"; }
    juce::String getDescription() const override            { return "Creates a scriptable modulation value at the start of the voice."; }

    MainController* getMainController() const override;

    /** "onInit", "onVoiceStart", "onVoiceStop", "onController", "onControl". */
    static juce::Array<ScriptCallbackDescription> getCallbackDescriptions();

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    int getNumAttributes() const override                   { return getNumScriptParameters(); }
    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    /** The attributes are the interface controls, named by their ids. */
    juce::Identifier getAttributeId (int index) const override  { return getControlIdentifier (index); }
    int getAttributeIndex (const juce::Identifier& id) const override;

    void registerApiObjects() override;
    int getOnControlCallbackIndex() const override          { return onControl; }

    float computeStartValue (const KobuEvent&) override     { return 0.0f; }
    void handleKobuEvent (const KobuEvent& e) override;
    float startVoice (int voiceIndex) override;

    const ScriptModulatorObjects& getScriptObjects() const noexcept { return scriptObjects; }

private:
    ScriptModulatorObjects scriptObjects;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptVoiceStartModulator)
    JUCE_DECLARE_NON_COPYABLE (JavascriptVoiceStartModulator)
};

/** "ScriptTimeVariantModulator": a time-variant modulator whose signal comes from the active
    node network of the module (one channel at control rate, clipped to 0 ... 1) or, without
    one, from the script's "processBlock" (buffer), which writes the span through a buffer
    that refers to the module's values (nothing clips the script's values).

    The callbacks, by index: "onInit", "prepareToPlay" (sampleRate, samplesPerBlock, the audio
    values), "processBlock" (buffer), "onNoteOn", "onNoteOff", "onController" and "onControl"
    (number, value). A failing "processBlock" is skipped from then on (the span keeps its
    values) until a good compile or another callback run clears the module's last result. A
    network that holds errors or is being changed on another thread gives a span of zeros.

    The chain lends every time-variant modulator the same memory for its values, so the module
    keeps its signal of its own (zeros at first, made by the preparation): "processBlock" sees
    the values that the module gave the span before, and a span that neither the script nor a
    network writes (no "processBlock", a failed one, a compile under way) repeats them, never
    the values that another modulator of the chain left in the lent memory.

    The module's attributes are the parameters of its network when it has one, else its
    interface controls.
*/
class JavascriptTimeVariantModulator : public JavascriptProcessor,
                                       public ProcessorWithDynamicExternalData,
                                       public ProcessorWithScriptingContent,
                                       public TimeVariantModulator,
                                       public ScriptNetworkHolder
{
public:
    /** For an attribute that stands for a root parameter of the active network, the query
        function of the chain that drives the parameter (the modulator has none of its own);
        none for an interface control (the display that its script gave the control is the
        interface's, by the control's index).
    */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override
    {
        return createAttributeModulationQueryFunction (attributeIndex, 0);
    }

    // The network holder's look-up, not the data holder's (which is private there).
    using ScriptNetworkHolder::getOrCreate;

    enum Callback { onInit = 0, prepareToPlayCallback, processBlock, onNoteOn, onNoteOff, onController, onControl, numCallbacks };

    JavascriptTimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m);
    ~JavascriptTimeVariantModulator() override;

    juce::Identifier getType() const override               { return "ScriptTimeVariantModulator"; }
    juce::String getName() const override                   { return "Script Time Variant Modulator"; }
    juce::String getDescription() const override            { return "Creates a scriptable monophonic modulation signal."; }

    /** "onInit", "prepareToPlay", "processBlock", "onNoteOn", "onNoteOff", "onController",
        "onControl".
    */
    static juce::Array<ScriptCallbackDescription> getCallbackDescriptions();

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    int getNumAttributes() const override                   { return getNumParameters(); }
    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;
    int getNumParameters() const;
    int getParameterIndex (const juce::String& name) const;
    juce::Identifier getParameterName (int index) const;

    /** The attributes are named like the parameters (see getParameterName()). */
    juce::Identifier getAttributeId (int index) const override  { return getParameterName (index); }
    int getAttributeIndex (const juce::Identifier& id) const override { return getParameterIndex (id.toString()); }

    void registerApiObjects() override;
    void afterCompile() override;
    int getOnControlCallbackIndex() const override          { return onControl; }

    /** The base preparation, the network at control rate (one channel), then "prepareToPlay". */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    void calculateBlock (int startIndex, int numValues) KOBU_NONBLOCKING override;
    void handleKobuEvent (const KobuEvent& e) override;

    MainController* getMainController() const override;

    /** The active network, or the holder's first network when none is active. */
    vantra::DspNetwork* getAttributeNetwork() const;

private:
    /** The network's or the script's values for the span, which holds the module's signal. */
    void calculateSpan (float* span, int numValues) KOBU_NONBLOCKING;

    ScriptModulatorObjects scriptObjects;
    juce::VariantBuffer::Ptr buffer;
    juce::var bufferValue;

    /** The module's own signal, by control-rate index; grown (never shrunk) by prepareToPlay(). */
    juce::HeapBlock<float> signal;
    int signalSize = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptTimeVariantModulator)
    JUCE_DECLARE_NON_COPYABLE (JavascriptTimeVariantModulator)
};

/** "ScriptEnvelopeModulator": an envelope whose values the active polyphonic network of the
    module computes, per voice at control rate on one channel (not clipped).

    A voice start stores the voice with the last note-on (ScriptNetworkVoices) and starts it in
    the network; later events reach the voices they concern. The voice plays until the network
    ends it (onVoiceReset()) or the chain resets it; with a network a note-off only marks the
    voice released. Without a network the envelope keeps its values and a note-off ends the
    voice.

    The callbacks: "onInit" and "onControl" (number, value). Attributes 0 and 1 are
    "Monophonic" and "Retrigger"; from 2 on the network's root parameters (the active network,
    else the first one), or the interface controls without a network.

    Audio thread: a voice start never waits for the network lock (a start that meets a writer
    runs at the voice's first block); a block that meets a writer leaves the span at 0.
*/
class JavascriptEnvelopeModulator : public JavascriptProcessor,
                                    public ProcessorWithDynamicExternalData,
                                    public ProcessorWithScriptingContent,
                                    public BuiltInEnvelope,
                                    public ScriptNetworkHolder,
                                    public brel::Types::VoiceResetter
{
public:
    /** For an attribute that stands for a root parameter of the active network (attribute
        2 + k for parameter k), the query function of the chain that drives the parameter (the
        envelope has none of its own); none for "Monophonic", "Retrigger" and an interface
        control (the display that its script gave the control is the interface's, by the
        control's index).
    */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int attributeIndex) const override
    {
        return createAttributeModulationQueryFunction (attributeIndex, numEnvelopeAttributes);
    }

    // The network holder's look-up, not the data holder's (which is private there).
    using ScriptNetworkHolder::getOrCreate;

    enum Callback { onInit = 0, onControl, numCallbacks };

    JavascriptEnvelopeModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);
    ~JavascriptEnvelopeModulator() override;

    juce::Identifier getType() const override               { return "ScriptEnvelopeModulator"; }
    juce::String getName() const override                   { return "Script Envelope Modulator"; }
    juce::String getDescription() const override            { return "Creates a scriptable polyphonic modulation signal."; }

    /** "onInit", "onControl". */
    static juce::Array<ScriptCallbackDescription> getCallbackDescriptions();

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** "Monophonic" and "Retrigger", then the network's parameters when the network forwards
        its controls to them (its script's "setForwardControlsToParameters"), else the
        interface controls.
    */
    int getNumAttributes() const override;
    float getAttribute (int index) const override;
    void setInternalAttribute (int index, float newValue) override;

    /** "Monophonic", "Retrigger", then the network's parameters or the interface controls. */
    int getNumParameters() const;
    int getParameterIndex (const juce::String& name) const;
    juce::Identifier getParameterName (int index) const;

    /** The attributes are named like the parameters (see getParameterName()). */
    juce::Identifier getAttributeId (int index) const override  { return getParameterName (index); }
    int getAttributeIndex (const juce::Identifier& id) const override { return getParameterIndex (id.toString()); }

    void registerApiObjects() override;
    void afterCompile() override;
    int getOnControlCallbackIndex() const override          { return onControl; }

    /** The base preparation, then the network at control rate on one channel. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    void handleKobuEvent (const KobuEvent& e) override;
    void calculateBlock (int startIndex, int numValues) KOBU_NONBLOCKING override;

    float startVoice (int voiceIndex) override;
    void stopVoice (int voiceIndex) override;
    void reset (int voiceIndex) override;

    //==============================================================================
    /** All voices: every voice is reset; one voice: that voice. */
    void onVoiceReset (bool allVoices, int voiceIndex) override;
    int getNumActiveVoices() const override;
    bool usesVoiceResets() const override                   { return true; }

    const ScriptNetworkVoices& getNetworkVoices() const noexcept { return voices; }
    brel::Types::PolyHandler& getPolyHandler() noexcept     { return voices.getPolyHandler(); }

    bool isPolyphonic() const override                      { return true; }
    MainController* getMainController() const override;

    /** The active network, or the holder's first network when none is active. */
    vantra::DspNetwork* getAttributeNetwork() const;

private:
    ScriptModulatorObjects scriptObjects;
    KobuEvent lastNoteOn;
    ScriptNetworkVoices voices;

    JUCE_DECLARE_NON_COPYABLE (JavascriptEnvelopeModulator)
};

//==============================================================================
/** "Hardcoded Timevariant Modulator": a time-variant modulator whose values a compiled network
    computes, monophonically on one channel at the modulation control rate. Its attributes are
    the network's parameters; it passes every event it receives to the network.

    A network of other than one channel is never run: the modulator's values are then left as
    the chain gave them. A block that meets a network change is skipped; an event that meets
    one is kept and reaches the network first thing at the next call that holds it.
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

    A block that meets a network change leaves the network alone. An event or a voice start
    that meets one is kept and reaches the network at the next call that holds it; such a voice
    starts from 0 and plays meanwhile (a network that then cannot run never hears of it, and
    the voice ends).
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
    void reset (int voiceIndex) override                    { forgetVoiceStart (voiceIndex); voiceStack.removeVoice (voiceIndex); }
    bool isPlaying (int voiceIndex) const override          { return voiceStack.containsVoice (voiceIndex) || hasKeptVoiceStart (voiceIndex); }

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
