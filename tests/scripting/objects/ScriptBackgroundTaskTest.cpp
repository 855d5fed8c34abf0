// Background tasks of scripts: functions and /bin/sh programs on the task's thread, their
// output as it comes, cooperative stops and the finish reports.

#include "ScriptBackgroundTaskTestHelpers.h"

#include "frontend/controller/MainController.h"
#include "scripting/engine/RootObject.h"
#include "support/RunningAudio.h"
#include "support/TemporaryFolder.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

TEST_F (ScriptBackgroundTaskTest, AProgramsOutputIsLoggedLineByLineThenItsExitCode)
{
    struct Case { const char* script; const char* expectedLog; };

    const Case cases[] = {
        // Each line as it came, its end included; the lone line feed after a carriage return
        // is white space only and not reported.
        { "printf 'a\\r\\nb\\n'",        "[[true, false, \"a\\r\"], [true, false, \"b\\n\"], [true, true, 0]]" },
        { "printf '  x  \\n\\t\\n'",       "[[true, false, \"  x  \\n\"], [true, true, 0]]" },
        { "printf 'one\\ntail'; exit 3", "[[true, false, \"one\\n\"], [true, false, \"tail\"], [true, true, 3]]" },
        { "echo err 1>&2",               "[[true, false, \"err\\n\"], [true, true, 0]]" },
        { "true",                        "[[true, true, 0]]" },
        // A program that a signal ended never reports success: 128 and the signal's number.
        { "kill -KILL $$",               "[[true, true, 137]]" },
        { "echo going; kill -TERM $$",   "[[true, false, \"going\\n\"], [true, true, 143]]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        run ("log = []; finished = [];");

        const juce::Array<juce::var> args { "-c", c.script };
        run ("task.runProcess(\"/bin/sh\", " + juce::JSON::toString (juce::var (args), true) + ", onLog);");
        ASSERT_TRUE (waitFor ("finished.length == 2"));
        EXPECT_EQ (json ("log"), juce::String (c.expectedLog));
        EXPECT_EQ (json ("finished"), "[[false, false], [true, false]]");
    }
}

TEST_F (ScriptBackgroundTaskTest, AStopKillsTheProgramAndTheFinishCallHearsTheCancel)
{
    run ("task.runProcess(\"/bin/sh\", [\"-c\", \"echo started; sleep 30\"], onLog);");
    ASSERT_TRUE (waitFor ("log.length >= 1"));

    const auto start = juce::Time::getMillisecondCounter();
    run ("task.sendAbortSignal(false);");
    ASSERT_TRUE (waitFor ("finished.length == 2"));

    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);
    EXPECT_EQ (json ("finished[1]"), "[true, true]");
    EXPECT_EQ (json ("log[0]"), "[true, false, \"started\\n\"]");
    EXPECT_EQ (json ("log[log.length - 1]"), "[true, true, 137]") << "killed, not a clean exit";
}

