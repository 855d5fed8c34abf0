#include "frontend/controller/MainController.h"
#include "frontend/controller/ScopedEngineLock.h"

#include "core/modules/Processor.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/JavascriptThreadPool.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"

namespace kobu
{

MainController::MainController()
{
    globalUIUpdater.startTimer (PooledUIUpdater::defaultIntervalMilliseconds);

    // Starts the sample-loading thread: jobs may run on it from here on.
    sampleManager = std::make_unique<SampleManager> (*this);

    // After the sample manager, which has built the project's handler and pools.
    expansionHandler = std::make_unique<ExpansionHandler> (this);

    javascriptThreadPool = std::make_unique<JavascriptThreadPool> (this);

    // The user preset handler, the MIDI controller automation and the module state manager
    // (core/presets/).
    createPresetServices();

    // Control changes within one tick form one undo step.
    startTimer (500);

    // The scripting thread starts last, once everything it may use exists. JUCE's priorities
    // have five levels: the two highest stand for 9 (sample loading) and 8 (scripting) on the
    // engine's scale of 0 to 10.
    javascriptThreadPool->startThread (juce::Thread::Priority::high);
    engineLocks.setScriptingThread (javascriptThreadPool->getThreadId());

    setAsCurrentMainController();
}

MainController::~MainController()
{
    clearCurrentMainController();
    shutdown();
    masterReference.clear();

    stopTimer();
    expansionHandler.reset();
    sampleManager.reset();
    javascriptThreadPool.reset();
    globalUIUpdater.stopTimer();
}

void MainController::shutdown()
{
    if (isShutDown)
        return;

    isShutDown = true;
    beingDeleted.store (true);

    // Deletion jobs still in the queue own their modules: dropping them deletes the modules
    // now, while every service they unregister from still exists.
    lockFreeDispatcher.clearQueueWithoutCalling();

    juce::Array<juce::WeakReference<ControlledObject>> objects;

    {
        const juce::ScopedLock sl (controlledObjectLock);
        objects.swapWith (registeredObjects);
    }

    // The objects are dropped from the list: they no longer unregister when they go.
    for (auto& o : objects)
    {
        if (auto* object = o.get())
        {
            object->registered = false;
            object->mainControllerIsShuttingDown();
        }
    }

    // From here on voices die out instead of being killed, and heavy work runs at once.
    killStateHandler.setShuttingDown();

    // The threads stop before any service they use is deleted.
    if (javascriptThreadPool != nullptr)
        javascriptThreadPool->shutdown();

    if (sampleManager != nullptr)
        sampleManager->stopLoadingThread (5000);
}

void MainController::timerCallback()
{
    controlUndoManager.beginNewTransaction();
}

void MainController::setMainSynthChain (Processor* root) noexcept
{
    mainSynth.store (dynamic_cast<ModulatorSynth*> (root));
    mainSynthChain.store (root);
}

bool MainController::voicesTakeNoteEvents() const noexcept
{
    if (isProcessingSuspended())
        return false;

    const auto state = killStateHandler.getState();
    return state != KillStateHandler::KillingVoices && state != KillStateHandler::VoicesKilled;
}

void MainController::registerControlledObject (ControlledObject* object)
{
    if (object == nullptr)
        return;

    const juce::ScopedLock sl (controlledObjectLock);
    registeredObjects.addIfNotAlreadyThere (object);
    object->registered = true;
}

void MainController::unregisterControlledObject (ControlledObject* object)
{
    const juce::ScopedLock sl (controlledObjectLock);

    for (int i = registeredObjects.size(); --i >= 0;)
    {
        auto* o = registeredObjects.getReference (i).get();

        if (object != nullptr ? o == object : o == nullptr)
            registeredObjects.remove (i);
    }
}

int MainController::getNumRegisteredControlledObjects() const
{
    const juce::ScopedLock sl (controlledObjectLock);
    return registeredObjects.size();
}

//==============================================================================
ControlledObject::ControlledObject (MainController* controller, bool shouldRegister)
    : mainController (controller)
{
    if (shouldRegister && mainController != nullptr)
        mainController->registerControlledObject (this);
}

ControlledObject::~ControlledObject()
{
    if (registered && mainController != nullptr)
        mainController->unregisterControlledObject (this);

    masterReference.clear();
}

Dispatchable::Dispatchable()
{
    // Creates the weak-reference record now: jobs for this object may be posted from several
    // threads at once, and the record that JUCE makes on first use is made without a lock.
    masterReference.getSharedPointer (this);
}

Dispatchable::~Dispatchable()
{
    masterReference.clear();
}

SafeFunctionCall::SafeFunctionCall (Processor* p, Function f)
    : processor (p),
      function (std::move (f)),
      madeWithProcessor (p != nullptr)
{
}

SafeFunctionCall::Status SafeFunctionCall::call() const
{
    auto* p = processor.get();

    if (madeWithProcessor)
    {
        if (p == nullptr)
            return targetGone;

        if (p->isPendingDeletion())
            return skipped;
    }

    if (! function)
        return skipped;

    try
    {
        return function (p);
    }
    catch (const juce::String&)
    {
        return aborted;
    }
}

//==============================================================================
MainController::LockFreeDispatcher::LockFreeDispatcher (MainController& o)
    : owner (o)
{
    juce::ignoreUnused (owner);
    startTimer (30);
}

MainController::LockFreeDispatcher::~LockFreeDispatcher()
{
    clearQueueWithoutCalling();
    releaseOnMessageThread ({});
    stopTimer();
    masterReference.clear();
}

bool MainController::LockFreeDispatcher::canRunJobs() const noexcept
{
    const auto& killState = owner.getKillStateHandler();

    // Before the first block, during a host state restore and once the engine has shut down
    // no voice sounds, so interface work cannot overlap a heavy background operation.
    if (! killState.isAudioRunning())
        return true;

    const auto state = killState.getState();
    return state != KillStateHandler::VoicesKilled && state != KillStateHandler::ShuttingDown;
}

void MainController::LockFreeDispatcher::releaseOnMessageThread (juce::var objectToRelease)
{
    {
        const juce::SpinLock::ScopedLockType sl (deferredReleaseLock);
        std::swap (deferredRelease, objectToRelease);
    }

    // An object that was still waiting is replaced; it goes here, outside the lock.
}

void MainController::LockFreeDispatcher::addPresetLoadListener (PresetLoadListener* listener)
{
    if (listener == nullptr)
        return;

    bool alreadyThere = false;

    for (auto& l : presetLoadListeners)
        alreadyThere = alreadyThere || l.get() == listener;

    if (! alreadyThere)
        presetLoadListeners.add (listener);

    listener->newKobuPresetLoaded();
}

void MainController::LockFreeDispatcher::removePresetLoadListener (PresetLoadListener* listener)
{
    for (int i = presetLoadListeners.size(); --i >= 0;)
    {
        auto* l = presetLoadListeners.getReference (i).get();

        if (listener != nullptr ? l == listener : l == nullptr)
            presetLoadListeners.remove (i);
    }
}

void MainController::LockFreeDispatcher::sendPresetLoadNotifications()
{
    // A listener may remove itself (or others) from its notification.
    for (int i = 0; i < presetLoadListeners.size(); ++i)
        if (auto* l = presetLoadListeners.getReference (i).get())
            l->newKobuPresetLoaded();
}

void MainController::LockFreeDispatcher::callOnMessageThread (Dispatchable* target, const Dispatchable::Function& f)
{
    if (canRunJobs() && EngineLocks::isMessageThread())
    {
        Dispatchable::Status status;

        try
        {
            status = f (target);
        }
        catch (const AbortSignal&)
        {
            status = Dispatchable::Status::abortDispatch;
        }

        if (status == Dispatchable::Status::done)
            return;
    }

    pendingJobs.push (Job { Dispatchable::Status::notRun, target, f });
}

void MainController::LockFreeDispatcher::timerCallback()
{
    if (! canRunJobs())
        return;

    using RS = MultithreadedQueueHelpers::ReturnStatus;

    pendingJobs.callForEachElement ([] (Job& job)
    {
        auto* target = job.target.get();

        if (target == nullptr)
        {
            job.status = Dispatchable::Status::done;
            return RS::ok;
        }

        try
        {
            job.status = job.function (target);
        }
        catch (const AbortSignal&)
        {
            job.status = Dispatchable::Status::abortDispatch;
        }

        return job.status == Dispatchable::Status::abortDispatch ? RS::abortProcessing : RS::ok;
    });

    // An object handed over for release goes now, on the message thread.
    juce::var released;

    {
        const juce::SpinLock::ScopedLockType sl (deferredReleaseLock);
        std::swap (released, deferredRelease);
    }
}

void MainController::LockFreeDispatcher::clearQueueWithoutCalling()
{
    pendingJobs.callForEachElement ([] (Job& job)
    {
        job.status = Dispatchable::Status::cancelled;
        return MultithreadedQueueHelpers::ReturnStatus::ok;
    });
}

//==============================================================================
namespace asyncModuleHelpers
{
    /** Owns a module between its removal from the tree and its deletion job. When the job
        is dropped without running (the controller shuts down), the module is deleted with it.
    */
    struct PendingDeletion
    {
        explicit PendingDeletion (Processor* p) noexcept : processor (p) {}
        ~PendingDeletion()                              { delete processor; }

