#pragma once

#include "frontend/controller/NodePropertyRegistry.h"

namespace vantra::control::pimpl
{

/** Marks a control node whose output sends raw values: its targets take them unchanged
    rather than as a position in their range. Constructing one lists the node id under
    "UseUnnormalisedModulation" and enters the named parameters as unscaled parameters of the
    node, which take their values without range conversion.

    The names are entered with the first listing of the id only, so that creating many nodes
    (or the 256 logics of one polyphonic node) does not grow the registry.
*/
class no_mod_normalisation
{
public:
    no_mod_normalisation (const juce::Identifier& nodeId, const juce::StringArray& unscaledParameterNames)
    {
        if (NodePropertyRegistry::hasProperty (nodeId, "UseUnnormalisedModulation"))
            return;

        NodePropertyRegistry::addNodeWithProperty (nodeId, "UseUnnormalisedModulation");

        for (const auto& name : unscaledParameterNames)
            NodePropertyRegistry::addUnscaledParameter (nodeId, name);
    }

    virtual ~no_mod_normalisation() = default;

    no_mod_normalisation (const no_mod_normalisation&) = default;
    no_mod_normalisation& operator= (const no_mod_normalisation&) = default;
};

} // namespace vantra::control::pimpl