TEST_F (ScriptBackgroundTaskTest, AFunctionRunsOnTheTasksThreadAndSeesTheStop)
{
    setCallback (Callback::onInit, "var finished = [];\n"
                                   "var task = Engine.createBackgroundTask(\"worker\");\n"
                                   "var seen = [];\n"
                                   "task.setFinishCallback(function(isFinished, wasCancelled) { finished.push([isFinished, wasCancelled]); });\n"
                                   "function work(t) {\n"
                                   "  seen.push(t == task);\n"
                                   "  t.setProgress(2.0);\n"
                                   "  t.setStatusMessage(\"busy\");\n"
                                   "  t.setProperty(\"step\", 1);\n"
                                   "  while (!t.shouldAbort()) { Threads.getCurrentThread(); }\n"
                                   "  seen.push(\"stopped\");\n"
                                   "}\n");
    ASSERT_TRUE (compile().r.wasOk());

    // The function holds the script lock while it runs: the test reaches the task directly.
    ScriptBackgroundTask::Ptr task (dynamic_cast<ScriptBackgroundTask*> (eval ("task").getObject()));
    ASSERT_NE (task, nullptr);

    run ("task.callOnBackgroundThread(work);");
    ASSERT_TRUE (runMessageLoopUntil ("the status message", [&] { return task->getStatusMessage() == "busy"; }));
    EXPECT_EQ (task->getProgress(), 1.0);
    EXPECT_EQ ((int) task->getProperty ("step"), 1);
    EXPECT_TRUE (task->getProperty ("missing").isUndefined()) << "a name never set";

    // The function stops when asked: the wait ends with it, well inside the time-out.
    task->setTimeOut (60000);
    task->sendAbortSignal (true);
    EXPECT_FALSE (task->isRunning());
    ASSERT_TRUE (waitFor ("finished.length == 2"));
    EXPECT_EQ (json ("seen"), "[true, \"stopped\"]");
    EXPECT_EQ (json ("finished[1]"), "[true, true]");

    // As the script sees them: a name never set is undefined, a stored value comes back.
    EXPECT_EQ (eval ("typeof task.getProperty(\"missing\")").toString(), "undefined");
    EXPECT_EQ (eval ("typeof task.getProperty(\"\")").toString(), "undefined");
    EXPECT_EQ ((int) eval ("task.getProperty(\"step\")"), 1);
}

