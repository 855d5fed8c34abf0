#include "nodegraph/routing/LocalCableHelpers.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"
#include "ui/update/ValueTreeHelpers.h"

namespace vantra::routing
{

juce::Array<juce::ValueTree> LocalCableHelpers::getListOfConnectedNodeTrees (const juce::ValueTree& root, const juce::String& id)
{
    juce::Array<juce::ValueTree> list;

    if (id.isEmpty())
        return list;

    kobu::valuetree::Helpers::forEach (root, [&] (juce::ValueTree& t)
    {
        if (t.hasType ("Property") && t["ID"].toString() == "LocalId" && t["Value"].toString() == id)
        {
            auto node = kobu::valuetree::Helpers::findParentWithType (t, "Node");

            if (node.isValid())
                list.addIfNotAlreadyThere (node);
        }

        return false;
    });

    return list;
}

juce::Array<juce::WeakReference<NodeBase>> LocalCableHelpers::getListOfConnectedNodes (DspNetwork* network, const juce::ValueTree& ownTree,
                                                                                      const juce::String& id)
{
    juce::Array<juce::WeakReference<NodeBase>> nodes;

    if (network == nullptr)
        return nodes;

    for (const auto& t : getListOfConnectedNodeTrees (network->getValueTree(), id))
    {
        if (t == ownTree)
            continue;

        if (auto* n = network->getNodeForValueTree (t))
            nodes.addIfNotAlreadyThere (n);
    }

    return nodes;
}

} // namespace vantra::routing
