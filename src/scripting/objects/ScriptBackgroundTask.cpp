#include "scripting/objects/ScriptBackgroundTask.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"
#include "update/threading/LockHelpers.h"
#include "scripting/api/ScriptingApiThreads.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/RootObject.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kobu::ScriptingObjects
{

namespace
{
    std::atomic<ScriptBackgroundTask::ViewerCreator>& viewerCreator() noexcept
    {
        static std::atomic<ScriptBackgroundTask::ViewerCreator> creator { nullptr };
        return creator;
    }

    /** Output bytes as a text; a zero byte, which would end the text there, is left out. */
    juce::String textOfOutput (const char* bytes, size_t numBytes)
    {
        std::string text (bytes, numBytes);
        text.erase (std::remove (text.begin(), text.end(), '\0'), text.end());
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }
} // namespace

/** The program of runProcess(): its argument list, the log function and, while it runs, the
    child's id and the reading end of its output pipe.
*/
struct ScriptBackgroundTask::ProcessJob
{
    ProcessJob (ProcessorWithScriptingContent* p, ApiClass* owner, const juce::StringArray& a, const juce::var& log)
        : arguments (a), logFunction (p, owner, log, 3)
    {
    }

    ~ProcessJob()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }

        if (fd >= 0)
            ::close (fd);
    }

    /** Starts the program with its output and errors in one pipe; false when it could not. */
    bool start()
    {
        if (arguments.isEmpty())
            return false;

        int pipeEnds[2];

        if (::pipe (pipeEnds) != 0)
            return false;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], 2);
        posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);
        posix_spawn_file_actions_addclose (&actions, pipeEnds[1]);

        auto program = arguments[0].unquoted();
        std::vector<std::string> argStrings;

        for (const auto& a : arguments)
            argStrings.push_back (a.toStdString());

        std::vector<char*> argv;

        for (auto& s : argStrings)
            argv.push_back (s.data());

        argv.push_back (nullptr);

        const auto result = ::posix_spawnp (&pid, program.toRawUTF8(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);
        ::close (pipeEnds[1]);

        if (result != 0)
        {
            pid = -1;
            ::close (pipeEnds[0]);
            return false;
        }

        fd = pipeEnds[0];
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
        return true;
    }

    /** Reads what waits in the pipe, waiting up to the time for something to come: no more
        than was waiting when the read began, so that a program that writes faster than it
        is read never keeps the caller here (from its stop, and its memory from growing).
    */
    juce::MemoryBlock readWaiting (int waitMs)
    {
        juce::MemoryBlock m;

        if (fd < 0)
            return m;

        pollfd p { fd, POLLIN, 0 };

        if (::poll (&p, 1, waitMs) <= 0)
            return m;

        // At the pipe's end nothing waits, and the one read finds the end.
        int numWaiting = 0;

        if (::ioctl (fd, FIONREAD, &numWaiting) != 0)
            numWaiting = 0;

        auto numLeft = (size_t) juce::jmax (1, numWaiting);
        char buffer[4096];

        while (numLeft > 0)
        {
            const auto n = ::read (fd, buffer, juce::jmin (sizeof (buffer), numLeft));

            if (n > 0)
            {
                m.append (buffer, (size_t) n);
                numLeft -= juce::jmin (numLeft, (size_t) n);
                continue;
            }

            if (n == 0)
            {
                ::close (fd);
                fd = -1;
            }

            break;
        }

        return m;
    }

    /** True once the child has ended (tested without waiting); its exit code is kept. */
    bool hasEnded()
    {
        if (pid <= 0)
            return true;

        int status = 0;

        if (::waitpid (pid, &status, WNOHANG) == pid)
        {
            exitCode = getExitCode (status);
            pid = -1;
            return true;
        }

        return false;
    }

    void kill()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);

            if (int status = 0; ::waitpid (pid, &status, 0) == pid)
                exitCode = getExitCode (status);

            pid = -1;
        }
    }

    /** The code of a normal exit; for a program that a signal ended, 128 and the signal's
        number, as a shell reports it (137 for SIGKILL): such an end is never a success.
    */
    static int getExitCode (int status) noexcept
    {
        if (WIFEXITED (status))
            return WEXITSTATUS (status);

        if (WIFSIGNALED (status))
            return 128 + WTERMSIG (status);

        return 0;
    }

    const juce::StringArray arguments;
    WeakCallbackHolder logFunction;
    pid_t pid = -1;
    int fd = -1;
    int exitCode = 0;
};

