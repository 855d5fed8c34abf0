#pragma once

#include "nodegraph/NodeFactory.h"

namespace vantra
{

/** The node family "container": the interpreted containers, made from their trees (every
    type in the monophonic list; a container is polyphonic through its children). It offers
    "chain", the serial container and root of every network.
*/
class NodeContainerFactory : public NodeFactory
{
public:
    explicit NodeContainerFactory (DspNetwork* network);

    juce::Identifier getId() const override;
};

} // namespace vantra
