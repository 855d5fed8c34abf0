// The wavetable controller's error path under threads: the sample-loading thread reports
// failed resyntheses through the callback of a handle that the script thread replaces at the
// same time (every compile makes a new handle and drops the old one). Run clean under
// ThreadSanitizer.

#include "../api/ScriptApiTestHelpers.h"

#include "complexdata/MultiChannelAudioBuffer.h"
#include "frontend/controller/KillStateHandler.h"
#include "modules/generators/WavetableSynth.h"

namespace kobu::test
{

class WavetableControllerStressTest : public ScriptApiObjectTest
{
protected:
    void SetUp() override
    {
        ScriptProcessorTest::SetUp();

        synth = new WavetableSynth (&mc, "Wavetable", 8);
        root->getHandler()->add (synth, nullptr);
        mc.prepareToPlay (48000.0, 512);
        compileHandle();
    }

    void TearDown() override
    {
        waitForLoadingThread();
        waitForScriptThread();
        ScriptProcessorTest::TearDown();
    }

    void compileHandle()
    {
        setCallback (Callback::onInit, "var errors = [];\n"
                                       "const var wt = Synth.getWavetableController(\"Wavetable\");\n"
                                       "wt.setErrorHandler(function(message) { errors.push(message); });\n"
                                       "wt.setResynthesisOptions({});\n");
        ASSERT_TRUE (compile().r.wasOk());
    }

    void waitForLoadingThread()
    {
        dispatchPendingMessages();
        auto done = std::make_shared<std::atomic<bool>> (false);
        mc.getKillStateHandler().deferToThread (synth, [done] (Processor*) { done->store (true); return SafeFunctionCall::succeeded; },
                                                KillStateHandler::TargetThread::SampleLoadingThread);
        EXPECT_TRUE (runMessageLoopUntil ("the sample-loading thread", [done] { return done->load(); }));
    }

    WavetableSynth* synth = nullptr;
};

TEST_F (WavetableControllerStressTest, FailedLoadsReportWhileTheHandleIsReplaced)
{
    constexpr int numRounds = 24;
    const int before = synth->getNumFinishedLoads();

    for (int round = 0; round < numRounds; ++round)
    {
        // Silence of a length that is no single cycle has no pitch: the load fails and reports.
        run ("wt.loadData(Buffer.create(3000), 44100, 0);");

        // The load starts from the message thread; half the time the handle goes meanwhile.
        dispatchPendingMessages();

        if (round % 2 == 0)
            compileHandle();
    }

    // The buffer announces its new content later, and announcements close together may start
    // one load for several.
    ASSERT_TRUE (runMessageLoopUntil ("the loads", [&] { return synth->getNumFinishedLoads() > before; }));
    waitForLoadingThread();

    // The last handle hears the failures of the loads that follow it.
    run ("errors = [];");
    const int loads = synth->getNumFinishedLoads();
    run ("wt.loadData(Buffer.create(3000), 44100, 0);");
    ASSERT_TRUE (runMessageLoopUntil ("the last load", [&] { return synth->getNumFinishedLoads() > loads; }));
    ASSERT_TRUE (runMessageLoopUntil ("its error callback", [&] { return (int) eval ("errors.length") > 0; }));
    EXPECT_EQ (eval ("errors[errors.length - 1]").toString(), "Cannot detect root pitch of this sample");
}

} // namespace kobu::test
