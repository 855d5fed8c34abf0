/*
 * Runs a script's MIDI callbacks, either on the audio thread in the event's place or later on the
 * script thread. Both ways end in dispatchEventToCallbacks(), which picks the callback by event
 * type; the deferred one first passes through a ring, the message thread and a task of the script
 * thread pool. Before a dispatch the caller must hold the engine guard and have pointed the shared
 * Message object at the event. The script timer follows the same split: a timer slot of the sound
 * generator, or the module's own message-thread timer.
 */
#include "scripting/processors/JavascriptMidiProcessor.h"

#include "core/midi/MidiProcessorChain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "update/threading/ScopedBlockingByDesign.h"
#include "scripting/api/ScriptingApiColours.h"
#include "scripting/api/ScriptingApiConsole.h"
#include "scripting/api/ScriptingApiDate.h"
#include "scripting/api/ScriptingApiFileSystem.h"
#include "scripting/api/ScriptingApiModuleIds.h"
#include "scripting/api/ScriptingApiSettings.h"
#include "scripting/api/ScriptingApiThreads.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/RootObject.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/processors/SnippetDocument.h"
#include "update/PooledUIUpdater.h"

#include <limits>

namespace kobu
{

/** Carries the events of deferred mode from the audio thread to the script thread: a ring
    that the audio thread fills and the message thread empties every 30 ms.
*/
class JavascriptMidiProcessor::DeferredExecutioner : public LockfreeAsyncUpdater
{
public:
    explicit DeferredExecutioner (JavascriptMidiProcessor& p) : processor (p) {}
    ~DeferredExecutioner() override { cancelPendingUpdate(); }

    /** Audio thread: one copy into the ring, or a lost event when it is full. */
    void push (const KobuEvent& e) noexcept
    {
        // A write of one slot has a single block, so the second block of the scope needs no look;
        // an empty first block means the ring is full.
        const auto scope = fifo.write (1);

        if (scope.blockSize1 > 0)
            events[(size_t) scope.startIndex1] = e;
        else
            numLost.fetch_add (1);

        triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override       { processor.handDeferredEventsOn(); }

    /** Message thread: takes the oldest waiting event. */
    bool pop (KobuEvent& e) noexcept
    {
        // The slot goes back to the writer when the scope ends, which is after the event has been
        // copied out.
        const auto scope = fifo.read (1);

        if (scope.blockSize1 == 0)
            return false;

        e = events[(size_t) scope.startIndex1];
        return true;
    }

    int getNumReady() const noexcept        { return fifo.getNumReady(); }
    // Reads and clears in one step, so a loss counted by the audio thread in the meantime is kept
    // for the next call.
    int takeNumLost() noexcept              { return numLost.exchange (0); }

private:
    JavascriptMidiProcessor& processor;
    juce::AbstractFifo fifo { deferredRingSize };
    std::array<KobuEvent, (size_t) deferredRingSize> events {};
    std::atomic<int> numLost { 0 };
};

namespace
{
    /** Points the Message object at an event for a dispatch, and back at the previous one
        afterwards (also when the dispatch throws).
    */
    struct ScopedCurrentEvent
    {
        // The old pointers are read before the body overwrites them, so a dispatch inside another
        // one gives the outer event back when it ends.
        ScopedCurrentEvent (ScriptingApi::Message& m, KobuEvent* writable, const KobuEvent* readOnly) noexcept
            : message (m), previousWritable (m.getWritableEvent()), previousReadOnly (m.getReadOnlyEvent())
        {
            message.setEvents (writable, readOnly);
        }

        ~ScopedCurrentEvent() noexcept    { message.setEvents (previousWritable, previousReadOnly); }

