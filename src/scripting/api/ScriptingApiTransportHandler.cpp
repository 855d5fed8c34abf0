/*
 * Connects script functions to the main controller's musical clock and lets a script steer the
 * master clock. A listener method stores the reported values in atomics, then fire() offers them
 * to the synchronous and the deferred slot of that kind. A synchronous slot runs its function at
 * once; a deferred one posts a pooled message that comes back through handlePooledMessage() and
 * queues the function. Slots are swapped under the audio lock, and what they held is destroyed
 * after its release. The bypass function takes its own route over the message thread, under the
 * script lock and then bypassLock.
 */
#include "scripting/api/ScriptingApiTransportHandler.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/MasterClock.h"
#include "update/threading/LockHelpers.h"
#include "update/threading/ScopedEngineLock.h"
#include "scripting/engine/InlineFunctionObject.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <cmath>
#include <optional>

namespace kobu::ScriptingApi
{

namespace
{
    using V = const juce::var&;
    using TH = TransportHandler;

    // The cast is unchecked. It holds because the lambdas that use it are registered by the
    // TransportHandler constructor on the object itself.
    TH& transportHandlerOf (ApiClass* o) noexcept   { return static_cast<TH&> (*o); }
    juce::var transportHandlerDone()                  { return juce::var::undefined(); }

    const char* transportCallbackId (TH::Kind k) noexcept
    {
        switch (k)
        {
            case TH::Kind::tempo:       return "onTempoChange";
            case TH::Kind::transport:   return "onTransportChange";
            case TH::Kind::signature:   return "onTimeSignatureChange";
            case TH::Kind::beat:        return "onBeatChange";
            case TH::Kind::grid:        return "onGridChange";
            case TH::Kind::bypass:      return "onBypass";
            case TH::Kind::numKinds:    break;
        }

        return "";
    }

    // Has to agree with makeArguments(), which fills this many entries, since callNow() and
    // callDeferred() pass on this count. A synchronous function must also declare exactly as many
    // parameters.
    int transportNumArgs (TH::Kind k) noexcept
    {
        switch (k)
        {
            case TH::Kind::beat:
            case TH::Kind::signature:   return 2;
            case TH::Kind::grid:        return 3;
            default:                    return 1;
        }
    }

