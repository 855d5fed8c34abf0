#pragma once

#include <juce_core/juce_core.h>

#include "frontend/controller/ControlledObject.h"
#include "frontend/controller/MultithreadedQueue.h"
#include "frontend/controller/SuspendHelpers.h"
#include "update/LambdaBroadcaster.h"
#include "update/RealtimeContext.h"
#include "update/ReadWriteSpinLock.h"
#include "update/threading/RecursivePriorityMutex.h"
#include "update/threading/ThreadEndSignal.h"
#include "update/threading/ThreadStopRequest.h"
#include "update/LockfreeQueue.h"

#include <atomic>
#include <optional>
#include <functional>
#include <memory>
#include <mutex>

#include <semaphore.h>

namespace kobu
{

class Processor;

/** The engine's scripting thread, named "Javascript Thread".

    Work for the scripting thread is queued as tasks, each a function of a module that returns
    how it went. There are three queues: compilations, high-priority callbacks and low-priority
    callbacks. The thread wakes when a task or a panel repaint is queued on any thread, the
    audio thread included, or every 500 ms, and then runs a pass: every queued compilation,
    then the high-priority tasks, then the low-priority ones.

    - A compilation discards every callback task queued before it: they belong to the script
      that is being replaced. It runs with a kill-state ticket held from the moment it was
      queued, so the voices are stopped meanwhile, and under the write side of the drawing lock.
    - A failing task stops its stage: after a failed high-priority task the rest stay queued
      for the next pass and the low-priority ones are discarded; after a failed low-priority
      task the rest are discarded. A failing last compilation runs no callback in that pass.
      A full pass that fails discards the panels waiting for a repaint as well.

    addTask() decides by the calling thread whether a task runs at once or is queued:

    - message thread: at once while no audio runs, else queued (and the thread is woken);
    - sample-loading thread: at once, but low-priority tasks are queued;
    - the scripting thread itself: a task of the kind that is running now runs at once (so a
      callback may call another), low-priority tasks are queued, others run at once;
    - an audio thread: into a preallocated lane of its own, without allocating or locking; the
      thread is woken by a post on a semaphore, which never waits, and its pass takes the
      lane's tasks over. A full lane drops the task and counts it; the next pass reports the
      count on the console;
    - any other thread: queued, and the thread is woken.

    A task holds its module weakly: one whose module has gone fails with "Processor deleted"
    without running. In a pass such a task is passed over: the tasks queued behind it, other
    modules' work (a compile that a module's chain started, say), still run. A task without a
    function fails with "invalid function" (at once) or "Invalid function call" (in a pass).
    A failure is published to the module's error broadcaster (TaskTarget::getErrorBroadcaster());
    a task that fails where the sample-loading thread runs it at once also goes to the console.
    The pool's own reports (tasks or repaints dropped because a queue was full) go to the
    console.

    A module that may be deleted on another thread while its tasks wait (a script module: the
    message thread deletes what a script or a tree load removed) is a TaskTarget: its tasks ask
    the module's guard, never the module, whether it is still there, and the module withdraws
    from its tasks first thing in its destructor (see TaskTarget).

    Script panels that want a repaint on a thread that may not paint them (an audio thread, an
    unknown thread) wait in the pending-repaint queue (addPendingPanelRepaint()): a queue of
    fixed capacity that is pushed without allocating or locking, holding each panel once, and
    wakes the thread as the audio thread's tasks do. The
    full pass, after its low-priority stage, takes the panels that still live and asks each for
    its repaint on the pool's thread, which queues its paint job; a failed pass discards them.
    A full queue drops the request and counts it; the next pass reports the count once, and a
    later request of the same panel arrives as usual.

    A task that an audio thread hands over and the pool drops (its lane is full, the pool
    sleeps at a breakpoint) can be tried again: the sender passes a DroppedTaskRetry to
    addRetryOfDroppedTask(), which waits, without allocating or locking, in a queue of fixed
    capacity (each object once), and the next full pass of the worker asks it under the
    script lock to hand its task over again. One that is dropped once more waits for the next
    pass: the worker passes at least every 500 ms. So whatever the task was to deliver arrives
    after the drop, without another send.

    The pool also owns the mutex that stands for the engine's ScriptLock and registers it with
    the controller's locks; a task runs under the ScriptLock.
*/
class JavascriptThreadPool : public juce::Thread,
                             public ControlledObject
{
public:
    /** The kinds of tasks. The value 1 names no queue: such a task is dropped. */
    enum class TaskType : int
    {
        Compilation = 0,
        HiPriorityCallbackExecution = 2,
        HighPriorityCallbackExecution = HiPriorityCallbackExecution,
        LowPriorityCallbackExecution = 3,

        /** Queued as low-priority callbacks. */
        DeferredPanelRepaintJob = 4,
        ReplEvaluation = 5,

        numTaskTypes = 6
    };

    /** The stages of a pass: a pass of a kind runs the stages up to and including its own. */
    enum class PassKind : int
    {
        Compilation = 0,            ///< the queued compilations
        CompilationOnly = 1,        ///< the same; what the breakpoint sleeper runs
        HighPriorityCallback = 2,   ///< then the high-priority tasks
        LowPriorityCallback = 3     ///< then the low-priority tasks: the worker loop's pass
    };

    /** A task: a function of a module that reports how it went (an error text on failure).

        A task that an audio thread adds must not allocate when it is copied: a function
        object of at most two pointers that copies trivially is stored inside it.
    */
    using TaskFunction = std::function<juce::Result (Processor*)>;

    /** The modules that a pass compiled, each once. */
    using ProcessorList = juce::Array<juce::WeakReference<Processor>>;

    /** The tasks that audio threads can queue before a pass takes them over. */
    static constexpr int audioThreadLaneCapacity = 1024;

    /** The panels that can wait for a repaint at once. */
    static constexpr int pendingPanelRepaintCapacity = 1024;

    /** What the pending-repaint queue holds: a script panel, by weak reference. The reference's
        master is made with the object, so that queueing it never allocates.
    */
    class RepaintablePanel
    {
    public:
        RepaintablePanel()                                  { const juce::WeakReference<RepaintablePanel> self (this); }
        virtual ~RepaintablePanel()                         { masterReference.clear(); }

        /** Called by the pool on its own thread: queues the panel's paint job. */
        virtual void internalRepaint() = 0;

    protected:
        /** A derived class calls this first in its destructor: the pool skips it from then on. */
        void stopPendingRepaints()                          { masterReference.clear(); }

    private:
        friend class JavascriptThreadPool;
        std::atomic<bool> repaintQueued { false };

        JUCE_DECLARE_WEAK_REFERENCEABLE (RepaintablePanel)
    };

    /** What a sender whose task the pool dropped leaves for another try (see the class):
        reference-counted, so that it lives while it waits.
    */
    class DroppedTaskRetry : public juce::ReferenceCountedObject
    {
    public:
        /** Called by the pool on its own thread, in a full pass, under the script lock: hands
            the dropped task over again (addTask() there runs it at once).
        */
        virtual void retryDroppedTask() = 0;

    private:
        friend class JavascriptThreadPool;
        std::atomic<bool> retryQueued { false };
    };

    /** The senders that can wait for another try at once. */
    static constexpr int droppedTaskRetryCapacity = 1024;

    /** A module whose tasks are safe against its deletion on another thread.

        Each task of the module holds the module's guard, a small object that outlives the
        module, and runs only while the guard lets it in: the task takes the ScriptLock, then
        enters the guard, then looks at the module (its weak reference, whether it waits for
        deletion) and runs. The module calls withdrawFromTasks() first in its destructor: from
        then on the guard lets none of its tasks in (they are passed over as "Processor
        deleted"), and the call waits for a task of the module that runs on another thread to
        end. A thread that withdraws while it holds the ScriptLock never waits, since a task
        that runs holds it; a script module also asks its running script to end at its next
        step before it withdraws, so that the wait lasts no longer than that step.
    */
    class TaskTarget
    {
    public:
        TaskTarget();
        virtual ~TaskTarget();

        /** True once the module has withdrawn (its deletion has begun). */
        bool isWithdrawnFromTasks() const noexcept;

        /** The module's error broadcaster: the text of every failed task of the module
            replaces its value, and is sent (asynchronously) while it has listeners. "Processor
            deleted" and "Aborted" are not published.
        */
        LambdaBroadcaster<juce::String>& getErrorBroadcaster() noexcept  { return errorBroadcaster; }

        /** What the tasks hold (the pool's own). */
        struct Guard;

    protected:
        /** No task of the module runs after this returns. Any thread but an audio thread;
            a second call changes nothing.
        */
        void withdrawFromTasks();

    private:
        friend class JavascriptThreadPool;
        const std::shared_ptr<Guard> guard;
        LambdaBroadcaster<juce::String> errorBroadcaster;

        JUCE_DECLARE_NON_COPYABLE (TaskTarget)
    };

    explicit JavascriptThreadPool (MainController* mc);
    ~JavascriptThreadPool() override;

    //==============================================================================
    /** Runs the task at once or queues it, as the calling thread allows (see the class). False
        when the task was dropped instead: a kind that no queue takes, a pool that is no longer
        active or sleeps (for every kind but compilations), or a full lane of an audio thread.
    */
    bool addTask (TaskType type, Processor* p, const TaskFunction& f);
    bool addTask (TaskType type, Processor* p, TaskFunction&& f);

    /** Queues the panel for a repaint by the next full pass (see the class) and wakes the
        thread. Any thread, the audio thread included: nothing allocates, locks or waits. A
        panel that waits already is not queued again. False when the queue was full and the
        request dropped.
    */
    bool addPendingPanelRepaint (RepaintablePanel* panel) noexcept KOBU_NONBLOCKING;

    /** Keeps the sender, with a reference, for another try of its task in the next full pass
        (see the class). Any thread, the audio thread included: nothing allocates, locks or
        waits. A sender that waits already is not queued again. False when the queue was full
        (the drop is counted and reported by the next full pass) or the pool no longer runs.
    */
    bool addRetryOfDroppedTask (DroppedTaskRetry* retry) noexcept KOBU_NONBLOCKING;

    /** The senders waiting for another try. */
    int getNumWaitingRetries() const noexcept       { return (int) droppedTaskRetries.size(); }

    /** Repaint requests dropped because the queue was full, and not yet reported. */
    int getNumDroppedPanelRepaints() const noexcept { return droppedPanelRepaints.load(); }

    /** The panels waiting for a repaint. */
    int getNumPendingPanelRepaints() const noexcept { return (int) pendingPanelRepaints.size(); }

    /** Stops the thread and discards every queued task without running it: the compilations
        (their tickets are given back), the low- and the high-priority tasks and the panels
        waiting for a repaint. The thread is asked to stop before anything waits for it, and
        the wait holds no lock: a script that it runs ends at its next step ("Aborted"), the
        tasks it meets afterwards abort, and the wait ends within stopTimeoutMs. A thread held
        longer by a native call is waited for (and reported on the console), never killed.
        The main controller calls this early in its shutdown, and the destructor again; a
        second call finds nothing to do.
    */
    void cancelAndStop();

    /** How long stopping waits for the thread in the normal case. */
    static constexpr int stopTimeoutMs = 1000;

    /** The request to stop that the engines of the controller's scripts check while they run
        on this thread.
    */
    std::shared_ptr<const ThreadStopRequest> getStopRequest() const noexcept { return stopRequest; }

    /** Wakes the thread for a pass: any thread, the audio thread included (it never waits). */
    void wakeUp() noexcept KOBU_NONBLOCKING          { wakeUpSignal.post(); }

    /** Waits at most the time for a wake-up and takes it; true when one came. The thread does
        this between its passes; a test of a pool whose thread is stopped can see with it
        whether something woke the pool.
    */
    bool waitForWakeUp (int timeoutMs) noexcept     { return wakeUpSignal.wait (timeoutMs); }

    /** Clears the run flag: queued and new tasks are dropped from now on. */
    void deactivate() noexcept                      { runFlag.store (false); }
    bool isActive() const noexcept                  { return runFlag.load(); }

    /** True while a ScopedSleeper is active on the pool: tasks other than compilations are
        dropped meanwhile.
    */
    bool isSleeping() const noexcept                { return sleeping.load(); }

    /** While false, a breakpoint sleeper ends its sleep. A pass of compilations allows it
        again; a compile request and the audio callback's shut-down clear it.
    */
    void setSleepAllowed (bool shouldBeAllowed) noexcept { sleepAllowed.store (shouldBeAllowed); }
    bool isSleepAllowed() const noexcept                 { return sleepAllowed.load(); }

    /** The mutex of the ScriptLock. */
    RecursivePriorityMutex& getLock() noexcept      { return scriptLock; }

    /** Compilations hold its write side; scripted drawing takes its read side. */
    ReadWriteSpinLock& getDrawingLock() noexcept    { return drawingLock; }

    /** The number of task functions run so far, by kind. */
    int getNumTasksRun (TaskType type) const noexcept;

    /** The kind of the task running now on any thread, or -1 while none runs. */
    int getCurrentTaskType() const noexcept         { return currentTaskType.load(); }

    /** Tasks from audio threads dropped because their lane was full, and not yet reported. */
    int getNumDroppedAudioThreadTasks() const noexcept { return droppedAudioTasks.load(); }

    /** One pass up to the given kind (see the class). Returns the result of the last task
        that ran, or OK. The modules of the compilations that ran are added to the list, each
        once. Runs on the scripting thread, or on the thread of a breakpoint sleeper.
    */
    juce::Result runPendingTasks (PassKind kind, ProcessorList& compiledProcessors);

    //==============================================================================
    /** Marks the pool as sleeping for its lifetime: a script waits at a breakpoint.

        With a stop condition, the constructor holds the calling thread at the breakpoint:
        while sleeping is allowed and the condition is false it runs a pass of the queued
        compilations and sleeps 200 ms. An audio thread is never held (it must not wait): there
        the sleeper returns at once. Afterwards the queued callback tasks are discarded.
    */
    class ScopedSleeper
    {
    public:
        explicit ScopedSleeper (JavascriptThreadPool& p) noexcept;
        ScopedSleeper (JavascriptThreadPool& p, const std::function<bool()>& shouldStop);
        ~ScopedSleeper() noexcept;

        /** How long the constructor held the thread, in milliseconds. */
        int getMillisecondsSlept() const noexcept   { return millisecondsSlept; }

    private:
        JavascriptThreadPool& pool;
        const bool wasSleeping;
        int millisecondsSlept = 0;

        JUCE_DECLARE_NON_COPYABLE (ScopedSleeper)
    };

    void run() override;

    //==============================================================================
    /** Keeps the instance's script server (the GlobalServer of the scripting layer) for the
        pool's whole life: the server and its pending calls and downloads outlive every script
        object that uses it, and recompiles of the interface. The pool's destructor releases it
        first. A second server replaces the first.
    */
    void keepGlobalServer (juce::ReferenceCountedObject* server)            { globalServer = server; }
    juce::ReferenceCountedObject* getKeptGlobalServer() const noexcept      { return globalServer.get(); }

private:
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> globalServer;

    struct Task
    {
        Task() = default;
        Task (TaskType t, Processor* p, TaskFunction&& f);

        /** How a run goes: at once on the calling thread, or from a queue in a pass. */
        struct Run
        {
            bool queued = false;
            ProcessorList* compiledProcessors = nullptr;    ///< gets the module once it ran
            bool lostItsProcessor = false;                  ///< set when the module had gone
        };

        /** Runs the function under the ScriptLock: see the class for the failures. The module
            is looked at only inside its guard.
        */
        juce::Result callWithResult (JavascriptThreadPool& pool, Run& run);

        TaskType type = TaskType::Compilation;
        juce::WeakReference<Processor> processor;
        std::shared_ptr<TaskTarget::Guard> guard;
        bool madeWithProcessor = false;
        TaskFunction function;
    };

    /** A queued task and, for a compilation, the kill-state ticket that keeps the voices
        stopped until it has run or was discarded.
    */
    struct QueuedTask
    {
        QueuedTask() = default;
        QueuedTask (Task&& t, SuspendHelpers::ScopedTicket&& tk) : task (std::move (t)), ticket (std::move (tk)) {}

        QueuedTask (QueuedTask&&) = default;
        QueuedTask& operator= (QueuedTask&&) = default;

        Task task;
        SuspendHelpers::ScopedTicket ticket;

        JUCE_DECLARE_NON_COPYABLE (QueuedTask)
    };

    /** What the worker sleeps on between its passes. A post is an atomic exchange and, for the
        first post since the worker woke, a post on a POSIX semaphore: neither waits, locks or
        allocates, so the audio thread may post (juce::Thread::notify() takes a mutex). Posts
        that come while a wake-up is pending are merged into it.
    */
    class WakeUpSignal
    {
    public:
        WakeUpSignal() noexcept;
        ~WakeUpSignal();

        void post() noexcept KOBU_NONBLOCKING;

        /** Waits until a post, at most the time in milliseconds, and takes it: the posts after
            this call wake the next wait. True when a post came.
        */
        bool wait (int timeoutMs) noexcept;

    private:
        sem_t semaphore;
        std::atomic<bool> pending { false };

        JUCE_DECLARE_NON_COPYABLE (WakeUpSignal)
    };

    static bool isQueuedType (TaskType type) noexcept;

    bool addTaskInternal (Task&& t);
    void stopWorker();
    bool pushToQueue (Task&& t, bool wakeThread);

    /** Moves the tasks of the audio threads' lane into the queues and reports drops. */
    void takeOverAudioThreadTasks();

    juce::Result runCompilations (ProcessorList& compiledProcessors);
    juce::Result runCallbacks (MultithreadedQueue<QueuedTask>& queue, juce::Result result);

    /** The panel stage of a full pass: repaints the queued panels that live, or, after a
        failure, discards them.
    */
    void runPendingPanelRepaints (bool discard);

    /** The retry stage of a full pass: asks each sender that waits for another try to hand its
        task over again, or, with discard, releases them all.
    */
    void runRetriesOfDroppedTasks (bool discard);

    /** Runs a task that was queued: "Invalid function call" without a function. */
    juce::Result runQueuedTask (Task& t, ProcessorList* compiledProcessors = nullptr, bool* lostItsProcessor = nullptr);

    /** Runs a task on the calling thread, which addTask() chose for it, and gives its result. */
    juce::Result runAtOnce (Task& t);

    /** True on the worker once it has been asked to exit: its pass then stops and keeps what it
        has not run.
    */
    bool isWorkerAskedToExit() const;

    /** The pool's own reports, on the console. */
    void reportFailure (const juce::Result& r, Processor* p);

    /** A task's failure: to its module's error broadcaster (see the class). */
    void publishFailure (const juce::Result& r, Processor* p);

    MultithreadedQueue<QueuedTask> compileTasks { 128 };
    MultithreadedQueue<QueuedTask> highPriorityTasks { 2048 };
    MultithreadedQueue<QueuedTask> lowPriorityTasks { 8192 };
    LockfreeQueue<Task> audioThreadTasks { (size_t) audioThreadLaneCapacity };
    LockfreeQueue<juce::WeakReference<RepaintablePanel>> pendingPanelRepaints { (size_t) pendingPanelRepaintCapacity };
    std::atomic<int> droppedPanelRepaints { 0 };
    LockfreeQueue<DroppedTaskRetry*> droppedTaskRetries { (size_t) droppedTaskRetryCapacity };
    std::atomic<int> droppedRetries { 0 };

    std::atomic<int> numTasksRun[(int) TaskType::numTaskTypes];
    std::atomic<int> droppedAudioTasks { 0 };
    std::atomic<int> currentTaskType { -1 };

    // One thread at a time empties the queues: the worker, or a breakpoint sleeper.
    std::recursive_mutex consumerLock;

    const std::shared_ptr<ThreadStopRequest> stopRequest = std::make_shared<ThreadStopRequest>();

    WakeUpSignal wakeUpSignal;

    // stopWorker() waits for this instead of looking every 2 ms whether the thread has ended.
    ThreadEndSignal endSignal;
    RecursivePriorityMutex scriptLock;
    ReadWriteSpinLock drawingLock;
    std::atomic<bool> runFlag { true };
    std::atomic<bool> sleeping { false };
    std::atomic<bool> sleepAllowed { true };

    JUCE_DECLARE_NON_COPYABLE (JavascriptThreadPool)
};

} // namespace kobu