        ScriptingApi::Message& message;
        KobuEvent* const previousWritable;
        const KobuEvent* const previousReadOnly;
    };
} // namespace

//==============================================================================
JavascriptMidiProcessor::JavascriptMidiProcessor (MainController* mc, const juce::String& id)
    : ScriptBaseMidiProcessor (mc, id),
      JavascriptProcessor (mc),
      ProcessorWithDynamicExternalData (mc),
      executioner (std::make_unique<DeferredExecutioner> (*this))
{
    // The order must match the Callback enum, whose values runCallback() and runOnTimerCallback()
    // use as snippet and engine indices. A callback inserted here without its enum entry would
    // shift those after it.
    addCallback ("onInit");
    addCallback ("onNoteOn");
    addCallback ("onNoteOff");
    addCallback ("onController");
    addCallback ("onTimer");
    addCallback ("onControl", "number value");

    createContent();

    for (auto* state : { "contentShown", "onInitOpen", "onNoteOnOpen", "onNoteOffOpen", "onControllerOpen",
                         "onTimerOpen", "onControlOpen", "externalPopupShown" })
        addEditorStateId (state);

    setEditorState ("contentShown", true);
    setEditorState ("onInitOpen", true);
}

juce::Path JavascriptMidiProcessor::createScriptIcon()
{
    // Two curly braces in a 10 x 10 box.
    juce::Path p;

    // The second pass mirrors the first about x = 5: the left brace runs from 3.5 over 1.5 to its
    // tip at 0.5, the right one from 6.5 over 8.5 to 9.5.
    for (const float side : { 1.0f, -1.0f })
    {
        const float x0 = side > 0.0f ? 3.5f : 6.5f;
        p.startNewSubPath (x0, 0.5f);
        p.quadraticTo (x0 - side * 2.0f, 0.5f, x0 - side * 2.0f, 2.5f);
        p.lineTo (x0 - side * 2.0f, 4.0f);
        p.quadraticTo (x0 - side * 2.0f, 5.0f, x0 - side * 3.0f, 5.0f);
        p.quadraticTo (x0 - side * 2.0f, 5.0f, x0 - side * 2.0f, 6.0f);
        p.lineTo (x0 - side * 2.0f, 7.5f);
        p.quadraticTo (x0 - side * 2.0f, 9.5f, x0, 9.5f);
    }

    return p;
}

bool JavascriptMidiProcessor::isDeferredExecutionSuspended() const noexcept
{
    return executioner != nullptr && executioner->areUpdatesSuspended();
}

void JavascriptMidiProcessor::onSuspendStateChange (bool shouldBeSuspended)
{
    setPanelsSuspended (shouldBeSuspended);

    if (executioner != nullptr)
        executioner->suspendUpdates (shouldBeSuspended);
}

JavascriptMidiProcessor::~JavascriptMidiProcessor()
{
    // Script thread and timer come first, since their tasks run script code that uses the engine,
    // the content and the API objects released further down.
    withdrawFromScriptThread();
    stopTimer();

    // The sound generator's timer slot goes back too: a slot whose timer runs is never free,
    // so removed scripts would use up all four.
    stopOwnerTimer();

    clearDispatchableReferences();
    releaseEngineAndContent();
    sendRuntimeTargetChange (false);
    clearAllNetworks();
    executioner.reset();
    masterReference.clear();
}

MainController* JavascriptMidiProcessor::getMainController() const
{
    return const_cast<MainController*> (ControlledObject::getMainController());
}

//==============================================================================
void JavascriptMidiProcessor::registerApiObjects()
{
    auto* engine = getScriptEngine();

    if (engine == nullptr)
        return;

    // The script declares the front interface again while it runs, if it still does.
    setFrontInterface (false);

    auto* owner = getOwnerSynth();

    // The Synth object takes the Message object, so that one has to be made first. The three
    // assignments also let go of the objects of the previous compile.
    messageObject = new ScriptingApi::Message (this);
    engineObject = new ScriptingApi::Engine (this);
    synthObject = new ScriptingApi::Synth (this, messageObject.get(), owner);

    engine->registerApiObject (new ScriptingApi::ModuleIds (this, owner));
    samplerObject = new ScriptingApi::Sampler (this, owner);

    registerContentObject();
    engine->registerApiObject (messageObject.get());
    engine->registerApiObject (engineObject.get());
    engine->registerApiObject (new ScriptingApi::Settings (this));
    engine->registerApiObject (new ScriptingApi::FileSystem (this));
    engine->registerApiObject (new ScriptingApi::Threads (this));
    engine->registerApiObject (new ScriptingApi::Date (this));

    auto* server = new ScriptingApi::Server (this);
    // A weak reference: this member does not keep the server object alive, unlike the counted
    // pointers for Message, Engine, Synth and Sampler.
    serverObject = server;
    engine->registerApiObject (server);

    engine->registerApiObject (new ScriptingApi::Console (this));
    engine->registerApiObject (new ScriptingApi::Colours());
    engine->registerApiObject (synthObject.get());
    engine->registerApiObject (samplerObject.get());
    registerLibrariesAndBuffer();
}

//==============================================================================
void JavascriptMidiProcessor::processKobuEvent (KobuEvent& e)
{
    // Tested before the guard, so in deferred mode the audio thread does not even try to enter the
    // engine.
    if (deferredCallbacks.load())
    {
        deferEvent (e);
        return;
    }

    // Held until the function returns, so it covers the whole dispatch. Entering can fail, which
    // the flag below tells; the audio thread then goes on without running the script.
    const ScriptEngineGuard::ScopedAudioRun run (engineGuard);

    if (! run.entered)
    {
        // Script code of this module runs on another thread: the event waits for the script
        // thread, and a tick of the module's own timer goes no further.
        ++numBusyEvents;

        // Marked before the copy is made, so the copy in the ring carries the mark too and
        // handDeferredEventsOn() drops it. A tick that meets a busy engine is therefore skipped,
        // not made up for later.
        if (e.isTimerEvent() && ! e.isIgnored() && e.getTimerIndex() == getTimerSlot())
            e.ignoreEvent (true);

        deferEvent (e);
        return;
    }

    // Without a compiled script the event passes on unchanged.
    if (messageObject == nullptr || getScriptEngine() == nullptr)
        return;

    // The interpreter may allocate while it runs a callback: running the script's event
    // callbacks on the audio thread is what the script processor is for.
    const ScopedBlockingByDesign blocking ("script event callback");

    // Both pointers name the event itself, so what the script changes is what the modules after
    // this one get. Compare runDeferredEvent(), which passes no writable event.
    const ScopedCurrentEvent current (*messageObject, &e, &e);
    dispatchEventToCallbacks (e);
}

// Shared by both modes and takes no lock of its own: processKobuEvent() and runDeferredEvent()
// already hold the engine guard here. Key and pedal states are brought up to date before the
// callback runs, so the script reads them with the current event included.
void JavascriptMidiProcessor::dispatchEventToCallbacks (KobuEvent& e)
{
    auto* engine = getScriptEngine();

    if (engine == nullptr || synthObject == nullptr || messageObject == nullptr)
        return;

    if (e.isAllNotesOff())
    {
        // An artificial all-notes-off leaves the key count alone, because artificial notes were
        // not counted either; the script's function runs in both cases.
        if (! e.isArtificial())
            synthObject->resetPressedKeys();

        messageObject->callAllNotesOffCallback();
        return;
    }

    // Set anew for each event, so that a script caught in an endless loop is given up after five
    // seconds.
    engine->setMaximumExecutionTime (juce::RelativeTime::seconds (5.0));

    if (! e.isArtificial())
    {
        if (e.isNoteOn())
            synthObject->noteWasPressed (e.getNoteNumber());
        else if (e.isNoteOff())
            synthObject->noteWasReleased (e.getNoteNumber());
    }

    switch (e.getType())
    {
        case KobuEvent::Type::NoteOn:   runCallback (onNoteOn); break;
        case KobuEvent::Type::NoteOff:  runCallback (onNoteOff); break;

        case KobuEvent::Type::Controller:
            // Controller 64 is MIDI's sustain pedal. Its state is set first, so "onController"
            // already finds the new one in the Synth object.
            if (e.getControllerNumber() == 64)
                synthObject->setSustainPedal (e.getControllerValue() > 64);

            runCallback (onController);
            break;

        case KobuEvent::Type::PitchBend:
        case KobuEvent::Type::Aftertouch:
        case KobuEvent::Type::ProgramChange:
            runCallback (onController);
            break;

        case KobuEvent::Type::TimerEvent:
            // A tick of another slot belongs to another module and passes on unmarked. Ours is
            // marked after its callback, so that later modules can tell it has been dealt with.
            if (! e.isIgnored() && e.getTimerIndex() == getTimerSlot())
            {
                runOnTimerCallback();
                e.ignoreEvent (true);
            }
            break;

        // All-notes-off has returned further up; the other types here have no callback and pass
        // through.
        case KobuEvent::Type::Empty:
        case KobuEvent::Type::AllNotesOff:
        case KobuEvent::Type::SongPosition:
        case KobuEvent::Type::MidiStart:
        case KobuEvent::Type::MidiStop:
        case KobuEvent::Type::VolumeFade:
        case KobuEvent::Type::PitchFade:
        case KobuEvent::Type::numTypes:
        default:
            break;
    }
}

void JavascriptMidiProcessor::runCallback (int index)
{
    auto* d = getSnippet (index);
    auto* engine = getScriptEngine();

    if (d == nullptr || engine == nullptr || ! d->isActive())
        return;

    // Counts callbacks that have code. Timer runs are not included, because runOnTimerCallback()
    // calls the engine directly.
    ++numEventCallbacks;
    engine->runRootCallback (index, nullptr, 0, &getLastResultReference());
}

void JavascriptMidiProcessor::runOnTimerCallback()
{
    auto* d = getSnippet (onTimer);
    auto* engine = getScriptEngine();

    // The bypass is tested here because a tick from timerCallback() arrives without passing
    // through processKobuEvent().
    if (isBypassed() || d == nullptr || engine == nullptr || ! d->isActive())
        return;

    // Needed here as well: a tick of the message-thread timer does not come through
    // dispatchEventToCallbacks(), which sets the limit for events.
    engine->setMaximumExecutionTime (juce::RelativeTime::seconds (5.0));

    // The last result is shared by all callbacks: a failed "onNoteOn" holds the timer back too,
    // and the next callback that succeeds lets it run again.
    if (getLastResult().failed())
        return;

    engine->runRootCallback (onTimer, nullptr, 0, &getLastResultReference());
}

//==============================================================================
void JavascriptMidiProcessor::deferEvent (const KobuEvent& e) noexcept
{
    executioner->push (e);
}

int JavascriptMidiProcessor::getNumDeferredEvents() const noexcept
{
    return executioner->getNumReady();
}

void JavascriptMidiProcessor::handDeferredEventsOn()
{
    auto* mc = getMainController();
    // Asks for the pool without creating one. Where there is none, the events below run right here
    // on the calling thread.
    auto* pool = mc != nullptr ? mc->getJavascriptThreadPoolIfExists() : nullptr;
    KobuEvent e;

    while (executioner->pop (e))
    {
        // Ignored events include the module's own timer ticks that met a busy engine in
        // processKobuEvent().
        if (e.isArtificial() || e.isIgnored())
            continue;

        if (pool == nullptr)
        {
            runDeferredEvent (e);
            continue;
        }

        // The task captures the event by value, since the next pop overwrites the local one. The
        // module is not captured but comes in as the argument; if that is no script processor, the
        // task ends as a success.
        pool->addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, this, [e] (Processor* p)
        {
            if (auto* jmp = dynamic_cast<JavascriptMidiProcessor*> (p))
                return jmp->runDeferredEvent (e);

            return juce::Result::ok();
        });
    }

