// The audio lock with a real module tree: the root chain renders on an audio thread while
// other threads register kill-state tickets, hold the audio lock and add and remove modules.
// Runs again under ThreadSanitizer.

#include "ControllerTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/synth/ModulatorSynthChain.h"
#include "modules/effects/DelayEffect.h"
#include "modules/generators/SineSynth.h"
#include "support/NotePlayingAudioThread.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace kobu::test
{

/** The real tree renders block after block on an audio thread while other threads register
    kill-state tickets, hold the audio lock for a moment, and add and remove generators and
    master effects. Every change of what the audio thread walks, the kill-state step's walks
    included, must happen under the audio lock.
*/
TEST (AudioLockStress, KillStateAndTreeChangesWhileTheRealChainRenders)
{
    MainController mc;
    auto root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 64);
    mc.setMainSynthChain (root.get());

    root->getHandler()->add (new SineSynth (&mc, "Sine", 8), nullptr);
    root->getEffectChain()->getHandler()->add (new DelayEffect (&mc, "Delay"), nullptr);
    mc.prepareToPlay (44100.0, 64);

    std::atomic<int> audibleBlocks { 0 };
    NotePlayingAudioThread audio (mc, 4, [&audibleBlocks] (const juce::AudioBuffer<float>& out)
    {
        if (out.getMagnitude (0, out.getNumSamples()) > 0.0f)
            audibleBlocks.fetch_add (1);
    });

    const auto waitForBlocks = [&audio] (int n) { return audio.waitForBlocks (n); };

    std::atomic<bool> workersRun { true };

    std::thread ticketThread ([&]
    {
        std::mt19937 random (7);

        while (workersRun.load())
        {
            SuspendHelpers::ScopedTicket ticket (&mc);
            std::this_thread::sleep_for (std::chrono::microseconds (200 + random() % 2000));
            ticket.release();
            std::this_thread::sleep_for (std::chrono::microseconds (random() % 3000));
        }
    });

    std::thread lockThread ([&]
    {
        std::mt19937 random (11);

        while (workersRun.load())
        {
            {
                LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::AudioLock);
                std::this_thread::sleep_for (std::chrono::microseconds (random() % 300));
            }

            std::this_thread::sleep_for (std::chrono::microseconds (random() % 1000));
        }
    });

    // This thread changes the tree, as the message thread does.
    auto* synthHandler = root->getHandler();
    auto* effectHandler = root->getEffectChain()->getHandler();

    for (int round = 0; round < 40; ++round)
    {
        EXPECT_TRUE (waitForBlocks (2));

        if (HasFailure())
            break;

        auto* sine = new SineSynth (&mc, "Added", 8);
        synthHandler->add (sine, nullptr);

        auto* fx = new DelayEffect (&mc, "AddedDelay");
        effectHandler->add (fx, nullptr);

        EXPECT_TRUE (waitForBlocks (3));

        effectHandler->remove (fx);
        synthHandler->remove (sine);
    }

    workersRun = false;
    ticketThread.join();
    lockThread.join();

    auto& ks = mc.getKillStateHandler();
    EXPECT_TRUE (waitUntil ("the audio to run again", [&] { return ks.getState() == KillStateHandler::Running && ks.getNumPendingTasks() == 0; }));

    const auto audibleBefore = audibleBlocks.load();
    EXPECT_TRUE (waitForBlocks (64));

    audio.stopPlaying();

    EXPECT_GT (audio.getNumBlocks(), 200);
    EXPECT_GT (audibleBlocks.load(), audibleBefore) << "the tree plays again once every task ended";
    EXPECT_EQ (root->getNumChildSynths(), 1);

    mc.setMainSynthChain (nullptr);
    root.reset();
}

} // namespace kobu::test
