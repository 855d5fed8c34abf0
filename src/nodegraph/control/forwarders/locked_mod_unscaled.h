#pragma once

#include "nodegraph/control/forwarders/value_forwarder.h"
#include "nodegraph/control/pimpl/no_mod_normalisation.h"

namespace vantra::control
{

/** "control.locked_mod_unscaled": the unscaled form of locked_mod. Its "Value" is an
    unscaled parameter, so a connection that drives it passes the source's value on as it is,
    and its output reaches every target unchanged.
*/
template <typename P>
class locked_mod_unscaled : public pimpl::value_forwarder<P>,
                            public pimpl::no_mod_normalisation
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("locked_mod_unscaled");
        return id;
    }

    locked_mod_unscaled()
        : pimpl::value_forwarder<P> (getStaticId()),
          no_mod_normalisation (getStaticId(), { "Value" })
    {}

    static juce::String getDescription()            { return "Adds a unscaled modulation dragger to its immediate locked node container parent"; }
    static constexpr bool isNormalisedModulation()  { return false; }
};

} // namespace vantra::control