    // The ring has room again: a lost note-off must not leave its note sounding.
    if (const auto lost = executioner->takeNumLost(); lost > 0 && mc != nullptr)
    {
        // The ring holds one event less than its slots: of 1030 events arriving between two polls
        // 1023 wait and 7 are lost, and the text says that more than 1023 waited.
        mc->getConsoleHandler().addConsoleMessage (juce::String (lost) + " MIDI events for the script of " + getId()
                                                   + " were lost: more than " + juce::String (deferredRingSize - 1)
                                                   + " waited for the script thread. All notes are switched off.",
                                                   MainController::CodeHandler::Error, this);
        mc->requestAllNotesOff();
    }
}

juce::Result JavascriptMidiProcessor::runDeferredEvent (const KobuEvent& e)
{
    // While this is held, an event on the audio thread fails to enter the engine and is deferred
    // instead. The Message object is tested under the guard as well.
    const ScriptEngineGuard::ScopedScriptRun running (engineGuard);

    if (messageObject == nullptr)
        return juce::Result::ok();

    // The script reads a copy: the event itself has passed on.
    KobuEvent copy (e);
    // With no writable event the script can read but not change it. A mark that the dispatch sets
    // lands on the copy and does not reach the modules.
    const ScopedCurrentEvent current (*messageObject, nullptr, &copy);
    dispatchEventToCallbacks (copy);
    return getLastResult();
}

//==============================================================================
void JavascriptMidiProcessor::setDeferredCallbacks (bool shouldBeDeferred)
{
    // The exchange returns the old mode, so setting the mode that is already on changes nothing
    // and leaves a running timer alone.
    if (deferredCallbacks.exchange (shouldBeDeferred) == shouldBeDeferred)
        return;

    if (shouldBeDeferred)
    {
        // The sound generator's timer slot stops; the module's own timer takes over.
        if (auto* owner = dynamic_cast<ModulatorSynth*> (getOwnerSynth()); owner != nullptr && getTimerSlot() >= 0)
            owner->setTimerInterval (getTimerSlot(), 0.0);
    }
    else
    {
        // Ends the message-thread timer, whose ticks would otherwise go on in synchronous mode.
        // The sound generator's timer is not started here; that takes a new startScriptTimer().
        stopTimer();
    }
}

// Returns null on success, otherwise the text of the error. Deferred mode needs no sound
// generator, so the missing owner is an error in synchronous mode alone.
const char* JavascriptMidiProcessor::startScriptTimer (double seconds, double startDelaySeconds)
{
    auto* owner = dynamic_cast<ModulatorSynth*> (getOwnerSynth());

    if (deferredCallbacks.load())
    {
        // A slot still held from synchronous mode is set to 0 first, so that the two timers do not
        // both tick.
        if (owner != nullptr && getTimerSlot() >= 0)
            owner->setTimerInterval (getTimerSlot(), 0.0);

        // Whole milliseconds: 0.0125 s gives a 12 ms timer.
        startTimer (seconds > 0.0 ? (int) juce::jmin ((double) std::numeric_limits<int>::max(), seconds * 1000.0) : 0);
        // No timer event has the index -1, so from here on ticks of the sound generator no longer
        // match this module.
        setTimerSlot (-1);
        return nullptr;
    }

    if (owner == nullptr)
        return "The script processor is in no sound generator";

    return startOwnerTimer (seconds, startDelaySeconds);
}

void JavascriptMidiProcessor::stopScriptTimer()
{
    auto* owner = dynamic_cast<ModulatorSynth*> (getOwnerSynth());

    if (deferredCallbacks.load())
    {
        // The slot may still be held from before the mode was switched, so both timers are
        // stopped.
        if (owner != nullptr && getTimerSlot() >= 0)
            owner->setTimerInterval (getTimerSlot(), 0.0);

        stopTimer();
        return;
    }

    stopOwnerTimer();
}

bool JavascriptMidiProcessor::isScriptTimerRunning() const
{
    if (deferredCallbacks.load())
        return getTimerInterval() > 0;

    auto* owner = dynamic_cast<ModulatorSynth*> (getOwnerSynth());
    // A slot is running when its interval is not 0; holding one is not enough.
    return owner != nullptr && getTimerSlot() >= 0 && owner->getTimerInterval (getTimerSlot()) != 0.0;
}

double JavascriptMidiProcessor::getScriptTimerInterval() const
{
    // Milliseconds back to seconds, after the rounding of startScriptTimer(): a timer started with
    // 0.0125 reads 0.012 here.
    if (deferredCallbacks.load())
        return getTimerInterval() / 1000.0;

    auto* owner = dynamic_cast<ModulatorSynth*> (getOwnerSynth());
    return owner != nullptr && getTimerSlot() >= 0 ? owner->getTimerInterval (getTimerSlot()) : 0.0;
}

void JavascriptMidiProcessor::timerCallback()
{
    auto* mc = getMainController();
    auto* pool = mc != nullptr ? mc->getJavascriptThreadPoolIfExists() : nullptr;

    // A tick runs on the script thread like every other script run that is not an event
    // callback on the audio thread; a failed "onTimer" fails its tick once.
    const auto tick = [] (Processor* p)
    {
        auto* jmp = dynamic_cast<JavascriptMidiProcessor*> (p);

        if (jmp == nullptr || jmp->getLastResult().failed())
            return juce::Result::ok();

        // The guard is taken here and not in runOnTimerCallback(), because on the audio thread
        // processKobuEvent() already holds it when it gets there.
        const ScriptEngineGuard::ScopedScriptRun running (jmp->engineGuard);
        jmp->runOnTimerCallback();
        return jmp->getLastResult();
    };

    // Without a pool the same body runs at once on the message thread, and its result is dropped.
    if (pool != nullptr)
        pool->addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, this, tick);
    else
        tick (this);
}

