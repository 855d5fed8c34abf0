// The state-variable equaliser once its coefficient glide has settled: blocks of any length and
// start, frames, new targets on the way and both channel counts must give, bit for bit, what a
// plain model of the filter gives (a glide step before every sample, every channel from the
// same coefficients), and the glide must settle at all.

#include "nodegraph/filters/StateVariableEqSubType.h"
#include "support/TestCaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace kobu::filter_tests
{

namespace
{

/** The filter as its class comment defines it, one sample at a time, with no shortcut. */
struct PlainEqModel
{
    std::array<double, 3> m {}, a {}, targetM {}, targetA {};
    double ic1[2] {}, ic2[2] {};

    void setTargets (int mode, double sampleRate, double frequency, double q, double gain)
    {
        const double dB = gain > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (gain)) : -100.0;
        const double A = std::pow (10.0, dB / 40.0);
        double gt = std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
        double k = 1.0 / q;

        switch (mode)
        {
            case 0: targetM = { 0.0, 0.0, 1.0 }; break;
            case 1: targetM = { 1.0, -k, -1.0 }; break;
            case 2: targetM = { 1.0, (A - 1.0) * k, A * A - 1.0 }; gt /= std::sqrt (A); break;
            case 3: targetM = { A * A, (1.0 - A) * k * A, 1.0 - A * A }; gt *= std::sqrt (A); break;
            case 4: k = 1.0 / (q * A); targetM = { 1.0, (A * A - 1.0) * k, 0.0 }; break;
            default: break;
        }

        targetA[0] = 1.0 / (1.0 + gt * (gt + k));
        targetA[1] = gt * targetA[0];
        targetA[2] = gt * targetA[1];
    }

    void process (float* const* channels, int numChannels, int index)
    {
        for (size_t i = 0; i < 3; ++i)
        {
            m[i] = 0.99 * m[i] + 0.01 * targetM[i];
            a[i] = 0.99 * a[i] + 0.01 * targetA[i];
        }

        for (int c = 0; c < numChannels; ++c)
        {
            const double x = channels[c][index];
            const double t3 = x - ic2[c];
            const double t1 = a[0] * ic1[c] + a[1] * t3;
            const double t2 = ic2[c] + a[1] * ic1[c] + a[2] * t3;
            ic1[c] = 2.0 * t1 - ic1[c];
            ic2[c] = 2.0 * t2 - ic2[c];
            channels[c][index] = (float) (m[0] * x + m[1] * t1 + m[2] * t2);
        }
    }
};

struct SettlingCase
{
    const char* name;
    int mode;
    double frequency, q, gain;
    int numChannels;
    int blockLength;        // 1 for frames
    bool frames;
    int retargetAt;         // a sample index, or -1
    double newFrequency;
};

const SettlingCase settlingCases[] = {
    { "tone's high pass in blocks of 512", 1, 1000.0, 1.0, 1.0, 2, 512, false, -1, 0.0 },
    { "tone's low pass in odd blocks", 0, 244.361, 0.370711, 1.0, 2, 77, false, -1, 0.0 },
    { "low shelf, one channel, blocks of 1", 2, 300.0, 0.7, 2.0, 1, 1, false, -1, 0.0 },
    { "high shelf in frames", 3, 5000.0, 0.9, 0.5, 2, 1, true, -1, 0.0 },
    { "peak retargeted after settling", 4, 2000.0, 2.0, 3.0, 2, 256, false, 30000, 800.0 },
    { "high pass retargeted while gliding", 1, 1000.0, 1.0, 1.0, 2, 100, false, 150, 3000.0 },
    { "low pass retargeted in frames", 0, 700.0, 0.5, 1.0, 2, 1, true, 25000, 90.0 },
};

class StateVariableEqSettling : public ::testing::TestWithParam<SettlingCase> {};

TEST_P (StateVariableEqSettling, PlaysAsThePlainModel)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0;
    constexpr int numSamples = 60000;

    StateVariableEqSubType eq;
    PlainEqModel model;
    eq.setMode (c.mode);
    eq.updateCoefficients (rate, c.frequency, c.q, c.gain, c.numChannels);
    model.setTargets (c.mode, rate, c.frequency, c.q, c.gain);

    juce::Random r (3);
    std::vector<float> input ((size_t) (numSamples * c.numChannels));

    for (auto& x : input)
        x = r.nextFloat() * 2.0f - 1.0f;

    juce::AudioBuffer<float> ours (c.numChannels, numSamples), theirs (c.numChannels, numSamples);

    for (int ch = 0; ch < c.numChannels; ++ch)
    {
        ours.copyFrom (ch, 0, input.data() + ch * numSamples, numSamples);
        theirs.copyFrom (ch, 0, input.data() + ch * numSamples, numSamples);
    }

    bool settledBeforeRetarget = false;

    for (int start = 0; start < numSamples;)
    {
        const int length = juce::jmin (c.blockLength, numSamples - start,
                                       start < c.retargetAt ? c.retargetAt - start : numSamples);

        if (start == c.retargetAt)
        {
            settledBeforeRetarget = eq.hasSettled();
            eq.updateCoefficients (rate, c.newFrequency, c.q, c.gain, c.numChannels);
            model.setTargets (c.mode, rate, c.newFrequency, c.q, c.gain);
            EXPECT_FALSE (eq.hasSettled());
        }

        if (c.frames)
        {
            float frame[2];

            for (int ch = 0; ch < c.numChannels; ++ch)
                frame[ch] = ours.getSample (ch, start);

            eq.processFrame (frame, c.numChannels);

            for (int ch = 0; ch < c.numChannels; ++ch)
                ours.setSample (ch, start, frame[ch]);
        }
        else
        {
            eq.processBlock (ours.getArrayOfWritePointers(), c.numChannels, start, length);
        }

        for (int i = start; i < start + length; ++i)
            model.process (theirs.getArrayOfWritePointers(), c.numChannels, i);

        for (int ch = 0; ch < c.numChannels; ++ch)
            for (int i = start; i < start + length; ++i)
                ASSERT_EQ (std::memcmp (ours.getReadPointer (ch, i), theirs.getReadPointer (ch, i), sizeof (float)), 0)
                    << c.name << ": channel " << ch << ", sample " << i << ": " << ours.getSample (ch, i)
                    << " instead of " << theirs.getSample (ch, i);

        start += length;
    }

    // Long enough for the glide to end: the shortcut was taken, not only the plain way.
    EXPECT_TRUE (eq.hasSettled()) << c.name;

    if (c.retargetAt > 20000)
    {
        EXPECT_TRUE (settledBeforeRetarget) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, StateVariableEqSettling, ::testing::ValuesIn (settlingCases),
                          [] (const auto& info) { return test::toTestCaseName (info.param.name); });

// A cleared filter (prepare, reset) starts on its coefficients: its first samples are those
// of a filter that has long settled on them and was then cleared, whether the coefficients
// were set before the clear or after it. A glide from the zeros of a new filter would pass
// the signal unfiltered at first (all of it through a high pass), and one from the settings
// before the clear would start with the old filter's sound.
TEST (StateVariableEqStart, AClearedFilterStartsOnItsCoefficients)
{
    constexpr double rate = 48000.0;
    constexpr int numSamples = 4800;

    juce::Random r (17);
    juce::AudioBuffer<float> input (2, numSamples);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            input.setSample (ch, i, r.nextFloat() * 2.0f - 1.0f);

    auto render = [&input] (StateVariableEqSubType& eq)
    {
        juce::AudioBuffer<float> b (input);
        eq.processBlock (b.getArrayOfWritePointers(), 2, 0, numSamples);
        return b;
    };

    for (const auto& c : settlingCases)
    {
        SCOPED_TRACE (c.name);

        // Long settled on the coefficients, then cleared.
        StateVariableEqSubType settled;
        settled.setMode (c.mode);
        settled.updateCoefficients (rate, c.frequency, c.q, c.gain, 2);

        for (int i = 0; i < 20; ++i)
            render (settled);

        ASSERT_TRUE (settled.hasSettled());
        settled.clearState (2);
        const auto expected = render (settled);

        // New, cleared, then given its coefficients.
        StateVariableEqSubType fresh;
        fresh.setMode (c.mode);
        fresh.clearState (2);
        fresh.updateCoefficients (rate, c.frequency, c.q, c.gain, 2);
        EXPECT_TRUE (fresh.hasSettled());

        // Settled on other coefficients, given these, then cleared.
        StateVariableEqSubType retargeted;
        retargeted.setMode (c.mode);
        retargeted.updateCoefficients (rate, c.frequency * 3.0, c.q, c.gain, 2);
        render (retargeted);
        retargeted.updateCoefficients (rate, c.frequency, c.q, c.gain, 2);
        retargeted.clearState (2);

        for (auto* eq : { &fresh, &retargeted })
        {
            const auto output = render (*eq);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < numSamples; ++i)
                    ASSERT_EQ (std::memcmp (output.getReadPointer (ch, i), expected.getReadPointer (ch, i), sizeof (float)), 0)
                        << (eq == &fresh ? "new" : "retargeted") << " filter, channel " << ch << ", sample " << i;
        }

        // Once it has filtered, a new target glides again.
        fresh.updateCoefficients (rate, c.frequency * 2.0, c.q, c.gain, 2);
        EXPECT_FALSE (fresh.hasSettled());
    }
}

} // namespace

} // namespace kobu::filter_tests
