/*
 * Lets a script compute the value a voice starts with. startVoice() runs onVoiceStart and stores
 * its result as the pending value before the base class starts the voice, while handleKobuEvent()
 * passes controllers and note-offs to the script. Both enter the engine through a ScopedAudioRun
 * and skip the callback when it is not entered; key changes that arrive at such a moment are kept
 * and applied later.
 */
#include "modules/modulators/HostedModulators.h"

#include "scripting/api/ScriptingApiSynth.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/processors/SnippetDocument.h"

namespace kobu
{

JavascriptVoiceStartModulator::JavascriptVoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      JavascriptProcessor (mc),
      ProcessorWithDynamicExternalData (mc),
      ProcessorWithScriptingContent (mc),
      VoiceStartModulator (mc, id, numVoices, m)
{
    createContent();

    for (const auto& c : getCallbackDescriptions())
        addCallback (c.id, c.parameterNames);

    for (auto* state : { "contentShown", "onInitOpen", "onVoiceStartOpen", "onVoiceStopOpen", "onControllerOpen",
                         "onControlOpen", "externalPopupShown" })
        addEditorStateId (state);
}

JavascriptVoiceStartModulator::~JavascriptVoiceStartModulator()
{
    releaseEngineAndContent();
    sendRuntimeTargetChange (false);
    clearAllNetworks();
    masterReference.clear();
}

MainController* JavascriptVoiceStartModulator::getMainController() const
{
    return const_cast<MainController*> (ControlledObject::getMainController());
}

juce::Array<ScriptCallbackDescription> JavascriptVoiceStartModulator::getCallbackDescriptions()
{
    // The order matters: callbacks are added in this sequence and looked up by number, as in
    // getSnippet ((int) onVoiceStart), so a new entry has to match the callback numbering.
    juce::Array<ScriptCallbackDescription> callbacks;

    callbacks.add ({ juce::Identifier ("onInit"), "" });
    callbacks.add ({ juce::Identifier ("onVoiceStart"), "voiceIndex" });
    callbacks.add ({ juce::Identifier ("onVoiceStop"), "voiceIndex" });
    callbacks.add ({ juce::Identifier ("onController"), "" });
    callbacks.add ({ juce::Identifier ("onControl"), "number value" });
    return callbacks;
}

//==============================================================================
juce::ValueTree JavascriptVoiceStartModulator::storeAsValueTree() const
{
    auto v = VoiceStartModulator::storeAsValueTree();
    saveContentAndScript (v);
    return v;
}

void JavascriptVoiceStartModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceStartModulator::restoreFromValueTree (v);
    restoreScriptAndContent (v);
}

float JavascriptVoiceStartModulator::getAttribute (int index) const
{
    // The attributes are the script's own parameters, without an offset for built-in ones. The
    // cast is there because the parameter handler is reached through a non-const method.
    return const_cast<JavascriptVoiceStartModulator*> (this)->getParameterHandler().getParameterValue (index);
}

void JavascriptVoiceStartModulator::setInternalAttribute (int index, float newValue)
{
    applyControlValue (index, newValue);
}

int JavascriptVoiceStartModulator::getAttributeIndex (const juce::Identifier& id) const
{
    return const_cast<JavascriptVoiceStartModulator*> (this)->getParameterHandler().findParameterIndex (id);
}

void JavascriptVoiceStartModulator::registerApiObjects()
{
    if (auto* engine = getScriptEngine())
    {
        registerContentObject();
        scriptObjects.registerApiObjects (*engine, *this, *this);
    }
}

//==============================================================================
void JavascriptVoiceStartModulator::handleKobuEvent (const KobuEvent& e)
{
    const ScriptEngineGuard::ScopedAudioRun run (engineGuard);

    // Script code of the module runs on another thread: no callback runs for this event, but
    // the keys it presses or releases still count once the module is entered again.
    if (! run.entered)
    {
        scriptObjects.keepKeyChange (e);
        return;
    }

    // Made for note-ons too, although no callback follows for them here: the scope also keeps
    // track of the pressed keys that the script can ask for.
    const ScriptModulatorObjects::ScopedEvent current (scriptObjects, e);

    if (e.isController())
    {
        runCallbackWithCode (onController, nullptr, 0);
    }
    else if (e.isNoteOff())
    {
        // No voice is known at this point, so the callback receives index 0 for each note-off.
        const juce::var voiceIndex (0);
        runCallbackWithCode (onVoiceStop, &voiceIndex, 1);
    }
}

float JavascriptVoiceStartModulator::startVoice (int voiceIndex)
{
    // With an inactive callback or a busy engine no pending value is set here, and the voice still
    // starts through the base class below.
    if (auto* d = getSnippet ((int) onVoiceStart); d != nullptr && d->isActive())
    {
        const ScriptEngineGuard::ScopedAudioRun run (engineGuard);

        if (run.entered)
        {
            // The callback sees the keys of the events that met the module while it was busy.
            scriptObjects.applyKeptKeyChanges();

            // The voice starts with the script gain and pitch of no script; the callback may
            // set them again.
            if (auto* synth = scriptObjects.getSynth())
            {
                synth->setVoiceGainValue (voiceIndex, 1.0);
                synth->setVoicePitchValue (voiceIndex, 1.0);
            }

            const juce::var index (voiceIndex);
            const auto value = runCallbackWithCode (onVoiceStart, &index, 1);
            // A void or undefined result converts to 0, so a callback that returns nothing starts
            // the voice at 0. The value is not limited to a range here.
            setPendingValue ((float) (double) value);
        }
    }

    // This comes last so that the pending value is in place when the base class starts the voice.
    return VoiceStartModulator::startVoice (voiceIndex);
}

} // namespace kobu
