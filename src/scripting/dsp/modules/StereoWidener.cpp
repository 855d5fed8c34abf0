/*
 * Sends a stereo block through three all-pass stages in series and then the mid-side encoder, all
 * in place. Before filtering, processBlock() moves the stage coefficients along six slow sines
 * driven by the summed block durations. A new amount only prepares the centres and depth for the
 * next block, while a new width goes straight to the encoder.
 */
#include "scripting/dsp/modules/StereoWidener.h"

namespace kobu::ScriptingDsp
{

namespace
{
    const char* const widenerParameterNames[] = { "Width", "PseudoStereoAmount" };

    // Per stage: left, right.
    constexpr float centreFactors[] = { 0.4f, 0.87f, 0.93f, 0.83f, 0.23f, 0.7f };
    // Radians per second: 0.84 repeats after about 7.5 s, 0.07 after about 90 s.
    constexpr double modulationRates[] = { 0.84, 0.53, 0.74, 0.33, 0.24, 0.07 };
    // At full amount the highest centre, 0.93, moves between 0.917 and 0.943 and so stays below 1.
    constexpr float depthFactor = 0.013f;

    void clearIfNaN (float* samples, int numSamples) noexcept
    {
        if (numSamples <= 0)
            return;

        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, numSamples);

        bool hasNaN = std::isnan (range.getStart()) || std::isnan (range.getEnd());

        // The vectorised search may skip NaNs, which compare false with everything.
        for (int i = 0; i < numSamples && ! hasNaN; ++i)
            hasNaN = std::isnan (samples[i]);

        if (hasNaN)
            juce::FloatVectorOperations::clear (samples, numSamples);
    }
}

StereoWidener::StereoWidener()
    : NamedParameterModule (widenerParameterNames, numParameters)
{
    for (auto& s : stages)
        s.setParameter (Allpass::SmoothingTime, 20.0f);
}

void StereoWidener::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    sampleRate = newSampleRate;

    for (auto& s : stages)
        s.prepareToPlay (newSampleRate, samplesPerBlock);
}

void StereoWidener::processBlock (float** channels, int numChannels, int numSamples)
{
    if (numChannels != 2)
        return;

    clearIfNaN (channels[0], numSamples);
    clearIfNaN (channels[1], numSamples);

    // Only stereo blocks advance the time; 512 samples at 44100 Hz add about 11.6 ms.
    elapsedSeconds += numSamples / sampleRate;

    for (int i = 0; i < numStages * 2; ++i)
    {
        // Even entries are left, odd ones right, two per stage: i = 3 is the right side of stage
        // 1, with rate 0.33 and centre 0.83 at full amount. At amount 0 every target is 0.
        const auto target = (float) std::sin (modulationRates[i] * elapsedSeconds) * depth + centres[i];
        stages[i / 2].setParameter ((i % 2) == 0 ? Allpass::DelayLeft : Allpass::DelayRight, target);
    }

    for (auto& s : stages)
        s.processBlock (channels, 2, numSamples);

    // Must follow the stages, since it scales the channel difference they create; equal channels
    // would give it nothing to widen.
    encoder.processBlock (channels, 2, numSamples);
}

float StereoWidener::getParameter (int index) const
{
    if (index == Width)
        return width;

    if (index == PseudoStereoAmount)
        return amount;

    return 0.0f;
}

void StereoWidener::setParameter (int index, float value)
{
    if (index == Width)
    {
        width = value;
        encoder.setParameter (MidSideEncoder::Width, value);
    }
    else if (index == PseudoStereoAmount)
    {
        // Non-finite input is caught first because jlimit() does not stop a NaN. 1.5 becomes 1,
        // which is also what getParameter() then returns.
        amount = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;

        for (int i = 0; i < numStages * 2; ++i)
            centres[i] = amount * centreFactors[i];

        depth = amount * depthFactor;
    }
}

} // namespace kobu::ScriptingDsp
