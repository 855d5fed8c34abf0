#pragma once

#include "scripting/dsp/modules/NamedParameterModule.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu::ScriptingDsp
{

/** One first-order all-pass filter per channel ("allpass").

    Parameters: 0 "DelayLeft" and 1 "DelayRight" (the coefficients, 0) and 2 "SmoothingTime"
    (kept, without effect). In stereo each coefficient moves towards its target on a linear
    ramp that advances one step per block and lasts 0.3 seconds; mono uses the left
    coefficient at once. Coefficients are used up to 0.999. A coefficient of 0 delays the
    channel by one sample.
*/
class Allpass : public NamedParameterModule
{
public:
    enum Parameter { DelayLeft = 0, DelayRight, SmoothingTime, numParameters };

    static constexpr float maxCoefficient = 0.999f;

    Allpass();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** channels, int numChannels, int numSamples) override;

    float getParameter (int index) const override;
    void setParameter (int index, float value) override;

    /** y = z - a x, then z = a y + x, with y replacing x. */
    static void processChannel (float* samples, int numSamples, float& state, float coefficient) noexcept;

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> leftRamp, rightRamp;
    float delayLeft = 0.0f, delayRight = 0.0f, smoothingTime = 0.0f;
    float leftState = 0.0f, rightState = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (Allpass)
};

} // namespace kobu::ScriptingDsp
