#include "scripting/dsp/modules/Biquad.h"

namespace kobu::ScriptingDsp
{

namespace
{
    const char* const biquadParameterNames[] = { "Frequency", "Q", "Gain", "Mode" };
}

Biquad::Biquad()
    : NamedParameterModule (biquadParameterNames, numParameters),
      coefficients (juce::IIRCoefficients::makeLowPass (44100.0, 20000.0))
{
}

void Biquad::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    leftFilter.reset();
    rightFilter.reset();
}

void Biquad::processBlock (float** channels, int numChannels, int numSamples)
{
    if (numChannels < 1)
        return;

    leftFilter.processSamples (channels[0], numSamples);

    if (numChannels == 2)
        rightFilter.processSamples (channels[1], numSamples);
}

float Biquad::getParameter (int index) const
{
    switch (index)
    {
        case Frequency: return frequency;
        case Q:         return q;
        case Gain:      return gain;
        case Mode:      return (float) mode;
        default:        return -1.0f;
    }
}

void Biquad::setParameter (int index, float value)
{
    switch (index)
    {
        case Frequency: frequency = value; break;
        case Q:         q = value; break;
        case Gain:      gain = value; break;
        // Truncated toward zero; a value no int holds (or NaN) counts as an unknown mode.
        case Mode:      mode = std::isfinite (value) ? (int) juce::jlimit (-1.0e9f, 1.0e9f, value) : -1; break;
        default:        return;
    }

    updateCoefficients();
}

void Biquad::updateCoefficients()
{
    const auto nyquistLimit = sampleRate * 0.499;
    const auto f = std::isfinite (frequency) ? juce::jlimit (1.0, nyquistLimit, (double) frequency) : nyquistLimit;
    const auto quality = std::isfinite (q) ? juce::jmax (0.001, (double) q) : 1.0;
    const auto g = std::isfinite (gain) ? juce::jmax (minimumGain, gain) : 1.0f;

    switch (mode)
    {
        case 0:  coefficients = juce::IIRCoefficients::makeLowPass (sampleRate, f); break;
        case 1:  coefficients = juce::IIRCoefficients::makeHighPass (sampleRate, f); break;
        case 2:  coefficients = juce::IIRCoefficients::makeLowShelf (sampleRate, f, quality, g); break;
        case 3:  coefficients = juce::IIRCoefficients::makeHighShelf (sampleRate, f, quality, g); break;
        case 4:  coefficients = juce::IIRCoefficients::makePeakFilter (sampleRate, f, quality, g); break;
        default: break;
    }

    leftFilter.setCoefficients (coefficients);
    rightFilter.setCoefficients (coefficients);
}

} // namespace kobu::ScriptingDsp
