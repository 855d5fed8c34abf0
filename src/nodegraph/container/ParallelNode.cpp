/*
 * Answers the child walk and the modulation connection with the shared container helpers, so the
 * derived parallel containers need no versions of their own.
 */
#include "nodegraph/container/ParallelNode.h"

namespace vantra
{

ParallelNode::ParallelNode (DspNetwork* network, juce::ValueTree nodeTree)
    : NodeBase (network, std::move (nodeTree))
{
}

ParallelNode::~ParallelNode() = default;

bool ParallelNode::forEach (const std::function<bool (juce::WeakReference<NodeBase>)>& f)
{
    return forEachInContainer (f);
}

juce::var ParallelNode::addModulationConnection (const juce::var& source, Parameter* target)
{
    return addContainerModulationConnection (source, target);
}

} // namespace vantra
