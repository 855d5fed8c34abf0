#pragma once

#include "nodegraph/core/polyphonic_base.h"
#include "nodegraph/jdsp/jwrapper.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>

namespace vantra::jdsp
{

/** A stereo panner over JUCE's panner, for one voice or for 256 (one panner per voice).

    Parameters: "Pan" (-1 ... 1, clamped) and "Rule" (one of JUCE's seven panning rules, by
    index; a new node starts on "Balanced"). A block or frame of exactly two channels has
    channel 0 multiplied by the left gain and channel 1 by the right gain, which glide to new
    targets after a change; any other channel count passes unchanged.

    Which of the 256 panners a change reaches is the wrapper's parameter rule (see jwrapper).
*/
template <int NumVoices>
class jpanner : public base::jwrapper<juce::dsp::Panner<float>, NumVoices>,
                public polyphonic_base
{
public:
    jpanner() : polyphonic_base ("jpanner") {}

    static juce::String getDescription()        { return {}; }

    static const juce::StringArray& getRuleNames()
    {
        static const juce::StringArray names { "Linear", "Balanced", "Sine3dB", "Sine4.5dB",
                                               "Sine6dB", "Sqrt3dB", "Sqrt4p5dB" };
        return names;
    }

    /** The pan position, clamped to -1 ... 1 (a value that is not a number centres). */
    void setPan (double value) noexcept
    {
        const auto pan = std::isnan (value) ? 0.0f : (float) juce::jlimit (-1.0, 1.0, value);
        this->forEachParameterTarget ([pan] (juce::dsp::Panner<float>& p) { p.setPan (pan); });
    }

    /** The panning rule, truncated to a whole index within the seven rules. */
    void setRule (double value) noexcept
    {
        const auto maxRule = (double) (getRuleNames().size() - 1);
        const auto index = std::isnan (value) ? 1 : (int) juce::jlimit (0.0, maxRule, value);
        const auto rule = (juce::dsp::PannerRule) index;

        this->forEachParameterTarget ([rule] (juce::dsp::Panner<float>& p) { p.setRule (rule); });
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            setPan (v);
        else if constexpr (P == 1)
            setRule (v);
    }

    void createParameters (juce::Array<parameter::Definition>& list) override
    {
        parameter::DefinitionBuilder<jpanner> b (*this, list);
        b.template add<0> ("Pan", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template addWithNames<1> ("Rule", getRuleNames(), 1.0f);
    }
};

} // namespace vantra::jdsp