TEST_F (ScriptBackgroundTaskTest, ArgumentListsAreSplitTrimmedAndFreeOfEmptyEntries)
{
    struct Case { juce::var arguments; juce::StringArray expected; };

    const Case cases[] = {
        { juce::var ("-c  'echo a b'  x"),                  { "prog", "-c", "'echo a b'", "x" } },
        { juce::var (juce::Array<juce::var> { " a ", "", "  ", 5 }), { "prog", "a", "5" } },
        { juce::var(),                                       { "prog" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ScriptBackgroundTask::makeArgumentList ("prog", c.arguments), c.expected) << c.arguments.toString();
}

TEST_F (ScriptBackgroundTaskTest, OutputSplitsIntoLinesAcrossReads)
{
    juce::MemoryBlock pending;
    EXPECT_EQ (ScriptBackgroundTask::takeLines (pending, "ab", 2), juce::StringArray());
    EXPECT_EQ (ScriptBackgroundTask::takeLines (pending, "c\r\n\nd\n", 6), juce::StringArray ({ "abc\r", "d\n" }));
    EXPECT_EQ (ScriptBackgroundTask::takeLines (pending, "tail", 4), juce::StringArray());
    EXPECT_EQ (pending.toString(), "tail");

    // A character whose bytes come in two reads is read whole.
    juce::MemoryBlock split;
    EXPECT_EQ (ScriptBackgroundTask::takeLines (split, "\xc3", 1), juce::StringArray());
    EXPECT_EQ (ScriptBackgroundTask::takeLines (split, "\xbc\n", 2), juce::StringArray ({ juce::String::fromUTF8 ("\xc3\xbc\n") }));
}

TEST_F (ScriptBackgroundTaskTest, AProgramThatCannotStartEndsWithoutOutputAndNoSuccessCode)
{
    // An exit code of 0 would tell the script that the program ran and succeeded.
    run ("task.runProcess(\"/nonexistent/program\", [], onLog);");
    ASSERT_TRUE (waitFor ("finished.length == 2"));
    EXPECT_EQ (json ("log"), "[[true, true, -1]]");
    EXPECT_EQ (json ("finished"), "[[false, false], [true, false]]");
}

TEST_F (ScriptBackgroundTaskTest, AMethodGivenNoFunctionStartsNothingAndLeavesARunningTaskAlone)
{
    ScriptBackgroundTask::Ptr task (dynamic_cast<ScriptBackgroundTask*> (eval ("task").getObject()));
    ASSERT_NE (task, nullptr);

    for (const char* call : { "task.runProcess(\"/bin/sh\", [\"-c\", \"sleep 30\"], 5);",
                              "task.runProcess(\"/bin/sh\", [\"-c\", \"sleep 30\"], undefined);",
                              "task.callOnBackgroundThread(\"work\");" })
    {
        run (call);
        EXPECT_FALSE (task->isRunning()) << call;
    }

    // A run that goes on is neither stopped nor told of a new one.
    run ("task.runProcess(\"/bin/sh\", [\"-c\", \"echo started; sleep 30\"], onLog);");
    ASSERT_TRUE (waitFor ("log.length >= 1"));
    run ("task.runProcess(\"/bin/sh\", [\"-c\", \"true\"], 5); task.callOnBackgroundThread(7);");
    EXPECT_TRUE (task->isRunning());
    EXPECT_EQ (json ("finished"), "[[false, false]]") << "only the start of the running one";

    run ("task.sendAbortSignal(false);");
    ASSERT_TRUE (waitFor ("finished.length == 2"));
    EXPECT_EQ (json ("finished[1]"), "[true, true]");
}

// The methods that only set or start something answer undefined (typeof tells it from the void
// value); the readers answer their values.
TEST_F (ScriptBackgroundTaskTest, SettersAndStartersAnswerUndefined)
{
    const char* calls[] = {
        "task.setProperty(\"a\", 1)",
        "task.setProgress(0.5)",
        "task.setTimeOut(400)",
        "task.setStatusMessage(\"working\")",
        "task.setForwardStatusToLoadingThread(false)",
        "task.setFinishCallback(5)",
        "task.callOnBackgroundThread(5)",
        "task.runProcess(\"/bin/sh\", [\"-c\", \"true\"], 5)",
        "task.sendAbortSignal(false)",
        "task.callOnBackgroundThread(function(t) {})",
        "task.sendAbortSignal(true)",
    };

    for (const auto* call : calls)
        EXPECT_EQ (eval (juce::String ("typeof ") + call).toString(), "undefined") << call;

    EXPECT_EQ (eval ("task.getProperty(\"a\")"), juce::var (1));
    EXPECT_EQ (eval ("task.getStatusMessage()").toString(), "working");
}

TEST_F (ScriptBackgroundTaskTest, TheTaskBearsTheNameItWasMadeWith)
{
    // The name that the task viewer shows, an empty one as well.
    for (const char* name : { "worker", "", "Sample import" })
    {
        run ("var named = Engine.createBackgroundTask(" + juce::JSON::toString (juce::var (name)) + ");");
        ScriptBackgroundTask::Ptr task (dynamic_cast<ScriptBackgroundTask*> (eval ("named").getObject()));
        ASSERT_NE (task, nullptr);
        EXPECT_EQ (task->getTaskName(), juce::String (name));
    }
}

TEST_F (ScriptBackgroundTaskTest, ALogFunctionKeepsTheValuesItCaptured)
{
    run ("var tag = \"first\";\n"
         "task.runProcess(\"/bin/sh\", [\"-c\", \"echo one\"], function [tag] (t, isFinished, data) { log.push([tag, isFinished]); });\n"
         "tag = \"later\";");
    ASSERT_TRUE (waitFor ("finished.length == 2"));
    EXPECT_EQ (json ("log"), "[[\"first\", false], [\"first\", true]]") << "the value as the function was made";
}

TEST_F (ScriptBackgroundTaskTest, KillVoicesAndCallRunsAtOnceWithoutAudioAndRefusesNonFunctions)
{
    // No audio runs here: no voice to stop, so the function runs at once on this thread.
    run ("var ran = [];");
    EXPECT_TRUE ((bool) eval ("task.killVoicesAndCall(function() { ran.push(1); })"));
    EXPECT_EQ (json ("ran"), "[1]");

    EXPECT_FALSE ((bool) eval ("task.killVoicesAndCall(5)"));

    // While audio runs, the script thread hands the function to the loading thread.
    RunningAudio audio (mc);
    run ("var ranOn = -1; var handedOver = true;");
    mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, script, [this] (Processor*)
    {
        return script->getScriptEngine()->execute ("handedOver = task.killVoicesAndCall(function() { ranOn = Threads.getCurrentThread(); });");
    });

    ASSERT_TRUE (runMessageLoopUntil ("the function to run on the loading thread", [this] { return (int) eval ("ranOn") >= 0; }));
    EXPECT_EQ ((int) eval ("ranOn"), (int) eval ("Threads.Loading"));
    EXPECT_FALSE ((bool) eval ("handedOver"));
    EXPECT_EQ (json ("finished"), "[]") << "neither the thread nor the finish call are involved";
}

TEST_F (ScriptBackgroundTaskTest, ForwardedStatusReachesThePreloadDisplayWhileTheTaskRuns)
{
    auto& sm = mc.getSampleManager();
    ScriptBackgroundTask::Ptr task (dynamic_cast<ScriptBackgroundTask*> (eval ("task").getObject()));
    ASSERT_NE (task, nullptr);

    // Not forwarded until asked.
    run ("task.setProgress(0.25); task.setStatusMessage(\"quiet\");");
    EXPECT_NE (sm.getPreloadMessage(), "quiet");

    run ("task.setForwardStatusToLoadingThread(true);\n"
         "task.setProgress(1.5);\n"
         "task.setStatusMessage(\"unpacking\");");
    EXPECT_EQ ((double) eval ("task.getProgress()"), 1.0);
    EXPECT_EQ (sm.getPreloadProgress(), 1.5) << "forwarded as it is";
    EXPECT_EQ (sm.getPreloadMessage(), "unpacking");

    // While a program runs the display shows the loading state; afterwards it is over.
    run ("task.runProcess(\"/bin/sh\", [\"-c\", \"echo started; sleep 30\"], onLog);");
    ASSERT_TRUE (waitFor ("log.length >= 1"));
    EXPECT_TRUE (sm.isPreloading());

    run ("task.setTimeOut(60000); task.sendAbortSignal(true);");
    EXPECT_FALSE (task->isRunning());
    EXPECT_FALSE (sm.isPreloading());
    EXPECT_EQ (sm.getPreloadProgress(), 0.0);
}

TEST_F (ScriptBackgroundTaskTest, AFunctionThatARecompileTookBeforeItRanLeavesTheLoadingStateAlone)
{
    auto& sm = mc.getSampleManager();
    ScriptBackgroundTask::Ptr task (dynamic_cast<ScriptBackgroundTask*> (eval ("task").getObject()));
    ASSERT_NE (task, nullptr);

    {
        // Held across the start and the recompile: the task's thread cannot reach its function
        // before the recompile has taken it (whether the thread started before or after).
        const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);

        run ("task.setForwardStatusToLoadingThread(true);\n"
             "task.setProgress(0.5);\n"
             "task.callOnBackgroundThread(function(t) { t.setStatusMessage(\"ran\"); });");
        EXPECT_EQ (sm.getPreloadProgress(), 0.5);

        setCallback (Callback::onInit, "var recompiled = true;\n");
        ASSERT_TRUE (compile().r.wasOk());
    }

    ASSERT_TRUE (runMessageLoopUntil ("the old task's thread to end", [&] { return ! task->isRunning(); }));
    EXPECT_NE (task->getStatusMessage(), "ran");
    EXPECT_FALSE (sm.isPreloading());
    EXPECT_EQ (sm.getPreloadProgress(), 0.5) << "the loading state was never raised, so not reset either";
}

