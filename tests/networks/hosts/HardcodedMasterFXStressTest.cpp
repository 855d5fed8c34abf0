// Networks exchanged while the host plays: a loading thread loads one of the product's networks
// after another into a master effect slot and stores its state, while the
// host's audio thread renders blocks through the slot, takes each handed-over network at a
// block's start, fades to it and leaves the old one behind, and the message thread destroys
// what it left. Loads come before the audio thread took the last one, during its fade and after
// it. Meanwhile the message thread sets the network's parameters, which the slot hands to the
// audio thread. The host's calls read the network loaded last at
// once; every block is finite. Run under ThreadSanitizer in the stress leg.

#include "../../core/effects/EffectTestHelpers.h"

#include "networks/compiled/Factory.h"
#include "networks/hosts/HardcodedNetworkEffects.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace kobu::test
{

class HardcodedMasterFXStress : public EffectTest {};

TEST_F (HardcodedMasterFXStress, NetworksHandedOverWhileTheSlotPlaysAreTakenFadedAndLeftBehind)
{
    constexpr int blockSize = 256;
    constexpr int numLoads = 150;

    auto* slot = owner->add (new HardcodedMasterFX (&mc, "Slot"));
    owner->prepareToPlay (48000.0, blockSize);
    ASSERT_TRUE (slot->setEffect ("Reverb", false));

    std::atomic<bool> stop { false }, allFinite { true };
    std::atomic<int> numBlocks { 0 };

    std::thread audio ([&]
    {
        const auto id = juce::Thread::getCurrentThreadId();
        mc.getEngineLocks().addAudioThread (id);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (0x5717);

        while (! stop.load())
        {
            mc.getKillStateHandler().handleKillState();

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);

            slot->renderWholeBuffer (buffer);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        allFinite.store (false);

            numBlocks.fetch_add (1);
        }

        mc.getEngineLocks().removeAudioThread (id);
    });

    const auto waitForBlocks = [&] (int n)
    {
        const auto target = numBlocks.load() + n;
        return waitUntil ("the audio thread to render " + std::to_string (n) + " blocks", [&] { return numBlocks.load() >= target; });
    };

    ASSERT_TRUE (waitUntil ("the audio to run", [&] { return mc.getKillStateHandler().isAudioRunning() && numBlocks.load() > 2; }));
    ASSERT_TRUE (slot->handsExchangesToAudioThread());

    const juce::StringArray ids (project::Factory::getNetworkIds());
    ASSERT_GT (ids.size(), 2);

    std::atomic<bool> loadsDone { false };

    std::thread loader ([&]
    {
        juce::Random random (0x10ad);

        for (int i = 0; i < numLoads; ++i)
        {
            const auto id = ids[i % ids.size()];
            EXPECT_TRUE (slot->setEffect (id, false));
            EXPECT_EQ (slot->storeAsValueTree()["Network"].toString(), id);
            EXPECT_EQ (slot->getCurrentEffectId(), id);

            // The next load at once (before the audio thread took this one), during the fade
            // (20 ms, four blocks) or after it.
            if (const auto wait = random.nextInt (8); wait > 0)
            {
                EXPECT_TRUE (waitForBlocks (wait));
            }
        }

        loadsDone.store (true);
    });

    // Meanwhile the message thread sets the network's parameters, as the interface and a
    // host's window do: the first parameters of every network (tempo, amount, feedback and the
    // like), within the unit range that each of them takes.
    juce::Random values (0x5e77);

    EXPECT_TRUE (runMessageLoopUntil ("the loads to end", [&]
    {
        slot->setAttribute (values.nextInt (4), values.nextFloat(), dispatch::dontDispatch);
        return loadsDone.load();
    }));

    loader.join();

    // The last exchange is taken and faded.
    EXPECT_TRUE (waitForBlocks (12));
    runMessageLoopFor (50);

    stop.store (true);
    audio.join();

    EXPECT_TRUE (allFinite.load());
    EXPECT_EQ (slot->getCurrentEffectId(), ids[(numLoads - 1) % ids.size()]);
    EXPECT_FALSE (slot->isCrossfading());
}

} // namespace kobu::test
