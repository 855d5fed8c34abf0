#include "nodegraph/interpreted/ModulationSourceNode.h"

#include "nodegraph/network/DspNetwork.h"

namespace vantra
{

ModulationSourceNode::ModulationSourceNode (DspNetwork* network, juce::ValueTree nodeTree)
    : WrapperNode (network, nodeTree),
      ConnectionSourceManager (network, {})
{
}

ModulationSourceNode::~ModulationSourceNode() = default;

void ModulationSourceNode::initModulationTargets()
{
    auto tree = getValueTree();

    if (tree.getChildWithName ("SwitchTargets").isValid())
        return;

    setConnectionTree (tree.getOrCreateChildWithName ("ModulationTargets", getUndoManager()));
    initConnectionSourceListeners();
}

void ModulationSourceNode::rebuildModulationConnections()
{
    if (! prepareWasCalled)
        return;

    // A node made by a creator that did not start following its targets does it now (the
    // start rebuilds once more).
    if (! getConnectionTree().isValid() && ! getValueTree().getChildWithName ("SwitchTargets").isValid())
    {
        initModulationTargets();
        return;
    }

    auto* holder = getParameterHolder();
    auto list = getConnectionTree();

    if (holder == nullptr || ! list.isValid())
        return;

    auto p = createParameterFromConnections (getRootNetwork(), this, list, usesScaledConnections());

    // Without connections, only a target this node installed is taken away: one that its
    // owner connected by other means stays.
    if (p == nullptr && holder->getTarget() != installedTarget)
        return;

    // The holder learns the node of the first connected parameter as well (a clone output
    // finds the clone container above it).
    auto* network = getRootNetwork();
    NodeBase* firstTarget = nullptr;

    if (network != nullptr && list.getNumChildren() > 0)
        firstTarget = network->getNodeForValueTree (findTargetNodeTree (*network, list.getChild (0)));

    holder->setParameter (firstTarget, p.get());
    installedTarget = holder->getTarget();
}

juce::var ModulationSourceNode::addModulationConnection (const juce::var& source, Parameter* target)
{
    if (target == nullptr)
        return {};

    if (getValueTree().getChildWithName ("SwitchTargets").isValid())
        return WrapperNode::addModulationConnection (source, target);

    if (! getConnectionTree().isValid())
        initModulationTargets();

    return addConnectionTo (*target);
}

} // namespace vantra