TEST_F (ScriptBackgroundTaskTest, AskingWhetherToAbortMovesTheScriptsTimeLimitOn)
{
    auto* root = script->getScriptEngine()->getRootObject();
    ASSERT_NE (root, nullptr);
    ScriptBackgroundTask::Ptr task (dynamic_cast<ScriptBackgroundTask*> (eval ("task").getObject()));
    ASSERT_NE (task, nullptr);

    // The holder of the script lock moves the limit, as a running function does.
    const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);

    using Root = KobuJavascriptEngine::RootObject;

    for (int ms : { 500, 40 })
    {
        SCOPED_TRACE (ms);
        task->setTimeOut (ms);
        root->setTimeLimit (1000);

        // A function that asks at every turn of its loop keeps the limit the time-out ahead
        // of the clock; the asks never add up.
        const auto before = Root::getTimeLimitClock();

        for (int i = 0; i < 100; ++i)
            EXPECT_FALSE (task->shouldAbort());

        const auto after = Root::getTimeLimitClock();
        EXPECT_GE (root->getTimeLimit(), before + ms + 10);
        EXPECT_LE (root->getTimeLimit(), after + ms + 10);
    }

    // A stop asked for (a limit of 0) stays.
    root->setTimeLimit (0);
    EXPECT_FALSE (task->shouldAbort());
    EXPECT_EQ (root->getTimeLimit(), 0);
}

