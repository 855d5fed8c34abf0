#pragma once

#include "nodegraph/control/forwarders/value_forwarder.h"

namespace vantra::control
{

/** "control.locked_mod": placed as a direct child of a locked container, it gives the
    container's collapsed view a modulation drag handle whose source is this node; its
    "Value" goes out unchanged as a normalised modulation value, scaled into each target's
    range.
*/
template <typename P>
class locked_mod : public pimpl::value_forwarder<P>
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("locked_mod");
        return id;
    }

    locked_mod()
        : pimpl::value_forwarder<P> (getStaticId())
    {}

    static juce::String getDescription()            { return "Adds a scaled modulation dragger to its immediate locked node container parent"; }
    static constexpr bool isNormalisedModulation()  { return true; }
};

} // namespace vantra::control
