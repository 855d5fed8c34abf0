#include "frontend/controller/SampleManager.h"

#include "frontend/controller/MainController.h"
#include "update/threading/ScopedEngineLock.h"

#include "core/modules/Processor.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/NonRealtimeProcessor.h"
#include "resources/handlers/FrontendHandler.h"

#if defined (__GLIBCXX__)
 #include <cxxabi.h>
#endif

namespace kobu
{

SampleManager::SampleManager (MainController& owner)
    : mc (owner),
      projectHandler (std::make_unique<FrontendHandler> (&owner))
{
    mc.getEngineLocks().setSampleLock (&sampleLock);

    // JUCE's priorities have five levels; the highest stands for 9 on the engine's scale of
    // 0 to 10.
    threadPool.startThread (juce::Thread::Priority::highest);
    mc.getEngineLocks().setSampleLoadingThread (threadPool.getThreadId());
}

SampleManager::~SampleManager()
{
    {
        const juce::ScopedLock sl (listenerLock);
        preloadListeners.clear();
    }

    stopLoadingThread (2000);

    // Calls that never ran are dropped; their tickets end with them.
    pendingCalls.callForEachElement ([] (SuspendHelpers::Suspended&)
    {
        return MultithreadedQueueHelpers::ReturnStatus::ok;
    });

    numPendingCalls.store (0);
    mc.getEngineLocks().setSampleLoadingThread (nullptr);
    mc.getEngineLocks().setSampleLock (nullptr);
    masterReference.clear();
}

void SampleManager::stopLoadingThread (int timeoutMilliseconds)
{
    preloadJob.signalJobShouldExit();
    threadPool.stop (timeoutMilliseconds);
}

//==============================================================================
void SampleManager::setPreloadMessage (const juce::String& message)
{
    const juce::ScopedLock sl (preloadMessageLock);
    preloadMessage = message;
}

juce::String SampleManager::getPreloadMessage() const
{
    const juce::ScopedLock sl (preloadMessageLock);
    return preloadMessage;
}

void SampleManager::preloadEverything()
{
    if (! preloadPending.exchange (false))
        return;

    for (auto* t : getPreloadTargets())
        t->preloadIfPending();
}

SampleManager::PreloadTarget::PreloadTarget (SampleManager& m)
    : manager (&m)
{
    const juce::ScopedLock sl (m.targetLock);
    m.preloadTargets.add (this);
}

SampleManager::PreloadTarget::~PreloadTarget()
{
    if (auto* m = manager.get())
    {
        const juce::ScopedLock sl (m->targetLock);

        for (int i = m->preloadTargets.size(); --i >= 0;)
        {
            auto* t = m->preloadTargets.getReference (i).get();

            if (t == nullptr || t == this)
                m->preloadTargets.remove (i);
        }
    }

    masterReference.clear();
}

juce::Array<SampleManager::PreloadTarget*> SampleManager::getPreloadTargets() const
{
    const juce::ScopedLock sl (targetLock);
    juce::Array<PreloadTarget*> live;

    for (const auto& t : preloadTargets)
        if (auto* target = t.get())
            live.add (target);

    return live;
}

int SampleManager::getNumPreloadTargets() const
{
    return getPreloadTargets().size();
}

void SampleManager::setCurrentlyLoading (bool isLoading) noexcept
{
    if (preloadActive.exchange (isLoading) != isLoading)
        listenerUpdater.pending.store (true);
}

//==============================================================================
void SampleManager::addDeferredFunction (Processor* p, const SafeFunctionCall::Function& f)
{
    SuspendHelpers::Suspended record (SafeFunctionCall (p, f), SuspendHelpers::ScopedTicket (&mc));

    {
        const juce::ScopedLock sl (pendingProcessorLock);
        pendingProcessors.add (p);
    }

    numPendingCalls.fetch_add (1);

    if (! pendingCalls.push (std::move (record)))
    {
        // Only a failed allocation refuses a push: the call is dropped (its ticket ends with the
        // record), and nothing may be left counted as pending for it.
        removePendingProcessor (p);
        numPendingCalls.fetch_sub (1);
        jassertfalse;
        return;
    }

    setCurrentlyLoading (true);

    if (! preloadJobScheduled.exchange (true))
    {
        // Jobs that wait would run before the deferred work; they are taken out of the queue.
        threadPool.clearPendingJobs();
        threadPool.addJob (&preloadJob);
    }
}

bool SampleManager::hasPendingFunction (Processor* p) const
{
    const juce::ScopedLock sl (pendingProcessorLock);

    return pendingProcessors.contains (p);
}

void SampleManager::removePendingProcessor (const Processor* p)
{
    const juce::ScopedLock sl (pendingProcessorLock);
    pendingProcessors.removeFirstMatchingValue (p);
}

SampleManager::ScopedDeferredCallHold::ScopedDeferredCallHold (SampleManager& m, bool enabled)
{
    if (! enabled)
        return;

    // Not a blocking enter: a call that never ends must not keep the host waiting for ever.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (! m.deferredCallLock.tryEnter())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return;

        juce::Thread::sleep (1);
    }