TEST_F (ScriptBackgroundTaskTest, AScriptWaitingForARunningProgramTimesOutOnlyOnceItHasEnded)
{
    // The program outlasts the script's time limit; the script waits for the file it writes at
    // its end, as a callback on the script thread, and then runs on for ever. While the program
    // runs the limit stays ahead of the clock; once it has ended, the script's own time-out
    // holds again (the task's passes over the output, some hundred a second, never add up).
    const TemporaryFolder folder;
    const auto marker = folder.getChildFile ("done").getFullPathName();
    script->getScriptEngine()->setMaximumExecutionTime (juce::RelativeTime::milliseconds (200));

    const juce::Array<juce::var> args { juce::var ("-c"), juce::var ("sleep 2; : > '" + marker + "'") };
    // The task's time-out (how far the limit stays ahead) leaves room for a busy machine.
    const auto code = "task.setTimeOut(2000);\n"
                      "task.runProcess(\"/bin/sh\", " + juce::JSON::toString (juce::var (args), true) + ", onLog);\n"
                      "var marker = FileSystem.fromAbsolutePath(\"" + marker + "\");\n"
                      "var waited = false;\n"
                      "while (!marker.isFile()) {}\n"
                      "waited = true;\n"
                      "while (true) {}\n";

    juce::String error;
    std::atomic<bool> ended { false };

    // Added from a thread of no kind, so that the script thread runs it (the message thread
    // would run it at once, without audio).
    std::thread adder ([&]
    {
        mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, script, [&] (Processor*)
        {
            error = script->getScriptEngine()->execute (code).getErrorMessage();
            ended.store (true);
            return juce::Result::ok();
        });
    });

    adder.join();

    const auto timedOut = waitUntil ("the script to time out after the program", [&] { return ended.load(); });

    if (! timedOut)
    {
        // The script would run on beside the test's end: it is stopped first.
        script->getScriptEngine()->getRootObject()->setTimeLimit (0);
        ASSERT_TRUE (waitUntil ("the stopped script to end", [&] { return ended.load(); }));
    }

    EXPECT_TRUE (timedOut) << "the limit ran far ahead of the clock while the program ran";
    EXPECT_TRUE (error.contains (KobuJavascriptEngine::RootObject::getTimeOutMessage())) << error;
    EXPECT_TRUE ((bool) eval ("waited")) << "the script timed out while the program ran";

    ASSERT_TRUE (waitFor ("finished.length == 2"));
    EXPECT_EQ (json ("log"), "[[true, true, 0]]");
    EXPECT_EQ (json ("finished"), "[[false, false], [true, false]]");
}

