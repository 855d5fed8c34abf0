#pragma once

#include "update/RealtimeContext.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace kobu
{

/** The peak filters of one note of the harmonic filters: up to 16 resonant bells on the
    fundamental and its harmonics, in series, each a linear trapezoidal state-variable filter.

    tune() places the bands at note start: as many harmonics as stay below 40 % of the sample
    rate (at least the fundamental), at most the bank's band count. setGain() moves a band's
    gain; the coefficients are recomputed only when the gain changes.

    Everything here runs on the audio thread (prepareToPlay() sets the rate before it).
*/
class HarmonicBank
{
public:
    static constexpr int maxNumBands = 16;

    /** One bell: coefficients, its gain as an amplitude factor and its two integrators. */
    struct Band
    {
        float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, m1 = 0.0f;
        float A = 1.0f;
        float ic1eq = 0.0f, ic2eq = 0.0f;
        float g = 0.0f, k = 0.0f, q = 1.0f;
        float gainDb = 0.0f;

        void updateCoefficients() noexcept;
    };

    void setSampleRate (double newSampleRate) noexcept      { sampleRate = newSampleRate; }
    double getSampleRate() const noexcept                   { return sampleRate; }

    /** The band count (limited to 1 ... 16); the active bands follow it and every band's
        state is cleared.
    */
    void setNumBands (int newNumBands) noexcept;

    /** The smallest Q the bells use: a Q of 0 or less (the attribute has no range of its own)
        would make the damping infinite and every sample NaN. At this Q a bell is a broad gain
        over the whole spectrum, the limit towards which a shrinking Q goes.
    */
    static constexpr double minimumQ = 0.01;

    /** The Q of the bands from the next note on; below minimumQ (or not a number) minimumQ. */
    void setQ (double newQ) noexcept                        { q = newQ > minimumQ ? newQ : minimumQ; }

    /** Retunes the bands to a note's frequency and clears the states of the bands active so
        far. A harmonic at or above half the rate is placed just below it.
    */
    void tune (double frequency) noexcept;

    /** Moves a band's gain (in decibels); the same gain again changes nothing. */
    void setGain (int bandIndex, float gainDb) noexcept;

    /** Filters channel 0 of the span through the active bands and writes the result into
        channels 0 and 1.
    */
    void process (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept KOBU_NONBLOCKING;

    int getNumBands() const noexcept                        { return numBands; }
    int getNumActiveBands() const noexcept                  { return activeBands; }
    double getBaseFrequency() const noexcept                { return baseFrequency; }
    const Band& getBand (int index) const noexcept          { return bands[(size_t) index]; }

private:
    /** Runs the span through NumBands consecutive bands, sample by sample. */
    template <int NumBands>
    static void processGroup (Band* group, float* samples, int numSamples) noexcept;

    int numBands = maxNumBands;
    int activeBands = 1;
    double q = 1.0;
    double sampleRate = 0.0;
    double baseFrequency = 0.0;
    std::array<Band, maxNumBands> bands {};
};

} // namespace kobu