    // isSynchronousMode() tests these numbers before it falls back to a plain bool conversion,
    // under which 912 and 913 would count as true and so as synchronous.
    constexpr int transportSyncNotification = 911;
    constexpr int transportAsyncNotification = 912;
    constexpr int transportAsyncHiPriorityNotification = 913;
} // namespace

//==============================================================================
TH::Callback::Callback (TransportHandler& parent, Kind k, const juce::var& f, bool isSynchronous)
    : kind (k),
      synchronous (isSynchronous),
      function (f),
      callback (parent.getScriptProcessor(), &parent, f, transportNumArgs (k))
{
    // Gives the arguments a defined value until the first store(). Registering a beat or grid
    // callback stores nothing, so these zeros stay until an event arrives.
    for (auto& v : values)
        v.store (0.0);

    if (synchronous)
    {
        // A value that is no object yields a null pointer here, so the cast fails and it is
        // refused just like an ordinary function.
        auto* inlineFunction = dynamic_cast<KobuJavascriptEngine::RootObject::InlineFunction::Object*> (f.getObject());

        if (inlineFunction == nullptr)
            throw juce::String ("Must use inline functions for synchronous callback");

        // A grid function with two parameters is refused, as three are expected. Both throws come
        // before the registrations below, and setOnChange() then leaves the slot of the requested
        // mode as it was.
        if (inlineFunction->getNumParameters() != getNumArgs())
            throw juce::String ("Parameter amount mismatch for callback. Expected ") + juce::String (getNumArgs());
    }

    callback.registerAsCallbackSource (&parent, transportCallbackId (k));

    if (auto* mc = parent.getController())
        setHandler (mc->getGlobalUIUpdater());

    // The parent gets this broadcaster back in handlePooledMessage() and casts it to Callback to
    // find out which function to queue.
    addPooledChangeListener (&parent);
    // An anonymous function handed to a setter may have no other owner. The strong reference keeps
    // it for the life of this callback, provided that the callable allows one.
    callback.holdFunctionStrongly();
    callback.bindThisObject (&parent);

    // call() reads this flag to choose the pool's task type. Synchronous callbacks go through
    // callSync(), which does not use the pool.
    if (! synchronous)
        callback.setHighPriority (true);
}

TH::Callback::~Callback() = default;

int TH::Callback::getNumArgs() const noexcept    { return transportNumArgs (kind); }

bool TH::Callback::holds (const juce::var& f) const noexcept
{
    // Compares identity, not content: two functions with the same body are different.
    return function.getObject() == f.getObject();
}

// Turns the stored doubles back into the types the script sees. Flags are compared with 0.0 and
// counts cast to int, so a 6/8 signature stored as 6.0 and 8.0 arrives as the integers 6 and 8.
void TH::Callback::makeArguments (juce::var* args) const noexcept
{
    const double a = values[0].load(), b = values[1].load(), c = values[2].load();

    switch (kind)
    {
        case Kind::tempo:       args[0] = a; break;
        case Kind::transport:   args[0] = a != 0.0; break;
        case Kind::signature:   args[0] = (int) a; args[1] = (int) b; break;
        case Kind::beat:        args[0] = (int) a; args[1] = b != 0.0; break;
        case Kind::grid:        args[0] = (int) a; args[1] = (int) b; args[2] = c != 0.0; break;
        case Kind::bypass:      args[0] = a != 0.0; break;
        case Kind::numKinds:    break;
    }
}

void TH::Callback::store (double a, double b, double c) noexcept
{
    values[0].store (a);
    values[1].store (b);
    values[2].store (c);
}

void TH::Callback::fire (double a, double b, double c) noexcept
{
    // The values must be in place before the message is posted, because the deferred path reads
    // them later on another thread.
    store (a, b, c);

    if (synchronous)
        callNow();
    else
        sendPooledChangeMessage();
}

void TH::Callback::callNow()
{
    // Three entries cover the largest argument count, that of the grid callback.
    juce::var args[3];
    makeArguments (args);

    // A failing function is not reported here; the next change calls it again.
    callback.callSync (args, getNumArgs());
}

// Reads the values at delivery time, so a tempo that went through 120, 125 and 130 before the
// message arrived reaches the script as 130. call() copies the arguments into its task, which lets
// the local array end here.
void TH::Callback::callDeferred()
{
    juce::var args[3];
    makeArguments (args);
    callback.call (args, getNumArgs());
}

//==============================================================================
TransportHandler::TransportHandler (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 6)
{
    // These are the values setSyncMode() writes to the clock. requestClockState() ignores requests
    // in mode 0 and lets modes 2, 3 and 5 override a running external clock.
    addConstant ("Inactive", 0);
    addConstant ("ExternalOnly", 1);
    addConstant ("InternalOnly", 2);
    addConstant ("PreferInternal", 3);
    addConstant ("PreferExternal", 4);
    addConstant ("SyncInternal", 5);

    if (auto* mc = getController())
        mc->addTempoListener (this);

    // The lambdas convert the script's values to C++ types; methods without a result return
    // undefined. The change setters take the mode first and the function second.
    registerMethod2 ("setOnTempoChange", [] (ApiClass* o, V s, V f) { transportHandlerOf (o).setOnChange (Kind::tempo, s, f); return transportHandlerDone(); });
    registerMethod2 ("setOnBeatChange", [] (ApiClass* o, V s, V f) { transportHandlerOf (o).setOnChange (Kind::beat, s, f); return transportHandlerDone(); });
    registerMethod2 ("setOnGridChange", [] (ApiClass* o, V s, V f) { transportHandlerOf (o).setOnChange (Kind::grid, s, f); return transportHandlerDone(); });
    registerMethod2 ("setOnSignatureChange", [] (ApiClass* o, V s, V f) { transportHandlerOf (o).setOnChange (Kind::signature, s, f); return transportHandlerDone(); });
    registerMethod2 ("setOnTransportChange", [] (ApiClass* o, V s, V f) { transportHandlerOf (o).setOnChange (Kind::transport, s, f); return transportHandlerDone(); });
    registerMethod1 ("setOnBypass", [] (ApiClass* o, V f) { transportHandlerOf (o).setOnBypass (f); return transportHandlerDone(); });
    registerMethod1 ("setSyncMode", [] (ApiClass* o, V m) { transportHandlerOf (o).setSyncMode ((int) m); return transportHandlerDone(); });
    registerMethod1 ("startInternalClock", [] (ApiClass* o, V t) { transportHandlerOf (o).startInternalClock ((int) t); return transportHandlerDone(); });
    registerMethod1 ("stopInternalClock", [] (ApiClass* o, V t) { transportHandlerOf (o).stopInternalClock ((int) t); return transportHandlerDone(); });
    registerMethod2 ("setEnableGrid", [] (ApiClass* o, V e, V t) { transportHandlerOf (o).setEnableGrid ((bool) e, (int) t); return transportHandlerDone(); });
    registerMethod0 ("sendGridSyncOnNextCallback", [] (ApiClass* o) { transportHandlerOf (o).sendGridSyncOnNextCallback(); return transportHandlerDone(); });
    registerMethod1 ("stopInternalClockOnExternalStop", [] (ApiClass* o, V s) { transportHandlerOf (o).stopInternalClockOnExternalStop ((bool) s); return transportHandlerDone(); });
    registerMethod1 ("setLinkBpmToSyncMode", [] (ApiClass* o, V s) { transportHandlerOf (o).setLinkBpmToSyncMode ((bool) s); return transportHandlerDone(); });
    registerMethod0 ("isNonRealtime", [] (ApiClass* o) { return juce::var (transportHandlerOf (o).isNonRealtime()); });
    registerMethod1 ("setLocalGridMultiplier", [] (ApiClass* o, V f) { transportHandlerOf (o).setLocalGridMultiplier ((int) f); return transportHandlerDone(); });
    registerMethod0 ("getGridLengthInSamples", [] (ApiClass* o) { return juce::var (transportHandlerOf (o).getGridLengthInSamples()); });
    registerMethod1 ("setLocalGridBypassed", [] (ApiClass* o, V b) { transportHandlerOf (o).setLocalGridBypassed ((bool) b); return transportHandlerDone(); });
    registerMethod1 ("getGridPosition", [] (ApiClass* o, V t) { return juce::var (transportHandlerOf (o).getGridPosition ((int) t)); });
    registerMethod0 ("isPlaying", [] (ApiClass* o) { return juce::var (transportHandlerOf (o).isPlaying()); });
}

// The order matters: the listeners go first so that no further changes are reported, then the
// slots are emptied under the audio lock, and the callbacks themselves are destroyed last.
TransportHandler::~TransportHandler()
{
    if (auto* mc = getController())
    {
        mc->getPluginBypassHandler().getStateBroadcaster().removeListener<ConstScriptingObject> (*this);
        mc->removeTempoListener (this);
        mc->removeBeatListener (this);
    }

    // Declared outside the locked scope so that the callbacks and the functions they hold are
    // freed without keeping the audio thread waiting. Synchronous callbacks fill the first half
    // and deferred ones the second: beat is kind 3 and uses entries 3 and 9.
    std::unique_ptr<Callback> doomed[2 * (int) Kind::numKinds];

    {
        // The audio thread may be firing a callback right now. A host thread that holds the
        // message manager's lock is refused the AudioLock by the lock order: it takes the
        // lock's mutex itself (ScopedEngineLock).
        std::unique_ptr<ScopedEngineLock> sl;

        if (auto* mc = getController())
            sl = std::make_unique<ScopedEngineLock> (mc->getEngineLocks(), LockHelpers::Type::AudioLock);

        for (int i = 0; i < (int) Kind::numKinds; ++i)
        {
            // Moving leaves a null slot behind, which fire() tests for.
            doomed[i] = std::move (syncCallbacks[i]);
            doomed[i + (int) Kind::numKinds] = std::move (asyncCallbacks[i]);
        }
    }
}

juce::Identifier TransportHandler::getObjectName() const
{
    static const juce::Identifier id ("TransportHandler");
    return id;
}

// Can be null, since the script processor is held weakly and may go before this object. Callers
// have to test the result, and that of getClock() too.
MainController* TransportHandler::getController() const
{
    return ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());
}