        Processor* processor;

        JUCE_DECLARE_NON_COPYABLE (PendingDeletion)
    };

    /** The interface side of a deletion: tells the delete listeners, asks the parent to
        rebuild its child list and deletes the module.
    */
    static void finishDeletion (Processor* p)
    {
        p->sendDeleteNotification();

        if (auto* parent = p->getCachedParent())
            parent->sendRebuildMessage (true);

        delete p;
    }
}

MainController::GlobalAsyncModuleHandler::GlobalAsyncModuleHandler (MainController& o)
    : owner (o)
{
}

void MainController::GlobalAsyncModuleHandler::removeAsync (Processor* p, const ProcessorFunction& removeFunction)
{
    if (p == nullptr)
        return;

    if (! removeFunction)
    {
        addPendingUIJob (p, What::ProcessorDeleted);
        return;
    }

    if (owner.isBeingDeleted())
    {
        if (removeFunction (p) != SafeFunctionCall::aborted)
            addPendingUIJob (p, What::ProcessorDeleted);

        return;
    }

    // The tree changes with the voices killed: at once while no audio runs, otherwise on the
    // sample-loading thread.
    owner.getKillStateHandler().deferToThread (p, [this, removeFunction] (Processor* processor)
    {
        const auto result = removeFunction (processor);

        // A module that could not be taken out of the tree is still owned by it.
        if (result != SafeFunctionCall::aborted)
            addPendingUIJob (processor, What::ProcessorDeleted);

        return result;
    }, TargetThread::SampleLoadingThread);
}

void MainController::GlobalAsyncModuleHandler::addAsync (Processor* p, const ProcessorFunction& addFunction)
{
    if (p == nullptr)
        return;

    auto addAndRebuild = [this, addFunction] (Processor* processor)
    {
        const auto result = addFunction ? addFunction (processor) : SafeFunctionCall::succeeded;
        addPendingUIJob (processor, What::ProcessorAdded);
        return result;
    };

    // The scripting thread builds module trees itself.
    if (owner.getKillStateHandler().getCurrentThread() == TargetThread::ScriptingThread)
    {
        addAndRebuild (p);
        return;
    }

    owner.getKillStateHandler().deferToThread (p, addAndRebuild, TargetThread::SampleLoadingThread);
}

void MainController::GlobalAsyncModuleHandler::addPendingUIJob (Processor* p, What what)
{
    if (p == nullptr)
        return;

    if (what == What::ProcessorDeleted)
    {
        if (owner.isBeingDeleted())
        {
            asyncModuleHelpers::finishDeletion (p);
            return;
        }

        p->setPendingDeletion();

        auto pending = std::make_shared<asyncModuleHelpers::PendingDeletion> (p);

        owner.getLockFreeDispatcher().callOnMessageThread (p, [pending] (Dispatchable*)
        {
            if (auto* processor = std::exchange (pending->processor, nullptr))
                asyncModuleHelpers::finishDeletion (processor);

            return Dispatchable::Status::done;
        });

        return;
    }

    if (owner.isBeingDeleted())
    {
        if (auto* parent = p->getCachedParent())
            parent->sendRebuildMessage (true);

        return;
    }

    owner.getLockFreeDispatcher().callOnMessageThread (p, [] (Dispatchable* d)
    {
        if (auto* processor = dynamic_cast<Processor*> (d))
            if (auto* parent = processor->getCachedParent())
                parent->sendRebuildMessage (true);

        return Dispatchable::Status::done;
    });
}

//==============================================================================
MainController::CodeHandler::CodeHandler (MainController& o)
    : owner (o)
{
    juce::ignoreUnused (owner);
}

MainController::CodeHandler::~CodeHandler()
{
    clearDispatchableReferences();
}

void MainController::CodeHandler::addConsoleMessage (const juce::String& text, int level, const Processor* p)
{
    ConsoleMessage m;
    m.level = level;
    m.processor = const_cast<Processor*> (p);
    m.text = text;

    if (! messages.push (std::move (m)))
        return;

    // Nobody may ever read the console: beyond the bound an old message makes room.
    if (numMessages.fetch_add (1) >= maxNumMessages && messages.dropOne())
        numMessages.fetch_sub (1);
}

void MainController::CodeHandler::takeMessages (const std::function<void (const ConsoleMessage&)>& f)
{
    messages.callForEachElement ([this, &f] (ConsoleMessage& m)
    {
        numMessages.fetch_sub (1);

        if (f)
            f (m);

        return MultithreadedQueueHelpers::ReturnStatus::ok;
    });
}

//==============================================================================
// Modulation services

void MainController::setProcessingSuspended (bool shouldBeSuspended) noexcept
{
    if (shouldBeSuspended)
    {
        processingSuspensions.fetch_add (1);
        return;
    }

    int current = processingSuspensions.load();

    while (current > 0 && ! processingSuspensions.compare_exchange_weak (current, current - 1))
    {
    }
}

void MainController::addTempoListener (TempoListener* listener)
{
    if (listener == nullptr)
        return;

    // The audio callback writes the host's position under the same lock.
    auto signature = juce::AudioPlayHead::TimeSignature { 4, 4 };

    {
        ScopedEngineLock sl (engineLocks, LockHelpers::Type::AudioLock);

        bool alreadyThere = false;

        for (auto& l : tempoListeners)
            alreadyThere = alreadyThere || l.get() == listener;

        if (! alreadyThere)
            tempoListeners.add (listener);

        signature = lastPosition.getTimeSignature().orFallback (signature);
    }

    // A new listener (and one added again) learns the current state at once, outside the lock.
    const auto bpm = currentBpm.load();

    listener->tempoChanged (bpm > 0.0 ? bpm : 120.0);
    listener->onSignatureChange (signature.numerator, signature.denominator);
    listener->onTransportChange (isHostPlaying(), getHostPpqPosition());
}

void MainController::removeTempoListener (TempoListener* listener)
{
    ScopedEngineLock sl (engineLocks, LockHelpers::Type::AudioLock);

    for (int i = tempoListeners.size(); --i >= 0;)
    {
        auto* l = tempoListeners.getReference (i).get();

        if (l == nullptr || l == listener)
            tempoListeners.remove (i);
    }
}

} // namespace kobu