//==============================================================================
juce::ValueTree JavascriptMidiProcessor::storeAsValueTree() const
{
    auto v = ScriptBaseMidiProcessor::storeAsValueTree();
    writeScriptState (v);
    return v;
}

void JavascriptMidiProcessor::restoreFromValueTree (const juce::ValueTree& v)
{
    // The script has to come first: its compile makes the controls whose values restoreContent()
    // then sets. The other way round the values would meet the controls of the previous script.
    restoreScript (v);
    MidiProcessor::restoreFromValueTree (v);
    restoreContent (v);
}

JavascriptMidiProcessor* JavascriptMidiProcessor::findFrontInterfaceProcessor (MainController* mc)
{
    if (mc == nullptr)
        return nullptr;

    // The first match wins, so if two modules carry the mark, the earlier one in the list is
    // returned. An entry of another module type fails the cast and is passed over.
    for (auto& p : ProcessorHelpers::collectUnderIteratorLock (mc->getMainSynthChain()))
        if (auto* jmp = dynamic_cast<JavascriptMidiProcessor*> (p.get()))
            if (jmp->isFront())
                return jmp;

    return nullptr;
}

JavascriptMidiProcessor* JavascriptMidiProcessor::findFirstInModuleTree (MainController* mc)
{
    if (mc == nullptr || mc->getMainSynthChain() == nullptr)
        return nullptr;

    for (auto& p : ProcessorHelpers::collectUnderIteratorLock (mc->getMainSynthChain()))
        if (auto* jmp = dynamic_cast<JavascriptMidiProcessor*> (p.get()))
            return jmp;

    return nullptr;
}

} // namespace kobu
