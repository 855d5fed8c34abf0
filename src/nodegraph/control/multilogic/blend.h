#pragma once

#include <juce_core/juce_core.h>

namespace vantra::control::multilogic
{

/** Crossfades between "Value1" and "Value2" as "Alpha" goes from 0 to 1 (unclamped: an alpha
    outside 0 ... 1 extrapolates). Every change sends. The output reaches its targets as it is.
*/
struct blend
{
    static juce::String getStaticId()               { static const juce::String id ("blend"); return id; }
    static juce::String getDescription()            { return "Blends the two input values based on the Alpha parameter."; }
    static constexpr bool isNormalisedModulation()  { return false; }

    template <typename Builder>
    static void addParameters (Builder& b)
    {
        b.template add<0> ("Alpha", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<1> ("Value1", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<2> ("Value2", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            alpha = v;
        else if constexpr (P == 1)
            value1 = v;
        else if constexpr (P == 2)
            value2 = v;

        pending = true;
    }

    double getValue() const noexcept                { return alpha * value2 + (1.0 - alpha) * value1; }

    double alpha = 0.0;
    double value1 = 0.0;
    double value2 = 0.0;
    bool pending = false;
};

} // namespace vantra::control::multilogic