    manager = &m;
}

SampleManager::ScopedDeferredCallHold::~ScopedDeferredCallHold()
{
    if (manager != nullptr)
        manager->deferredCallLock.exit();
}

SafeFunctionCall::Status SampleManager::callReportingFailures (const SafeFunctionCall& call)
{
    // A call that fails with anything but an error text fails like one that reports its
    // failure: left to leave the loop, it would keep the job marked as scheduled and the
    // preload state active, and every call deferred later would wait with the voices killed
    // for good.
    juce::String failure;

    try
    {
        return call.call();
    }
    catch (const std::exception& e)
    {
        failure = e.what();
    }
    catch (const LockHelpers::BadLockException& e)
    {
        // A lock-order refusal names the lock and the reason.
        failure = e.getErrorMessage();
    }
   #if defined (__GLIBCXX__)
    catch (abi::__forced_unwind&)
    {
        // The thread is being killed (a stop that timed out): that unwinding must go on.
        throw;
    }
   #endif
    catch (...)
    {
        failure = "unknown exception";
    }

    mc.getConsoleHandler().addConsoleMessage ("A loading task failed: " + failure, CodeHandler::Error, call.processor.get());
    return SafeFunctionCall::aborted;
}

void SampleManager::runDeferredCalls (PreloadJob& job)
{
    using RS = MultithreadedQueueHelpers::ReturnStatus;

    auto& killState = mc.getKillStateHandler();
    SuspendHelpers::Suspended current;

    pendingCalls.callForEachElement ([&] (SuspendHelpers::Suspended& next)
    {
        // The ticket of the call before ends here. The call counts as pending until it has run
        // (or is dropped below).
        current = std::move (next);

        setPreloadMessage ("Kill voices...");

        bool killed = false;

        while (! job.shouldStop())
        {
            // A call deferred while no audio ran holds no ticket; without one the voices would
            // never be killed for it, and audio that starts while it runs would render the
            // voices it rebuilds. The ticket is taken before the audio is looked at: either the
            // first block sees it and stays silent, or the wait below sees the audio running.
            if (current.ticket.getTaskId() == 0)
                current.ticket = SuspendHelpers::ScopedTicket (&mc, true);

            if ((killed = killState.waitForKilledVoices()))
                break;
        }

        setPreloadMessage ({});

        if (! killed)
        {
            removePendingProcessor (current.call.madeFor);
            numPendingCalls.fetch_sub (1);
            return RS::abortProcessing;
        }

        SafeFunctionCall::Status status;

        {
            // A host call that deferred it may still be working on the module tree.
            const juce::ScopedLock held (deferredCallLock);
            status = callReportingFailures (current.call);
        }

        removePendingProcessor (current.call.madeFor);
        numPendingCalls.fetch_sub (1);

        return (job.shouldStop() || status == SafeFunctionCall::aborted) ? RS::abortProcessing : RS::ok;
    });

    preloadProgress = 0.0;

    // Calls that still wait (behind one that failed, or deferred as the pass ended) run in
    // another pass: the loading goes on, and the interface keeps showing it.
    setCurrentlyLoading (! job.shouldStop() && numPendingCalls.load() > 0);
    listenerUpdater.pending.store (true);
}

