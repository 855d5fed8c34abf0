// Buffer previews started over and over on the script thread while the audio thread plays
// and ends them and the message thread ticks their timers and reports their ends: no report
// reaches a replaced job's function, and the last job is told its end (and ThreadSanitizer
// sees no race).

#include "ScriptApiTestHelpers.h"

#include "../../frontend/controller/ControllerTestHelpers.h"

#include <optional>

namespace kobu::test
{

class EnginePreviewStress : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();
        mc.prepareToPlay (44100.0, 512);

        // Every job but the last reports into "stale", the last one into "last".
        setCallback (Callback::onInit, "var stale = 0;\n"
                                       "var last = [];\n"
                                       "function onStale(isPlaying, position) { stale++; }\n"
                                       "function onLast(isPlaying, position) { last.push(isPlaying); }\n"
                                       "const var shortOne = Buffer.create(64);\n"
                                       "const var left = Buffer.create(300);\n"
                                       "const var right = Buffer.create(300);\n");
        ASSERT_TRUE (compile().r.wasOk());
    }
};

TEST_F (EnginePreviewStress, RepeatedPlaysWhileTheAudioThreadEndsThem)
{
    AudioThread audio (mc, 64);
    ASSERT_TRUE (audio.waitForBlocks (2));

    auto done = std::make_shared<std::atomic<bool>> (false);

    // The script thread starts 300 previews, short enough that the audio thread ends many of
    // them while the next ones start; the last job gets a function of its own.
    mc.getJavascriptThreadPool().addTask (JavascriptThreadPool::TaskType::HiPriorityCallbackExecution, script,
                                          [this, done] (Processor*)
    {
        const auto r = script->getScriptEngine()->execute ("for (i = 0; i < 300; i++)\n"
                                                           "    Engine.playBuffer(i % 2 == 0 ? shortOne : [left, right], onStale, 0);\n"
                                                           "stale = 0;\n"
                                                           "Engine.playBuffer([left, right], onLast, 0);\n");
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        done->store (true);
        return juce::Result::ok();
    });

    ASSERT_TRUE (runMessageLoopUntil ("the script to start its previews", [done] { return done->load(); }));

    ASSERT_TRUE (runMessageLoopUntil ("the last preview to end", [this]
    {
        // Read inside the script, under its lock: the array is the script's, which the
        // script thread's reports write.
        waitForScriptThread();
        return (bool) get ("last.length > 0 && last[last.length - 1] == false");
    }));

    // Reports of replaced jobs may still have been under way when "stale" was reset; none
    // may come once the last job has ended.
    dispatchPendingMessages();
    waitForScriptThread();
    const auto staleAtEnd = (int) get ("stale");
    dispatchPendingMessages();
    waitForScriptThread();
    EXPECT_EQ ((int) get ("stale"), staleAtEnd);
    EXPECT_FALSE (mc.isPreviewPlaying());
}

} // namespace kobu::test
