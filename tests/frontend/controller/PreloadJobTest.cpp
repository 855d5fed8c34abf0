// The preload job runs a deferred call only once the voices are killed, however long that
// takes, the preload listeners follow the loading state on the message thread, and a closing
// controller drops the calls that still wait.

#include "ControllerTestHelpers.h"

#include "support/MessageLoop.h"

namespace kobu::test
{

namespace preloadJobTest
{
    struct StateRecorder : public MainController::SampleManager::PreloadListener
    {
        using PreloadListener::PreloadListener;

        void preloadStateUpdated (bool isPreloading) override
        {
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
            states.push_back (isPreloading);
        }

        std::vector<bool> states;
        bool onMessageThread = true;
    };
}

TEST_F (ControllerTest, DeferredCallWaitsForKilledVoicesBeyondTheKillTimeOut)
{
    auto& ks = mc.getKillStateHandler();
    preloadJobTest::StateRecorder recorder (mc.getSampleManager());

    AudioThread audio (mc);
    ASSERT_TRUE (audio.waitForBlocks (2));

    // Voices that keep sounding: the job's wait for killed voices times out again and again.
    synth->stuck = true;

    std::atomic<bool> ran { false }, ranWithVoicesKilled { false };

    EXPECT_FALSE (ks.deferToThread (synth.get(), [&] (Processor*)
    {
        ranWithVoicesKilled = ! synth->areVoicesActive() && ks.getState() == KillStateHandler::VoicesKilled;
        ran = true;
        return SafeFunctionCall::succeeded;
    }, TargetThread::SampleLoadingThread));

    EXPECT_TRUE (mc.getSampleManager().isPreloading());

    // The job has begun to wait, and the listeners have heard of it.
    ASSERT_TRUE (runMessageLoopUntil ("the job to wait for the voices", [&]
    {
        return mc.getSampleManager().getPreloadMessage() == "Kill voices..." && ! recorder.states.empty();
    }));

    // Longer than one wait of the kill-state handler (60 tries, 20 ms apart): the call must not
    // have run when the handler gave up.
    runMessageLoopFor (1500);
    EXPECT_FALSE (ran.load());
    EXPECT_TRUE (mc.getSampleManager().isPreloading());
    EXPECT_EQ (mc.getSampleManager().getPreloadMessage(), "Kill voices...");

    synth->stuck = false;
    ASSERT_TRUE (runMessageLoopUntil ("the deferred call to run", [&] { return ran.load() && ! mc.getSampleManager().isPreloading(); }));
    EXPECT_TRUE (ranWithVoicesKilled.load());

    ASSERT_TRUE (runMessageLoopUntil ("the listeners to hear that the loading ended", [&] { return ! recorder.states.empty() && ! recorder.states.back(); }));
    EXPECT_EQ (recorder.states, (std::vector<bool> { true, false }));
    EXPECT_TRUE (recorder.onMessageThread);

    // The output comes back once the call's ticket has ended.
    ASSERT_TRUE (waitUntil ("the audio to run again", [&] { return ks.getState() == KillStateHandler::Running; }));
    EXPECT_EQ (ks.getNumPendingTasks(), 0);
    audio.stop();
}

// A controller that closes while calls wait for the loading thread runs none of them: the
// stop request ends the job before it runs another call, and the calls left in the queue are
// dropped with the controller.
TEST_F (ControllerTest, ClosingWithCallsInTheQueueRunsNoneOfThem)
{
    auto& samples = mc.getSampleManager();
    auto& ks = mc.getKillStateHandler();

    // Holds the loading thread until the preload job is asked to stop, as a closing controller
    // asks it before it stops the thread.
    struct HoldUntilStop : public SampleThreadPool::Job
    {
        explicit HoldUntilStop (SampleManager& m) : Job ("Hold until stop"), manager (m) {}

        JobStatus run() override
        {
            entered.store (true);
            EXPECT_TRUE (waitUntil ("the preload job to be asked to stop", [this] { return manager.getPreloadJob().shouldStop(); }));
            return jobHasFinished;
        }

        SampleManager& manager;
        std::atomic<bool> entered { false };
    } hold (samples);

    std::atomic<int> numRun { 0 };
    AudioThread audio (mc);
    ASSERT_TRUE (audio.waitForBlocks (2));

    samples.getGlobalSampleThreadPool().addJob (&hold);
    ASSERT_TRUE (waitUntil ("the loading thread to be held", [&] { return hold.entered.load(); }));

    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (ks.deferToThread (synth.get(), [&] (Processor*) { numRun.fetch_add (1); return SafeFunctionCall::succeeded; },
                                        TargetThread::SampleLoadingThread));

    EXPECT_EQ (samples.getNumPendingFunctions(), 3);
    EXPECT_EQ (ks.getNumPendingTasks(), 3) << "each waiting call holds a ticket";

    // The module is still there: a call that the closing job ran would find it.
    samples.stopLoadingThread (2000);
    EXPECT_EQ (numRun.load(), 0);
    EXPECT_FALSE (samples.getGlobalSampleThreadPool().isThreadRunning()) << "the job ended at the stop request";
    audio.stop();
}

} // namespace kobu::test
