#pragma once

#include "nodegraph/dsp/DelayLine.h"
#include "scripting/dsp/DspBaseObject.h"

namespace kobu::ScriptingDsp
{

/** A delay of whole samples per channel ("delay"): one parameter, the delay in samples (0 to
    65535), addressed by any index. A change crossfades over 1024 samples. The delayed signal
    replaces the channels. No constants.
*/
class Delay : public DspBaseObject
{
public:
    using Line = DelayLine<65536>;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (float** channels, int numChannels, int numSamples) override;

    int getNumParameters() const override                           { return 1; }
    float getParameter (int) const override                         { return delayTime; }
    void setParameter (int index, float value) override;

    /** The delay in samples that a parameter value asks for. */
    static int toDelaySamples (float value) noexcept;

private:
    float delayTime = 0.0f;
    Line lines[2];
};

} // namespace kobu::ScriptingDsp
