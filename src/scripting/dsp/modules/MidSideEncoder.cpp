/*
 * Rescales the difference between two channels in place, one sample at a time, by the factor that
 * setParameter() stores; no signal state passes between samples.
 */
#include "scripting/dsp/modules/MidSideEncoder.h"

namespace kobu::ScriptingDsp
{

namespace
{
    const char* const midSideParameterNames[] = { "Width" };
}

MidSideEncoder::MidSideEncoder()
    : NamedParameterModule (midSideParameterNames, numParameters)
{
}

void MidSideEncoder::processBlock (float** channels, int numChannels, int numSamples)
{
    if (numChannels != 2)
        return;

    auto* l = channels[0];
    auto* r = channels[1];

    for (int i = 0; i < numSamples; ++i)
    {
        const auto left = l[i] * 0.5f;
        const auto right = r[i] * 0.5f;
        const auto m = left + right;
        const auto s = (right - left) * width;
        // With L = 1, R = 0 and width 1, m is 0.5 and s is -0.5, which gives back 1 and 0.
        l[i] = m - s;
        r[i] = m + s;
    }
}

void MidSideEncoder::setParameter (int index, float value)
{
    if (index == Width)
        width = value;
}

} // namespace kobu::ScriptingDsp
