// The preload progress is written by the thread that loads (a script's background task that
// forwards its progress, the sample-loading thread, an archive extraction) while a script reads
// it with Engine.getPreloadProgress(): a value that two threads share without a lock is an
// atomic (ThreadSanitizer shows a plain one in this test).

#include "ScriptApiTestHelpers.h"

#include "scripting/objects/ScriptBackgroundTask.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

class EnginePreloadProgressStressTest : public ScriptApiObjectTest
{
};

TEST_F (EnginePreloadProgressStressTest, AScriptReadsTheProgressThatATaskWritesOnItsThread)
{
    run ("var task = Engine.createBackgroundTask(\"loader\");\n"
         "task.setForwardStatusToLoadingThread(true);");

    ScriptingObjects::ScriptBackgroundTask::Ptr task (dynamic_cast<ScriptingObjects::ScriptBackgroundTask*> (eval ("task").getObject()));
    ASSERT_NE (task, nullptr);

    constexpr int numSteps = 20000;
    std::atomic<bool> written { false };

    std::thread loader ([&]
    {
        for (int i = 0; i <= numSteps; ++i)
            task->setProgress ((double) i / (double) numSteps);

        written.store (true);
    });

    // Every value read lies between the first and the last written; reading goes on until
    // the writer has finished, at least a few hundred times.
    int numReads = 0;
    double lowest = 1.0, highest = 0.0;

    while (! written.load() || numReads < 500)
    {
        const auto p = (double) eval ("Engine.getPreloadProgress()");
        lowest = juce::jmin (lowest, p);
        highest = juce::jmax (highest, p);
        ++numReads;
    }

    loader.join();

    EXPECT_GE (lowest, 0.0);
    EXPECT_LE (highest, 1.0);
    EXPECT_EQ ((double) eval ("Engine.getPreloadProgress()"), 1.0);
}

} // namespace kobu::test
