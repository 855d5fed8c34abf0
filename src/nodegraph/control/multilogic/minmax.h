#pragma once

#include "nodegraph/control/pimpl/no_mod_normalisation.h"
#include "nodegraph/ranges/ParameterRange.h"
#include "update/IntervalSteps.h"

#include <cmath>

namespace vantra::control::multilogic
{

/** Maps a normalised "Value" into the range "Minimum" ... "Maximum" with a skew curve
    ("Skew", limited to 0.1 ... 10), a step ("Step") and a polarity ("Polarity": "Normal" or
    "Inverted"). Every change sends; the output reaches its targets as it is.

    The plain unit range (0 ... 1, skew 1, normal) passes the value unchanged, whatever the
    step. A linear range cuts the value toward zero to a multiple of the step, then every
    range snaps it to the nearest step from the minimum and limits it to the range. A value
    below 0 (above 1 when inverted) on a skewed range counts as 0 and gives the minimum.
*/
struct minmax : public pimpl::no_mod_normalisation
{
    minmax() : no_mod_normalisation (getStaticId(), {})
    {
        range.isUnitRange = false;
    }

    minmax (const minmax&) = default;
    minmax& operator= (const minmax&) = default;

    static juce::String getStaticId()               { static const juce::String id ("minmax"); return id; }
    static juce::String getDescription()            { return "Scales the input value to a modifyable range"; }

    template <typename Builder>
    static void addParameters (Builder& b)
    {
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<1> ("Minimum", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<2> ("Maximum", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
        b.template add<3> ("Skew", 0.1f, 10.0f, 0.0f, 0.28906482458114624f, 1.0f);
        b.template add<4> ("Step", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template addWithNames<5> ("Polarity", { "Normal", "Inverted" }, 0.0f);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            value = v;
        else if constexpr (P == 1)
            range.range.start = v;
        else if constexpr (P == 2)
            range.range.end = v;
        else if constexpr (P == 3)
            range.range.skew = std::isnan (v) ? 1.0 : juce::jlimit (0.1, 10.0, v);
        else if constexpr (P == 4)
            range.range.interval = v;
        else if constexpr (P == 5)
            range.inverted = v > 0.5;

        range.checkIfIdentity();
        pending = true;
    }

    double getValue() const noexcept
    {
        if (range.isUnitRange)
            return value;

        const auto s = range.range.start;
        const auto e = range.range.end;
        const auto k = range.range.skew;
        const auto i = range.range.interval;

        const auto p = range.inverted ? 1.0 - value : value;
        double x;

        if (k != 1.0)
        {
            x = s + (e - s) * std::exp (std::log (juce::jmax (0.0, p)) / k);
        }
        else
        {
            x = s + (e - s) * p;

            if (i != 0.0)
                x = kobu::IntervalSteps::truncateToStep (x, i);
        }

        if (i > 0.0)
            x = s + i * std::floor ((x - s) / i + 0.5);

        if (x <= s || e <= s)
            return s;

        return x >= e ? e : x;
    }

    double value = 0.0;
    ParameterRange range;
    bool pending = false;
};

} // namespace vantra::control::multilogic
