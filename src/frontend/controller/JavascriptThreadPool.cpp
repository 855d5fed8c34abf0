#include "frontend/controller/JavascriptThreadPool.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "update/threading/ScopedEngineLock.h"

#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <optional>
#include <vector>

namespace kobu
{

namespace
{
    /** Restores the pool's running task kind when a task ends, also by an exception. */
    struct ScopedTaskKind
    {
        ScopedTaskKind (std::atomic<int>& k, int kind) noexcept : current (k), previous (k.exchange (kind)) {}
        ~ScopedTaskKind() noexcept { current.store (previous); }

        std::atomic<int>& current;
        const int previous;
    };

    /** Takes the write side of the drawing lock unless the calling thread holds it already. */
    struct ScopedDrawingWriteLock
    {
        explicit ScopedDrawingWriteLock (ReadWriteSpinLock& l) : lock (l)
        {
            if (! l.isWriteLockedByCurrentThread())
                entered = lock.enterWrite() == ReadWriteSpinLock::WriteState::entered;
        }

        ~ScopedDrawingWriteLock()
        {
            if (entered)
                lock.exitWrite();
        }

        ReadWriteSpinLock& lock;
        bool entered = false;
    };
}

//==============================================================================
JavascriptThreadPool::WakeUpSignal::WakeUpSignal() noexcept
{
    sem_init (&semaphore, 0, 0);
}

JavascriptThreadPool::WakeUpSignal::~WakeUpSignal()
{
    sem_destroy (&semaphore);
}

void JavascriptThreadPool::WakeUpSignal::post() noexcept
{
    if (! pending.exchange (true))
        sem_post (&semaphore);
}

bool JavascriptThreadPool::WakeUpSignal::wait (int timeoutMs) noexcept
{
    // On the monotonic clock: a change of the system time neither shortens nor stretches it.
    timespec deadline {};
    clock_gettime (CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += (long) (timeoutMs % 1000) * 1000000L;

    if (deadline.tv_nsec >= 1000000000L)
    {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1000000000L;
    }

    auto result = sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline);

    while (result != 0 && errno == EINTR)
        result = sem_clockwait (&semaphore, CLOCK_MONOTONIC, &deadline);

    // From here a post wakes the next wait; what a merged post queued, this pass finds.
    pending.exchange (false);
    return result == 0;
}

//==============================================================================
/** What a module's tasks ask instead of the module (see TaskTarget). The threads that run a
    task of the module now, each with the depth of its nested runs: a task may run another of
    the same module at once on its thread.
*/
struct JavascriptThreadPool::TaskTarget::Guard
{
    Guard()
    {
        running.reserve (4);
    }

    /** False once the module has withdrawn; otherwise the calling thread runs a task of it
        until exit().
    */
    bool enter()
    {
        const std::lock_guard<std::mutex> sl (lock);

        if (withdrawn.load())
            return false;

        const auto self = juce::Thread::getCurrentThreadId();

        for (auto& r : running)
        {
            if (r.thread == self)
            {
                ++r.depth;
                return true;
            }
        }

        running.push_back ({ self, 1 });
        return true;
    }

    void exit()
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            const auto self = juce::Thread::getCurrentThreadId();

            for (auto it = running.begin(); it != running.end(); ++it)
            {
                if (it->thread == self)
                {
                    if (--it->depth == 0)
                        running.erase (it);

                    break;
                }
            }
        }

        released.notify_all();
    }

    /** Lets no task in from now on and waits until none runs on another thread (one that runs
        on the calling thread is the caller's own, further up its stack).
    */
    void withdraw()
    {
        std::unique_lock<std::mutex> sl (lock);
        withdrawn.store (true);
        const auto self = juce::Thread::getCurrentThreadId();

        released.wait (sl, [this, self]
        {
            for (auto& r : running)
                if (r.thread != self)
                    return false;

            return true;
        });
    }

    struct RunningThread
    {
        juce::Thread::ThreadID thread;
        int depth;
    };

    std::mutex lock;
    std::condition_variable released;
    std::vector<RunningThread> running;
    std::atomic<bool> withdrawn { false };
};

JavascriptThreadPool::TaskTarget::TaskTarget()
    : guard (std::make_shared<Guard>())
{
}

