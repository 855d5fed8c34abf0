// Impulse swaps while audio runs: one thread processes blocks without pause while another
// loads impulse after impulse (each rebuild swaps the convolvers under the engine's lock and
// starts a crossfade) and switches the background thread on and off. Every convolver that
// was made is freed in the end, and the output stays finite.

#include "ConvolutionTestHelpers.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace vantra::filters
{

using namespace convolution_test;

TEST (ConvolutionStress, ImpulseSwapsWhileAudioRuns)
{
    const auto before = kobu::MultithreadedConvolver::getNumInstances();

    {
        ConvolutionFixture f;
        constexpr int blockSize = 64;
        f.node.prepare ({ 44100.0, blockSize, 2 });
        f.load (makeImpulse (5000, 2, false, 1), 44100.0);

        std::atomic<bool> running { true };
        std::atomic<int> numBlocks { 0 };
        std::atomic<bool> finite { true };

        std::thread audio ([&]
        {
            std::vector<float> left (blockSize), right (blockSize);
            float* channels[] = { left.data(), right.data() };
            int counter = 0;

            while (running.load())
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    left[(size_t) i] = (float) std::sin (0.02 * counter++);
                    right[(size_t) i] = -left[(size_t) i];
                }

                f.processInPlace (channels, (counter / blockSize) % 7 == 0 ? 1 : 2, blockSize, blockSize);

                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (left[(size_t) i]) || ! std::isfinite (right[(size_t) i]))
                        finite.store (false);

                numBlocks.fetch_add (1);

                // The gap between two callbacks that an audio thread has: the loading thread's
                // lock gets its turn also on cores that other work keeps busy.
                std::this_thread::yield();
            }
        });

        for (int swap = 0; swap < 40; ++swap)
        {
            // Some swaps land inside the crossfade of the one before, others after it; every
            // fourth impulse is long enough for the last tail stage, and runs past its first
            // tail block (on the background thread while that is on).
            const bool longImpulse = swap % 4 == 3;
            const auto target = numBlocks.load() + (swap % 4 == 0 ? 300 : (swap % 3) * 8);
            ASSERT_TRUE (kobu::test::waitUntil ("the audio thread to go on", [&] { return numBlocks.load() >= target; }));

            f.load (makeImpulse (longImpulse ? 20000 : 1000 + 600 * (swap % 9), 2, false, (unsigned) swap + 2), 44100.0);

            if (swap % 5 == 0)
                f.node.setMultithread ((swap / 5) % 2 == 0 ? 1.0 : 0.0);
        }

        const auto target = numBlocks.load() + 32;
        EXPECT_TRUE (kobu::test::waitUntil ("the last crossfade to run", [&] { return numBlocks.load() >= target; }));
        running.store (false);
        audio.join();

        EXPECT_TRUE (finite.load());
    }

    EXPECT_EQ (kobu::MultithreadedConvolver::getNumInstances(), before) << "every convolver is freed with its engine";
}

} // namespace vantra::filters
