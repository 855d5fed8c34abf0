#include "nodegraph/fx/Factory.h"

#include "nodegraph/fx/reverb.h"
#include "nodegraph/interpreted/InterpretedNode.h"
#include "nodegraph/wrap/illegal_poly.h"

namespace vantra::fx
{

Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    registerNode ("reverb", InterpretedNode::createNode<reverb>, InterpretedNode::createNode<wrap::illegal_poly<reverb>>);
}

juce::Identifier Factory::getId() const
{
    static const juce::Identifier id ("fx");
    return id;
}

} // namespace vantra::fx