JavascriptThreadPool::TaskTarget::~TaskTarget()
{
    // A derived module withdraws first in its own destructor; this catches one that did not,
    // before its last part goes.
    withdrawFromTasks();
}

bool JavascriptThreadPool::TaskTarget::isWithdrawnFromTasks() const noexcept
{
    return guard->withdrawn.load();
}

void JavascriptThreadPool::TaskTarget::withdrawFromTasks()
{
    guard->withdraw();
}

namespace
{
    /** Inside a module's guard for the lifetime of the object, if the guard let it in. */
    struct ScopedGuardEntry
    {
        explicit ScopedGuardEntry (JavascriptThreadPool::TaskTarget::Guard* g)
            : guard (g), entered (g == nullptr || g->enter())
        {
        }

        ~ScopedGuardEntry()
        {
            if (guard != nullptr && entered)
                guard->exit();
        }

        JavascriptThreadPool::TaskTarget::Guard* guard;
        const bool entered;

        JUCE_DECLARE_NON_COPYABLE (ScopedGuardEntry)
    };
}

//==============================================================================
JavascriptThreadPool::Task::Task (TaskType t, Processor* p, TaskFunction&& f)
    : type (t), processor (p), madeWithProcessor (p != nullptr), function (std::move (f))
{
    // The guard is copied, never made: an audio thread may make the task.
    if (auto* target = dynamic_cast<TaskTarget*> (p))
        guard = target->guard;
}

juce::Result JavascriptThreadPool::Task::callWithResult (JavascriptThreadPool& pool, Run& run)
{
    auto* mc = pool.getMainController();

    // The ScriptLock comes first and the module's guard after it: a thread that deletes the
    // module while it holds the ScriptLock then never waits for this task (see TaskTarget).
    std::optional<LockHelpers::ScopedLock> sl;
    bool lockRefused = false;

    if (mc != nullptr && function)
    {
        sl.emplace (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);
        lockRefused = sl->isRefused();
    }

    const ScopedGuardEntry entry (guard.get());
    auto* p = entry.entered ? processor.get() : nullptr;

    if (madeWithProcessor && (p == nullptr || p->isPendingDeletion()))
    {
        run.lostItsProcessor = true;
        return juce::Result::fail ("Processor deleted");
    }

    if (! pool.runFlag.load() || pool.threadShouldExit())
        return juce::Result::fail ("Aborted");

    if (! function)
    {
        const auto r = juce::Result::fail (run.queued ? "Invalid function call" : "invalid function");
        pool.publishFailure (r, p);
        return r;
    }

    auto result = juce::Result::ok();

    if (lockRefused)
    {
        result = juce::Result::fail ("The script lock can't be taken on this thread now");
    }
    else
    {
        const ScopedTaskKind kind (pool.currentTaskType, (int) type);

        try
        {
            result = function (p);
        }
        catch (const juce::Result& thrown)
        {
            result = thrown;
        }
        catch (const juce::String& thrown)
        {
            result = juce::Result::fail (thrown);
        }

        pool.numTasksRun[(int) type].fetch_add (1);
    }

    if (run.compiledProcessors != nullptr && p != nullptr && ! run.compiledProcessors->contains (p))
        run.compiledProcessors->add (p);

    if (result.failed())
        pool.publishFailure (result, p);

    return result;
}

//==============================================================================
JavascriptThreadPool::JavascriptThreadPool (MainController* mc)
    : juce::Thread ("Javascript Thread"),
      ControlledObject (mc)
{
    for (auto& n : numTasksRun)
        n.store (0);

    if (mc != nullptr)
        mc->getEngineLocks().setScriptLock (&scriptLock);
}

JavascriptThreadPool::~JavascriptThreadPool()
{
    // The server goes first: its thread queues the responses to this pool.
    globalServer = nullptr;
    cancelAndStop();

    if (auto* mc = getMainController())
        mc->getEngineLocks().setScriptLock (nullptr);
}

int JavascriptThreadPool::getNumTasksRun (TaskType type) const noexcept
{
    const auto index = (int) type;
    return juce::isPositiveAndBelow (index, (int) TaskType::numTaskTypes) ? numTasksRun[index].load() : 0;
}

