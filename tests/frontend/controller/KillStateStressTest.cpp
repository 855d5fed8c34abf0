// Tickets, deferred work, suspensions, previews and MIDI output from several threads while an
// audio thread renders: every deferred call runs once, no task is left behind, and audio comes
// back. Run under ThreadSanitizer in CI.

#include "ControllerTestHelpers.h"

#include <memory>
#include <random>

namespace kobu::test
{

/** A controller with a ramp synth as its tree, rendered by an audio thread of its own. */
class KillStateStress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mc.setMainSynthChain (&synth);
        mc.prepareToPlay (44100.0, 64);
        audioThread = std::make_unique<AudioThread> (mc);
        ASSERT_TRUE (audioThread->waitForBlocks (2));
    }

    void TearDown() override
    {
        audioThread = nullptr;
        mc.setMainSynthChain (nullptr);
    }

    MainController mc;
    RampSynth synth { &mc };
    std::unique_ptr<AudioThread> audioThread;
};

TEST_F (KillStateStress, TicketsAndDeferredWorkFromManyThreadsWhileAudioRenders)
{
    auto& audio = *audioThread;
    auto& ks = mc.getKillStateHandler();
    std::atomic<int> submitted { 0 }, executed { 0 }, ranWhileVoicesSounded { 0 };
    std::atomic<bool> workersDone { false };

    auto worker = [&] (int seed)
    {
        std::mt19937 random ((unsigned) seed);

        for (int i = 0; i < 60; ++i)
        {
            switch (random() % 5)
            {
                case 0:
                {
                    synth.noteRequested = true;
                    SuspendHelpers::ScopedTicket ticket (&mc);
                    std::this_thread::sleep_for (std::chrono::microseconds (random() % 1500));
                    break;
                }

                case 1:
                case 2:
                {
                    submitted.fetch_add (1);

                    ks.deferToThread (&synth, [&] (Processor*)
                    {
                        if (ks.getState() != KillStateHandler::VoicesKilled && ks.isAudioRunning())
                            ranWhileVoicesSounded.fetch_add (1);

                        executed.fetch_add (1);
                        return SafeFunctionCall::succeeded;
                    }, TargetThread::SampleLoadingThread);

                    break;
                }

                case 3:
                {
                    mc.setProcessingSuspended (true);
                    std::this_thread::sleep_for (std::chrono::microseconds (random() % 500));
                    mc.setProcessingSuspended (false);
                    break;
                }

                default:
                {
                    auto e = KobuEvent (KobuEvent::Type::NoteOn, 1, (uint8_t) (random() % 128), 100);
                    e.setTimestamp ((int) (random() % 200));
                    mc.addOutgoingMidiEvent (e);
                    break;
                }
            }
        }
    };

    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back (worker, 100 + t);

    std::thread previewer ([&]
    {
        juce::AudioBuffer<float> preview (2, 4096);
        preview.clear();

        while (! workersDone.load())
        {
            mc.setBufferToPlay (preview, 44100.0);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            mc.stopBufferToPlay();
        }
    });

    for (auto& t : threads)
        t.join();

    workersDone = true;
    previewer.join();

    ASSERT_TRUE (waitUntil ("every deferred call to run", [&] { return executed.load() == submitted.load(); }))
        << executed.load() << " of " << submitted.load() << " pending " << mc.getSampleManager().getNumPendingFunctions()
        << " waiting jobs " << mc.getSampleManager().getGlobalSampleThreadPool().getNumWaitingJobs()
        << " queued " << mc.getSampleManager().getPreloadJob().isQueued()
        << " running " << mc.getSampleManager().getPreloadJob().isRunning()
        << " state " << ks.getState() << " tasks " << ks.getNumPendingTasks();
    ASSERT_TRUE (waitUntil ("the audio to run again", [&] { return ks.getNumPendingTasks() == 0 && ks.getState() == KillStateHandler::Running; }));

    const auto silentBefore = audio.silentBlocks.load();
    ASSERT_TRUE (audio.waitForBlocks (5));
    audio.stop();

    EXPECT_EQ (ranWhileVoicesSounded.load(), 0);
    EXPECT_EQ (audio.silentBlocks.load(), silentBefore);
    EXPECT_EQ (mc.getSampleManager().getNumPendingFunctions(), 0);
}

TEST_F (KillStateStress, AModuleDeletedAsSoonAsItsLoadingCallHasRunLeavesNothingPendingBehind)
{
    // A module's loading call has done its work and the message thread deletes the module at
    // once (as a test's or the plug-in's teardown does), while the loading thread still ends
    // the call's bookkeeping: that bookkeeping never touches the module, and once the queue is
    // empty no module that stays counts as having a call pending.
    auto& samples = mc.getSampleManager();
    RampSynth kept (&mc);

    for (int round = 0; round < 60; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));

        auto module = std::make_unique<RampSynth> (&mc);
        auto ran = std::make_shared<std::atomic<bool>> (false);

        samples.addDeferredFunction (&kept, [] (Processor*) { return SafeFunctionCall::succeeded; });
        samples.addDeferredFunction (module.get(), [ran] (Processor*)
        {
            ran->store (true);
            return SafeFunctionCall::succeeded;
        });

        // Deleted the moment the call has done its work: a wait with pauses would leave the
        // loading thread all the time it needs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);

        while (! ran->load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();

        ASSERT_TRUE (ran->load()) << "the module's call never ran";
        module.reset();
    }

    ASSERT_TRUE (waitUntil ("the queue to empty", [&] { return samples.getNumPendingFunctions() == 0; }));
    EXPECT_FALSE (samples.hasPendingFunction (&kept));
}

} // namespace kobu::test
