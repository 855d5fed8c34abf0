#pragma once

#include <juce_core/juce_core.h>

#include "frontend/controller/ControlledObject.h"
#include "frontend/controller/MultithreadedQueue.h"
#include "frontend/controller/threading/RecursivePriorityMutex.h"

#include <atomic>
#include <functional>

namespace kobu
{

class Processor;

/** The engine's scripting thread, named "Javascript Thread".

    Work for the scripting thread (compiling scripts, script callbacks, deferred work of the
    kill-state handler) is queued as tasks, each a function of a module. The thread runs the
    queued tasks in the order of their kinds' priority and, within a kind, in the order each
    thread queued them.

    The pool also owns the mutex that stands for the engine's ScriptLock and registers it with
    the controller's locks.

    This is the thread and its queue; the script engine adds its compilation and callback
    handling on top of it.
*/
class JavascriptThreadPool : public juce::Thread,
                             public ControlledObject
{
public:
    /** The kinds of tasks, in order of priority. */
    enum class TaskType : int
    {
        Compilation = 0,
        HiPriorityCallbackExecution,
        LowPriorityCallbackExecution,
        DeferredPanelRepaintJob,
        ReplEvaluation,
        numTaskTypes
    };

    /** A task: a function of a module that reports how it went (an error text on failure). */
    using TaskFunction = std::function<juce::Result (Processor*)>;

    explicit JavascriptThreadPool (MainController* mc);
    ~JavascriptThreadPool() override;

    //==============================================================================
    /** Queues a task for the scripting thread and wakes it. Called on the sample-loading
        thread, a task of any kind but DeferredPanelRepaintJob runs at once instead. An error
        of a task that runs at once goes to the console.
    */
    void addTask (TaskType type, Processor* p, const TaskFunction& f);

    /** Stops the thread (waiting at most 1000 ms) under the ScriptLock, then runs the tasks
        still queued while a kill-state ticket is held. A second call finds the thread stopped
        and nothing queued.
    */
    void shutdown();

    /** Clears the run flag: queued and new tasks are dropped from now on. */
    void deactivate() noexcept                      { runFlag.store (false); }
    bool isActive() const noexcept                  { return runFlag.load(); }

    /** True while a ScopedSleeper is active on the pool. */
    bool isSleeping() const noexcept                { return sleeping.load(); }

    /** The mutex of the ScriptLock. */
    RecursivePriorityMutex& getLock() noexcept      { return scriptLock; }

    /** The number of tasks run so far, by kind. */
    int getNumTasksRun (TaskType type) const noexcept;

    //==============================================================================
    /** Marks the pool as sleeping for its lifetime: the scripting thread waits for something
        (the voices to be killed, for example).
    */
    class ScopedSleeper
    {
    public:
        explicit ScopedSleeper (JavascriptThreadPool& p) noexcept;
        ~ScopedSleeper() noexcept;

    private:
        JavascriptThreadPool& pool;
        const bool wasSleeping;

        JUCE_DECLARE_NON_COPYABLE (ScopedSleeper)
    };

    void run() override;

private:
    struct Task
    {
        TaskType type = TaskType::Compilation;
        juce::WeakReference<Processor> processor;
        bool madeWithProcessor = false;
        TaskFunction function;
    };

    /** Runs one task (when it still has its module) and reports its error. */
    void runTask (Task& t);

    /** Runs every queued task, kind by kind in order of priority; on the pool's thread it
        stops early when the thread is asked to exit.
    */
    void runPendingTasks (bool stopWhenThreadExits);

    static constexpr int numTaskTypes = (int) TaskType::numTaskTypes;

    MultithreadedQueue<Task> queues[numTaskTypes];
    std::atomic<int> numTasksRun[numTaskTypes];

    RecursivePriorityMutex scriptLock;
    std::atomic<bool> runFlag { true };
    std::atomic<bool> sleeping { false };

    JUCE_DECLARE_NON_COPYABLE (JavascriptThreadPool)
};

} // namespace kobu
