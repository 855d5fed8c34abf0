// The "Threads" object: the calling thread as the kill-state handler classifies it, the names
// of thread constants, lock queries, and functions run with the voices stopped.

#include "ScriptApiTestHelpers.h"

#include "scripting/api/ScriptingApiThreads.h"

namespace kobu::test
{

class ThreadsApiTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        setCallback (Callback::onInit, "var scriptThread = -1;\n"
                                       "var scriptThreadName = \"\";\n"
                                       "var ranOn = -1;\n"
                                       "var audioWhileRunning = -1;\n"
                                       "function note() { audioWhileRunning = Threads.isAudioRunning() ? 1 : 0;\n"
                                       "                  ranOn = Threads.getCurrentThread(); }\n");
        ASSERT_TRUE (compile().r.wasOk());
    }

    /** Runs the code on the script thread, as a queued callback task. */
    void runOnScriptThread (const juce::String& code)
    {
        mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, script,
                                              [this, code] (Processor*) { return script->getScriptEngine()->execute (code); });
    }
};

TEST_F (ThreadsApiTest, TheCallingThreadIsClassifiedByTheEngine)
{
    EXPECT_FALSE ((bool) eval ("Threads.isAudioRunning()"));

    {
        // While audio runs, callbacks go to the script thread.
        RunningAudio audio (mc);
        EXPECT_TRUE ((bool) eval ("Threads.isAudioRunning()"));
        runOnScriptThread ("scriptThreadName = Threads.getCurrentThreadName(); scriptThread = Threads.getCurrentThread();");
        ASSERT_TRUE (runMessageLoopUntil ("the callback on the script thread", [this] { return (int) eval ("scriptThread") >= 0; }));
    }

    EXPECT_EQ ((int) eval ("scriptThread"), 1);
    EXPECT_EQ ((int) eval ("Threads.Scripting"), 1);
    EXPECT_EQ (eval ("scriptThreadName").toString(), "Scripting Thread");

    EXPECT_EQ ((int) eval ("Threads.getCurrentThread()"), 0);
    EXPECT_EQ (eval ("Threads.getCurrentThreadName()").toString(), "Message Thread");

    // The evaluation holds the script lock on this thread, nothing else.
    EXPECT_TRUE ((bool) eval ("Threads.isLockedByCurrentThread(Threads.Scripting)"));

    // The message thread holds no MessageLock: that lock is never taken through the records.
    for (auto* lock : { "Threads.UI", "Threads.Audio", "Threads.Loading", "3", "7", "-1", "100" })
        EXPECT_FALSE ((bool) eval ("Threads.isLockedByCurrentThread(" + juce::String (lock) + ")")) << lock;

    EXPECT_FALSE ((bool) eval ("Threads.isCurrentlyExporting()"));

    mc.getKillStateHandler().setExportThread (juce::Thread::getCurrentThreadId());
    EXPECT_TRUE ((bool) eval ("Threads.isCurrentlyExporting()"));
    mc.getKillStateHandler().setExportThread (nullptr);
    EXPECT_FALSE ((bool) eval ("Threads.isCurrentlyExporting()"));

    // The profiler is not built in.
    EXPECT_TRUE (eval ("Threads.startProfiling({}, function() {})").isUndefined());
}

TEST (ThreadsNames, AnswerFromTheConstantsAlone)
{
    using T = ScriptingApi::Threads;

    struct Case { int value; const char* name; int locker; };

    const Case cases[] = {
        { 0,  "Message Thread",               0 },
        { 1,  "Scripting Thread",             1 },
        { 2,  "Sample Thread",                2 },
        { 3,  "Iterator Thread (never used)", 5 },
        { 4,  "Audio Thread",                 4 },
        { 5,  "Unknown Thread",               5 },
        { 6,  "Free (unlocked)",              6 },
        { 7,  "Unknown Thread",               5 },
        { -1, "Unknown Thread",               5 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (T::toString (c.value), c.name) << c.value;
        EXPECT_EQ (T::getLockerThread (c.value), c.locker) << c.value;
    }

    // The kill-state handler's classes and the constants.
    const std::pair<TargetThread, int> classes[] = {
        { TargetThread::MessageThread, 0 }, { TargetThread::SampleLoadingThread, 2 }, { TargetThread::AudioThread, 4 },
        { TargetThread::AudioExportThread, 4 }, { TargetThread::ScriptingThread, 1 }, { TargetThread::UnknownThread, 5 },
        { TargetThread::Free, 6 }
    };

    for (auto [threadClass, constant] : classes)
        EXPECT_EQ (T::fromTargetThread ((int) threadClass), constant) << (int) threadClass;
}

TEST_F (ThreadsApiTest, KillVoicesAndCallRunsAtOnceWithoutAudioAndOnTheLoadingThreadWithIt)
{
    EXPECT_TRUE ((bool) eval ("Threads.isLocked(0) && ! Threads.isLocked(6)"));

    // No audio: the function runs at once on the calling thread.
    EXPECT_TRUE ((bool) eval ("Threads.killVoicesAndCall(note)"));
    EXPECT_EQ ((int) eval ("ranOn"), 0);

    RunningAudio audio (mc);
    run ("ranOn = -1; var handedOver = true;");

    runOnScriptThread ("handedOver = Threads.killVoicesAndCall(note);");
    ASSERT_TRUE (runMessageLoopUntil ("the function to run on the loading thread", [this] { return (int) eval ("ranOn") >= 0; }));

    EXPECT_EQ ((int) eval ("ranOn"), 2);
    EXPECT_FALSE ((bool) eval ("handedOver")) << "the call handed the function over";

    // The function runs while the voices are killed: for the script, audio does not run then,
    // and it runs again once the voices are back.
    EXPECT_EQ ((int) eval ("audioWhileRunning"), 0);
    ASSERT_TRUE (runMessageLoopUntil ("the voices to come back", [this] { return (bool) eval ("Threads.isAudioRunning()"); }));
}

} // namespace kobu::test
