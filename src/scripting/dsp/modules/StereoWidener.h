#pragma once

#include "scripting/dsp/modules/Allpass.h"
#include "scripting/dsp/modules/MidSideEncoder.h"

namespace kobu::ScriptingDsp
{

/** A pseudo-stereo decorrelator with a width control ("stereo").

    Three all-pass stages per channel whose coefficients wander slowly around centres set by
    1 "PseudoStereoAmount" (0 to 1), followed by the mid-side width 0 "Width". With the amount 0
    each stage delays by one sample, so the output is the input three samples later (at width
    1). A channel that holds a NaN is cleared before filtering, so that the NaN reaches neither
    the output nor the filter states. Only stereo blocks are processed.
*/
class StereoWidener : public NamedParameterModule
{
public:
    enum Parameter { Width = 0, PseudoStereoAmount, numParameters };

    StereoWidener();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** channels, int numChannels, int numSamples) override;

    float getParameter (int index) const override;
    void setParameter (int index, float value) override;

private:
    static constexpr int numStages = 3;

    Allpass stages[numStages];
    MidSideEncoder encoder;

    double sampleRate = 44100.0;
    double elapsedSeconds = 0.0;
    float width = 0.5f;
    float amount = 0.0f;
    float centres[numStages * 2] = {};
    float depth = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (StereoWidener)
};

} // namespace kobu::ScriptingDsp
