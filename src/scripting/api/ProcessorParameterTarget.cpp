/*
 * Turns cable values into attribute changes of a module, with an optional smoothing whose step
 * count is fixed at construction. Each value is smoothed, limited to 0..1, mapped into the range
 * and set while the module still exists.
 */
#include "scripting/api/ProcessorParameterTarget.h"

#include "core/modules/Processor.h"
#include "nodegraph/routing/CableRange.h"

#include <cmath>

namespace kobu
{

ProcessorParameterTarget::ProcessorParameterTarget (Processor& module, int index, const vantra::ParameterRange& r, double smoothingTimeMs)
    : parameterIndex (index),
      range (r),
      processor (&module)
{
    id = module.getId() + "::" + (index < module.getNumAttributeIds() ? module.getAttributeId (index).toString() : juce::String());

    const auto blockSize = module.getLargestBlockSize();
    const auto rate = blockSize > 0 ? module.getSampleRate() / (double) blockSize : 0.0;

    if (rate > 0.0 && std::isfinite (smoothingTimeMs))
    {
        // A negative time means no smoothing.
        numSteps = juce::jmax (0, (int) std::nearbyint (smoothingTimeMs / (1000.0 / rate)));
        stepFactor = numSteps >= 1 ? 1.0 / (double) numSteps : 0.0;
    }
}

void ProcessorParameterTarget::sendValue (double v)
{
    double out;

    if (numSteps != 0)
    {
        // The value from before this step goes out: with 4 steps and a steady input of 1, the
        // calls send 0, 0.25 and 0.4375.
        out = currentValue;
        targetValue = v;
        delta = (v - currentValue) * stepFactor;
        currentValue += delta;
        stepsLeft = numSteps - 1;
    }
    else
    {
        currentValue = targetValue = out = v;
        delta = 0.0;
        stepsLeft = 0;
    }

    const auto p = juce::jlimit (0.0f, 1.0f, (float) out);
    const auto x = vantra::routing::CableRange::toRange (range, (double) p);

    if (auto* m = processor.get())
        m->setAttribute (parameterIndex, (float) x, dispatch::dispatchAsync);
}

} // namespace kobu
