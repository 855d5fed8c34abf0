#include "modules/modulators/SmoothedModulatorOutput.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

SmoothedModulatorOutput::SmoothedModulatorOutput (float initialValue)
    : targetValue (initialValue),
      lastOutput (initialValue)
{
    smoother.setSmoothingTime (smoothTime);
}

void SmoothedModulatorOutput::setSmoothingTime (float newTimeMs) noexcept
{
    smoothTime = newTimeMs;
    smoother.setSmoothingTime (newTimeMs);
}

void SmoothedModulatorOutput::prepare (double sampleRate, double controlRate) noexcept
{
    smoother.setSampleRate (controlRate);

    if (sampleRate != -1.0)
        setSmoothingTime (smoothTime);
}

void SmoothedModulatorOutput::render (float* out, int numValues) noexcept
{
    if (out == nullptr || numValues <= 0)
        return;

    const float target = targetValue.load();
    const float d = target - lastOutput;

    if (-0.001f < d && d < 0.001f)
    {
        juce::FloatVectorOperations::fill (out, target, numValues);
        lastOutput = target;
        return;
    }

    // The coefficients change on other threads under the smoother's lock: while a change is
    // being made, this block holds the output where it is (a jump to the target would click)
    // and the glide goes on from there in the next block.
    const juce::SpinLock::ScopedTryLockType sl (smoother.getLock());

    if (! sl.isLocked())
    {
        juce::FloatVectorOperations::fill (out, lastOutput, numValues);
        return;
    }

    const bool smoothing = smoother.isActive();

    // The glide starts from the value the output has (the filter's own state is not kept
    // while the output rests at its target).
    if (smoothing)
        smoother.setPreviousValue (lastOutput);

    for (int i = 0; i < numValues; ++i)
    {
        lastOutput = smoothing ? smoother.smooth (target) : target;
        out[i] = lastOutput;
    }
}

} // namespace kobu
