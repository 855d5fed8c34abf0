#pragma once

#include "scripting/dsp/DspBaseObject.h"
#include "scripting/dsp/modules/OnePoleSmoother.h"

namespace kobu::ScriptingDsp
{

/** A one-pole low-pass per channel ("smoother"): one parameter, the smoothing time in
    milliseconds (0: the audio passes unchanged), addressed by any index. No constants.
*/
class SignalSmoother : public DspBaseObject
{
public:
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** channels, int numChannels, int numSamples) override;

    int getNumParameters() const override                           { return 1; }
    float getParameter (int) const override                         { return smoothingTime; }
    void setParameter (int index, float value) override;

private:
    float smoothingTime = 0.0f;
    OnePoleSmoother smoothers[2];
};

} // namespace kobu::ScriptingDsp
