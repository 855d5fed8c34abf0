#pragma once

#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

namespace kobu
{
class KobuJavascriptEngine;
class MainController;
}

namespace kobu::ScriptingObjects
{

/** A worker thread of a script: it runs a script function or an external program, with a
    progress value, a status message and a property store that both sides read and write.

    Made by Engine.createBackgroundTask(name). callOnBackgroundThread(f) runs f(task) on the
    task's thread; runProcess(program, arguments, log) starts the program without a shell and
    hands its output, line by line as it comes, to log(task, false, line), then its exit code
    to log(task, true, code). The finish callback hears (false, false) before a run and
    (true, cancelled) after it, queued to the script thread.

    Stopping is always cooperative: the thread is told to stop and the running function sees
    it through shouldAbort(); a program is killed at the next pass over its output, which
    reads all waiting output without blocking. The thread itself is never killed: a function
    that ignores the stop ends at the script's time limit. A stop that waits waits no longer
    than the task's time-out (setTimeOut(), 500 ms); a new run asked for while the old one is
    still running after that is refused with a script error. A stop from the task's own
    thread only tells it to stop.

    The log function gets each line of the program's output as it came, line end included,
    and what follows the last line end as one text. A program that a signal ended reports
    128 and the signal's number as its exit code (137 for a program killed by a stop).

    Script functions run on the task's thread under the script lock, taken by attempts that
    give up when the task is told to stop. Every shouldAbort() moves the script's time limit
    on by the task's time-out (plus 10 ms), so a function that keeps asking may run long; so
    does each pass over a running program's output, so a script that waits for the program
    does not time out while it runs.

    killVoicesAndCall(f) runs f with the voices stopped on the sample-loading thread (at once
    when that is possible on the calling thread). With setForwardStatusToLoadingThread(true)
    the progress and the status message also go to the engine's preload display, which shows
    the loading state while the task runs.

    The task stops (and waits) when the script engine that made it ends: a recompile or the
    end of its script processor. A run holds the task: a script may let go of a task whose run
    goes on (one made for a single call), and the task goes after the run has ended, let go of
    on the message thread.
*/
class ScriptBackgroundTask : public ConstScriptingObject,
                             private juce::Thread
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptBackgroundTask>;

    ScriptBackgroundTask (ProcessorWithScriptingContent* processor, const juce::String& name);
    ~ScriptBackgroundTask() override;

    juce::Identifier getObjectName() const override;

    /** Tells the thread to stop; with waiting (from another thread), waits until it ended,
        or for the time-out at most.
    */
    void sendAbortSignal (bool blocking);
    bool shouldAbort();

    void callOnBackgroundThread (const juce::var& function);
    void runProcess (const juce::var& program, const juce::var& arguments, const juce::var& logFunction);
    void setFinishCallback (const juce::var& function);

    /** Runs the function (no arguments) with the voices stopped on the sample-loading thread;
        true when it ran at once on the calling thread, false when it was handed on.
    */
    bool killVoicesAndCall (const juce::var& function);

    /** Stores the value clamped to 0 ... 1 (forwarded as it is). */
    void setProgress (double p);
    void setForwardStatusToLoadingThread (bool shouldForward) noexcept  { forwardStatus.store (shouldForward); }
    double getProgress() const noexcept              { return progress.load(); }
    void setTimeOut (int ms) noexcept                { timeOut.store (ms); }
    void setStatusMessage (const juce::String& m);
    juce::String getStatusMessage() const;
    void setProperty (const juce::String& name, const juce::var& value);
    juce::var getProperty (const juce::String& name) const;

    bool isRunning() const                           { return isThreadRunning(); }
    juce::String getTaskName() const                 { return getThreadName(); }

    //==============================================================================
    /** The debugger window of a task (a component of the interface side, ui/). */
    class TaskViewer;

    using ViewerCreator = juce::Component* (*) (ScriptBackgroundTask&);

    /** Installs the creator of the debugger window (ui/TaskViewer.cpp). */
    static void installViewerCreator();
    static void setViewerCreator (ViewerCreator newCreator) noexcept;

    juce::Component* createPopupComponent (const juce::MouseEvent& event, juce::Component* component) override;

    /** The argument list of runProcess(): the program, then the arguments (an array, or a
        text split at spaces with quotes grouping), trimmed, empty entries removed.
    */
    static juce::StringArray makeArgumentList (const juce::var& program, const juce::var& arguments);

    /** Splits output into lines that end at a carriage return or a line feed, each as it
        came, its line end included; the bytes after the last line end stay in pending. Lines
        of white space only are dropped ("a\r\n" gives "a\r" alone).
    */
    static juce::StringArray takeLines (juce::MemoryBlock& pending, const char* data, int numBytes);

private:
    struct ProcessJob;

    void run() override;

    /** Tells the thread to stop and waits for it up to the time-out (from another thread);
        true when it is not running any more.
    */
    bool stopAndWait();

    /** stopAndWait() before a new run; throws a script error when the running function did
        not stop in time (nothing may be started or cleared while it runs).
    */
    void stopBeforeNewRun();
    void runProcessJob (ProcessJob& job);

    /** Calls the holder at once on this thread under the script lock; false when the task was
        told to stop before it got the lock (or, for the last report of a program, the
        time-out after the stop). beforeCall runs once the lock is held, just before the call.
    */
    bool callUnderScriptLock (WeakCallbackHolder& holder, const juce::var* args, int numArgs, bool evenWhenStopped = false,
                              const std::function<void()>& beforeCall = nullptr);

    void queueFinishCallback (bool finished, bool cancelled);

    /** Moves the time limit of the script's engine on by the time-out and 10 ms, from any
        thread; false when the engine that made the task has ended. A caller that asks again
        and again (the loop over a running program's output) keeps the limit that far ahead
        of the clock instead (keepAhead), so that the limit never runs ahead of it.
    */
    bool extendScriptTimeLimit (bool keepAhead = false);

    /** Shows (or ends) the loading state of the engine's preload display; false when it did
        nothing (no controller, or the state was raised already).
    */
    bool setLoadingState (bool isLoading);
    MainController* getMainController() const;

    /** Starts the thread, which holds a reference to the task for the run. */
    void startRun();

    /** The run's reference, let go of on the message thread once the run has returned. */
    void releaseRunReference();

    std::atomic<double> progress { 0.0 };
    std::atomic<bool> forwardStatus { false };
    std::atomic<int> timeOut { 500 };
    std::atomic<bool> waiterHoldsScriptLock { false };
    mutable juce::CriticalSection lock;    // the status message, the properties, the functions
    juce::String statusMessage;
    juce::NamedValueSet properties;
    WeakCallbackHolder currentFunction;
    WeakCallbackHolder finishCallback;
    std::unique_ptr<ProcessJob> processJob;
    juce::CriticalSection engineLock;
    KobuJavascriptEngine* engineToFollow = nullptr;    // under engineLock; cleared as the engine ends

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptBackgroundTask)
    JUCE_DECLARE_NON_COPYABLE (ScriptBackgroundTask)
};

} // namespace kobu::ScriptingObjects