//==============================================================================
ScriptBackgroundTask::ScriptBackgroundTask (ProcessorWithScriptingContent* processor, const juce::String& name)
    : ConstScriptingObject (processor, 0),
      juce::Thread (name),
      currentFunction (processor, this, juce::var(), 1),
      finishCallback (processor, this, juce::var(), 2)
{
    using V = const juce::var&;

    registerMethod1 ("sendAbortSignal", [] (ApiClass* o, V blocking) { static_cast<ScriptBackgroundTask*> (o)->sendAbortSignal ((bool) blocking); return juce::var::undefined(); });
    registerMethod0 ("shouldAbort", [] (ApiClass* o)
    {
        auto* t = static_cast<ScriptBackgroundTask*> (o);
        return juce::var (t == nullptr || t->shouldAbort());
    });
    registerMethod2 ("setProperty", [] (ApiClass* o, V name, V value) { static_cast<ScriptBackgroundTask*> (o)->setProperty (name.toString(), value); return juce::var::undefined(); });
    registerMethod1 ("getProperty", [] (ApiClass* o, V name) { return static_cast<ScriptBackgroundTask*> (o)->getProperty (name.toString()); });
    registerMethod3 ("runProcess", [] (ApiClass* o, V program, V args, V log) { static_cast<ScriptBackgroundTask*> (o)->runProcess (program, args, log); return juce::var::undefined(); });
    registerMethod1 ("setFinishCallback", [] (ApiClass* o, V f) { static_cast<ScriptBackgroundTask*> (o)->setFinishCallback (f); return juce::var::undefined(); });
    registerMethod1 ("callOnBackgroundThread", [] (ApiClass* o, V f) { static_cast<ScriptBackgroundTask*> (o)->callOnBackgroundThread (f); return juce::var::undefined(); });
    registerMethod1 ("killVoicesAndCall", [] (ApiClass* o, V f) { return juce::var (static_cast<ScriptBackgroundTask*> (o)->killVoicesAndCall (f)); });
    registerMethod0 ("getProgress", [] (ApiClass* o) { return juce::var (static_cast<ScriptBackgroundTask*> (o)->getProgress()); });
    registerMethod1 ("setProgress", [] (ApiClass* o, V p) { static_cast<ScriptBackgroundTask*> (o)->setProgress ((double) p); return juce::var::undefined(); });
    registerMethod1 ("setTimeOut", [] (ApiClass* o, V ms) { static_cast<ScriptBackgroundTask*> (o)->setTimeOut ((int) ms); return juce::var::undefined(); });
    registerMethod1 ("setStatusMessage", [] (ApiClass* o, V m) { static_cast<ScriptBackgroundTask*> (o)->setStatusMessage (m.toString()); return juce::var::undefined(); });
    registerMethod0 ("getStatusMessage", [] (ApiClass* o) { return juce::var (static_cast<ScriptBackgroundTask*> (o)->getStatusMessage()); });
    registerMethod1 ("setForwardStatusToLoadingThread", [] (ApiClass* o, V b)
    {
        static_cast<ScriptBackgroundTask*> (o)->setForwardStatusToLoadingThread ((bool) b);
        return juce::var::undefined();
    });

    // A recompile or the end of the processor ends the engine: the task stops with it.
    if (auto* jp = dynamic_cast<JavascriptProcessor*> (processor))
    {
        if (auto* engine = jp->getScriptEngine())
        {
            engineToFollow = engine;
            engine->getShutdownBroadcaster().addListener (*this, [] (ScriptBackgroundTask& t, bool)
            {
                // The task's thread no longer reaches the engine once this returns.
                {
                    const juce::ScopedLock sl (t.engineLock);
                    t.engineToFollow = nullptr;
                }

                t.sendAbortSignal (true);
            }, false);
        }
    }
}

ScriptBackgroundTask::~ScriptBackgroundTask()
{
    // The listener is removed outside the lock, which the listener itself takes.
    KobuJavascriptEngine* engine = nullptr;

    {
        const juce::ScopedLock sl (engineLock);
        engine = engineToFollow;
    }

    if (engine != nullptr)
        engine->getShutdownBroadcaster().removeListener (*this);

    // The thread must have ended before its object goes. A run holds the task while it calls
    // a script function or runs a program, so what is left to wait for here is the end of
    // the thread body.
    signalThreadShouldExit();

    if (juce::Thread::getCurrentThreadId() != getThreadId())
        waitForThreadToExit (-1);

    processJob.reset();
    currentFunction.clear();
    finishCallback.clear();
    masterReference.clear();
}

