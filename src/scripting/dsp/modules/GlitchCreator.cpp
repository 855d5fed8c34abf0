#include "scripting/dsp/modules/GlitchCreator.h"

#include <cmath>
#include <limits>

namespace kobu::ScriptingDsp
{

namespace
{
    const char* const glitchParameterNames[] = { "EnableGlitches", "SlowParameter" };
}

GlitchCreator::GlitchCreator()
    : NamedParameterModule (glitchParameterNames, numParameters)
{
}

void GlitchCreator::injectGlitches (float* samples, int numSamples, juce::int64 seed) noexcept
{
    if (numSamples < 1)
        return;

    juce::Random r (seed);
    const auto hugeRandomValue = [&r] { return (r.nextFloat() * 2.0f - 1.0f) * hugeValue; };
    const auto chance = r.nextFloat();

    if (chance < glitchChance)
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = hugeRandomValue();
    }
    else if (chance < 2.0f * glitchChance)
    {
        samples[0] = hugeRandomValue();
    }
    else if (chance < 3.0f * glitchChance)
    {
        samples[0] = std::numeric_limits<float>::infinity();
    }
    else if (chance < 4.0f * glitchChance)
    {
        samples[0] = std::numeric_limits<float>::quiet_NaN();
    }
}

void GlitchCreator::processBlock (float** channels, int numChannels, int numSamples)
{
    if (! enabled || numChannels < 1)
        return;

    injectGlitches (channels[0], numSamples, random.nextInt64());

    if (numChannels == 2)
        injectGlitches (channels[1], numSamples, random.nextInt64());
}

void GlitchCreator::setParameter (int index, float value)
{
    if (index == EnableGlitches)
        enabled = value > 0.5f;
    else if (index == SlowParameter)
        runSlowComputation();
}

void GlitchCreator::runSlowComputation() noexcept
{
    for (int pass = 0; pass < 100; ++pass)
        for (auto& v : table)
            v = std::sin (v + 2.0f) * random.nextFloat();
}

} // namespace kobu::ScriptingDsp
