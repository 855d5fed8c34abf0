#pragma once

#include "nodegraph/control/pimpl/no_mod_normalisation.h"

namespace vantra::control::multilogic
{

/** Lets a "Value" through only when it differs from the one received before (compared as
    doubles: 0 and -0 are the same, a NaN always differs). The initial value 0 counts as
    received. The flag is assigned on each call, so a repeat of the stored value cancels a
    value that has not been sent yet.

    "Value" is an unscaled parameter and the output is raw: the node passes any number through.
*/
struct change : public pimpl::no_mod_normalisation
{
    change() : no_mod_normalisation (getStaticId(), { "Value" }) {}

    change (const change&) = default;
    change& operator= (const change&) = default;

    static juce::String getStaticId()               { static const juce::String id ("change"); return id; }
    static juce::String getDescription()            { return "Filters out repetitions of the same value"; }

    template <typename Builder>
    static void addParameters (Builder& b)
    {
        b.template add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    }

    template <int P>
    void setParameter (double v) noexcept
    {
        static_assert (P == 0, "the change node has one parameter");
        pending = v != value;
        value = v;
    }

    double getValue() const noexcept                { return value; }

    double value = 0.0;
    bool pending = false;
};

} // namespace vantra::control::multilogic
