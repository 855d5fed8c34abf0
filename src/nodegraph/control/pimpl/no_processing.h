#pragma once

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/core/PrepareSpecs.h"

namespace vantra::control::pimpl
{

/** Marks a control node that takes no part in the signal path: it acts only in its parameter
    callbacks. Constructing one lists the node id under "OutsideSignalPath".

    The node's processing calls, initialise() and prepare() do nothing unless the node gives
    its own.
*/
class no_processing
{
public:
    explicit no_processing (const juce::Identifier& nodeId)
    {
        NodePropertyRegistry::addNodeWithProperty (nodeId, "OutsideSignalPath");
    }

    virtual ~no_processing() = default;

    virtual void initialise (void* ownerNode)       { juce::ignoreUnused (ownerNode); }
    virtual void prepare (PrepareSpecs specs)       { juce::ignoreUnused (specs); }

    void reset() noexcept                           {}

    template <typename PD>
    void process (PD&) noexcept                     {}

    template <typename FD>
    void processFrame (FD&) noexcept                {}
};

} // namespace vantra::control::pimpl
