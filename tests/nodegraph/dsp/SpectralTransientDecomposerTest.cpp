// The decomposition into tonal, noise and transient parts: its settings, the window sizes it
// derives from them, the padding, the parts adding up to the input, and parts that follow the
// input's level.

#include "nodegraph/dsp/SpectralTransientDecomposer.h"

#include <gtest/gtest.h>

#include <random>

namespace kobu::test
{

using Decomposer = SpectralTransientDecomposer;

// Parses each JSON text and checks the resulting settings, so the table documents both the limits
// and the fallbacks.
TEST (SpectralTransientDecomposer, SettingsAreReadAndLimited)
{
    struct Case { const char* json; int slow, fast; double slowHigh, slowLow; bool transients; };

    // Orders are limited to a range: 20 becomes 15 and 2 becomes 5. The two thresholds end up with
    // the higher one first, whatever order they are given in, and limited to 0 to 1, so [2, -1]
    // becomes 1 and 0. A list that does not hold two entries is ignored, and a value that is not
    // an object, such as 5, gives the defaults.
    const Case cases[] = {
        { "{}",                                          13, 9, 0.8, 0.7, true },
        { "{\"SlowFFTOrder\": 20, \"FastFFTOrder\": 2}", 15, 5, 0.8, 0.7, true },
        { "{\"SlowTransientTreshold\": [0.3, 0.9]}",     13, 9, 0.9, 0.3, true },
        { "{\"SlowTransientTreshold\": [2, -1]}",        13, 9, 1.0, 0.0, true },
        { "{\"SlowTransientTreshold\": [0.1, 0.2, 0.3]}", 13, 9, 0.8, 0.7, true },
        { "{\"CalculateTransients\": false}",            13, 9, 0.8, 0.7, false },
        { "5",                                           13, 9, 0.8, 0.7, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        const auto s = Decomposer::Settings::fromJSON (juce::JSON::parse (c.json));
        EXPECT_EQ (s.slowOrder, c.slow);
        EXPECT_EQ (s.fastOrder, c.fast);
        EXPECT_DOUBLE_EQ (s.slowThresholds[0], c.slowHigh);
        EXPECT_DOUBLE_EQ (s.slowThresholds[1], c.slowLow);
        EXPECT_EQ (s.calculateTransients, c.transients);
    }
}

TEST (SpectralTransientDecomposer, DefaultWindowsAt44100Hz)
{
    const Decomposer d ({}, 44100.0);

    // The sizes are powers of two from the orders, 2^13 = 8192 and 2^9 = 512, and each hop is an
    // eighth of its window.
    EXPECT_EQ (d.getSlowStage().size, 8192);
    EXPECT_EQ (d.getSlowStage().hop, 1024);
    EXPECT_EQ (d.getFastStage().size, 512);
    EXPECT_EQ (d.getFastStage().hop, 64);
    // 0.2 s is 0.2 * 44100 / 1024 = 8.6 hops and gives 9. For frequencies the bin width counts:
    // 500 Hz is 92.9 bins of 5.38 Hz and gives 93, but 5.8 bins of 86.1 Hz in the fast stage and
    // gives 7. The results are odd, so a window has a middle element.
    EXPECT_EQ (d.getSlowStage().getTimeWindow (0.2), 9);
    EXPECT_EQ (d.getSlowStage().getFreqWindow (500.0), 93);
    EXPECT_EQ (d.getFastStage().getFreqWindow (500.0), 7);
}

TEST (SpectralTransientDecomposer, ThePartsAddUpToTheInput)
{
    struct Case { const char* name; int channels, length; bool transients; };

    const Case cases[] = {
        { "sine and clicks", 1, 6000, true },
        { "noise, stereo",   2, 3000, true },
        { "no transients",   1, 4000, false },
        { "one sample",      1, 1, true },
        { "silence",         1, 2000, true },
    };

    // A fixed seed keeps the noise the same from run to run.
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioBuffer<float> input (c.channels, c.length);
        input.clear();

        if (juce::String (c.name) != "silence")
        {
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < c.length; ++i)
                    input.setSample (ch, i, 0.3f * std::sin ((float) i * 0.05f) + (ch == 1 ? noise (random) : 0.0f)
                                            + (i % 1500 == 100 ? 0.9f : 0.0f));
        }

        Decomposer::Settings settings;
        settings.calculateTransients = c.transients;
        settings.slowOrder = 11;   // keeps the test short; the default order runs the same code
        Decomposer d (settings, 44100.0);
        d.process (input);

        for (int ch = 0; ch < c.channels; ++ch)
        {
            // Runs over the input's length, not the parts' length, because the parts are padded
            // and can be longer.
            for (int i = 0; i < c.length; ++i)
            {
                const auto sum = d.getTonal().getSample (ch, i) + d.getNoise().getSample (ch, i) + d.getTransients().getSample (ch, i);
                ASSERT_NEAR (sum, input.getSample (ch, i), 1.0e-5f) << "channel " << ch << ", sample " << i;
                ASSERT_TRUE (std::isfinite (d.getTonal().getSample (ch, i)));
            }
        }

        if (! c.transients)
        {
            // With transients switched off, that part must be exactly silent over its whole padded
            // length, and no grains are made.
            EXPECT_EQ (d.getTransients().getMagnitude (0, d.getTransients().getNumSamples()), 0.0f);
            EXPECT_EQ (d.getGrains().size(), 0);
        }
        else
        {
            // One grain belongs to each frame of the fast stage, for silent input too.
            EXPECT_EQ (d.getGrains().size(), d.getFastStage().numFrames);
        }
    }
}