MasterClock* TransportHandler::getClock() const
{
    auto* mc = getController();
    return mc != nullptr ? &mc->getMasterClock() : nullptr;
}

std::unique_ptr<TH::Callback>& TransportHandler::slot (Kind kind, bool synchronous) noexcept
{
    return synchronous ? syncCallbacks[(int) kind] : asyncCallbacks[(int) kind];
}

bool TransportHandler::isSynchronousMode (const juce::var& mode)
{
    // Script numbers may arrive as doubles, so 912.0 is matched as well. A bool is not a number
    // here and goes straight to the conversion at the end.
    if (mode.isInt() || mode.isInt64() || mode.isDouble())
    {
        const int m = (int) mode;

        if (m == transportSyncNotification)
            return true;

        if (m == transportAsyncNotification || m == transportAsyncHiPriorityNotification)
            return false;
    }

    // Anything else goes by its truth value: true or 1 is synchronous, while false, 0 or undefined
    // is deferred.
    return (bool) mode;
}

//==============================================================================
void TransportHandler::setOnChange (Kind kind, const juce::var& syncMode, const juce::var& f)
{
    auto* mc = getController();

    if (kind == Kind::beat || kind == Kind::grid)
    {
        if (f.isUndefined() || f.isVoid())
        {
            if (mc != nullptr)
                mc->removeBeatListener (this);

            return;
        }

        // Beats can arrive before the new callback is in its slot; fire() copes with an empty one.
        if (mc != nullptr)
            mc->addBeatListener (this);
    }

    const bool synchronous = isSynchronousMode (syncMode);
    // Both outlive the lock taken inside swapIn, so replaced callbacks are destroyed after the
    // audio lock is released.
    std::unique_ptr<Callback> previous, other;

    auto swapIn = [&] (std::unique_ptr<Callback> replacement)
    {
        // Slots are read by the audio thread under the audio lock.
        std::unique_ptr<LockHelpers::ScopedLock> sl;

        if (mc != nullptr)
            sl = std::make_unique<LockHelpers::ScopedLock> (mc->getEngineLocks(), LockHelpers::Type::AudioLock);

        // A function occupies one mode per kind. Without this, moving it from deferred to
        // synchronous would have it called twice per change. A different function in the other
        // mode stays, so both slots can be in use together.
        auto& otherSlot = slot (kind, ! synchronous);

        if (otherSlot != nullptr && otherSlot->holds (f))
            other = std::move (otherSlot);

        // A null replacement means that only the other mode is cleaned up and the current callback
        // of this mode stays.
        if (replacement != nullptr)
            previous = std::exchange (slot (kind, synchronous), std::move (replacement));
    };

    // Built before the audio lock is taken, because construction allocates, registers with the
    // engine and may throw.
    std::unique_ptr<Callback> created;

    try
    {
        created = std::make_unique<Callback> (*this, kind, f, synchronous);
    }
    catch (...)
    {
        // The same function in the other mode is gone even when this registration fails.
        swapIn (nullptr);
        // Passes the constructor's message on to the caller.
        throw;
    }

    // Taken before the move, which empties the unique_ptr. The slot owns the object from then on.
    auto* c = created.get();
    swapIn (std::move (created));

    // Tempo, transport and signature have a current state to report, kept in the atomics; before
    // any change that is 120, stopped and 4/4. Beat and grid are events and wait for the next one.
    switch (kind)
    {
        case Kind::tempo:       c->store (bpm.load(), 0.0, 0.0); break;
        case Kind::transport:   c->store (play.load() ? 1.0 : 0.0, 0.0, 0.0); break;
        case Kind::signature:   c->store ((double) nominator.load(), (double) denominator.load(), 0.0); break;
        default:                return;
    }

    // The first call runs here, on the registering thread, in either mode.
    c->callNow();
}

