#pragma once

#include "nodegraph/control/multilogic/pma_base.h"
#include "nodegraph/control/pimpl/no_mod_normalisation.h"

namespace vantra::control::multilogic
{

/** Multiplies and offsets a raw value: value * multiply + add without a limit. "Value" and
    "Add" are unscaled parameters (a connection hands them the source's raw value) and the
    result reaches its targets as it is.
*/
struct pma_unscaled : public pma_base,
                      public pimpl::no_mod_normalisation
{
    pma_unscaled() : no_mod_normalisation (getStaticId(), { "Value", "Add" }) {}

    pma_unscaled (const pma_unscaled&) = default;
    pma_unscaled& operator= (const pma_unscaled&) = default;

    static juce::String getStaticId()               { static const juce::String id ("pma_unscaled"); return id; }
    static juce::String getDescription()            { return "multiplies and adds an offset to an unscaled modulation signal"; }

    double getValue() const noexcept                { return getUnlimitedValue(); }
};

} // namespace vantra::control::multilogic
