#include "nodegraph/core/Factory.h"

#include "nodegraph/core/fix_delay.h"
#include "nodegraph/core/gain.h"
#include "nodegraph/core/oscillator.h"
#include "nodegraph/core/peak.h"
#include "nodegraph/core/smoother.h"
#include "nodegraph/interpreted/InterpretedModNode.h"
#include "nodegraph/interpreted/InterpretedNode.h"

namespace vantra::core
{

Factory::Factory (DspNetwork* network)
    : NodeFactory (network)
{
    using M = InterpretedModNode;

    registerNode ("fix_delay", InterpretedNode::createNode<fix_delay>);
    registerNode ("gain", InterpretedNode::createNode<gain<1>>, InterpretedNode::createNode<gain<256>>);
    registerNode ("smoother", InterpretedNode::createNode<smoother<1>>, InterpretedNode::createNode<smoother<256>>);
    registerNode ("peak", M::createModulationSource<peak, true>);
    registerNode ("peak_unscaled", M::createModulationSource<peak_unscaled, false>);
    registerNode ("oscillator", InterpretedNode::createNode<oscillator<1>>, InterpretedNode::createNode<oscillator<256>>);
}

juce::Identifier Factory::getId() const
{
    static const juce::Identifier id ("core");
    return id;
}

} // namespace vantra::core
