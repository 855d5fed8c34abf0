/*
 * Sets up the base that serial containers share: it attaches the layout property to its node and
 * hands child iteration and modulation connections to the container part.
 */
#include "nodegraph/container/SerialNode.h"

namespace vantra
{

SerialNode::SerialNode (DspNetwork* network, juce::ValueTree nodeTree)
    : NodeBase (network, std::move (nodeTree))
{
    isVertical.initialise (this);
}

SerialNode::~SerialNode() = default;

bool SerialNode::forEach (const std::function<bool (juce::WeakReference<NodeBase>)>& f)
{
    return forEachInContainer (f);
}

juce::var SerialNode::addModulationConnection (const juce::var& source, Parameter* target)
{
    return addContainerModulationConnection (source, target);
}

} // namespace vantra
