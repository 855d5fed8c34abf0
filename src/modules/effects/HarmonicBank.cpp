#include "modules/effects/HarmonicBank.h"

#include <cmath>

namespace kobu
{

void HarmonicBank::Band::updateCoefficients() noexcept
{
    k = 1.0f / (A * q);
    a1 = 1.0f / ((g + k) * g + 1.0f);
    a2 = a1 * g;
    a3 = a2 * g;
    m1 = (A * A - 1.0f) * k;
}

void HarmonicBank::setNumBands (int newNumBands) noexcept
{
    numBands = activeBands = juce::jlimit (1, maxNumBands, newNumBands);

    for (auto& b : bands)
        b.ic1eq = b.ic2eq = 0.0f;
}

void HarmonicBank::tune (double frequency) noexcept
{
    for (int i = 0; i < activeBands; ++i)
        bands[(size_t) i].ic1eq = bands[(size_t) i].ic2eq = 0.0f;

    if (! (sampleRate > 0.0) || ! (frequency > 0.0) || ! std::isfinite (frequency))
        return;

    baseFrequency = frequency;

    const double harmonics = std::round (0.4 * sampleRate / baseFrequency);
    activeBands = juce::jmin (numBands, harmonics > (double) maxNumBands ? maxNumBands
                                                                          : (harmonics < 2.0 ? 1 : (int) harmonics));

    const float sr = (float) sampleRate;
    const float highest = 0.49f * sr;   // a fundamental above half the rate would turn g negative

    for (int n = 0; n < juce::jmax (activeBands, 1); ++n)
    {
        auto& b = bands[(size_t) n];
        const float f = juce::jmin (highest, (float) baseFrequency * (float) (n + 1));
        b.g = std::tan (f / sr * juce::MathConstants<float>::pi);
        b.q = (float) q;
        b.updateCoefficients();
    }
}

void HarmonicBank::setGain (int bandIndex, float gainDb) noexcept
{
    if (! juce::isPositiveAndBelow (bandIndex, activeBands))
        return;

    auto& b = bands[(size_t) bandIndex];

    if (gainDb == b.gainDb && ! std::isnan (gainDb))
        return;

    b.A = std::pow (10.0f, (std::isnan (gainDb) ? 0.0f : gainDb) / 40.0f);
    b.updateCoefficients();
    b.gainDb = gainDb;
}

template <int NumBands>
void HarmonicBank::processGroup (Band* group, float* samples, int numSamples) noexcept
{
    float a1[NumBands], a2[NumBands], a3[NumBands], m1[NumBands], ic1eq[NumBands], ic2eq[NumBands];

    for (int b = 0; b < NumBands; ++b)
    {
        a1[b] = group[b].a1;
        a2[b] = group[b].a2;
        a3[b] = group[b].a3;
        m1[b] = group[b].m1;
        ic1eq[b] = group[b].ic1eq;
        ic2eq[b] = group[b].ic2eq;
    }

    for (int s = 0; s < numSamples; ++s)
    {
        float x = samples[s];

        for (int b = 0; b < NumBands; ++b)
        {
            const float d = x - ic2eq[b];
            const float bp = a1[b] * ic1eq[b] + a2[b] * d;
            const float lp = ic2eq[b] + a2[b] * ic1eq[b] + a3[b] * d;
            ic1eq[b] = 2.0f * bp - ic1eq[b];
            ic2eq[b] = 2.0f * lp - ic2eq[b];
            x = x + m1[b] * bp;
        }

        samples[s] = x;
    }

    for (int b = 0; b < NumBands; ++b)
    {
        group[b].ic1eq = ic1eq[b];
        group[b].ic2eq = ic2eq[b];
    }
}

void HarmonicBank::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (buffer.getNumChannels() < 1)
        return;

    const int start = juce::jlimit (0, buffer.getNumSamples(), startSample);
    const int n = juce::jlimit (0, buffer.getNumSamples() - start, numSamples);
    auto* left = buffer.getWritePointer (0, start);

    // The bands run in series, four (or fewer) at a time through one loop: each sample goes
    // through the group's bands in turn, so that the bands' recursions overlap in the processor
    // while every band's arithmetic stays that of one band on its own.
    int i = 0;

    for (; i + 4 <= activeBands; i += 4)
        processGroup<4> (&bands[(size_t) i], left, n);

    if (i + 2 <= activeBands)
    {
        processGroup<2> (&bands[(size_t) i], left, n);
        i += 2;
    }

    if (i < activeBands)
        processGroup<1> (&bands[(size_t) i], left, n);

    if (buffer.getNumChannels() > 1)
        juce::FloatVectorOperations::copy (buffer.getWritePointer (1, start), left, n);
}

} // namespace kobu
