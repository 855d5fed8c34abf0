/*
 * Builds the API objects a script sees and keeps the synth object's record of held keys in step
 * with incoming events. A ScopedEvent brackets one event: it points the message at it, replays key
 * changes put aside earlier, then tracks the event itself, and its destructor clears the message.
 * Events that cannot open a scope go through keepKeyChange(), which folds them into one summary.
 * That summary stays until applyKeptKeyChanges() hands it over and empties it.
 */
#include "modules/modulators/ScriptModulatorObjects.h"

#include "core/modulation/Modulator.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynth.h"
#include "nodegraph/network/DspNetwork.h"
#include "scripting/api/ScriptingApiConsole.h"
#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/api/ScriptingApiFileSystem.h"
#include "scripting/api/ScriptingApiMessage.h"
#include "scripting/api/ScriptingApiModulator.h"
#include "scripting/api/ScriptingApiSettings.h"
#include "scripting/api/ScriptingApiSynth.h"
#include "scripting/api/ScriptingApiThreads.h"
#include "scripting/engine/KobuJavascriptEngine.h"

namespace kobu
{

ScriptModulatorObjects::ScriptModulatorObjects() = default;

void ScriptModulatorObjects::prepareAtControlRate (vantra::DspNetwork& network, double controlRate, int samplesPerBlock)
{
    // The division is whole-numbered: 512 samples give a block of 64 control values.
    network.prepareToPlay (controlRate, samplesPerBlock / 8);

    if (network.getCurrentSpecs().numChannels != 1)
    {
        // The second prepare reuses the rate and block size the network already holds, so only the
        // channel count differs.
        network.setNumChannels (1);
        network.prepareToPlay (network.getCurrentSpecs().sampleRate, network.getCurrentSpecs().blockSize);
    }
}
ScriptModulatorObjects::~ScriptModulatorObjects() = default;

Processor* ScriptModulatorObjects::findOwnerSynth (Processor& p)
{
    // The search starts at the parent, so p itself is not returned even if it is a sound
    // generator.
    for (auto* parent = ProcessorHelpers::findParentProcessor (&p); parent != nullptr;
         parent = ProcessorHelpers::findParentProcessor (parent))
        if (dynamic_cast<ModulatorSynth*> (parent) != nullptr)
            return parent;

    return nullptr;
}

void ScriptModulatorObjects::registerApiObjects (KobuJavascriptEngine& engine, ProcessorWithScriptingContent& content,
                                                 Modulator& modulator, bool withSettingsFilesAndThreads)
{
    // The synth object takes the message pointer, so the message has to be made first.
    message = new ScriptingApi::Message (&content);
    engineObject = new ScriptingApi::Engine (&content);
    synth = new ScriptingApi::Synth (&content, message.get(), findOwnerSynth (modulator));

    // The order is the one the script editor lists them in.
    engine.registerApiObject (message.get());
    engine.registerApiObject (engineObject.get());
    engine.registerApiObject (new ScriptingApi::Console (&content));
    engine.registerApiObject (new ScriptingApi::ModulatorApi (&modulator));

    if (withSettingsFilesAndThreads)
    {
        engine.registerApiObject (new ScriptingApi::Settings (&content));
        engine.registerApiObject (new ScriptingApi::FileSystem (&content));
        engine.registerApiObject (new ScriptingApi::Threads (&content));
    }

    engine.registerApiObject (synth.get());
}

void ScriptModulatorObjects::keepKeyChange (const KobuEvent& e) noexcept
{
    if (e.isArtificial())
        return;

    using KeyState = KeptKeyChanges::KeyState;
    const auto note = e.getNoteNumber();

    if (e.isNoteOn())
    {
        // c + 1 (the count is never below 0, so the floor moves up with it).
        kept.countFloor += 1;
        kept.countShift += 1;

        if (juce::isPositiveAndBelow (note, 128))
            kept.keys[(size_t) note] = KeyState::pressed;
    }
    else if (e.isNoteOff())
    {
        // max (0, c - 1)
        kept.countFloor = juce::jmax (0, kept.countFloor - 1);
        // The shift may go negative while the floor stays at 0. From a count of 0, a note-off then
        // a note-on leave shift 0 and floor 1, so the result is max (1, 0 + 0) = 1; the shift
        // alone would lose the press.
        kept.countShift -= 1;

        if (juce::isPositiveAndBelow (note, 128))
            kept.keys[(size_t) note] = KeyState::released;
    }
    else if (e.isAllNotesOff())
    {
        // Every key is released afterwards, whatever happened before.
        kept = {};
        kept.allReleased = true;
    }
    else
    {
        return;
    }

    kept.any = true;
}

void ScriptModulatorObjects::applyKeptKeyChanges() noexcept
{
    if (! kept.any)
        return;

    if (auto* s = synth.get())
    {
        using KeyState = KeptKeyChanges::KeyState;

        // The reset comes before the count is read below, since the shift after an all-notes-off
        // is relative to the emptied state.
        if (kept.allReleased)
            s->resetPressedKeys();

        // The count: c + shift, but never below the floor that the presses raised.
        s->setNumPressedKeys (juce::jmax (kept.countFloor, s->getNumPressedKeys() + kept.countShift));

        for (int note = 0; note < 128; ++note)
            if (kept.keys[(size_t) note] != KeyState::unchanged)
                s->setKeyDown (note, kept.keys[(size_t) note] == KeyState::pressed);
    }

    // Cleared even without a synth object, so old changes are not replayed into one made later.
    kept = {};
}

ScriptModulatorObjects::ScopedEvent::ScopedEvent (ScriptModulatorObjects& objects, const KobuEvent& e,
                                                   KeyTracking keyTracking) noexcept
    : owner (objects)
{
    if (auto* m = owner.message.get())
        m->setEvents (nullptr, &e);

    if (keyTracking == KeyTracking::none)
        return;

    // The kept changes are older than e and go first, even when e is artificial and is not tracked
    // itself.
    owner.applyKeptKeyChanges();

    if (owner.synth == nullptr || e.isArtificial())
        return;

    if (e.isNoteOn())
        owner.synth->noteWasPressed (e.getNoteNumber());
    else if (e.isNoteOff())
        owner.synth->noteWasReleased (e.getNoteNumber());
    else if (e.isAllNotesOff())
        owner.synth->resetPressedKeys();
}

ScriptModulatorObjects::ScopedEvent::~ScopedEvent() noexcept
{
    // The message was given a pointer to the caller's event, which may be gone after this scope.
    if (auto* m = owner.message.get())
        m->setEvents (nullptr, nullptr);
}

} // namespace kobu
