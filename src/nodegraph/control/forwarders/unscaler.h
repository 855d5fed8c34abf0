#pragma once

#include "nodegraph/control/forwarders/value_forwarder.h"
#include "nodegraph/control/pimpl/no_mod_normalisation.h"

namespace vantra::control
{

/** "control.unscaler": carries a raw value (in the units of its source) past the range
    conversions of the connections: its "Value" is an unscaled parameter and its output is
    not normalised, so every target receives the value unchanged.
*/
template <typename P>
class unscaler : public pimpl::value_forwarder<P>,
                 public pimpl::no_mod_normalisation
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("unscaler");
        return id;
    }

    unscaler()
        : pimpl::value_forwarder<P> (getStaticId()),
          no_mod_normalisation (getStaticId(), { "Value" })
    {}

    static juce::String getDescription()            { return "forwards the raw parameter value"; }
    static constexpr bool isNormalisedModulation()  { return false; }
};

} // namespace vantra::control
