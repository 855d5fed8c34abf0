#include "scripting/dsp/modules/Allpass.h"

namespace kobu::ScriptingDsp
{

namespace
{
    const char* const allpassParameterNames[] = { "DelayLeft", "DelayRight", "SmoothingTime" };
}

Allpass::Allpass()
    : NamedParameterModule (allpassParameterNames, numParameters)
{
    leftRamp.setCurrentAndTargetValue (0.0f);
    rightRamp.setCurrentAndTargetValue (0.0f);
}

void Allpass::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto numSteps = (int) juce::jlimit (0.0, 1.0e9, std::floor (0.3 * sampleRate / juce::jmax (1, samplesPerBlock)));
    leftRamp.reset (numSteps);
    rightRamp.reset (numSteps);
}

void Allpass::processChannel (float* samples, int numSamples, float& state, float coefficient) noexcept
{
    auto z = state;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = samples[i];
        const auto y = z - coefficient * x;
        z = coefficient * y + x;
        samples[i] = y;
    }

    state = z;
}

void Allpass::processBlock (float** channels, int numChannels, int numSamples)
{
    if (numChannels == 2)
    {
        const auto left = juce::jmin (leftRamp.getNextValue(), maxCoefficient);
        const auto right = juce::jmin (rightRamp.getNextValue(), maxCoefficient);
        processChannel (channels[0], numSamples, leftState, left);
        processChannel (channels[1], numSamples, rightState, right);
    }
    else if (numChannels == 1)
    {
        processChannel (channels[0], numSamples, leftState, juce::jmin (delayLeft, maxCoefficient));
    }
}

float Allpass::getParameter (int index) const
{
    if (index == DelayLeft)
        return delayLeft;

    if (index == DelayRight)
        return delayRight;

    return -1.0f;
}

void Allpass::setParameter (int index, float value)
{
    if (index == DelayLeft)
    {
        leftRamp.setTargetValue (value);
        delayLeft = value;
    }
    else if (index == DelayRight)
    {
        rightRamp.setTargetValue (value);
        delayRight = value;
    }
    else if (index == SmoothingTime)
    {
        smoothingTime = value;
    }
}

} // namespace kobu::ScriptingDsp
