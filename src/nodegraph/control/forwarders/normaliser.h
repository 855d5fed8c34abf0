#pragma once

#include "nodegraph/control/forwarders/value_forwarder.h"

namespace vantra::control
{

/** "control.normaliser": turns what arrives on its ordinary "Value" into a normalised
    modulation signal, which each target scales into its own range (unscaled targets receive
    it unchanged).
*/
template <typename P>
class normaliser : public pimpl::value_forwarder<P>
{
public:
    static const juce::Identifier& getStaticId()
    {
        static const juce::Identifier id ("normaliser");
        return id;
    }

    normaliser()
        : pimpl::value_forwarder<P> (getStaticId())
    {}

    static juce::String getDescription()            { return "normalises the input value"; }
    static constexpr bool isNormalisedModulation()  { return true; }
};

} // namespace vantra::control
