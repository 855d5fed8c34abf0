// A sampler restored on a host's own thread that holds the message manager's lock, as some
// plug-in wrappers do while they create an instance. The lock order refuses that thread the
// sampler's locks, so the map and the voices are rebuilt on the sample-loading thread, after
// the host call (which holds the deferred calls back, as the front end does); the group amount
// of the state is then applied after the map's own. Run under ThreadSanitizer in CI.

#include "SamplerModuleTestHelpers.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

using namespace sampler;

class SamplerHostThreadRestoreStressTest : public SamplerModuleFixture
{
};

TEST_F (SamplerHostThreadRestoreStressTest, TheGroupAmountWaitsForTheVoicesTheLoadingThreadRebuilds)
{
    auto map = makeMap ("Restored", { makeGroupSample ("a.wav", 1, 40, 41), makeGroupSample ("b.wav", 2, 40, 41),
                                      makeGroupSample ("c.wav", 3, 40, 41) }, 3);

    constexpr int numRestores = 6;

    for (int i = 0; i < numRestores; ++i)
    {
        SCOPED_TRACE (i);

        // Each restore changes the microphone count and the voice amount, so that the voices
        // are made again.
        auto state = sampler->storeAsValueTree();
        state.setProperty ("NumChannels", 1 + (i % 2), nullptr);
        state.setProperty ("VoiceAmount", 16 + 8 * (i % 2), nullptr);
        state.setProperty ("RRGroupAmount", 2 + (i % 3), nullptr);
        state.setProperty ("CrossfadeGroups", i % 2, nullptr);
        state.appendChild (map.createCopy(), nullptr);

        std::atomic<bool> done { false };
        juce::String thrown;

        std::thread host ([&]
        {
            try
            {
                const juce::MessageManagerLock lock;
                const SampleManager::ScopedDeferredCallHold hold (mc.getSampleManager());
                sampler->restoreFromValueTree (state);
            }
            catch (const LockHelpers::BadLockException& e)
            {
                thrown = e.getErrorMessage();
            }
            catch (...)
            {
                thrown = "an exception";
            }

            done = true;
        });

        const auto finished = runMessageLoopUntil ("the host thread's restore", [&done] { return done.load(); });
        host.join();
        ASSERT_TRUE (finished);
        EXPECT_EQ (thrown, juce::String());

        ASSERT_TRUE (runMessageLoopUntil ("the loading thread's jobs", [&]
        {
            return ! mc.getSampleManager().hasPendingFunction (sampler.get());
        }));

        // The state's group amount is applied after the map's own, as a restore on the
        // message thread would apply it.
        EXPECT_EQ (sampler->getRRGroupAmount(), 2 + (i % 3));
        EXPECT_EQ (sampler->getNumSamplerSounds(), 3);
        EXPECT_EQ (sampler->getNumVoices(), 16 + 8 * (i % 2));
    }
}

} // namespace kobu::test
