#pragma once

#include "frontend/controller/NodePropertyRegistry.h"

namespace vantra::control::pimpl
{

/** Marks a control node whose output sends raw values: its targets take them unchanged
    rather than as a position in their range. Constructing one lists the node id under
    "UseUnnormalisedModulation" and enters the named parameters as unscaled parameters of the
    node, which take their values without range conversion.

    Creating many nodes (or the 256 logics of one polyphonic node) enters each name once: the
    registry keeps no duplicates.
*/
class no_mod_normalisation
{
public:
    no_mod_normalisation (const juce::Identifier& nodeId, const juce::StringArray& unscaledParameterNames)
    {
        NodePropertyRegistry::addNodeWithProperty (nodeId, "UseUnnormalisedModulation");

        for (const auto& name : unscaledParameterNames)
            NodePropertyRegistry::addUnscaledParameter (nodeId, name);
    }

    virtual ~no_mod_normalisation() = default;

    no_mod_normalisation (const no_mod_normalisation&) = default;
    no_mod_normalisation& operator= (const no_mod_normalisation&) = default;
};

} // namespace vantra::control::pimpl