void TransportHandler::setOnBypass (const juce::var& f)
{
    // Created as not synchronous so that functions other than inline ones are accepted. The calls
    // still go through callNow() rather than the pooled message.
    auto created = std::make_unique<Callback> (*this, Kind::bypass, f, false);
    auto* c = created.get();
    std::unique_ptr<Callback> previous;

    {
        // The message thread may be inside callBypassFunction() with the old callback. The swap
        // waits for it, and the old callback is destroyed after this lock is released.
        const juce::ScopedLock sl (bypassLock);
        previous = std::exchange (bypassCallback, std::move (created));
    }

    auto* mc = getController();

    if (mc == nullptr)
        return;

    // One listener per handler, whatever the number of registrations.
    auto& states = mc->getPluginBypassHandler().getStateBroadcaster();
    states.removeListener<ConstScriptingObject> (*this);

    states.addListener<ConstScriptingObject> (*this, [] (ConstScriptingObject& o, bool isBypassed)
    {
        static_cast<TransportHandler&> (o).bypassStateChanged (isBypassed);
    }, false);

    // The first call runs here, on the registering thread, with the current state.
    c->store (std::get<0> (states.getLastValue()) ? 1.0 : 0.0, 0.0, 0.0);
    c->callNow();
}

void TransportHandler::bypassStateChanged (bool isBypassed)
{
    // A change arrives on the message thread while the broadcaster holds its list: the
    // function runs on the message thread right after the delivery (the script thread may be
    // waiting for that list with the script lock held, in setOnBypass).
    juce::MessageManager::callAsync ([handler = juce::WeakReference<ConstScriptingObject> (this), isBypassed]
    {
        // The handler may be deleted between posting and running; the weak reference is then null
        // and the call is dropped. The state is captured by value, so each posted call reports its
        // own change.
        if (auto* h = dynamic_cast<TransportHandler*> (handler.get()))
            h->callBypassFunction (isBypassed);
    });
}

