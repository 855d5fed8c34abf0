/*
 * Multiplies one or two channels by a gain that approaches its target by one of two routes: the
 * recurrence in fastValue or the one-pole smoother. Each route has its own state, and processing
 * leaves the unused one where it stopped, so switching FastMode resumes from there.
 */
#include "scripting/dsp/modules/SmoothedGainer.h"

namespace kobu::ScriptingDsp
{

namespace
{
    const char* const gainerParameterNames[] = { "Gain", "SmoothingTime", "FastMode", "TargetValue" };
}

SmoothedGainer::SmoothedGainer()
    : NamedParameterModule (gainerParameterNames, numParameters)
{
    // Matches the initial gain; from its default of 0 the smoother would fade in.
    smoother.setPreviousValue (1.0f);
}

void SmoothedGainer::prepareToPlay (double sampleRate, int)
{
    smoother.setSampleRate (sampleRate);
    // A new smoother has a time of 0 and is inactive, so the stored default must be handed over
    // even if no script sets it.
    smoother.setSmoothingTime (smoothingTime);
}

void SmoothedGainer::processBlock (float** channels, int numChannels, int numSamples)
{
    if (numChannels != 1 && numChannels != 2)
        return;

    const bool stereo = numChannels == 2;

    if (fastMode)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // The factors add up to almost 1, so the value settles at the gain. From 0 towards 1
            // it goes 0.01, 0.0199 and so on, covering about 63% in 100 samples at any sample
            // rate.
            fastValue = gain * 0.00999999f + fastValue * 0.99f;
            channels[0][i] *= fastValue;

            if (stereo)
                channels[1][i] *= fastValue;
        }

        return;
    }

    // Held to the end of the block, so that the active flag read below stays true to the smoother
    // during the loop.
    const juce::SpinLock::ScopedLockType sl (smoother.getLock());
    const bool active = smoother.isActive();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto c = active ? smoother.smooth (gain) : gain;
        channels[0][i] *= c;

        if (stereo)
            channels[1][i] *= c;
    }
}

float SmoothedGainer::getParameter (int index) const
{
    switch (index)
    {
        case Gain:          return gain;
        case SmoothingTime: return smoothingTime;
        case FastMode:      return fastMode ? 1.0f : 0.0f;
        // The slow smoother's last output; fast mode does not move it.
        case TargetValue:   return smoother.getPreviousValue();
        default:            return -1.0f;
    }
}

void SmoothedGainer::setParameter (int index, float value)
{
    switch (index)
    {
        case Gain:          gain = value; break;
        case SmoothingTime: smoothingTime = value; smoother.setSmoothingTime (value); break;
        case FastMode:      fastMode = value > 0.5f; break;
        case TargetValue:   smoother.setPreviousValue (value); break;
        default:            break;
    }
}

} // namespace kobu::ScriptingDsp
