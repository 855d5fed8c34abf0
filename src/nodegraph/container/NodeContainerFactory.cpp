#include "nodegraph/container/NodeContainerFactory.h"

#include "nodegraph/container/ChainNode.h"

namespace vantra
{

NodeContainerFactory::NodeContainerFactory (DspNetwork* network)
    : NodeFactory (network)
{
    registerNode ("chain", ChainNode::createNode);
}

juce::Identifier NodeContainerFactory::getId() const
{
    static const juce::Identifier id ("container");
    return id;
}

} // namespace vantra