void ScriptBackgroundTask::setViewerCreator (ViewerCreator newCreator) noexcept
{
    viewerCreator().store (newCreator);
}

juce::Component* ScriptBackgroundTask::createPopupComponent (const juce::MouseEvent&, juce::Component*)
{
    if (auto creator = viewerCreator().load())
        return creator (*this);

    return nullptr;
}

juce::Identifier ScriptBackgroundTask::getObjectName() const
{
    static const juce::Identifier id ("BackgroundTask");
    return id;
}

//==============================================================================
bool ScriptBackgroundTask::stopAndWait()
{
    signalThreadShouldExit();

    // Never killed: the running function sees the stop, or ends at the script's time limit.
    // The caller waits for it no longer than the time-out: a function that ignores the stop
    // must not hang whoever asked.
    if (juce::Thread::getCurrentThreadId() == getThreadId())
        return ! isThreadRunning();

    // A waiter that holds the script lock (a script that starts a new run, a recompile)
    // would keep the program's last report from its lock until that gave up: the report is
    // not waited for then, and the thread ends at once.
    auto* mc = getMainController();
    const bool holdsScriptLock = mc != nullptr && mc->getKillStateHandler().currentThreadHoldsLock (LockHelpers::Type::ScriptLock);

    if (holdsScriptLock)
        waiterHoldsScriptLock.store (true);

    const auto ended = waitForThreadToExit (juce::jmax (0, timeOut.load()));

    if (holdsScriptLock)
        waiterHoldsScriptLock.store (false);

    return ended;
}

void ScriptBackgroundTask::stopBeforeNewRun()
{
    if (! stopAndWait())
        throw juce::String ("The task's running function did not stop within its time-out of "
                            + juce::String (timeOut.load()) + " ms: nothing new was started");
}

void ScriptBackgroundTask::sendAbortSignal (bool blocking)
{
    if (! isThreadRunning())
        return;

    signalThreadShouldExit();

    if (blocking && juce::Thread::getCurrentThreadId() != getThreadId())
    {
        extendScriptTimeLimit();
        stopAndWait();
    }
}

bool ScriptBackgroundTask::shouldAbort()
{
    // Asked again and again by a function that runs long: the limit stays ahead of the clock
    // and never adds up (which would switch the script's time-out off).
    if (! extendScriptTimeLimit (true))
        signalThreadShouldExit();

    return threadShouldExit();
}

bool ScriptBackgroundTask::extendScriptTimeLimit (bool keepAhead)
{
    // The engine that made the task: once it ends (a recompile, the end of the processor)
    // there is no limit to move, and the task is to stop.
    const juce::ScopedLock sl (engineLock);
    auto* engine = engineToFollow;

    auto* root = engine != nullptr ? engine->getRootObject() : nullptr;

    if (root == nullptr)
        return false;

    if (keepAhead)
        root->keepTimeLimitAhead (timeOut.load() + 10);
    else
        root->extendTimeLimit (timeOut.load() + 10);

    return true;
}

MainController* ScriptBackgroundTask::getMainController() const
{
    return ProcessorWithScriptingContent::getMainControllerOf (getScriptProcessor());
}

void ScriptBackgroundTask::setProgress (double p)
{
    progress.store (juce::jlimit (0.0, 1.0, p));

    if (forwardStatus.load())
        if (auto* mc = getMainController())
            mc->getSampleManager().setPreloadProgress (p);
}

bool ScriptBackgroundTask::setLoadingState (bool isLoading)
{
    auto* mc = getMainController();

    if (mc == nullptr)
        return false;

    auto& sm = mc->getSampleManager();

    if (isLoading)
    {
        if (sm.isPreloading())
            return false;

        sm.setCurrentlyLoading (true);
        return true;
    }

    sm.setPreloadProgress (0.0);
    sm.setCurrentlyLoading (false);
    return true;
}

bool ScriptBackgroundTask::killVoicesAndCall (const juce::var& function)
{
    // A non-function leaves a running task alone.
    if (! WeakCallbackHolder (getScriptProcessor(), this, function, 0).isValid())
        return false;

    stopBeforeNewRun();
    return ScriptingApi::Threads::killVoicesAndCall (getScriptProcessor(), this, function);
}

