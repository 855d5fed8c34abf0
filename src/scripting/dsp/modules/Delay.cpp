#include "scripting/dsp/modules/Delay.h"

namespace kobu::ScriptingDsp
{

int Delay::toDelaySamples (float value) noexcept
{
    if (! std::isfinite (value) || value < 0.0f)
        return 0;

    return (int) std::min (value, (float) Line::maxDelaySamples);
}

void Delay::prepareToPlay (double sampleRate, int)
{
    for (auto& l : lines)
        l.setSampleRate (sampleRate);
}

void Delay::processBlock (float** channels, int numChannels, int numSamples)
{
    if (numChannels < 1)
        return;

    lines[0].processBlock (channels[0], numSamples);

    if (numChannels == 2)
        lines[1].processBlock (channels[1], numSamples);
}

void Delay::setParameter (int, float value)
{
    delayTime = value;

    for (auto& l : lines)
        l.setDelayTimeSamples (toDelaySamples (value));
}

} // namespace kobu::ScriptingDsp
