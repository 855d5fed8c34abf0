// The audio path of the convolution node over every block size and rate, with the tails in
// the processing call and on the background thread: after prepare, processing through an
// impulse crossfade (whose end hands the old convolvers over), gate fades, predelay changes
// and resets touches no heap and puts out no NaN. Damping and high cut set while it renders (as
// another node modulates them) only ask for the rebuild, which the message thread makes.

#include "ConvolutionTestHelpers.h"

#include "update/RealtimeContext.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantra::filters
{

using namespace convolution_test;

TEST (ConvolutionNodeRealtime, EveryBlockSizeAndRateProcessesWithoutTheHeap)
{
    const int blockSizes[] = { 2, 7, 64, 441, 512, 4096, 8192 };
    const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

    for (const bool multithread : { false, true })
    {
        for (const auto blockSize : blockSizes)
        {
            for (const auto sampleRate : sampleRates)
            {
                SCOPED_TRACE (testing::Message() << "block " << blockSize << " at " << sampleRate << " Hz"
                                                 << (multithread ? ", tails on the background thread" : ""));

                ConvolutionFixture f;
                f.node.setMultithread (multithread ? 1.0 : 0.0);
                f.node.prepare ({ sampleRate, blockSize, 2 });
                f.load (makeImpulse (3000, 2, false, 1), 44100.0);
                // A crossfade from the first, to an impulse long enough for the last tail stage
                // (the background thread's part).
                f.load (makeImpulse (20000, 2, false, 2), 44100.0);

                // Past the 20 ms crossfade and the 60 ms gate fades, at least four blocks.
                const int numSamples = juce::jmax (4 * blockSize, (int) (0.2 * sampleRate));
                std::vector<float> left ((size_t) numSamples), right ((size_t) numSamples);

                for (int i = 0; i < numSamples; ++i)
                {
                    left[(size_t) i] = (float) std::sin (0.01 * i);
                    right[(size_t) i] = (i % 100) == 0 ? 1.0f : 0.0f;
                }

                float* channels[] = { left.data(), right.data() };
                float* mono[] = { left.data() };
                bool finite = true;

                {
                    kobu::test::ScopedAllocationCounter allocations;

                    {
                        kobu::ScopedRealtimeContext realtime;

                        f.processInPlace (channels, 2, numSamples / 2, blockSize);
                        f.node.setGate (0.0);
                        f.node.setPredelayParameter (12.0);
                        f.processInPlace (channels, 2, numSamples / 4, blockSize);
                        f.node.setGate (1.0);
                        f.processInPlace (mono, 1, numSamples / 4, blockSize);
                        f.node.reset();
                        f.processInPlace (channels, 2, blockSize, blockSize);
                    }

                    if (kobu::test::ScopedAllocationCounter::canCount())
                    {
                        EXPECT_EQ (allocations.getCount(), 0);
                    }
                }

                for (int i = 0; i < numSamples; ++i)
                    finite = finite && std::isfinite (left[(size_t) i]) && std::isfinite (right[(size_t) i]);

                EXPECT_TRUE (finite);
                EXPECT_FALSE (f.node.isCrossfading());
            }
        }
    }
}

TEST (ConvolutionNodeRealtime, DampingAndHighCutSetWhileItRendersAreRebuiltOnTheMessageThread)
{
    struct Case { const char* what; double damping, hiCut; };
    const Case cases[] = { { "damping", -40.0, 20000.0 }, { "high cut", 0.0, 500.0 }, { "both", -40.0, 500.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        ConvolutionFixture f;
        f.node.prepare ({ 44100.0, 256, 2 });
        f.load (makeImpulse (3000, 2, false, 1), 44100.0);
        const auto undamped = f.node.getLastImpulse().getMagnitude (0, 2000, 1000);

        std::vector<float> left (256, 0.5f), right (256, 0.5f);
        float* channels[] = { left.data(), right.data() };

        kobu::test::ScopedAllocationCounter allocations;

        {
            kobu::ScopedRealtimeContext realtime;

            f.processInPlace (channels, 2, 256, 256);
            f.node.setDampingParameter (c.damping);
            f.node.setHiCutParameter (c.hiCut);
            f.processInPlace (channels, 2, 256, 256);
        }

        if (kobu::test::ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (allocations.getCount(), 0);
        }

        EXPECT_EQ (f.node.getLastImpulse().getMagnitude (0, 2000, 1000), undamped) << "nothing is rebuilt on the audio thread";
        EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the rebuild on the message thread", [&]
        {
            return f.node.getLastImpulse().getMagnitude (0, 2000, 1000) < 0.5f * undamped;
        }));
    }
}

} // namespace vantra::filters
