#include "nodegraph/container/NodeContainerFactory.h"

#include "nodegraph/container/ChainNode.h"
#include "nodegraph/container/MultiChannelNode.h"
#include "nodegraph/container/SplitNode.h"

namespace vantra
{

NodeContainerFactory::NodeContainerFactory (DspNetwork* network)
    : NodeFactory (network)
{
    registerNode ("chain", ChainNode::createNode);
    registerNode ("split", SplitNode::createNode);
    registerNode ("multi", MultiChannelNode::createNode);
}

juce::Identifier NodeContainerFactory::getId() const
{
    static const juce::Identifier id ("container");
    return id;
}

} // namespace vantra