bool JavascriptThreadPool::isQueuedType (TaskType type) noexcept
{
    switch (type)
    {
        case TaskType::Compilation:
        case TaskType::HiPriorityCallbackExecution:
        case TaskType::LowPriorityCallbackExecution:
        case TaskType::DeferredPanelRepaintJob:
        case TaskType::ReplEvaluation:
            return true;

        case TaskType::numTaskTypes:
        default:
            return false;
    }
}

void JavascriptThreadPool::reportFailure (const juce::Result& r, Processor* p)
{
    if (auto* mc = getMainController())
        mc->getConsoleHandler().addConsoleMessage (r.getErrorMessage(), MainController::CodeHandler::Error, p);
}

void JavascriptThreadPool::publishFailure (const juce::Result& r, Processor* p)
{
    // The task runs inside its module's guard: the module lives.
    if (auto* target = dynamic_cast<TaskTarget*> (p))
    {
        auto& b = target->errorBroadcaster;
        b.sendMessage (b.getNumListeners() > 0 ? juce::sendNotificationAsync : juce::dontSendNotification, r.getErrorMessage());
    }
}

//==============================================================================
bool JavascriptThreadPool::addTask (TaskType type, Processor* p, const TaskFunction& f)
{
    TaskFunction copy (f);
    return addTask (type, p, std::move (copy));
}

bool JavascriptThreadPool::addTask (TaskType type, Processor* p, TaskFunction&& f)
{
    if (! isQueuedType (type) || ! runFlag.load())
        return false;

    // A script held at a breakpoint takes no callbacks: they would run inside it.
    if (type != TaskType::Compilation && sleeping.load())
        return false;

    return addTaskInternal (Task (type, p, std::move (f)));
}

bool JavascriptThreadPool::addTaskInternal (Task&& t)
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return pushToQueue (std::move (t), true);

    const auto lowPriority = t.type == TaskType::LowPriorityCallbackExecution
                          || t.type == TaskType::DeferredPanelRepaintJob
                          || t.type == TaskType::ReplEvaluation;

    switch (mc->getEngineLocks().classifyCurrentThread())
    {
        case TargetThread::AudioThread:
        {
            // Into the preallocated lane; the wake-up never waits.
            const auto queued = audioThreadTasks.push (std::move (t));

            if (! queued)
                droppedAudioTasks.fetch_add (1);

            wakeUpSignal.post();
            return queued;
        }

        case TargetThread::MessageThread:
        {
            if (! mc->getKillStateHandler().isAudioRunning())
            {
                runAtOnce (t);
                return true;
            }

            return pushToQueue (std::move (t), true);
        }

        case TargetThread::SampleLoadingThread:
        {
            if (lowPriority)
                return pushToQueue (std::move (t), true);

            // Whatever failure a task that the loading thread runs at once meets also goes to
            // the console, also one of a module that has gone meanwhile; the message names the
            // module only when it is a script module.
            if (const auto r = runAtOnce (t); r.failed())
            {
                auto* p = t.processor.get();
                reportFailure (r, dynamic_cast<TaskTarget*> (p) != nullptr ? p : nullptr);
            }

            return true;
        }

        case TargetThread::ScriptingThread:
        {
            if (lowPriority && (int) t.type != currentTaskType.load())
                return pushToQueue (std::move (t), true);

            runAtOnce (t);
            return true;
        }

        case TargetThread::AudioExportThread:
        case TargetThread::UnknownThread:
        case TargetThread::Free:
        case TargetThread::numTargetThreads:
        default:
            return pushToQueue (std::move (t), true);
    }
}

bool JavascriptThreadPool::pushToQueue (Task&& t, bool wakeThread)
{
    bool queued = false;

    if (t.type == TaskType::Compilation)
    {
        SuspendHelpers::ScopedTicket ticket (getMainController());
        queued = compileTasks.push (QueuedTask (std::move (t), std::move (ticket)));
    }
    else if (t.type == TaskType::HiPriorityCallbackExecution)
    {
        queued = highPriorityTasks.push (QueuedTask (std::move (t), {}));
    }
    else
    {
        queued = lowPriorityTasks.push (QueuedTask (std::move (t), {}));
    }

    if (wakeThread)
        wakeUpSignal.post();

    return queued;
}

