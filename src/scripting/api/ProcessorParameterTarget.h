#pragma once

#include "nodegraph/ranges/ParameterRange.h"
#include "nodegraph/routing/CableTargetIcons.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

namespace kobu
{

class Processor;

/** Drives a module parameter from a global cable: the cable's value, smoothed over a number
    of calls when asked for, mapped into the range and set as the module's attribute on the
    thread that sends the value. Owned by the cable it is registered with.
*/
class ProcessorParameterTarget : public vantra::routing::GlobalRoutingManager::CableTargetBase
{
public:
    ProcessorParameterTarget (Processor& module, int parameterIndex, const vantra::ParameterRange& range, double smoothingTimeMs);

    juce::String getTargetId() const override               { return id; }
    void sendValue (double v) override;
    juce::Path getTargetIcon() const override               { return vantra::routing::CableTargetIcons::parameter(); }

    Processor* getProcessor() const                         { return processor.get(); }
    int getParameterIndex() const noexcept                  { return parameterIndex; }
    int getNumSteps() const noexcept                        { return numSteps; }

private:
    const int parameterIndex;
    const vantra::ParameterRange range;
    juce::WeakReference<Processor> processor;
    juce::String id;

    double currentValue = 0.0, targetValue = 0.0, delta = 0.0, stepFactor = 0.0;
    int numSteps = 0, stepsLeft = 0;
};

} // namespace kobu
