#pragma once

#include "frontend/controller/NodePropertyRegistry.h"

namespace vantra::control::pimpl
{

/** Marks a node whose behaviour is chosen by a mode class (a template argument in a compiled
    network, a "Mode" property in an interpreted one). Constructing one lists the node id under
    "HasModeTemplateArgument" and records the namespace of its mode classes.
*/
class templated_mode
{
public:
    templated_mode (const juce::Identifier& nodeId, const juce::String& modeNamespace)
    {
        NodePropertyRegistry::addNodeWithProperty (nodeId, "HasModeTemplateArgument");
        NodePropertyRegistry::setModeNamespace (nodeId, modeNamespace);
    }

    virtual ~templated_mode() = default;

    templated_mode (const templated_mode&) = default;
    templated_mode& operator= (const templated_mode&) = default;
};

} // namespace vantra::control::pimpl