SampleManager::PreloadJob::PreloadJob (MainController& owner)
    : SampleThreadPool::Job ("Internal Preloading"),
      mc (owner)
{
}

SampleThreadPool::Job::JobStatus SampleManager::PreloadJob::run()
{
    auto& manager = mc.getSampleManager();
    manager.runDeferredCalls (*this);
    manager.preloadJobScheduled.store (false);

    // Calls that arrived after the last one was taken, or that wait behind a call that failed,
    // run in another pass instead of keeping the voices killed until the next deferral.
    if (! shouldStop() && manager.numPendingCalls.load() > 0 && ! manager.preloadJobScheduled.exchange (true))
    {
        // A call deferred just as the pass ended may have found the loading shown as over.
        manager.setCurrentlyLoading (true);
        return jobNeedsRunningAgain;
    }

    return jobHasFinished;
}

//==============================================================================
void SampleManager::applyNonRealtimeMode()
{
    const auto request = nonRealtimeRequest.load();

    if (nonRealtimeApplied.load() == request)
        return;

    ProcessorHelpers::ProcessorList processors;

    {
        ScopedEngineLock sl (mc.getEngineLocks(), LockHelpers::Type::IteratorLock);

        if (sl.isRefused())
        {
            // The thread may not take the locks now; the request stays pending.
            mc.getConsoleHandler().addConsoleMessage (sl.getRefusal().getErrorMessage(), CodeHandler::Error, nullptr);
            return;
        }

        ProcessorHelpers::collectAllProcessors (processors, mc.getMainSynthChain());
    }

    {
        ScopedEngineLock sl (mc.getEngineLocks(), LockHelpers::Type::AudioLock);

        for (auto& ref : processors)
            if (auto* nrp = dynamic_cast<NonRealtimeProcessor*> (ref.get()))
                nrp->nonRealtimeModeChanged (request);

        nonRealtimeApplied.store (request);
    }

    mc.getNonRealtimeBroadcaster().sendMessage (juce::sendNotificationSync, request);
}

//==============================================================================
void SampleManager::addPreloadListener (PreloadListener* l)
{
    if (l == nullptr)
        return;

    const juce::ScopedLock sl (listenerLock);
    preloadListeners.addIfNotAlreadyThere (l);
}

void SampleManager::removePreloadListener (PreloadListener* l)
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = preloadListeners.size(); --i >= 0;)
    {
        auto* existing = preloadListeners.getReference (i).get();

        if (l != nullptr ? existing == l : existing == nullptr)
            preloadListeners.remove (i);
    }
}

void SampleManager::sendPreloadStateUpdate (bool isPreloading)
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = 0; i < preloadListeners.size(); ++i)
        if (auto* l = preloadListeners.getReference (i).get())
            l->preloadStateUpdated (isPreloading);
}

int SampleManager::getNumPreloadListeners() const
{
    const juce::ScopedLock sl (listenerLock);
    return preloadListeners.size();
}

void SampleManager::PreloadListenerUpdater::timerCallback()
{
    if (! pending.exchange (false))
        return;

    juce::Array<juce::WeakReference<PreloadListener>> listeners;

    {
        const juce::ScopedLock sl (manager.listenerLock);
        listeners = manager.preloadListeners;
    }

    const auto isPreloading = manager.preloadActive.load();

    for (auto& ref : listeners)
        if (auto* l = ref.get())
            l->preloadStateUpdated (isPreloading);
}

SampleManager::PreloadListener::PreloadListener (SampleManager& m)
    : manager (&m)
{
    m.addPreloadListener (this);
}

SampleManager::PreloadListener::~PreloadListener()
{
    if (auto* m = manager.get())
        m->removePreloadListener (this);

    masterReference.clear();
}

//==============================================================================
void SampleManager::setDiskMode (int mode)
{
    const auto useDiskMode = mode == 1;

    if (diskMode.load() == useDiskMode)
        return;

    mc.requestAllNotesOff();
    diskMode.store (useDiskMode);

    for (auto* t : getPreloadTargets())
        t->diskModeChanged (useDiskMode);
}

} // namespace kobu
