/*
 * Turns a sample rate and a time into the coefficients of smooth(). Each setter recomputes them,
 * so the two may be called in either order.
 */
#include "scripting/dsp/modules/OnePoleSmoother.h"

namespace kobu::ScriptingDsp
{

void OnePoleSmoother::setSampleRate (double newSampleRate) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    sampleRate = (float) newSampleRate;
    updateCoefficients();
}

void OnePoleSmoother::setSmoothingTime (float newTimeMs) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    timeMs = std::isfinite (newTimeMs) ? newTimeMs : 0.0f;
    active = timeMs > 0.0f;
    updateCoefficients();
}

// The callers hold the lock; juce::SpinLock is not re-entrant, so this must not take it.
void OnePoleSmoother::updateCoefficients() noexcept
{
    if (sampleRate <= 0.0f || ! active)
        return;

    // 200 ms at 44100 Hz means 5 Hz and p of about 0.9993. Since a0 + p = 1, a constant input
    // settles at its own value.
    const auto p = std::exp (-juce::MathConstants<float>::twoPi * (1000.0f / timeMs) / sampleRate);
    a0 = 1.0f - p;
    b0 = -p;
}

} // namespace kobu::ScriptingDsp