void ScriptBackgroundTask::setFinishCallback (const juce::var& function)
{
    WeakCallbackHolder holder (getScriptProcessor(), this, function, 2);

    if (! holder.isValid())
        return;

    holder.bindThisObject (this);
    holder.holdFunctionStrongly();
    const juce::ScopedLock sl (lock);
    finishCallback = std::move (holder);
}

void ScriptBackgroundTask::queueFinishCallback (bool finished, bool cancelled)
{
    const juce::ScopedLock sl (lock);

    if (finishCallback.isValid())
    {
        const juce::var args[2] = { finished, cancelled };
        finishCallback.call (args, 2);
    }
}

void ScriptBackgroundTask::callOnBackgroundThread (const juce::var& function)
{
    WeakCallbackHolder holder (getScriptProcessor(), this, function, 1);

    if (! holder.isValid() || juce::Thread::getCurrentThreadId() == getThreadId())
        return;

    queueFinishCallback (false, false);
    stopBeforeNewRun();
    processJob.reset();

    holder.holdFunctionStrongly();

    {
        const juce::ScopedLock sl (lock);
        currentFunction = std::move (holder);
    }

    startRun();
}

void ScriptBackgroundTask::runProcess (const juce::var& program, const juce::var& arguments, const juce::var& logFunction)
{
    // Without a log function to hear it there is nothing to run: a run that goes on stays.
    // The function itself is asked, not a holder made for the question: a holder takes the
    // values the function captured, and the job's own holder would find none left.
    if (dynamic_cast<WeakCallbackHolder::CallableObject*> (logFunction.getObject()) == nullptr)
        return;

    if (juce::Thread::getCurrentThreadId() == getThreadId())
        return;

    queueFinishCallback (false, false);
    stopBeforeNewRun();

    {
        const juce::ScopedLock sl (lock);
        currentFunction.clear();
    }

    processJob = std::make_unique<ProcessJob> (getScriptProcessor(), this, makeArgumentList (program, arguments), logFunction);
    processJob->logFunction.holdFunctionStrongly();
    startRun();
}

void ScriptBackgroundTask::startRun()
{
    // The run holds the task until it has ended: a script may let go of a task whose run goes
    // on (a task made for one call, or one that a variable no longer holds).
    incReferenceCount();

    if (! startThread (juce::Thread::Priority::high))    // 8 of the old 0 to 10 scale
        decReferenceCountWithoutDeleting();              // the caller holds the task as well
}

void ScriptBackgroundTask::releaseRunReference()
{
    // Never let go here: the last reference would end the task on its own thread, whose end
    // waits for that thread to end, for ever. The message thread lets go of it once this run
    // has returned. When nothing will run the call (no message thread, or one that is
    // quitting), the task is kept instead.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([this] { decReferenceCount(); });
}

void ScriptBackgroundTask::setStatusMessage (const juce::String& m)
{
    {
        const juce::ScopedLock sl (lock);
        statusMessage = m;
    }

    if (forwardStatus.load())
        if (auto* mc = getMainController())
            mc->getSampleManager().setPreloadMessage (m);
}

juce::String ScriptBackgroundTask::getStatusMessage() const
{
    const juce::ScopedLock sl (lock);
    return statusMessage;
}

void ScriptBackgroundTask::setProperty (const juce::String& name, const juce::var& value)
{
    const juce::ScopedLock sl (lock);
    properties.set (name, value);
}

juce::var ScriptBackgroundTask::getProperty (const juce::String& name) const
{
    const juce::ScopedLock sl (lock);

    // A name that was never set reads as undefined, as a missing property of a script object
    // does (not the void of an empty store entry).
    if (auto* value = properties.getVarPointer (juce::Identifier (name)))
        return *value;

    return juce::var::undefined();
}

//==============================================================================
juce::StringArray ScriptBackgroundTask::makeArgumentList (const juce::var& program, const juce::var& arguments)
{
    juce::StringArray list;
    list.add (program.toString());

    if (auto* a = arguments.getArray())
        for (const auto& v : *a)
            list.add (v.toString());
    else if (arguments.isString())
        list.addTokens (arguments.toString(), " ", "\"'");

    for (auto& s : list)
        s = s.trim();

    list.removeEmptyStrings (true);
    return list;
}

