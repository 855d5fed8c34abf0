/*
 * Accumulates a phase in radians and adds its sine, scaled by a ramped amplitude, to the input.
 * The phase step depends on the sample rate, so before prepareToPlay() a new frequency is only
 * stored and the step stays 0.
 */
#include "scripting/dsp/modules/SineGenerator.h"

namespace kobu::ScriptingDsp
{

namespace
{
    const char* const sineParameterNames[] = { "ResetPhase", "Frequency", "Phase", "Amplitude", "GlideTime" };

    // Converts a time to ramp steps: 0.5 s at 48000 Hz gives 24000. The limit keeps the cast
    // within int, and a negative or non-finite product gives 0, which makes a ramp jump to its
    // target.
    int samplesOf (double seconds, double sampleRate) noexcept
    {
        const auto n = std::floor (seconds * sampleRate);
        return std::isfinite (n) ? (int) juce::jlimit (0.0, 1.0e9, n) : 0;
    }
}

SineGenerator::SineGenerator()
    : NamedParameterModule (sineParameterNames, numParameters)
{
}

void SineGenerator::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    amplitude.reset (samplesOf ((double) 0.02f, sampleRate));
    increment.reset (samplesOf (glideTime, sampleRate));
    // Jumps instead of gliding, so that playback starts at the stored frequency. 220 Hz at 44100
    // Hz is about 0.0313 radians per sample.
    increment.setCurrentAndTargetValue (juce::MathConstants<double>::twoPi * frequency / sampleRate);
}

void SineGenerator::processBlock (float** channels, int numChannels, int numSamples)
{
    if (numChannels < 1)
        return;

    const bool stereo = numChannels == 2;

    for (int i = 0; i < numSamples; ++i)
    {
        // The offset is added here and never accumulated, so changing it shifts the wave without
        // disturbing the running phase.
        const auto v = (float) std::sin (phase + phaseOffset) * amplitude.getNextValue();
        channels[0][i] += v;
        phase += increment.getNextValue();
    }

    // A stereo block ends as two equal channels: the left input with the sine added.
    if (stereo)
        juce::FloatVectorOperations::copy (channels[1], channels[0], numSamples);
}

void SineGenerator::setParameter (int index, float value)
{
    switch (index)
    {
        case ResetPhase:
            phase = 0.0;
            break;

        case Frequency:
            frequency = value;

            if (sampleRate > 0.0)
                increment.setTargetValue (juce::MathConstants<double>::twoPi * value / sampleRate);

            break;

        case Phase:
            phaseOffset = value;
            break;

        case Amplitude:
            amplitude.setTargetValue (value);
            break;

        case GlideTime:
            glideTime = value;

            // reset() also ends a glide in progress by jumping to its target.
            if (sampleRate > 0.0)
                increment.reset (samplesOf (value, sampleRate));

            break;

        default:
            break;
    }
}

} // namespace kobu::ScriptingDsp
