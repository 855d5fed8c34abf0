#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace kobu
{

/** A one-pole smoother: each step moves its output towards the input by

        y = (1 - c) * input + c * y,   c = exp (-2 pi * (1000 / time in ms) / steps per second),

    stepped once per sample (the shape effect's gains) or once per block (the gain effect's
    balance). It is inactive, passing values through, until it has a smoothing time; its
    output starts at 0.

    Threads: setRateAndTime() may run on any thread while the audio thread smooths; it takes
    a small spin lock that the smoothing only tries: while it is held, the smoothing repeats
    its last output.
*/
class Smoother
{
public:
    /** Sets the step rate and the smoothing time; either at 0 or below makes it inactive. */
    void setRateAndTime (double stepsPerSecond, double smoothingTimeMs) noexcept;

    /** The next smoothed value; the last one when a writer holds the coefficients. */
    float smooth (float input) noexcept;

    /** numValues steps towards the input, written to the destination (the input itself while
        inactive).
    */
    void smooth (float input, float* destination, int numValues) noexcept;

    /** Sets the output (the next steps start from it). Thread of the smoothing. */
    void setCurrentValue (float value) noexcept             { lastOutput = value; }
    float getCurrentValue() const noexcept                  { return lastOutput; }

    bool isActive() const noexcept                          { return active.load (std::memory_order_relaxed); }

private:
    juce::SpinLock lock;
    std::atomic<bool> active { false };
    float a0 = 1.0f, b1 = 0.0f, lastOutput = 0.0f;
};

} // namespace kobu
