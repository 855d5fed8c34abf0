// The dynamics kit under threads: a parameter thread changes thresholds, times, the ratio and
// the sample rates while the audio thread processes. Runs again under ThreadSanitizer.

#include <gtest/gtest.h>

#include "nodegraph/dsp/SimpleDynamics.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace simple_dynamics_test
{

using chunkware_simple::SimpleComp;
using chunkware_simple::SimpleGate;
using chunkware_simple::SimpleLimit;

TEST (SimpleDynamicsStress, SettingsChangeWhileProcessing)
{
    // Parameter threads set thresholds, times and the ratio while the audio thread processes;
    // the output stays finite and within what the settings allow.
    SimpleGate gate;
    SimpleComp comp;
    SimpleLimit limiter;
    std::atomic<bool> done { false };

    std::thread setter ([&]
    {
        juce::Random random (7);

        while (! done.load())
        {
            const auto dB = -100.0 + 100.0 * random.nextDouble();
            const auto ms = 250.0 * random.nextDouble();

            switch (random.nextInt (6))
            {
                case 0:  gate.setThreshold (dB); comp.setThreshold (dB); limiter.setThreshold (dB); break;
                case 1:  gate.setAttack (ms); comp.setAttack (ms); limiter.setAttack (ms); break;
                case 2:  gate.setRelease (ms); comp.setRelease (ms); limiter.setRelease (ms); break;
                case 3:  comp.setRatio (1.0 / (1.0 + 31.0 * random.nextDouble())); break;
                case 4:  gate.setSampleRate (48000.0); comp.setSampleRate (96000.0); limiter.setSampleRate (44100.0); break;
                default: break;
            }

            std::this_thread::yield();
        }
    });

    std::vector<float> left (256), right (256);
    int bad = 0;

    for (int block = 0; block < 2000; ++block)
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] = (float) std::sin (0.01 * (double) (block * 256 + (int) i));
            right[i] = -left[i];
        }

        chunkware_simple::processStereoBlock (gate, left.data(), right.data(), (int) left.size());
        chunkware_simple::processStereoBlock (comp, left.data(), right.data(), (int) left.size());
        chunkware_simple::processStereoBlock (limiter, left.data(), right.data(), (int) left.size());

        for (size_t i = 0; i < left.size(); ++i)
            if (! std::isfinite (left[i]) || std::abs (left[i]) > 1.0f || right[i] != -left[i])
                ++bad;
    }

    done = true;
    setter.join();

    EXPECT_EQ (bad, 0);
}

} // namespace simple_dynamics_test
