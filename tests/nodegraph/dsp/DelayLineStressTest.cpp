// The delay line under threads: the audio thread runs a ramp through the line while other
// threads change the delay, the fade length and the sample rate. Runs again under
// ThreadSanitizer.

#include "DelayLineTestHelpers.h"

#include <gtest/gtest.h>

#include "nodegraph/dsp/DelayLine.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>
#include <vector>

namespace delay_line_test
{

TEST (DelayLineStress, SettersOnOtherThreadsWhileProcessing)
{
    // The audio thread runs a ramp through the line while two threads change the delay, the
    // fade length and the sample rate. Every output must be a blend of two inputs that lie
    // within the capacity behind the current one (or silence from before the start).
    using Line = DelayLine<4096>;
    Line line;
    std::atomic<bool> done { false };

    auto changer = [&line, &done] (int seed)
    {
        juce::Random random (seed);

        while (! done.load())
        {
            switch (random.nextInt (4))
            {
                case 0:  line.setDelayTimeSamples (random.nextInt (5000) - 100); break;
                case 1:  line.setFadeTimeSamples (random.nextInt (2048)); break;
                case 2:  line.setSampleRate (22050.0 + random.nextInt (170000)); break;
                default: line.setDelayTimeMilliseconds (random.nextDouble() * 50.0); break;
            }

            std::this_thread::yield();
        }
    };

    std::thread first (changer, 1), second (changer, 2);

    std::vector<float> block (256);
    int position = 0, badOutputs = 0;

    for (int b = 0; b < 4000; ++b)
    {
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = rampAt (position + (int) i);

        if (b % 2 == 0)
            line.processBlock (block.data(), (int) block.size());
        else
            for (auto& x : block)
                x = line.processSample (x);

        for (size_t i = 0; i < block.size(); ++i)
        {
            const auto now = rampAt (position + (int) i);
            const auto y = block[i];

            // One unit of slack for the rounding of a blend.
            if (! (y >= 0.0f && y <= now + 1.0f && (y == 0.0f || y >= now - (float) Line::capacity - 2.0f)))
                ++badOutputs;
        }

        position += (int) block.size();
    }

    done = true;
    first.join();
    second.join();

    EXPECT_EQ (badOutputs, 0);
}

} // namespace delay_line_test