TEST (SpectralTransientDecomposer, EveryPartAndGrainFollowsTheInputsLevel)
{
    // Each channel is analysed at a working level of its own: what every pass gives goes back
    // to the input's level, so a quiet copy of a signal splits into quiet copies of the same
    // parts (the noise and the transients of a quiet input are no louder than at full level,
    // and its grains are the noise's).
    juce::AudioBuffer<float> loud (2, 44100);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.4f, 0.4f);

    for (int ch = 0; ch < loud.getNumChannels(); ++ch)
        for (int i = 0; i < loud.getNumSamples(); ++i)
            loud.setSample (ch, i, 0.4f * std::sin ((float) i * 0.03f) + noise (random) + (i % 11025 == 3000 ? 0.9f : 0.0f));

    struct Case { const char* name; float level; };
    const Case cases[] = { { "a hundredth", 0.01f }, { "a tenth", 0.1f }, { "twice", 2.0f } };

    // Default settings, shared by the reference and the scaled runs, so the level is the one thing
    // that differs.
    const Decomposer::Settings settings;
    Decomposer reference (settings, 44100.0);
    reference.process (loud);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioBuffer<float> input;
        // Scales a copy, as the loud signal is needed again for the next level.
        input.makeCopyOf (loud);
        input.applyGain (c.level);

        Decomposer d (settings, 44100.0);
        d.process (input);

        struct Part { const char* name; const juce::AudioBuffer<float>& quiet; const juce::AudioBuffer<float>& full; };
        const Part parts[] = { { "tonal", d.getTonal(), reference.getTonal() },
                               { "noise", d.getNoise(), reference.getNoise() },
                               { "transients", d.getTransients(), reference.getTransients() } };

        for (const auto& p : parts)
        {
            // Guards against an empty comparison: a part that was silent at full level would match
            // at any other level.
            ASSERT_GT (p.full.getMagnitude (0, 0, loud.getNumSamples()), 0.1f) << p.name << ": the signal has some of each part";

            // The scaled output is divided by its level before it is compared, so the tolerance is
            // relative: at a hundredth of the level, 2e-4 allows a deviation of just 2e-6 in the
            // actual samples.
            for (int ch = 0; ch < loud.getNumChannels(); ++ch)
                for (int i = 0; i < loud.getNumSamples(); ++i)
                    ASSERT_NEAR (p.quiet.getSample (ch, i) / c.level, p.full.getSample (ch, i), 2.0e-4f)
                        << p.name << ", channel " << ch << ", sample " << i;
        }

        ASSERT_EQ (d.getGrains().size(), reference.getGrains().size());

        // Grains are compared by their peak in each channel, not sample by sample.
        for (int g = 0; g < d.getGrains().size(); ++g)
            for (int ch = 0; ch < loud.getNumChannels(); ++ch)
                ASSERT_NEAR (d.getGrains()[g]->getMagnitude (ch, 0, d.getGrains()[g]->getNumSamples()) / c.level,
                             reference.getGrains()[g]->getMagnitude (ch, 0, reference.getGrains()[g]->getNumSamples()), 2.0e-4f)
                    << "grain " << g << ", channel " << ch;
    }
}

TEST (SpectralTransientDecomposer, ATonalInputGoesMostlyToTheTonalPart)
{
    juce::AudioBuffer<float> input (1, 44100);

    for (int i = 0; i < input.getNumSamples(); ++i)
        input.setSample (0, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (float) i / 44100.0f));

    Decomposer d ({}, 44100.0);
    d.process (input);

    // Away from the ends, where the windows see the whole tone.
    const auto tonal = d.getTonal().getRMSLevel (0, 10000, 20000);
    // The arguments are the start and the count, so samples 10000 to 29999 are measured, more than
    // one slow window of 8192 away from either end.
    const auto rest = d.getNoise().getRMSLevel (0, 10000, 20000) + d.getTransients().getRMSLevel (0, 10000, 20000);
    // A sine of amplitude 0.5 has an RMS of about 0.354, so 0.3 demands that most of the tone
    // arrives here, and the other two parts together must stay under a tenth of that.
    EXPECT_GT (tonal, 0.3f);
    EXPECT_LT (rest, 0.1f * tonal);
}

TEST (SpectralTransientDecomposer, TheInputIsPaddedToWholeSlowFrames)
{
    juce::AudioBuffer<float> input (1, 1000);
    input.clear();
    Decomposer d ({}, 44100.0);
    d.process (input);
    // 1000 samples are fewer than one slow window, so the length grows to the full 8192. Callers
    // that need the original length have to cut the parts themselves.
    EXPECT_EQ (d.getTonal().getNumSamples(), 8192);
}

} // namespace kobu::test