void TransportHandler::callBypassFunction (bool isBypassed)
{
    // The script lock comes first, as on the script thread, which holds it when it replaces the
    // callback.
    std::optional<LockHelpers::ScopedLock> scriptLock;

    if (auto* mc = getController())
    {
        try
        {
            // The optional lives outside the try block, so the lock lasts until the method returns
            // while the catch covers only taking it.
            scriptLock.emplace (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);
        }
        catch (const LockHelpers::BadLockException&)
        {
            // Without the script lock this call is dropped; the next change posts its own.
            return;
        }
    }

    // Held across the call, which keeps a setOnBypass() on another thread from destroying the
    // callback while its function runs.
    const juce::ScopedLock sl (bypassLock);

    if (bypassCallback != nullptr)
    {
        bypassCallback->store (isBypassed ? 1.0 : 0.0, 0.0, 0.0);
        bypassCallback->callNow();
    }
}

// Takes no lock itself and relies on the caller holding the audio lock under which the slots are
// swapped. Either slot may be empty.
void TransportHandler::fire (Kind kind, double a, double b, double c) noexcept
{
    if (auto& s = syncCallbacks[(int) kind])
        s->fire (a, b, c);

    if (auto& s = asyncCallbacks[(int) kind])
        s->fire (a, b, c);
}

//==============================================================================
void TransportHandler::tempoChanged (double newTempo)
{
    // Stored even when no callback is registered, so that a later registration can report the
    // current value.
    bpm.store (newTempo);
    fire (Kind::tempo, newTempo);
}

void TransportHandler::onTransportChange (bool isNowPlaying, double)
{
    play.store (isNowPlaying);
    fire (Kind::transport, isNowPlaying ? 1.0 : 0.0);
}

