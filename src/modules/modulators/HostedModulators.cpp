#include "modules/modulators/HostedModulators.h"

namespace kobu
{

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
