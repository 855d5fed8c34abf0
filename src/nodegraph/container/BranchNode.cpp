#include "nodegraph/container/BranchNode.h"

#include "nodegraph/network/DspNetwork.h"

#include "nodegraph/parameter/DefinitionBuilder.h"

namespace vantra
{

BranchNode::BranchNode (DspNetwork* network, juce::ValueTree nodeTree)
    : ParallelNode (network, std::move (nodeTree))
{
    initListeners (false);
    initFixedParameters();

    indexListener.setCallback (getValueTree().getOrCreateChildWithName ("Nodes", getUndoManager()), kobu::valuetree::Synchronously,
                               [this] (juce::ValueTree&, bool) { updateIndexRange(); });
}

BranchNode::~BranchNode()
{
    indexListener.cancel();
}

juce::Array<parameter::Definition> BranchNode::createInternalParameterList() const
{
    juce::Array<parameter::Definition> list;
    parameter::DefinitionBuilder<BranchNode> b (*const_cast<BranchNode*> (this), list);
    b.add<0> ("Index", 0.0f, 10.0f, 1.0f, 1.0f, 0.0f);
    return list;
}

void BranchNode::updateIndexRange()
{
    const int numChildren = getValueTree().getOrCreateChildWithName ("Nodes", getUndoManager()).getNumChildren();
    auto* index = getParameter (0);

    if (numChildren <= 1 || index == nullptr)
        return;

    auto tree = index->getTreeWithValue();
    tree.setProperty ("MaxValue", numChildren - 1, getUndoManager());

    if (getParameterValue (0) > (double) (numChildren - 1))
        tree.setProperty ("Value", numChildren - 1, getUndoManager());
}

NodeBase* BranchNode::getSelectedChild() const noexcept
{
    const int index = currentIndex.load (std::memory_order_relaxed);
    return juce::isPositiveAndBelow (index, nodes.size()) ? nodes.getReference (index).get() : nullptr;
}

void BranchNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareContainer (specs);
}

void BranchNode::process (ProcessData& data)
{
    if (isBypassed())
        return;

    // The editor's signal display shows the level entering the branch and leaving the
    // selected child and the branch itself.
    auto* network = getRootNetwork();
    const auto measure = network != nullptr && network->isSignalDisplayEnabled();

    if (measure)
        storeSignalLevels (false, data);

    if (auto* child = getSelectedChild())
    {
        processChild (*child, data, isTimingChildren());

        if (measure)
            child->storeSignalLevels (true, data);
    }

    if (measure)
        storeSignalLevels (true, data);
}

void BranchNode::processFrame (float* frame, int numChannels)
{
    if (auto* child = getSelectedChild())
        child->processFrame (frame, numChannels);
}

void BranchNode::handleKobuEvent (kobu::KobuEvent& e)
{
    if (auto* child = getSelectedChild())
        child->handleKobuEvent (e);
}

void BranchNode::reset()
{
    for (auto& n : nodes)
        if (auto* child = n.get())
            child->reset();
}

} // namespace vantra
