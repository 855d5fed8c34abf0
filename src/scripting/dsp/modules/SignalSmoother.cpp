/*
 * Filters the first channel, and the second in stereo, through a smoother of its own whose state
 * continues from block to block. Rate and time go to both smoothers, which keeps the channels
 * matched.
 */
#include "scripting/dsp/modules/SignalSmoother.h"

namespace kobu::ScriptingDsp
{

void SignalSmoother::prepareToPlay (double sampleRate, int)
{
    for (auto& s : smoothers)
        s.setSampleRate (sampleRate);
}

void SignalSmoother::processBlock (float** channels, int numChannels, int numSamples)
{
    if (numChannels < 1)
        return;

    const auto numToSmooth = numChannels == 2 ? 2 : 1;

    for (int c = 0; c < numToSmooth; ++c)
    {
        auto& s = smoothers[c];
        // Held for the whole channel, so that the coefficients cannot change in the middle of a
        // block.
        const juce::SpinLock::ScopedLockType sl (s.getLock());

        if (! s.isActive())
            continue;

        auto* d = channels[c];

        for (int i = 0; i < numSamples; ++i)
            d[i] = s.smooth (d[i]);
    }
}

void SignalSmoother::setParameter (int, float value)
{
    smoothingTime = value;

    for (auto& s : smoothers)
        s.setSmoothingTime (value);
}

} // namespace kobu::ScriptingDsp
