/*
 * Runs a series of bell filters at whole-number multiples of a base frequency over the first
 * channel and copies the result to the second. tune places the bands and decides how many are
 * active, setGain shapes one active band, and process carries each band's two state values from
 * block to block. Gains for bands that tune has left inactive are ignored, so tuning comes before
 * setting gains.
 */
#include "modules/effects/HarmonicBank.h"

#include <cmath>

namespace kobu
{

// Has to follow every change of g, q or A, as the filter loop reads only the values derived here.
// At A = 1 (0 dB) m1 is zero and the band passes its input unchanged.
void HarmonicBank::Band::updateCoefficients() noexcept
{
    k = 1.0f / (A * q);
    a1 = 1.0f / ((g + k) * g + 1.0f);
    a2 = a1 * g;
    a3 = a2 * g;
    m1 = (A * A - 1.0f) * k;
}

// Makes all requested bands active until the next tune narrows them again, and clears the filter
// state of the entire array.
void HarmonicBank::setNumBands (int newNumBands) noexcept
{
    numBands = activeBands = juce::jlimit (1, maxNumBands, newNumBands);

    for (auto& b : bands)
        b.ic1eq = b.ic2eq = 0.0f;
}

void HarmonicBank::tune (double frequency) noexcept
{
    // Runs before activeBands changes, so the bands that were sounding are cleared even if they
    // drop out now. An unusable frequency still clears them but keeps the previous tuning.
    for (int i = 0; i < activeBands; ++i)
        bands[(size_t) i].ic1eq = bands[(size_t) i].ic2eq = 0.0f;

    if (! (sampleRate > 0.0) || ! (frequency > 0.0) || ! std::isfinite (frequency))
        return;

    baseFrequency = frequency;

    // Limits the bands to about 0.4 of the sample rate: at 44100 Hz, a base of 2205 Hz allows 8.
    const double harmonics = std::round (0.4 * sampleRate / baseFrequency);
    // The upper limit is checked as a double, because a very low frequency gives a count too large
    // for int. At least one band stays active.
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

// Skips the power function when the gain has not changed. NaN counts as 0 dB.
void HarmonicBank::setGain (int bandIndex, float gainDb) noexcept
{
    if (! juce::isPositiveAndBelow (bandIndex, activeBands))
        return;

    auto& b = bands[(size_t) bandIndex];

    if (gainDb == b.gainDb && ! std::isnan (gainDb))
        return;

    // The division is by 40 because the peak gain of the bell is A squared: 6 dB gives A of about
    // 1.413 and a peak of about 1.995.
    b.A = std::pow (10.0f, (std::isnan (gainDb) ? 0.0f : gainDb) / 40.0f);
    b.updateCoefficients();
    b.gainDb = gainDb;
}

namespace
{
    /** A bell's coefficients and state as locals, so that the compiler keeps them in registers. */
    struct HarmonicBankBell
    {
        explicit HarmonicBankBell (const HarmonicBank::Band& b) noexcept
            : a1 (b.a1), a2 (b.a2), a3 (b.a3), m1 (b.m1), ic1eq (b.ic1eq), ic2eq (b.ic2eq)
        {
        }

        void store (HarmonicBank::Band& b) const noexcept
        {
            b.ic1eq = ic1eq;
            b.ic2eq = ic2eq;
        }

        // Advances the filter by one sample. Both outputs are computed from the old state before
        // it is updated, and the scaled band-pass part is added to the input.
        float process (float x) noexcept
        {
            const float d = x - ic2eq;
            const float bp = a1 * ic1eq + a2 * d;
            const float lp = ic2eq + a2 * ic1eq + a3 * d;
            ic1eq = 2.0f * bp - ic1eq;
            ic2eq = 2.0f * lp - ic2eq;
            return x + m1 * bp;
        }

        const float a1, a2, a3, m1;
        float ic1eq, ic2eq;
    };
}

template <int NumBands>
void HarmonicBank::processGroup (Band* group, float* samples, int numSamples) noexcept
{
    static_assert (NumBands >= 1 && NumBands <= 4);

    HarmonicBankBell b0 (group[0]);
    // Unused slots load band 0 instead of reading past the group; they are neither processed nor
    // stored.
    HarmonicBankBell b1 (group[NumBands > 1 ? 1 : 0]);
    HarmonicBankBell b2 (group[NumBands > 2 ? 2 : 0]);
    HarmonicBankBell b3 (group[NumBands > 3 ? 3 : 0]);

    for (int s = 0; s < numSamples; ++s)
    {
        float x = b0.process (samples[s]);

        if constexpr (NumBands > 1)     x = b1.process (x);
        if constexpr (NumBands > 2)     x = b2.process (x);
        if constexpr (NumBands > 3)     x = b3.process (x);

        samples[s] = x;
    }

    // Writes the state back so that the next block continues without a jump.
    b0.store (group[0]);

    if constexpr (NumBands > 1)     b1.store (group[1]);
    if constexpr (NumBands > 2)     b2.store (group[2]);
    if constexpr (NumBands > 3)     b3.store (group[3]);
}

void HarmonicBank::process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    if (buffer.getNumChannels() < 1)
        return;

    // Start and length are clamped to the buffer, so a negative or oversized range shrinks, down
    // to zero samples if need be.
    const int start = juce::jlimit (0, buffer.getNumSamples(), startSample);
    const int n = juce::jlimit (0, buffer.getNumSamples() - start, numSamples);
    auto* left = buffer.getWritePointer (0, start);

    // The bands run in series, four (or fewer) at a time through one loop: each sample goes
    // through the group's bands in turn, so that the bands' recursions overlap in the processor
    // while every band's arithmetic stays that of one band on its own.
    int i = 0;

    // Seven active bands run as groups of 4, 2 and 1.
    for (; i + 4 <= activeBands; i += 4)
        processGroup<4> (&bands[(size_t) i], left, n);

    if (i + 2 <= activeBands)
    {
        processGroup<2> (&bands[(size_t) i], left, n);
        i += 2;
    }

    if (i < activeBands)
        processGroup<1> (&bands[(size_t) i], left, n);

    // The second channel's own input is replaced, since the bank holds state for one signal only.
    if (buffer.getNumChannels() > 1)
        juce::FloatVectorOperations::copy (buffer.getWritePointer (1, start), left, n);
}

} // namespace kobu