juce::StringArray ScriptBackgroundTask::takeLines (juce::MemoryBlock& pending, const char* data, int numBytes)
{
    juce::StringArray lines;
    pending.append (data, (size_t) juce::jmax (0, numBytes));

    // Bytes until the line end are kept as bytes: a character whose bytes came in two reads
    // is read whole.
    const auto* bytes = static_cast<const char*> (pending.getData());
    const auto size = pending.getSize();
    size_t lineStart = 0;

    for (size_t i = 0; i < size; ++i)
    {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;

        // A line goes as it is, with its end; one of white space only not at all.
        const auto line = textOfOutput (bytes + lineStart, i + 1 - lineStart);
        lineStart = i + 1;

        if (line.trim().isNotEmpty())
            lines.add (line);
    }

    if (lineStart > 0)
        pending.removeSection (0, lineStart);

    return lines;
}

bool ScriptBackgroundTask::callUnderScriptLock (WeakCallbackHolder& holder, const juce::var* args, int numArgs, bool evenWhenStopped,
                                                const std::function<void()>& beforeCall)
{
    auto* owner = getOwnerProcessor();

    if (owner == nullptr || getScriptProcessor() == nullptr)
        return false;

    auto& locks = owner->getMainController()->getEngineLocks();

    // After a stop, the last report tries for the time-out only.
    const auto giveUpTime = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeOut.load());

    while (! threadShouldExit()
           || (evenWhenStopped && ! waiterHoldsScriptLock.load() && juce::Time::getMillisecondCounter() < giveUpTime))
    {
        const LockHelpers::ScopedTryLock sl (locks, LockHelpers::Type::ScriptLock);

        if (sl.isLocked())
        {
            if (beforeCall != nullptr)
                beforeCall();

            holder.callSync (args, numArgs);
            return true;
        }

        wait (1);
    }

    return false;
}

void ScriptBackgroundTask::runProcessJob (ProcessJob& job)
{
    const juce::var self (this);

    if (! job.start())
    {
        const juce::var args[3] = { self, true, -1 };
        callUnderScriptLock (job.logFunction, args, 3);
        return;
    }

    juce::MemoryBlock pending;

    const auto log = [&] (const juce::MemoryBlock& m)
    {
        for (const auto& line : takeLines (pending, static_cast<const char*> (m.getData()), (int) m.getSize()))
        {
            const juce::var args[3] = { self, false, line };
            callUnderScriptLock (job.logFunction, args, 3);
        }
    };

    for (;;)
    {
        const auto ended = job.hasEnded();

        // A script that waits for the program (on the script thread, say) does not time out
        // while it runs.
        // Added up at every pass (a few milliseconds apart), the limit would run far ahead of
        // the clock, and a long program would switch the script's time-out off.
        if (! ended && ! extendScriptTimeLimit (true))
            signalThreadShouldExit();

        if (! ended && threadShouldExit())
        {
            job.kill();
            break;
        }

        log (job.readWaiting (ended ? 0 : 10));

        if (ended)
            break;
    }

    // What came after the last line end, as one text.
    log (job.readWaiting (0));

    if (pending.getSize() > 0)
    {
        const juce::var args[3] = { self, false, textOfOutput (static_cast<const char*> (pending.getData()), pending.getSize()) };
        callUnderScriptLock (job.logFunction, args, 3);
    }

    const juce::var args[3] = { self, true, job.exitCode };
    callUnderScriptLock (job.logFunction, args, 3, true);
}

void ScriptBackgroundTask::run()
{
    // Only work shows in the loading state, and the run ends the state only when it raised it.
    bool raisedLoadingState = false;
    const auto raiseLoadingState = [this, &raisedLoadingState]
    {
        raisedLoadingState = forwardStatus.load() && setLoadingState (true);
    };

    if (processJob != nullptr)
    {
        raiseLoadingState();
        runProcessJob (*processJob);
        processJob.reset();
    }
    else
    {
        WeakCallbackHolder f (getScriptProcessor(), this, juce::var(), 1);

        {
            const juce::ScopedLock sl (lock);
            f = std::move (currentFunction);
        }

        // A function whose script was recompiled before this thread came to it, or one that
        // the stop reached before it got the script lock, is no work: the loading state stays
        // as it was.
        if (f.isValid() && f.getEngine() != nullptr)
        {
            const juce::var self (this);
            callUnderScriptLock (f, &self, 1, false, raiseLoadingState);
        }
    }

    if (raisedLoadingState)
        setLoadingState (false);

    queueFinishCallback (true, threadShouldExit());
    releaseRunReference();
}

} // namespace kobu::ScriptingObjects
