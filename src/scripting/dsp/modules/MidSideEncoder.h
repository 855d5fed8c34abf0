#pragma once

#include "scripting/dsp/modules/NamedParameterModule.h"

namespace kobu::ScriptingDsp
{

/** A stereo width control over mid and side ("ms_encoder").

    One parameter, 0 "Width" (1.0): the channels are halved, then L = m - s and R = m + s with
    m = L + R and s = (R - L) × Width. Width 1 returns the input, 0 makes both channels the mid
    signal, values above 1 widen. One channel, or more than two, stay unchanged.
*/
class MidSideEncoder : public NamedParameterModule
{
public:
    enum Parameter { Width = 0, numParameters };

    MidSideEncoder();

    void prepareToPlay (double, int) override                      {}
    void processBlock (float** channels, int numChannels, int numSamples) override;

    float getParameter (int index) const override                   { return index == Width ? width : 0.0f; }
    void setParameter (int index, float value) override;

private:
    float width = 1.0f;
};

} // namespace kobu::ScriptingDsp
