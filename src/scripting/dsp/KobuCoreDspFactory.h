#pragma once

#include "scripting/dsp/StaticDspFactory.h"

namespace kobu
{

/** The factory of the built-in modules ("core"):

    "delay", "smoother", "smoothed_gainer", "stereo", "sine", "noise", "allpass",
    "ms_encoder", "peak_meter", "additive_synth", "glitch_creator" and "biquad", in this order
    (see the classes of kobu::ScriptingDsp).
*/
class KobuCoreDspFactory : public StaticDspFactory
{
public:
    juce::Identifier getId() const override                         { return "core"; }
    void registerModules() override;
};

} // namespace kobu