TEST_F (ScriptBackgroundTaskTest, ATaskThatTheScriptLetsGoOfFinishesItsRunAndGoes)
{
    // The script lets go of the task while its thread runs (a task made for one call, or a
    // variable set to another value): the run holds the task to its end. The last reference
    // once went on the task's own thread, whose end then waited for that thread for ever, and
    // the script that had let go waited for it as well: both hung.
    struct Case { const char* what; const char* statements; const char* expectedRan; };

    const Case cases[] = {
        { "a task made for one function call",
          "Engine.createBackgroundTask(\"once\").callOnBackgroundThread(function(t) { ran.push(1); });", "[1]" },
        { "a task made for one program",
          "Engine.createBackgroundTask(\"once\").runProcess(\"/bin/sh\", [\"-c\", \"exit 4\"], function(t, isFinished, data) { if (isFinished) ran.push(data); });",
          "[4]" },
        { "a variable set to another value while the function runs",
          "kept.callOnBackgroundThread(function(t) { ran.push(2); }); kept = undefined;", "[2]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        run ("var ran = []; var kept = Engine.createBackgroundTask(\"kept\");");
        const juce::WeakReference<ScriptBackgroundTask> keptTask (dynamic_cast<ScriptBackgroundTask*> (eval ("kept").getObject()));
        ASSERT_NE (keptTask.get(), nullptr);

        // On a thread of its own, so that a script that hangs fails the test instead of stopping it.
        auto returned = std::make_shared<std::atomic<bool>> (false);
        std::thread scriptRun ([this, code = juce::String (c.statements), returned]
        {
            run (code);
            returned->store (true);
        });

        const auto scriptReturned = runMessageLoopUntil ("the script that let go of the task to return", [returned] { return returned->load(); });

        if (! scriptReturned)
            scriptRun.detach();
        else
            scriptRun.join();

        ASSERT_TRUE (scriptReturned);
        ASSERT_TRUE (waitFor ("ran.length == 1"));
        EXPECT_EQ (json ("ran"), juce::String (c.expectedRan));

        run ("kept = undefined;");
        EXPECT_TRUE (runMessageLoopUntil ("the task to go once nothing holds it", [&keptTask] { return keptTask.get() == nullptr; }));
    }
}

TEST_F (ScriptBackgroundTaskTest, ARecompileStopsTheRunningTask)
{
    ScriptBackgroundTask::Ptr task (dynamic_cast<ScriptBackgroundTask*> (eval ("task").getObject()));
    ASSERT_NE (task, nullptr);

    run ("task.runProcess(\"/bin/sh\", [\"-c\", \"echo started; sleep 30\"], onLog);");
    ASSERT_TRUE (waitFor ("log.length >= 1"));
    ASSERT_TRUE (task->isRunning());

    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (compile().r.wasOk());
    EXPECT_TRUE (runMessageLoopUntil ("the old task to stop", [&] { return ! task->isRunning(); }));
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u) << "not the program's 30 s";
}

TEST_F (ScriptBackgroundTaskTest, AStopWaitsNoLongerThanTheTimeOutForAFunctionThatIgnoresIt)
{
    setCallback (Callback::onInit, "var finished = [];\n"
                                   "var task = Engine.createBackgroundTask(\"worker\");\n"
                                   "task.setFinishCallback(function(isFinished, wasCancelled) { finished.push([isFinished, wasCancelled]); });\n"
                                   "function stubborn(t) {\n"
                                   "  t.setStatusMessage(\"busy\");\n"
                                   "  while (t.getProperty(\"release\") != true) { t.shouldAbort(); }\n"
                                   "}\n");
    ASSERT_TRUE (compile().r.wasOk());

    ScriptBackgroundTask::Ptr task (dynamic_cast<ScriptBackgroundTask*> (eval ("task").getObject()));
    ASSERT_NE (task, nullptr);
    task->setTimeOut (20);

    // The function holds the script lock while it runs: the test reaches the task directly.
    run ("task.callOnBackgroundThread(stubborn);");
    ASSERT_TRUE (runMessageLoopUntil ("the function to run", [&] { return task->getStatusMessage() == "busy"; }));

    // The waiting stop (as a recompile sends it) comes back although the function runs on:
    // it was asked, not killed, and whoever asked is not held up.
    task->sendAbortSignal (true);
    EXPECT_TRUE (task->isRunning());

    task->setProperty ("release", true);
    ASSERT_TRUE (runMessageLoopUntil ("the function to end", [&] { return ! task->isRunning(); }));

    ASSERT_TRUE (waitFor ("finished.length == 2"));
    EXPECT_EQ (json ("finished"), "[[false, false], [true, true]]");
}

} // namespace kobu::test