void JavascriptThreadPool::takeOverAudioThreadTasks()
{
    Task t;

    while (audioThreadTasks.pop (t))
    {
        pushToQueue (std::move (t), false);
        t = Task();
    }

    if (const auto numDropped = droppedAudioTasks.exchange (0); numDropped > 0)
        reportFailure (juce::Result::fail (juce::String (numDropped) + " script tasks from the audio thread were dropped: "
                                           "more than " + juce::String (audioThreadLaneCapacity) + " were waiting"), nullptr);
}

//==============================================================================
bool JavascriptThreadPool::addPendingPanelRepaint (RepaintablePanel* panel) noexcept
{
    if (panel == nullptr || ! runFlag.load())
        return true;

    // One entry per panel: a panel that waits already will be painted in its latest state.
    if (panel->repaintQueued.exchange (true))
        return true;

    // The master of the reference exists since the panel was made: this only counts up.
    juce::WeakReference<RepaintablePanel> entry (panel);

    if (pendingPanelRepaints.push (std::move (entry)))
    {
        wakeUpSignal.post();
        return true;
    }

    panel->repaintQueued.store (false);
    droppedPanelRepaints.fetch_add (1);
    return false;
}

void JavascriptThreadPool::runPendingPanelRepaints (bool discard)
{
    auto* mc = getMainController();

    if (! discard && mc != nullptr && mc->getEngineLocks().classifyCurrentThread() == TargetThread::AudioThread)
        return;

    if (const auto numDropped = droppedPanelRepaints.exchange (0); numDropped > 0)
        reportFailure (juce::Result::fail (juce::String (numDropped) + " panel repaints were dropped: more than "
                                           + juce::String (pendingPanelRepaintCapacity) + " panels were waiting"), nullptr);

    if (pendingPanelRepaints.isEmpty())
        return;

    // Panels go away under the script lock: holding it keeps every panel taken here alive.
    std::optional<LockHelpers::ScopedLock> sl;

    if (mc != nullptr)
    {
        sl.emplace (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);

        if (sl->isRefused())
            return;
    }

    juce::WeakReference<RepaintablePanel> entry;

    while (pendingPanelRepaints.pop (entry))
    {
        if (auto* panel = entry.get())
        {
            panel->repaintQueued.store (false);

            if (! discard)
                panel->internalRepaint();
        }

        entry = nullptr;
    }
}

//==============================================================================
bool JavascriptThreadPool::addRetryOfDroppedTask (DroppedTaskRetry* retry) noexcept
{
    if (retry == nullptr || ! runFlag.load())
        return false;

    // One entry per sender: its next try hands over whatever waits by then.
    if (retry->retryQueued.exchange (true))
        return true;

    // The sender holds a reference: counting up and down here never deletes.
    retry->incReferenceCount();

    if (droppedTaskRetries.push (retry))
        return true;

    retry->decReferenceCountWithoutDeleting();
    retry->retryQueued.store (false);
    droppedRetries.fetch_add (1);
    return false;
}

void JavascriptThreadPool::runRetriesOfDroppedTasks (bool discard)
{
    if (const auto numDropped = droppedRetries.exchange (0); numDropped > 0 && ! discard)
        reportFailure (juce::Result::fail (juce::String (numDropped) + " dropped script tasks from the audio thread could not wait "
                                           "for another try: more than " + juce::String (droppedTaskRetryCapacity) + " were waiting"), nullptr);

    // A pool that no longer runs would only drop them again: they wait.
    if (droppedTaskRetries.isEmpty() || (! discard && ! runFlag.load()))
        return;

    // Senders go away under the script lock, as panels do.
    std::optional<LockHelpers::ScopedLock> sl;

    if (auto* mc = getMainController(); mc != nullptr && ! discard)
    {
        sl.emplace (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);

        if (sl->isRefused())
            return;
    }

    // Only the ones waiting now: a task dropped again here waits for the next pass.
    for (auto n = droppedTaskRetries.size(); n > 0; --n)
    {
        DroppedTaskRetry* entry = nullptr;

        if (! droppedTaskRetries.pop (entry))
            break;

        const juce::ReferenceCountedObjectPtr<DroppedTaskRetry> retry (entry);
        entry->decReferenceCountWithoutDeleting();
        retry->retryQueued.store (false);

        if (! discard)
            retry->retryDroppedTask();
    }
}

