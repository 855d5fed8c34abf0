#include "frontend/controller/MainController.h"

#include "core/modules/Processor.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"

namespace kobu
{

MainController::MainController()
{
    globalUIUpdater.startTimer (PooledUIUpdater::defaultIntervalMilliseconds);

    // After the sample manager, which has built the project's handler and pools.
    expansionHandler = std::make_unique<ExpansionHandler> (this);
}

MainController::~MainController()
{
    shutdown();
    expansionHandler.reset();
    globalUIUpdater.stopTimer();
    masterReference.clear();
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

Dispatchable::~Dispatchable()
{
    masterReference.clear();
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
    stopTimer();
    masterReference.clear();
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

    // Without audio running the kill state lets the tree change at once on the calling thread.
    if (removeFunction)
        removeFunction (p);

    addPendingUIJob (p, What::ProcessorDeleted);
}

void MainController::GlobalAsyncModuleHandler::addAsync (Processor* p, const ProcessorFunction& addFunction)
{
    if (p == nullptr)
        return;

    if (addFunction)
        addFunction (p);

    addPendingUIJob (p, What::ProcessorAdded);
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
    messages.push (std::move (m));
}

void MainController::CodeHandler::takeMessages (const std::function<void (const ConsoleMessage&)>& f)
{
    messages.callForEachElement ([&f] (ConsoleMessage& m)
    {
        if (f)
            f (m);

        return MultithreadedQueueHelpers::ReturnStatus::ok;
    });
}

//==============================================================================
MainController::SampleManager::SampleManager (MainController& owner)
    : projectHandler (std::make_unique<FrontendHandler> (&owner))
{
}

void MainController::SampleManager::setPreloadMessage (const juce::String& message)
{
    const juce::ScopedLock sl (preloadMessageLock);
    preloadMessage = message;
}

juce::String MainController::SampleManager::getPreloadMessage() const
{
    const juce::ScopedLock sl (preloadMessageLock);
    return preloadMessage;
}

void MainController::SampleManager::preloadEverything()
{
    if (! preloadPending.exchange (false))
        return;

    // The sampler module adds the preloading of its samples here.
}

MainController::SampleManager::~SampleManager()
{
    masterReference.clear();
}

void MainController::SampleManager::addPreloadListener (PreloadListener* l)
{
    if (l == nullptr)
        return;

    const juce::ScopedLock sl (listenerLock);
    preloadListeners.addIfNotAlreadyThere (l);
}

void MainController::SampleManager::removePreloadListener (PreloadListener* l)
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = preloadListeners.size(); --i >= 0;)
    {
        auto* existing = preloadListeners.getReference (i).get();

        if (l != nullptr ? existing == l : existing == nullptr)
            preloadListeners.remove (i);
    }
}

void MainController::SampleManager::sendPreloadStateUpdate (bool isPreloading)
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = 0; i < preloadListeners.size(); ++i)
        if (auto* l = preloadListeners.getReference (i).get())
            l->preloadStateUpdated (isPreloading);
}

int MainController::SampleManager::getNumPreloadListeners() const
{
    const juce::ScopedLock sl (listenerLock);
    return preloadListeners.size();
}

MainController::SampleManager::PreloadListener::PreloadListener (SampleManager& m)
    : manager (&m)
{
    m.addPreloadListener (this);
}

MainController::SampleManager::PreloadListener::~PreloadListener()
{
    if (auto* m = manager.get())
        m->removePreloadListener (this);

    masterReference.clear();
}

//==============================================================================
// Modulation services

MainController::KillStateHandler::KillStateHandler (MainController& o)
    : owner (o)
{
}

bool MainController::KillStateHandler::deferToThread (Processor* p, const ProcessorFunction& f, TargetThread targetThread)
{
    juce::ignoreUnused (owner, targetThread);

    if (p == nullptr || p->isPendingDeletion() || ! f)
        return true;

    // No audio is rendered yet, so no voice can sound: the work runs here and now.
    f (p);
    return true;
}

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

    LockHelpers::ScopedLock sl (engineLocks, LockHelpers::Type::AudioLock);

    for (auto& l : tempoListeners)
        if (l.get() == listener)
            return;

    tempoListeners.add (listener);
}

void MainController::removeTempoListener (TempoListener* listener)
{
    LockHelpers::ScopedLock sl (engineLocks, LockHelpers::Type::AudioLock);

    for (int i = tempoListeners.size(); --i >= 0;)
    {
        auto* l = tempoListeners.getReference (i).get();

        if (l == nullptr || l == listener)
            tempoListeners.remove (i);
    }
}

} // namespace kobu
