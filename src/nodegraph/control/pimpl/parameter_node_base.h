#pragma once

#include "frontend/controller/NodePropertyRegistry.h"

namespace vantra::control::pimpl
{

/** The output of a control node: one P (a dynamic_base_holder in a network that runs from its
    description, a fixed connection in a compiled one) through which the node sends its value.

    Constructing one lists the node id under "IsControlNode".
*/
template <typename P>
class parameter_node_base
{
public:
    explicit parameter_node_base (const juce::Identifier& nodeId)
    {
        NodePropertyRegistry::addNodeWithProperty (nodeId, "IsControlNode");
    }

    virtual ~parameter_node_base() = default;

    P& getParameter() noexcept                  { return p; }
    const P& getParameter() const noexcept      { return p; }

    P p;
};

} // namespace vantra::control::pimpl
