// A jdsp delay line whose "Limit" and "DelayTime" change on another thread while the audio
// thread processes it: the changes wait for the audio thread, so the line is never resized
// under it, the output stays finite and the last values are in force once both threads are
// done. Run under ThreadSanitizer in the stress leg.

#include "nodegraph/jdsp/jdelay_base.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace vantra::jdsp_tests
{

template <int NV>
using StressDelay = jdsp::jdelay_base<juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran>, NV>;

template <int NV>
void runLimitChangesBesideProcessing()
{
    constexpr int numChanges = 2000;
    constexpr double rate = 48000.0;

    auto node = std::make_unique<StressDelay<NV>>();
    brel::Types::PolyHandler voice { true };
    node->prepare ({ rate, 64, 2, NV > 1 ? &voice : nullptr });

    std::atomic<bool> changesDone { false };
    std::atomic<bool> allFinite { true };

    std::thread audio ([&]
    {
        std::vector<float> left (64), right (64);
        float* channels[] = { left.data(), right.data() };
        int t = 0;

        // Runs at least once more after the last change.
        for (bool last = false; ! last;)
        {
            last = changesDone.load();

            for (int i = 0; i < 64; ++i, ++t)
            {
                left[(size_t) i] = std::sin ((float) t * 0.01f);
                right[(size_t) i] = (t % 50) == 0 ? 1.0f : 0.0f;
            }

            ProcessData d;
            d.channels = channels;
            d.numChannels = 2;
            d.numSamples = 64;
            node->process (d);

            for (int i = 0; i < 64; ++i)
                if (! std::isfinite (left[(size_t) i]) || ! std::isfinite (right[(size_t) i]))
                    allFinite = false;
        }
    });

    const auto maxMs = StressDelay<NV>::maxMilliseconds;

    for (int i = 0; i < numChanges; ++i)
    {
        node->setLimit (maxMs * (double) ((i * 37) % 101) / 100.0);
        node->setDelayTime (maxMs * (double) ((i * 53) % 103) / 100.0);
    }

    node->setLimit (maxMs * 0.5);
    node->setDelayTime (maxMs * 0.25);
    changesDone = true;
    audio.join();

    EXPECT_TRUE (allFinite.load());
    EXPECT_EQ (node->getObject (0).getMaximumDelayInSamples(), StressDelay<NV>::toLimitSamples (maxMs * 0.5, rate));
    EXPECT_FLOAT_EQ (node->getObject (0).getDelay(), StressDelay<NV>::toSamples (maxMs * 0.25, rate));
}

TEST (JdspDelayStress, LimitAndDelayChangesBesideProcessingNeverResizeUnderTheAudioThread)
{
    NodePropertyRegistry::ScopedReference registry;

    {
        SCOPED_TRACE ("one voice");
        runLimitChangesBesideProcessing<1>();
    }
    {
        SCOPED_TRACE ("256 voices");
        runLimitChangesBesideProcessing<256>();
    }
}

} // namespace vantra::jdsp_tests
