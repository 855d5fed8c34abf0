#include "scripting/dsp/modules/GlitchCreator.h"

#include "frontend/controller/DebugLogger.h"

#include <cmath>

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

void GlitchCreator::processBlock (float** channels, int numChannels, int numSamples)
{
    if (! enabled || numChannels < 1)
        return;

    // The logger's own injector makes exactly the faults that its sample check looks for.
    DebugLogger::fillWithGlitches (channels[0], numSamples);

    if (numChannels == 2)
        DebugLogger::fillWithGlitches (channels[1], numSamples);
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
