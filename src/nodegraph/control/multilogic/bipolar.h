#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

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
            const auto m = getCurvedDistance (std::abs (2.0 * d));
            d = (d >= 0.0 ? 1.0 : -1.0) * m * 0.5;
        }

        return d * scale + 0.5;
    }

    /** Hands the logic a power computed elsewhere: `power` must be std::pow (distance,
        exponent). The next output whose distance from the centre (doubled, as a magnitude)
        and gamma are these two takes it instead of computing it again, bit for bit the same.
        A network that knows the values to come can compute their powers together, in one
        loop where the calls overlap.
    */
    void setKnownPower (double distance, double exponent, double power) noexcept
    {
        curvedFrom = distance;
        curvedWith = exponent;
        curved = power;
    }

    double value = 0.5;
    double scale = 0.0;
    double gamma = 1.0;
    bool pending = false;

private:
    /** distance ^ gamma. The power of the last distance and gamma is kept (or the one handed
        over by setKnownPower()): a new "Scale" sends again with the "Value" of the send
        before, and asked again for them, the logic takes that same number.
    */
    double getCurvedDistance (double distance) const noexcept
    {
        if (! (distance == curvedFrom && gamma == curvedWith))
        {
            curved = std::pow (distance, gamma);
            curvedFrom = distance;
            curvedWith = gamma;
        }

        return curved;
    }

    mutable double curvedFrom = std::numeric_limits<double>::quiet_NaN();
    mutable double curvedWith = std::numeric_limits<double>::quiet_NaN();
    mutable double curved = 0.0;
};

} // namespace vantra::control::multilogic
