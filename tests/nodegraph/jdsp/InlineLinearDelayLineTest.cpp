// The inline linear delay line beside JUCE's linear delay line, which it must match bit for
// bit: sample by sample with a delay that moves every sample (fractions, whole numbers, 0, the
// maximum, beyond it and negative), whole blocks, resets and changes of the maximum between
// samples, on one and two channels; and the jdelay node over either line, driven as the
// Wobble network drives it (a new delay time before every frame).

#include "nodegraph/jdsp/InlineLinearDelayLine.h"
#include "nodegraph/jdsp/jdelay_base.h"
#include "support/TestCaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace vantra::jdsp_tests
{

namespace
{

using JuceLinear = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

/** The same float, bit for bit (so that -0 and 0, or two NaNs, are told apart or not as bits are). */
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

/** A reproducible input: noise with a slow sine, so that neighbouring samples differ. */
std::vector<float> makeInput (int numSamples, int seed)
{
    juce::Random r (seed);
    std::vector<float> x ((size_t) numSamples);

    for (int i = 0; i < numSamples; ++i)
        x[(size_t) i] = 0.6f * std::sin (0.013f * (float) i) + 0.4f * (r.nextFloat() * 2.0f - 1.0f);

    return x;
}

/** What a case does to both lines: the delay asked for before each sample (NaN: none, the one
    before stays), and where the line is reset or gets a new maximum.
*/
struct LineCase
{
    const char* name;
    int maximum;
    int numChannels;
    std::function<float (int)> delayAt;
    int resetAt = -1;
    int newMaximumAt = -1;
    int newMaximum = 0;
    bool delayThroughPop = false;
};

const float none = std::numeric_limits<float>::quiet_NaN();

const LineCase lineCases[] = {
    { "fixed fraction", 100, 2, [] (int) { return 12.37f; } },
    { "whole samples", 64, 1, [] (int i) { return (float) (i % 40); } },
    { "slow sine sweep", 1200, 2, [] (int i) { return 600.0f + 331.7f * std::sin (0.002f * (float) i); } },
    { "fast sweep", 50, 2, [] (int i) { return 25.0f + 24.9f * std::sin (0.7f * (float) i); } },
    { "at the maximum and beyond", 30, 2, [] (int i) { return i % 3 == 0 ? 30.0f : 45.5f; } },
    { "zero and negative", 30, 1, [] (int i) { return i % 2 == 0 ? 0.0f : -3.0f; } },
    { "shortest ring", 0, 2, [] (int i) { return 0.25f * (float) (i % 16); } },
    { "no delay set after the first", 80, 2, [] (int i) { return i == 0 ? 17.5f : none; } },
    { "reset halfway", 200, 2, [] (int i) { return 100.0f + 50.0f * std::sin (0.01f * (float) i); }, 700 },
    { "smaller maximum halfway", 400, 2, [] (int i) { return 150.25f + 0.1f * (float) (i % 100); }, -1, 600, 120 },
    { "larger maximum halfway", 100, 1, [] (int i) { return 90.5f + 0.01f * (float) i; }, -1, 500, 900 },
    { "smaller maximum under a delay set before", 400, 2, [] (int i) { return i == 0 ? 150.5f : none; }, -1, 600, 40 },
    { "smaller maximum under a delay just past it", 400, 1, [] (int i) { return i == 0 ? 57.75f : none; }, -1, 300, 40 },
    { "delay given to popSample", 300, 2, [] (int i) { return 10.0f + 0.37f * (float) (i % 500); }, -1, -1, 0, true },
};

class InlineLinearDelayLineMatchesJuce : public ::testing::TestWithParam<LineCase> {};

TEST_P (InlineLinearDelayLineMatchesJuce, SampleBySampleAndInBlocks)
{
    const auto& c = GetParam();
    constexpr int numSamples = 1500;
    const juce::dsp::ProcessSpec spec { 48000.0, 512, (juce::uint32) c.numChannels };

    // Sample by sample, the delay set before every sample.
    {
        JuceLinear theirs (c.maximum);
        jdsp::InlineLinearDelayLine ours (c.maximum);
        theirs.prepare (spec);
        ours.prepare (spec);
        ASSERT_EQ (ours.getMaximumDelayInSamples(), theirs.getMaximumDelayInSamples());

        std::vector<std::vector<float>> input;

        for (int ch = 0; ch < c.numChannels; ++ch)
            input.push_back (makeInput (numSamples, 7 + ch));

        for (int i = 0; i < numSamples; ++i)
        {
            if (i == c.resetAt)
            {
                theirs.reset();
                ours.reset();
            }

            if (i == c.newMaximumAt)
            {
                theirs.setMaximumDelayInSamples (c.newMaximum);
                ours.setMaximumDelayInSamples (c.newMaximum);
                ASSERT_EQ (ours.getMaximumDelayInSamples(), theirs.getMaximumDelayInSamples());
            }

            const auto d = c.delayAt (i);
            const auto setNow = ! std::isnan (d) && ! c.delayThroughPop;

            if (setNow)
            {
                // JUCE's setDelay asserts a delay within its range; jdelay clamps before it.
                const auto clamped = juce::jlimit (0.0f, (float) theirs.getMaximumDelayInSamples(), d);
                theirs.setDelay (clamped);
                ours.setDelay (clamped);
                ASSERT_TRUE (sameBits (ours.getDelay(), theirs.getDelay())) << c.name << " at " << i;
            }

            for (int ch = 0; ch < c.numChannels; ++ch)
            {
                theirs.pushSample (ch, input[(size_t) ch][(size_t) i]);
                ours.pushSample (ch, input[(size_t) ch][(size_t) i]);

                const auto popDelay = c.delayThroughPop && ! std::isnan (d) && d >= 0.0f
                                          ? juce::jmin (d, (float) theirs.getMaximumDelayInSamples()) : -1.0f;
                const auto a = theirs.popSample (ch, popDelay);
                const auto b = ours.popSample (ch, popDelay);
                ASSERT_TRUE (sameBits (a, b)) << c.name << " at sample " << i << ", channel " << ch << ": " << b << " instead of " << a;
            }
        }
    }

    // Blocks of varying length with one delay each, through process().
    {
        JuceLinear theirs (c.maximum);
        jdsp::InlineLinearDelayLine ours (c.maximum);
        theirs.prepare (spec);
        ours.prepare (spec);

        juce::AudioBuffer<float> a (c.numChannels, 97), b (c.numChannels, 97);
        int done = 0;

        for (int blockIndex = 0; done < numSamples; ++blockIndex)
        {
            const int n = 1 + (blockIndex * 37) % 97;
            const auto d = c.delayAt (done);

            if (! std::isnan (d))
            {
                const auto clamped = juce::jlimit (0.0f, (float) theirs.getMaximumDelayInSamples(), d);
                theirs.setDelay (clamped);
                ours.setDelay (clamped);
            }

            for (int ch = 0; ch < c.numChannels; ++ch)
            {
                const auto x = makeInput (n, 100 + blockIndex * 3 + ch);
                a.copyFrom (ch, 0, x.data(), n);
                b.copyFrom (ch, 0, x.data(), n);
            }

            juce::dsp::AudioBlock<float> blockA (a.getArrayOfWritePointers(), (size_t) c.numChannels, (size_t) n);
            juce::dsp::AudioBlock<float> blockB (b.getArrayOfWritePointers(), (size_t) c.numChannels, (size_t) n);
            theirs.process (juce::dsp::ProcessContextReplacing<float> (blockA));
            ours.process (juce::dsp::ProcessContextReplacing<float> (blockB));

            for (int ch = 0; ch < c.numChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (sameBits (a.getSample (ch, i), b.getSample (ch, i))) << c.name << " in block " << blockIndex << " at " << i;

            done += n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, InlineLinearDelayLineMatchesJuce, ::testing::ValuesIn (lineCases),
                          [] (const auto& info) { return kobu::test::toTestCaseName (info.param.name); });

//==============================================================================
/** The jdelay node over either line, fed frames with a new delay time before each, as a
    control-rate modulator in front of it sends; a limit change and a reset on the way.
*/
TEST (InlineLinearDelayLine, TheDelayNodeOverItPlaysAsOverJucesLine)
{
    using Theirs = jdsp::jdelay_base<JuceLinear, 1>;
    using Ours = jdsp::jdelay_base<jdsp::InlineLinearDelayLine, 1>;

    auto theirs = std::make_unique<Theirs>();
    auto ours = std::make_unique<Ours>();
    EXPECT_EQ (Ours::getNodeId(), Theirs::getNodeId());

    PrepareSpecs specs;
    specs.sampleRate = 48000.0;
    specs.blockSize = 512;
    specs.numChannels = 2;

    theirs->setLimit (199.987);
    ours->setLimit (199.987);

    theirs->prepare (specs);
    ours->prepare (specs);

    const auto left = makeInput (6000, 1), right = makeInput (6000, 2);

    for (int i = 0; i < 6000; ++i)
    {
        const double ms = 25.0 + 6.794 * std::sin (0.0009 * i) + (i > 3000 ? 40.0 : 0.0);
        theirs->setDelayTime (ms);
        ours->setDelayTime (ms);

        if (i == 2000)
        {
            theirs->setLimit (50.0);
            ours->setLimit (50.0);
        }

        if (i == 4000)
        {
            theirs->reset();
            ours->reset();
        }

        std::array<float, 2> a { left[(size_t) i], right[(size_t) i] }, b = a;
        theirs->processFrame (a);
        ours->processFrame (b);

        ASSERT_TRUE (sameBits (a[0], b[0]) && sameBits (a[1], b[1])) << "frame " << i;
    }
}

} // namespace

} // namespace vantra::jdsp_tests
