#include "modules/modulators/HostedModulators.h"

namespace kobu
{

//==============================================================================
JavascriptVoiceStartModulator::JavascriptVoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInVoiceStartModulator (mc, id, numVoices, m)
{
    for (auto* state : { "contentShown", "onInitOpen", "onVoiceStartOpen", "onVoiceStopOpen", "onControllerOpen",
                         "onControlOpen", "externalPopupShown" })
        addEditorStateId (state);
}

juce::Array<ScriptCallbackDescription> JavascriptVoiceStartModulator::getCallbackDescriptions()
{
    juce::Array<ScriptCallbackDescription> callbacks;

    callbacks.add ({ juce::Identifier ("onInit"), "" });
    callbacks.add ({ juce::Identifier ("onVoiceStart"), "voiceIndex" });
    callbacks.add ({ juce::Identifier ("onVoiceStop"), "voiceIndex" });
    callbacks.add ({ juce::Identifier ("onController"), "" });
    callbacks.add ({ juce::Identifier ("onControl"), "number value" });
    return callbacks;
}

//==============================================================================
JavascriptTimeVariantModulator::JavascriptTimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m),
      BuiltInTimeVariantModulator (mc, id)
{
    for (auto* state : { "contentShown", "onInitOpen", "prepareToPlayOpen", "processBlockOpen", "onNoteOnOpen",
                         "onNoteOffOpen", "onControllerOpen", "onControlOpen", "externalPopupShown" })
        addEditorStateId (state);
}

juce::Array<ScriptCallbackDescription> JavascriptTimeVariantModulator::getCallbackDescriptions()
{
    juce::Array<ScriptCallbackDescription> callbacks;

    callbacks.add ({ juce::Identifier ("onInit"), "" });
    callbacks.add ({ juce::Identifier ("prepareToPlay"), "sampleRate samplesPerBlock" });
    callbacks.add ({ juce::Identifier ("processBlock"), "buffer" });
    callbacks.add ({ juce::Identifier ("onNoteOn"), "" });
    callbacks.add ({ juce::Identifier ("onNoteOff"), "" });
    callbacks.add ({ juce::Identifier ("onController"), "" });
    callbacks.add ({ juce::Identifier ("onControl"), "number value" });
    return callbacks;
}

//==============================================================================
JavascriptEnvelopeModulator::JavascriptEnvelopeModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInEnvelope (mc, id, numVoices)
{
    for (auto* state : { "contentShown", "onInitOpen", "onControlOpen", "externalPopupShown" })
        addEditorStateId (state);

    createVoiceStates (false);
}

juce::Array<ScriptCallbackDescription> JavascriptEnvelopeModulator::getCallbackDescriptions()
{
    juce::Array<ScriptCallbackDescription> callbacks;

    callbacks.add ({ juce::Identifier ("onInit"), "" });
    callbacks.add ({ juce::Identifier ("onControl"), "number value" });
    return callbacks;
}

//==============================================================================
HardcodedTimeVariantModulator::HardcodedTimeVariantModulator (MainController* mc, const juce::String& id, Modulation::Mode m)
    : Modulation (m),
      BuiltInTimeVariantModulator (mc, id)
{
}

HardcodedEnvelopeModulator::HardcodedEnvelopeModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      BuiltInEnvelope (mc, id, numVoices)
{
}

} // namespace kobu