juce::Result JavascriptThreadPool::runQueuedTask (Task& t, ProcessorList* compiledProcessors, bool* lostItsProcessor)
{
    Task::Run run;
    run.queued = true;
    run.compiledProcessors = compiledProcessors;

    const auto result = t.callWithResult (*this, run);

    if (lostItsProcessor != nullptr)
        *lostItsProcessor = run.lostItsProcessor;

    return result;
}

juce::Result JavascriptThreadPool::runAtOnce (Task& t)
{
    Task::Run run;
    return t.callWithResult (*this, run);
}

juce::Result JavascriptThreadPool::runCompilations (ProcessorList& compiledProcessors)
{
    sleepAllowed.store (true);

    auto result = juce::Result::ok();
    auto* mc = getMainController();

    compileTasks.callForEachElement ([&] (QueuedTask& q)
    {
        const ScopedDrawingWriteLock dl (drawingLock);

        // The callbacks queued so far belong to the script that is being replaced.
        highPriorityTasks.callForEachElement ({});
        lowPriorityTasks.callForEachElement ({});

        if (mc != nullptr)
        {
            auto& ksh = mc->getKillStateHandler();

            if (ksh.isAudioRunning() && ksh.getState() != KillStateHandler::ShutDown)
            {
                int timeout = 1000;
                ksh.waitForKilledVoices (&timeout);
            }
        }

        result = runQueuedTask (q.task, &compiledProcessors);

        q.ticket.release();
        return MultithreadedQueueHelpers::ReturnStatus::ok;
    });

    return result;
}

juce::Result JavascriptThreadPool::runCallbacks (MultithreadedQueue<QueuedTask>& queue, juce::Result result)
{
    if (result.failed())
        return result;

    queue.callForEachElement ([&] (QueuedTask& q)
    {
        // Once the worker is asked to exit it runs nothing more: what is left is discarded
        // by the stop.
        if (isWorkerAskedToExit())
        {
            result = juce::Result::fail ("Aborted");
            return MultithreadedQueueHelpers::ReturnStatus::abortProcessing;
        }

        // The work of a module that has gone has nothing left to do; it is no failure of the
        // tasks behind it, which belong to other modules.
        bool lost = false;
        const auto r = runQueuedTask (q.task, nullptr, &lost);

        if (lost)
            return MultithreadedQueueHelpers::ReturnStatus::ok;

        result = r;
        return result.wasOk() ? MultithreadedQueueHelpers::ReturnStatus::ok
                              : MultithreadedQueueHelpers::ReturnStatus::abortProcessing;
    });

    return result;
}

juce::Result JavascriptThreadPool::runPendingTasks (PassKind kind, ProcessorList& compiledProcessors)
{
    const std::lock_guard<std::recursive_mutex> sl (consumerLock);

    takeOverAudioThreadTasks();

    auto result = runCompilations (compiledProcessors);

    if (kind == PassKind::Compilation || kind == PassKind::CompilationOnly)
        return result;

    const auto fullPass = kind == PassKind::LowPriorityCallback;

    // Tasks that audio threads could not hand over before are handed over again.
    if (fullPass && ! isWorkerAskedToExit())
        runRetriesOfDroppedTasks (false);

    // A failed last compilation or high-priority task leaves the rest of the high-priority
    // tasks queued; the low-priority tasks go, and in a full pass the pending panel repaints
    // go too (the failure ends the pass before its panel stage would paint them).
    result = runCallbacks (highPriorityTasks, result);

    if (result.failed())
    {
        if (! isWorkerAskedToExit())
        {
            lowPriorityTasks.callForEachElement ({});

            if (fullPass)
                runPendingPanelRepaints (true);
        }

        return result;
    }

    if (! fullPass)
        return result;

    result = runCallbacks (lowPriorityTasks, result);

    if (result.failed() && ! isWorkerAskedToExit())
        lowPriorityTasks.callForEachElement ({});

    if (! isWorkerAskedToExit())
        runPendingPanelRepaints (result.failed());

    return result;
}

