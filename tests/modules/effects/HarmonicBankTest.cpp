// The harmonic filters' bank of bells: its grouped processing against the bells run one after
// the other, for every band count.

#include "modules/effects/HarmonicBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace kobu
{

namespace
{
    /** One bell of the bank run over the whole signal on its own, from a cleared state. */
    void runReferenceBell (const HarmonicBank::Band& b, std::vector<float>& signal)
    {
        float ic1eq = 0.0f, ic2eq = 0.0f;

        for (auto& x : signal)
        {
            const float d = x - ic2eq;
            const float bp = b.a1 * ic1eq + b.a2 * d;
            const float lp = ic2eq + b.a2 * ic1eq + b.a3 * d;
            ic1eq = 2.0f * bp - ic1eq;
            ic2eq = 2.0f * lp - ic2eq;
            x = x + b.m1 * bp;
        }
    }
}

TEST (HarmonicBank, GroupedBandsMatchTheBellsRunOneAfterTheOther)
{
    // Every band count from 1 to 16 (groups of four with a pair and a single band left over),
    // each band with its own gain, over spans of several lengths.
    constexpr double sampleRate = 44100.0;
    const int spanLengths[] = { 1, 7, 64 };

    for (int numBands = 1; numBands <= HarmonicBank::maxNumBands; ++numBands)
    {
        for (int span : spanLengths)
        {
            SCOPED_TRACE (juce::String (numBands) + " bands, spans of " + juce::String (span));

            HarmonicBank bank;
            bank.setSampleRate (sampleRate);
            bank.setNumBands (numBands);
            bank.setQ (12.0);
            bank.tune (55.0);
            ASSERT_EQ (bank.getNumActiveBands(), numBands);

            for (int i = 0; i < numBands; ++i)
                bank.setGain (i, (float) ((i % 5) * 4 - 8));

            constexpr int numSamples = 2048;
            juce::AudioBuffer<float> buffer (2, numSamples);
            std::vector<float> expected ((size_t) numSamples);
            std::mt19937 random (3u + (unsigned) numBands);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (0, i, expected[(size_t) i] = noise (random));

            buffer.clear (1, 0, numSamples);

            for (int i = 0; i < numBands; ++i)
                runReferenceBell (bank.getBand (i), expected);

            for (int s = 0; s < numSamples; s += span)
                bank.process (buffer, s, std::min (span, numSamples - s));

            float largestError = 0.0f;

            for (int i = 0; i < numSamples; ++i)
            {
                largestError = std::max (largestError, std::abs (buffer.getSample (0, i) - expected[(size_t) i]));
                ASSERT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << "the right channel gets the filtered left";
            }

            EXPECT_LE (largestError, 1.0e-5f);
        }
    }
}

} // namespace kobu
