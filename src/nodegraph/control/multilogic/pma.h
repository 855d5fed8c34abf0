#pragma once

#include "nodegraph/control/multilogic/pma_base.h"

namespace vantra::control::multilogic
{

/** Scales and offsets a normalised modulation value: value * multiply + add, limited to
    0 ... 1, sent as a normalised value.
*/
struct pma : public pma_base
{
    static juce::String getStaticId()               { static const juce::String id ("pma"); return id; }
    static juce::String getDescription()            { return "Scales and offsets a modulation signal"; }

    double getValue() const noexcept
    {
        const auto x = getUnlimitedValue();
        return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
    }
};

} // namespace vantra::control::multilogic
