#include "scripting/dsp/modules/AdditiveSynthesiser.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace kobu::ScriptingDsp
{

void AdditiveSynthesiser::processBlock (float** channels, int numChannels, int numSamples)
{
    if (numChannels < 1)
        return;

    auto* out = channels[0];

    for (int i = 0; i < numSamples; ++i)
    {
        const auto p = (float) phase;
        float sum = 0.0f;

        for (int k = 0; k < numHarmonics; ++k)
        {
            gains[k] = 0.999f * gains[k] + 0.001f * targets[k];
            sum += gains[k] * std::sin ((float) (k + 1) * p);
        }

        out[i] = sum;

        // Kept within one period: the phase is read in single precision.
        phase += phaseIncrement;

        if (phase >= juce::MathConstants<double>::twoPi)
            phase -= juce::MathConstants<double>::twoPi;
    }

    if (numChannels == 2)
        juce::FloatVectorOperations::copy (channels[1], out, numSamples);
}

float AdditiveSynthesiser::getParameter (int index) const
{
    return index >= 0 && index < numHarmonics ? targets[index] : 0.0f;
}

void AdditiveSynthesiser::setParameter (int index, float value)
{
    if (index >= 0 && index < numHarmonics)
        targets[index] = value;
}

} // namespace kobu::ScriptingDsp
