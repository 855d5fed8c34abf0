#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace kobu
{

/** One grain of the noise grain player: a read position that runs through an audio buffer
    while every output sample reads from a random place within the jitter width around it.

    With a jitter of 0 the grain replays its buffer once, resampled by the rate (at rate 1 sample
    for sample, the last sample included); with a jitter of
    several samples it becomes noise with the buffer's spectrum. The grain ends (its buffer is
    let go) once the position has passed the buffer's end.

    The random generator is JUCE's 48-bit linear congruential one, seeded randomly when the
    grain is made, so nothing here allocates or locks: it runs on the audio thread.
*/
class NoiseGrain
{
public:
    NoiseGrain()                                        { random.setSeedRandomly(); }

    /** Starts the grain on a buffer (null frees it) from position 0. */
    void start (const juce::AudioBuffer<float>* newSource, double newJitter) noexcept
    {
        source = newSource;
        position = 0.0;
        jitter = newJitter;
    }

    bool isActive() const noexcept                      { return source != nullptr; }
    void clear() noexcept                               { source = nullptr; position = 0.0; }
    double getPosition() const noexcept                 { return position; }

    /** Adds the grain into every channel of output over [startSample, startSample + numSamples),
        scaled by the gain, reading rate samples of the buffer per output sample.
    */
    void addToBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples, double rate, float gain) noexcept
    {
        if (source == nullptr || numSamples <= 0)
            return;

        const int length = source->getNumSamples();
        const int sourceChannels = source->getNumChannels();

        // A buffer of fewer than two samples has nothing to interpolate (and no range to wrap in).
        if (length < 2 || sourceChannels < 1)
        {
            clear();
            return;
        }

        const double last = (double) (length - 1);

        for (int i = 0; i < numSamples; ++i)
        {
            double p = (random.nextDouble() - 0.5) * jitter + position;

            // A scattered position outside the buffer wraps into it; the last sample itself is
            // read (wrapping it to the first would click at every grain's end).
            if (p < 0.0)
                p = last - std::fmod (-p, last);

            if (p > last)
                p = std::fmod (p, last);

            if (position >= (double) length)
            {
                clear();
                return;
            }

            const int n = juce::jlimit (0, length - 2, (int) p);
            const float t = (float) (p - (double) n);

            for (int c = 0; c < output.getNumChannels(); ++c)
            {
                const float* s = source->getReadPointer (c % sourceChannels);
                output.getWritePointer (c)[startSample + i] += (s[n] * (1.0f - t) + s[n + 1] * t) * gain;
            }

            position += rate;
        }
    }

private:
    const juce::AudioBuffer<float>* source = nullptr;
    double position = 0.0;
    double jitter = 0.0;
    juce::Random random;
};

} // namespace kobu
