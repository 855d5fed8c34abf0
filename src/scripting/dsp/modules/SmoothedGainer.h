#pragma once

#include "scripting/dsp/modules/NamedParameterModule.h"
#include "scripting/dsp/modules/OnePoleSmoother.h"

namespace kobu::ScriptingDsp
{

/** A gain with a smoothed change ("smoothed_gainer").

    Parameters: 0 "Gain" (1.0), 1 "SmoothingTime" (ms, 200), 2 "FastMode" (on) and 3
    "TargetValue" (the value the slow smoothing continues from, 1.0). Fast mode follows the
    gain with a fixed factor of 0.99 per sample; otherwise a one-pole smoother of
    "SmoothingTime" does (0: the gain applies at once). More than two channels stay unchanged.
*/
class SmoothedGainer : public NamedParameterModule
{
public:
    enum Parameter { Gain = 0, SmoothingTime, FastMode, TargetValue, numParameters };

    SmoothedGainer();

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** channels, int numChannels, int numSamples) override;

    float getParameter (int index) const override;
    void setParameter (int index, float value) override;

private:
    float gain = 1.0f;
    float smoothingTime = 200.0f;
    bool fastMode = true;
    float fastValue = 0.0f;
    OnePoleSmoother smoother;
};

} // namespace kobu::ScriptingDsp
