#pragma once

#include "scripting/dsp/modules/OnePoleSmoother.h"

#include <atomic>

namespace kobu
{

/** The output of a monophonic modulator that glides towards a target value.

    Any thread sets the target; the audio thread renders blocks that move towards it with a
    one-pole low-pass of the smoothing time (ms, 0: the output jumps). A target within 0.001 of
    the output is taken at once, and while another thread changes the smoothing time a block
    holds the output where it is (the audio thread never waits for the change). Target and
    output start at the initial value.
*/
class SmoothedModulatorOutput
{
public:
    explicit SmoothedModulatorOutput (float initialValue = 1.0f);

    void setSmoothingTime (float newTimeMs) noexcept;
    float getSmoothingTime() const noexcept                 { return smoothTime; }

    /** Takes the control rate; with a known sample rate (not -1) the smoothing time is set again. */
    void prepare (double sampleRate, double controlRate) noexcept;

    void setTarget (float newTarget) noexcept               { targetValue.store (newTarget); }
    float getTarget() const noexcept                        { return targetValue.load(); }

    /** Writes the next numValues output values (nothing for none). */
    void render (float* out, int numValues) noexcept;

    /** The lock under which the smoothing time changes; a block rendered while another
        thread holds it keeps the output as it was.
    */
    juce::SpinLock& getSmoothingLock() noexcept             { return smoother.getLock(); }

private:
    float smoothTime = 200.0f;
    std::atomic<float> targetValue;
    float lastOutput;
    ScriptingDsp::OnePoleSmoother smoother;

    JUCE_DECLARE_NON_COPYABLE (SmoothedModulatorOutput)
};

} // namespace kobu
