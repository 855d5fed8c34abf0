// Background tasks started and stopped again and again, with and without waiting, while their
// programs write as fast as they can: every run ends with its finish call (under
// ThreadSanitizer: without a data race between the script thread and the task's thread).

#include "ScriptBackgroundTaskTestHelpers.h"

namespace kobu::test
{

class ScriptBackgroundTaskStress : public ScriptBackgroundTaskTest
{
};

TEST_F (ScriptBackgroundTaskStress, RunningTasksStoppedOverAndOver)
{
    // Programs end at once when stopped: the time-out only bounds the wait.
    run ("task.setTimeOut(60000);");

    // A shell loop, and a program that writes faster than the task reads.
    const char* const programs[] = { "while true; do echo x; done", "exec yes x" };

    for (int i = 0; i < 20; ++i)
    {
        const juce::Array<juce::var> args { "-c", programs[(i / 2) % 2] };
        run ("task.runProcess(\"/bin/sh\", " + juce::JSON::toString (juce::var (args), true) + ", function(t, f, d) {});");
        juce::Thread::sleep (i % 5);
        run (i % 2 == 0 ? "task.sendAbortSignal(true);" : "task.sendAbortSignal(false);");
    }

    run ("task.sendAbortSignal(true);");
    ASSERT_TRUE (runMessageLoopUntil ("the task to end", [this]
    {
        waitForScriptThread();
        return (bool) eval ("finished.length >= 40");
    }));
}

} // namespace kobu::test
