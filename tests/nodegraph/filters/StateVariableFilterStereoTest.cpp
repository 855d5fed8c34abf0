// The state-variable filter's stereo pair, whose two channels take turns sample by sample,
// against the same filter run on each channel alone: the same numbers, bit for bit, in every
// mode, over blocks of any length and start, and across new coefficients.

#include "nodegraph/filters/StateVariableFilterSubType.h"
#include "support/TestCaseName.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kobu::filter_tests
{

namespace
{

struct StereoCase
{
    const char* name;
    int mode;
    double frequency, q;
    int blockLength;
};

const StereoCase stereoCases[] = {
    { "low pass", 0, 8000.0, 1.0, 512 },
    { "high pass in odd blocks", 1, 6315.0, 0.7, 77 },
    { "band pass in blocks of 1", 2, 1200.0, 4.0, 1 },
    { "notch", 3, 400.0, 9.0, 300 },
    { "allpass", 4, 2500.0, 1.5, 128 },
    { "a mode outside the list", 7, 1000.0, 1.0, 256 },
};

class StateVariableFilterStereo : public ::testing::TestWithParam<StereoCase> {};

TEST_P (StateVariableFilterStereo, PlaysAsEachChannelAlone)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0;
    constexpr int numSamples = 4000;

    StateVariableFilterSubType stereo, left, right;

    for (auto* f : { &stereo, &left, &right })
    {
        f->setMode (c.mode);
        f->updateCoefficients (rate, c.frequency, c.q, 1.0, f == &stereo ? 2 : 1);
    }

    juce::Random random (5);
    juce::AudioBuffer<float> pair (2, numSamples), alone (2, numSamples);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            pair.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    alone.makeCopyOf (pair);

    for (int start = 0; start < numSamples; start += c.blockLength)
    {
        const int length = juce::jmin (c.blockLength, numSamples - start);

        // New coefficients halfway, for all three.
        if (start <= numSamples / 2 && numSamples / 2 < start + length)
            for (auto* f : { &stereo, &left, &right })
                f->updateCoefficients (rate, c.frequency * 0.5, c.q, 1.0, f == &stereo ? 2 : 1);

        stereo.processBlock (pair.getArrayOfWritePointers(), 2, start, length);

        float* l[] = { alone.getWritePointer (0) };
        float* r[] = { alone.getWritePointer (1) };
        left.processBlock (l, 1, start, length);
        right.processBlock (r, 1, start, length);
    }

    for (int ch = 0; ch < 2; ++ch)
        ASSERT_EQ (std::memcmp (pair.getReadPointer (ch), alone.getReadPointer (ch), sizeof (float) * numSamples), 0)
            << c.name << ", channel " << ch;
}

INSTANTIATE_TEST_SUITE_P (Cases, StateVariableFilterStereo, ::testing::ValuesIn (stereoCases),
                          [] (const auto& info) { return test::toTestCaseName (info.param.name); });

} // namespace

} // namespace kobu::filter_tests
