// The audio path of the built-in modulators: a sine generator whose gain and pitch chains hold
// one of every kind renders notes, controllers, pitch bends and pressure at every block size
// and sample rate without allocating (and, in the sanitizer build, without locking or
// waiting), and without a sample that is not a number.

#include "ModulatedSineTestHelpers.h"

#include "../sampler/RealtimeRenderHelpers.h"
#include "support/AllocationCounter.h"

#include <cmath>

namespace kobu::test
{

class ModulatorRealtimeTest : public ModulatedSineTest
{
};

TEST_F (ModulatorRealtimeTest, EveryBlockSizeAndRateRendersWithoutHeapOrNaN)
{
    const int blockSizes[] = { 1, 7, 64, 441, 512, 4096, 8192 };
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

    for (const double rate : rates)
    {
        for (const int blockSize : blockSizes)
        {
            auto sine = makeModulatedSine();
            ASSERT_NE (sine, nullptr);
            sine->prepareToPlay (rate, blockSize);

            juce::AudioBuffer<float> out (2, blockSize);
            KobuEventBuffer events;

            // At least 12 blocks, and at least a quarter of a second.
            const int numBlocks = juce::jmax (12, (int) (rate * 0.25) / blockSize);
            int heapCalls = 0;
            bool finite = true;
            float loudest = 0.0f;

            for (int block = 0; block < numBlocks; ++block)
            {
                fillEvents (events, block, blockSize);
                const int calls = renderCountingHeapCalls (*sine, out, events);

                // The first block may still find things to make (the chains' first use).
                if (block > 0)
                    heapCalls += calls;

                mc.advanceUptime ((double) blockSize / rate);

                for (int c = 0; c < out.getNumChannels(); ++c)
                    for (int i = 0; i < blockSize; ++i)
                        finite = finite && std::isfinite (out.getSample (c, i));

                loudest = juce::jmax (loudest, out.getMagnitude (0, blockSize));
            }

            EXPECT_TRUE (finite) << rate << " Hz, " << blockSize;
            EXPECT_GT (loudest, 0.0f) << rate << " Hz, " << blockSize;

            if (ScopedAllocationCounter::canCount())
            {
                EXPECT_EQ (heapCalls, 0) << rate << " Hz, " << blockSize;
            }

            dispatchPendingMessages();
        }
    }
}

} // namespace kobu::test
