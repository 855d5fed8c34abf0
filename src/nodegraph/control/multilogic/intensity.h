#pragma once

#include <juce_core/juce_core.h>

namespace vantra::control::multilogic
{

/** Applies a modulation intensity to a normalised value: intensity * value + (1 - intensity),
    so full intensity sends the value, none sends 1. "Intensity" is limited to 0 ... 1, "Value"
    is not. Until "Value" is set the logic computes with 1. Every change sends; the output is
    a normalised value.
*/
struct intensity
{
    static juce::String getStaticId()               { static const juce::String id ("intensity"); return id; }
    static juce::String getDescription()            { return "applies the KOBU modulation intensity to the value"; }

    template <typename Builder>
    static void addParameters (Builder& b)
    {
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<1> ("Intensity", 0.0f, 1.0f, 0.0f, 1.0f, 1.0f);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            value = v;
        else if constexpr (P == 1)
            amount = juce::jlimit (0.0, 1.0, v);

        pending = true;
    }

    double getValue() const noexcept                { return amount * value + (1.0 - amount); }

    double amount = 1.0;            // the last "Intensity", limited to 0 ... 1
    double value = 1.0;
    bool pending = false;
};

} // namespace vantra::control::multilogic
