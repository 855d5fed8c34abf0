/*
 * Turns a step rate and a time into one-pole coefficients and steps the output towards the input
 * with them, in both forms of smooth() from the shared lastOutput.
 */
#include "modules/effects/Smoother.h"

#include <cmath>

namespace kobu
{

void Smoother::setRateAndTime (double stepsPerSecond, double smoothingTimeMs) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (stepsPerSecond <= 0.0 || smoothingTimeMs <= 0.0)
    {
        active.store (false);
        return;
    }

    // b1 holds -c, so subtracting b1 * y adds c * y. With c = 0.75 an input of 1 takes the output
    // from 0 to 0.25, then to 0.4375.
    const double c = std::exp (-juce::MathConstants<double>::twoPi * (1000.0 / smoothingTimeMs) / stepsPerSecond);
    a0 = (float) (1.0 - c);
    b1 = (float) -c;
    active.store (true);
}

float Smoother::smooth (float input) noexcept
{
    const juce::SpinLock::ScopedTryLockType tl (lock);

    if (tl.isLocked())
        lastOutput = a0 * input - b1 * lastOutput;

    return lastOutput;
}

void Smoother::smooth (float input, float* destination, int numValues) noexcept
{
    const juce::SpinLock::ScopedTryLockType tl (lock);

    if (! tl.isLocked())
    {
        juce::FloatVectorOperations::fill (destination, lastOutput, numValues);
        return;
    }

    if (! active.load (std::memory_order_relaxed))
    {
        lastOutput = input;
        juce::FloatVectorOperations::fill (destination, input, numValues);
        return;
    }

    // Worked on in a local and stored once; with no values to write, the output stays as it was.
    float y = lastOutput;

    for (int i = 0; i < numValues; ++i)
    {
        y = a0 * input - b1 * y;
        destination[i] = y;
    }

    lastOutput = y;
}

} // namespace kobu
