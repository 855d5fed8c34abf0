#pragma once

#include "nodegraph/control/pimpl/no_mod_normalisation.h"

namespace vantra::control::multilogic
{

/** Holds "Value" and sends it when triggered: every "Bang" above 0.5 sends the stored value
    (each call, not only a rising edge); any other "Bang" cancels a trigger not yet sent.
    "Value" alone never sends.

    "Value" is an unscaled parameter and the output is raw: the node passes any number through.
*/
struct bang : public pimpl::no_mod_normalisation
{
    bang() : no_mod_normalisation (getStaticId(), { "Value" }) {}

    bang (const bang&) = default;
    bang& operator= (const bang&) = default;

    static juce::String getStaticId()               { static const juce::String id ("bang"); return id; }
    static juce::String getDescription()            { return "send the value when the bang input changes"; }

    template <typename Builder>
    static void addParameters (Builder& b)
    {
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        b.template add<1> ("Bang", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        if constexpr (P == 0)
            value = v;
        else if constexpr (P == 1)
            pending = v > 0.5;
    }

    double getValue() const noexcept                { return value; }

    double value = 0.0;
    bool pending = false;
};

} // namespace vantra::control::multilogic
