#pragma once

#include "modules/modulators/ModulatorBases.h"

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
/** "Hardcoded Timevariant Modulator": a time-variant modulator that runs a compiled network
    (monophonic, one channel). Its attributes come from the network.
*/
class HardcodedTimeVariantModulator : public BuiltInTimeVariantModulator
{
public:
    HardcodedTimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m);

    juce::Identifier getType() const override               { return "Hardcoded Timevariant Modulator"; }
    juce::String getDescription() const override            { return "HardcodedTimeVariantModulator"; }

    int getNumNetworkChannels() const noexcept              { return 1; }
    bool isNetworkPolyphonic() const noexcept               { return false; }
};

/** "Hardcoded Envelope Modulator": an envelope that runs a compiled polyphonic network (one
    channel). Its attributes come from the network.
*/
class HardcodedEnvelopeModulator : public BuiltInEnvelope
{
public:
    HardcodedEnvelopeModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    juce::Identifier getType() const override               { return "Hardcoded Envelope Modulator"; }
    juce::String getDescription() const override            { return "HardcodedEnvelopeModulator"; }

    int getNumNetworkChannels() const noexcept              { return 1; }
    bool isNetworkPolyphonic() const noexcept               { return true; }
};

} // namespace kobu
