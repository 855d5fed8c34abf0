#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace vantra::control::multilogic
{

/** Turns a 0 ... 1 "Value" into a signal centred on 0.5: the distance from 0.5 is curved by
    "Gamma" (above 1 flatter near the centre, below 1 steeper) and scaled by "Scale" (negative
    values invert it). Every change sends; the output is a normalised value.
*/
struct bipolar
{
    static juce::String getStaticId()               { static const juce::String id ("bipolar"); return id; }
    static juce::String getDescription()            { return "Creates a bipolar mod signal from a 0...1 range"; }

    template <typename Builder>
    static void addParameters (Builder& b)
    {
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<1> ("Scale", -1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<2> ("Gamma", 0.5f, 2.0f, 0.0f, 0.6309297680854797f, 1.0f);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            value = v;
        else if constexpr (P == 1)
            scale = v;
        else if constexpr (P == 2)
            gamma = v;

        pending = true;
    }

    double getValue() const noexcept
    {
        auto d = value - 0.5;

        if (! (gamma == 1.0))
        {
            const auto m = std::pow (std::abs (2.0 * d), gamma);
            d = (d >= 0.0 ? 1.0 : -1.0) * m * 0.5;
        }

        return d * scale + 0.5;
    }

    double value = 0.5;
    double scale = 0.0;
    double gamma = 1.0;
    bool pending = false;
};

} // namespace vantra::control::multilogic