void TransportHandler::onSignatureChange (int newNominator, int newDenominator)
{
    nominator.store (newNominator);
    denominator.store (newDenominator);
    fire (Kind::signature, newNominator, newDenominator);
}

void TransportHandler::onBeatChange (int newBeatIndex, bool isNewBar)
{
    beatIndex.store (newBeatIndex);
    newBar.store (isNewBar);
    fire (Kind::beat, newBeatIndex, isNewBar ? 1.0 : 0.0);
}

void TransportHandler::onGridChange (int newGridIndex, int timestamp, bool firstGridEventInPlayback)
{
    gridIndex.store (newGridIndex);
    gridTimestamp.store (timestamp);
    gridFirst.store (firstGridEventInPlayback);

    // The flag stays set until a step gets through the filter below. With a multiplier of 4, a
    // first event at index 5 is filtered out and the restart is reported at index 8.
    if (firstGridEventInPlayback)
        gridRestart.store (true);

    // The multiplier is normally a power of two, so the mask keeps its multiples: with 4, indexes
    // 0, 4 and 8 pass and become local steps 0, 1 and 2, while 5 & 3 is 1 and returns.
    if ((newGridIndex & (localGridMultiplier.load() - 1)) != 0 || localGridBypassed.load())
        return;

    const int localIndex = newGridIndex >> localGridShift.load();

    // Any step that does not follow its predecessor counts as a restart, such as a jump from 2 to
    // 5 or a renumbering after the multiplier changed. The initial -1 lets step 0 follow on.
    if (localIndex != lastLocalGridIndex.load() + 1)
        gridRestart.store (true);

    fire (Kind::grid, localIndex, timestamp, gridRestart.load() ? 1.0 : 0.0);

    lastLocalGridIndex.store (localIndex);
    gridRestart.store (false);
}

void TransportHandler::handlePooledMessage (PooledUIUpdater::Broadcaster* broadcaster)
{
    if (auto* c = dynamic_cast<Callback*> (broadcaster))
        c->callDeferred();
}

//==============================================================================
void TransportHandler::setSyncMode (int mode)
{
    if (auto* clock = getClock())
        clock->syncMode = mode;
}

void TransportHandler::requestClockState (bool start, int timestamp)
{
    auto* clock = getClock();

    if (clock == nullptr || clock->syncMode == 0)
        return;

    // Recorded even if no state change is requested below, for instance in mode 4 while the
    // external clock runs.
    clock->internalClockStarted = start;

    const int target = start ? MasterClock::InternalClock : MasterClock::Stopped;
    const bool preferInternal = clock->syncMode == 2 || clock->syncMode == 3 || clock->syncMode == 5;

    // In modes 1 and 4 a running external clock is left alone. Nothing is requested either if the
    // clock is already in the target state.
    if (clock->state != target
        && (preferInternal || clock->state != MasterClock::ExternalClock))
    {
        // Offset and requested state have to be set before the clock is stepped below, which acts
        // on the request.
        clock->startOffset = timestamp;
        clock->requestedState = target;

        // Asked inside the audio callback (an onNoteOn, say): the clock moves now, and the
        // callbacks hear of it within this block.
        if (auto* mc = getController())
            mc->stepMasterClockInCallback();
    }
}

void TransportHandler::startInternalClock (int timestamp)    { requestClockState (true, timestamp); }
void TransportHandler::stopInternalClock (int timestamp)     { requestClockState (false, timestamp); }

void TransportHandler::setEnableGrid (bool shouldBeEnabled, int tempoFactor)
{
    // A factor outside 0 to 18 leaves the grid settings untouched.
    if (tempoFactor > 18 || tempoFactor < 0)
    {
        reportSilently ("Illegal tempo value. Use 1-18");
        return;
    }

    if (auto* clock = getClock())
    {
        clock->gridEnabled = shouldBeEnabled;
        clock->gridIndex = tempoFactor;

        // The length in samples is worked out from the rate and tempo of this moment. At 44100 Hz,
        // with quarters of 0.5 seconds and a tempo factor of 0.25, it is 5512.5, truncated to
        // 5512.
        if (shouldBeEnabled)
            clock->gridLength = (int) (clock->sampleRate
                                       * ((double) TempoSyncer::getTempoFactor (tempoFactor) * TempoSyncer::getSecondsPerQuarter (clock->bpm)));
    }
}

