/*
 * Draws one random value per sample, scales it with a linear gain ramp, and puts it into the first
 * channel or adds it to both.
 */
#include "scripting/dsp/modules/NoiseGenerator.h"

namespace kobu::ScriptingDsp
{

namespace
{
    const char* const noiseParameterNames[] = { "Gain" };
}

NoiseGenerator::NoiseGenerator()
    : NamedParameterModule (noiseParameterNames, numParameters)
{
}

void NoiseGenerator::prepareToPlay (double sampleRate, int)
{
    // At 44100 Hz the ramp takes 8820 steps. reset() also ends a running ramp at its target.
    gain.reset ((int) juce::jlimit (0.0, 1.0e9, std::floor (sampleRate * (double) 0.2f)));
}

void NoiseGenerator::processBlock (float** channels, int numChannels, int numSamples)
{
    if (numChannels < 1)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = (2.0f * random.nextFloat() - 1.0f) * gain.getNextValue();

        if (numChannels == 2)
        {
            channels[0][i] += v;
            channels[1][i] += v;
        }
        else
        {
            // Three or more channels come here too: only the first is written.
            channels[0][i] = v;
        }
    }
}

} // namespace kobu::ScriptingDsp
