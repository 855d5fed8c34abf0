#pragma once

#include <juce_core/juce_core.h>

namespace kobu::ScriptingDsp
{

/** A one-pole low-pass whose corner frequency is 1000 / time Hz, for smoothing gains and
    signals: y = a0 x - b0 y[-1].

    A time of 0 (or less) switches it off; until a sample rate is known the coefficients stay
    as they were. The lock guards the configuration against a step on another thread.
*/
class OnePoleSmoother
{
public:
    OnePoleSmoother() = default;

    void setSampleRate (double newSampleRate) noexcept;
    void setSmoothingTime (float newTimeMs) noexcept;

    bool isActive() const noexcept                                  { return active; }
    float getSmoothingTime() const noexcept                         { return timeMs; }

    /** One step towards the input. Call it under getLock() when another thread configures. */
    float smooth (float input) noexcept
    {
        const auto y = a0 * input - b0 * previous;
        current = previous = y;
        return y;
    }

    /** The last output, which the next step continues from. */
    float getPreviousValue() const noexcept                         { return previous; }
    void setPreviousValue (float v) noexcept                        { current = previous = v; }

    juce::SpinLock& getLock() noexcept                              { return lock; }

private:
    void updateCoefficients() noexcept;

    juce::SpinLock lock;
    bool active = false;
    float sampleRate = -1.0f;
    float timeMs = 0.0f;
    float a0 = 1.0f, b0 = 0.0f;
    float current = 0.0f, previous = 0.0f;
};

} // namespace kobu::ScriptingDsp