void JavascriptThreadPool::run()
{
    const ThreadEndSignal::ScopedRun running (endSignal);

    // The thread is the scripting thread while it runs; once it has ended, a new thread that
    // the system gives the same id is not taken for it.
    auto* mc = getMainController();
    const auto self = juce::Thread::getCurrentThreadId();
    // The request to stop outlives the thread: the controller starts it once.
    stopRequest->setWorker (self);

    if (mc != nullptr)
        mc->getEngineLocks().setScriptingThread (self);

    const juce::ScopeGuard forgetThread { [this, mc, self]
    {
        stopRequest->setWorker (nullptr);

        if (mc != nullptr && mc->getEngineLocks().getScriptingThread() == self)
            mc->getEngineLocks().setScriptingThread (nullptr);
    } };

    while (! threadShouldExit())
    {
        {
            ProcessorList compiledProcessors;
            compiledProcessors.ensureStorageAllocated (32);
            runPendingTasks (PassKind::LowPriorityCallback, compiledProcessors);
        }

        waitForWakeUp (500);
    }
}

//==============================================================================
bool JavascriptThreadPool::isWorkerAskedToExit() const
{
    return juce::Thread::getCurrentThreadId() == getThreadId() && threadShouldExit();
}

void JavascriptThreadPool::stopWorker()
{
    // The request comes first and the wait holds no lock: a task that the worker is about to
    // run takes the script lock, and a caller holding that lock while it waited would keep the
    // worker from ever seeing the request. A script that the worker runs meanwhile ends at its
    // next step with "Aborted" (the stop request that its engine checks), the tasks that the
    // worker meets afterwards fail as aborted, and it returns.
    if (! isThreadRunning())
        return;

    stopRequest->request();
    signalThreadShouldExit();
    wakeUpSignal.post();

    if (endSignal.waitForEnd (*this, stopTimeoutMs))
        return;

    // Only a native call that does not return (a script's step does) keeps it longer. The
    // thread is never killed: it would leave the locks it holds taken for good.
    if (auto* mc = getMainController())
        mc->getConsoleHandler().addConsoleMessage ("The Javascript Thread did not stop within " + juce::String (stopTimeoutMs)
                                                       + " ms: waiting for the call it runs to return",
                                                   MainController::CodeHandler::Error, nullptr);

    endSignal.waitForEnd (*this, -1);
}

void JavascriptThreadPool::cancelAndStop()
{
    stopWorker();

    // Nothing that was queued runs any more: compilations (their tickets go back with them),
    // the low- and the high-priority tasks and the panels waiting for a repaint are discarded.
    const std::lock_guard<std::recursive_mutex> cl (consumerLock);
    audioThreadTasks.clear();
    droppedAudioTasks.store (0);
    compileTasks.callForEachElement ({});
    lowPriorityTasks.callForEachElement ({});
    highPriorityTasks.callForEachElement ({});
    runPendingPanelRepaints (true);
    droppedPanelRepaints.store (0);
    runRetriesOfDroppedTasks (true);
}

//==============================================================================
JavascriptThreadPool::ScopedSleeper::ScopedSleeper (JavascriptThreadPool& p) noexcept
    : pool (p),
      wasSleeping (p.sleeping.exchange (true))
{
}

JavascriptThreadPool::ScopedSleeper::ScopedSleeper (JavascriptThreadPool& p, const std::function<bool()>& shouldStop)
    : ScopedSleeper (p)
{
    auto* mc = pool.getMainController();

    // An audio thread must never wait: the breakpoint is passed at once there.
    if (mc != nullptr && mc->getEngineLocks().classifyCurrentThread() == TargetThread::AudioThread)
        return;

    const auto start = juce::Time::getMillisecondCounter();

    while (pool.sleepAllowed.load() && ! (shouldStop && shouldStop()))
    {
        ProcessorList compiled;
        pool.runPendingTasks (PassKind::CompilationOnly, compiled);
        juce::Thread::sleep (200);
    }

    millisecondsSlept = (int) (juce::Time::getMillisecondCounter() - start);
}

JavascriptThreadPool::ScopedSleeper::~ScopedSleeper() noexcept
{
    pool.sleeping.store (wasSleeping);

    if (! wasSleeping && millisecondsSlept > 0)
    {
        // What was queued while the script waited belongs to the halted script.
        const std::lock_guard<std::recursive_mutex> cl (pool.consumerLock);
        pool.highPriorityTasks.callForEachElement ({});
        pool.lowPriorityTasks.callForEachElement ({});
    }
}

} // namespace kobu
