/*
 * Finds ids that no node of the network has yet, for new nodes and for copied trees. makeUniqueId
 * counts up a number at the end of an id and records its pick in a list that the caller passes on,
 * so a later call with that list does not pick it again. cloneValueTreeWithNewIds uses this on a
 * detached copy and can then let changeNodeId point the copy's connections at the new ids.
 */
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkHelpers.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include "frontend/controller/MainController.h"
#include "nodegraph/analyse/Factory.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/container/NodeContainerFactory.h"
#include "nodegraph/control/Factory.h"
#include "nodegraph/core/Factory.h"
#include "nodegraph/dynamics/Factory.h"
#include "nodegraph/envelope/Factory.h"
#include "nodegraph/filters/Factory.h"
#include "nodegraph/fx/Factory.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/jdsp/Factory.h"
#include "nodegraph/math/Factory.h"
#include "nodegraph/network/DynamicParameterModulationProperties.h"
#include "nodegraph/routing/Factory.h"

#include <algorithm>
#include <optional>

/*  The network's node ids: unique ids for new nodes, cloned trees with fresh ids, and changing
    a node's id throughout a tree.
*/

namespace vantra
{

//==============================================================================
juce::String DspNetwork::makeUniqueId (const juce::String& id, juce::StringArray& usedIds) const
{
    // Without a root nothing is renamed: the id comes back as it is, taken or not.
    if (root == nullptr)
    {
        usedIds.add (id);
        return id;
    }

    if (getNodeWithId (id) == nullptr)
        return id;

    // The id gain7 splits into gain and 7, so gain8 is tried first; gain has no number, counts
    // from 0 and gives gain1. With 64 bits, n + 1 does not overflow when the trailing number is
    // the largest int.
    const juce::int64 n = id.getTrailingIntValue();
    const auto base = n != 0 ? id.upToLastOccurrenceOf (juce::String (n), false, false) : id;

    // One of the next (number of nodes + number of used ids + 1) candidates is free.
    const juce::int64 limit = n + nodes.size() + usedIds.size() + 2;

    for (juce::int64 k = n + 1; k <= limit; ++k)
    {
        const auto candidate = base + juce::String (k);

        if (getNodeWithId (candidate) == nullptr && ! usedIds.contains (candidate))
        {
            usedIds.add (candidate);
            return candidate;
        }
    }

    return id;
}

juce::ValueTree DspNetwork::cloneValueTreeWithNewIds (const juce::ValueTree& tree, juce::Array<IdChange>& changes, bool followReferences) const
{
    auto copy = tree.createCopy();

    NetworkHelpers::visitTrees (copy, [] (juce::ValueTree& t)
    {
        if ((bool) t.getProperty ("Automated", false))
            t.removeProperty ("Automated", nullptr);
    });

    // Besides the ids of existing nodes this takes in the new ids already in changes, whose trees
    // may have no nodes yet. With gain and gain1 in the network, a copied gain becomes gain2.
    juce::StringArray used;

    for (auto* n : nodes)
        used.add (n->getValueTree()["ID"].toString());

    for (const auto& c : changes)
        used.add (c.newId);

    NetworkHelpers::visitTrees (copy, [&] (juce::ValueTree& t)
    {
        if (! t.hasType ("Node"))
            return;

        const auto oldId = t["ID"].toString();

        if (getNodeWithId (oldId) != nullptr)
        {
            const auto newId = makeUniqueId (oldId, used);
            changes.add ({ oldId, newId });
            t.setProperty ("ID", newId, nullptr);
        }
    });

    if (followReferences)
        for (const auto& c : changes)
            changeNodeId (copy, c.oldId, c.newId, nullptr);

    return copy;
}

// Rewrites references only: the ID of the node itself is the caller's to set, as the clone above
// does.
void DspNetwork::changeNodeId (juce::ValueTree& tree, const juce::String& oldId, const juce::String& newId, juce::UndoManager* um)
{
    NetworkHelpers::visitTrees (tree, [&] (juce::ValueTree& t)
    {
        if ((t.hasType ("Connection") || t.hasType ("ModulationTarget") || t.hasType ("SwitchTarget"))
            && t["NodeId"].toString() == oldId)
            t.setProperty ("NodeId", newId, um);
    });

    NetworkHelpers::visitTrees (tree, [&] (juce::ValueTree& t)
    {
        if (t.hasType ("Property") && t["ID"].toString() == "Connection" && t["Value"].toString() == oldId)
            t.setProperty ("Value", newId, um);
    });
}

} // namespace vantra