void TransportHandler::sendGridSyncOnNextCallback()
{
    if (auto* clock = getClock())
        clock->offGrid = true;
}

void TransportHandler::stopInternalClockOnExternalStop (bool shouldStop)
{
    if (auto* clock = getClock())
        clock->stopInternalClockOnExternalStop = shouldStop;
}

void TransportHandler::setLinkBpmToSyncMode (bool shouldLink)
{
    if (auto* clock = getClock())
        clock->linkBpmToSyncMode = shouldLink;
}

bool TransportHandler::isNonRealtime() const
{
    auto* mc = getController();
    return mc != nullptr && mc->isNonRealtime();
}

void TransportHandler::setLocalGridMultiplier (int factor)
{
    // A factor that is no power of two is reported and applied all the same (the shift
    // truncates).
    if (factor != 1 && ! juce::isPowerOfTwo (factor))
        reportSilently ("factor must be power of two (or 1).");

    // Capped at 64, so 128 gives multiplier 64 and shift 6. Zero and negative factors end up as 1,
    // which lets every grid step through.
    const int m = juce::jmin (factor, 64);

    if (m < 2)
    {
        localGridMultiplier.store (1);
        localGridShift.store (0);
    }
    else
    {
        localGridMultiplier.store (m);
        localGridShift.store ((int) std::log2 ((double) m));
    }
}

// Length of one local grid step, multiplier included. Multiplier 4 with a tempo factor of 0.25 at
// 120 bpm and 48000 Hz gives 1 * 60 / 120 * 48000 = 24000 samples.
double TransportHandler::getGridLengthInSamples() const
{
    auto* mc = getController();
    auto* clock = getClock();

    if (mc == nullptr || clock == nullptr)
        return 0.0;

    auto tempo = mc->getCurrentBpm();

    // Keeps the division below from meeting a zero or negative tempo.
    if (tempo <= 0.0)
        tempo = 120.0;

    const double sampleRate = mc->getMainSynthChain() != nullptr ? mc->getMainSynthChain()->getSampleRate() : clock->sampleRate;
    const float factor = (float) localGridMultiplier.load() * TempoSyncer::getTempoFactor (clock->gridIndex);
    return (double) factor * 60.0 / tempo * sampleRate;
}

void TransportHandler::setLocalGridBypassed (bool shouldBeBypassed)
{
    // Repeating the current state must not flag a restart.
    if (localGridBypassed.load() == shouldBeBypassed)
        return;

    localGridBypassed.store (shouldBeBypassed);

    // Bypassing and resuming between two steps leaves the local index continuous, so
    // onGridChange() could not detect the break by itself.
    if (! shouldBeBypassed)
        gridRestart.store (true);
}

// Counts whole quarters from the given timestamp to the clock's position. With 22050 samples per
// quarter, position 60000 and timestamp 0 give 2.72, returned as 2.
int TransportHandler::getGridPosition (int timestamp) const
{
    auto* clock = getClock();

    if (clock == nullptr || clock->syncMode == 0)
        return 0;

    const double samplesPerQuarter = clock->sampleRate * TempoSyncer::getSecondsPerQuarter (clock->bpm);
    const double quarters = (double) (clock->position - timestamp) / samplesPerQuarter;

    // Without a rate or a tempo there is no grid (and an infinite count has no int value).
    if (! std::isfinite (quarters))
        return 0;

    // Limited before the cast, because converting a double outside the int range is undefined
    // behaviour.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), quarters);
}

// Asks the clock itself rather than the stored transport flag, so the answer does not depend on
// onTransportChange() having been delivered.
bool TransportHandler::isPlaying() const
{
    auto* clock = getClock();
    return clock != nullptr && (clock->state == MasterClock::InternalClock || clock->state == MasterClock::ExternalClock);
}

} // namespace kobu::ScriptingApi
