/*
 * Finds the nodes that share a local cable name and turns a direct connection into such a cable.
 * Nodes belong together through the value of their "LocalId" property alone, so the lookups walk
 * the value tree instead of keeping a list. replaceConnection() chooses a scaled or an unscaled
 * cable, adds a sender if the name is new, puts a receiver before the target and gives it the old
 * connection. The "_v" in a name from getProposedName() is what it swaps to form the ids of the
 * two nodes.
 */
#include "nodegraph/routing/LocalCableHelpers.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/interpreted/ModulationSourceNode.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "update/ValueTreeHelpers.h"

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
            // The property lies somewhere below its node, so the search climbs to the nearest
            // Node; a property outside any node is ignored.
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
        // ValueTrees are equal when they refer to the same shared object, so a copy of the node's
        // tree would not be left out. An invalid ownTree leaves out nothing, which
        // showAllOccurrences() relies on.
        if (t == ownTree)
            continue;

        if (auto* n = network->getNodeForValueTree (t))
            nodes.addIfNotAlreadyThere (n);
    }

    return nodes;
}

void LocalCableHelpers::showAllOccurrences (DspNetwork& network, const juce::String& id)
{
    const auto list = getListOfConnectedNodes (&network, {}, id);
    network.deselectAll();

    for (const auto& weak : list)
    {
        auto* n = weak.get();

        if (n == nullptr)
            continue;

        kobu::valuetree::Helpers::forEachParent (n->getValueTree(), [&network] (juce::ValueTree& t)
        {
            if (t.hasType ("Node") && (bool) t["Folded"])
                t.setProperty ("Folded", false, network.getUndoManager());

            return false;
        });

        DspNetwork::SelectionModifiers add;
        add.shift = true;
        network.addToSelection (n, add);
    }
}

namespace
{
    /** Where a connection lives: 0 a container parameter, 1 a modulation output, 2 one output
        of a node with several, -1 elsewhere (by the type of the list's parent).
    */
    int getConnectionKind (const juce::ValueTree& connection)
    {
        // The connection's parent is the list and the list's parent the owner: for a connection in
        // a node's "ModulationTargets" that is the "Node", hence 1.
        const auto owner = connection.getParent().getParent();
        const juce::StringArray kinds { "Parameter", "Node", "SwitchTarget" };
        return owner.isValid() ? kinds.indexOf (owner.getType().toString()) : -1;
    }

    bool rangesAreEqual (const ParameterRange& a, const ParameterRange& b)
    {
        return a.range.start == b.range.start && a.range.end == b.range.end && a.range.interval == b.range.interval
            && a.range.skew == b.range.skew && a.inverted == b.inverted;
    }

    // Gives the first match, as returning true ends the walk, or an invalid tree if there is none.
    // A parameter's grandparent is its node.
    juce::ValueTree findTargetParameter (const juce::ValueTree& networkTree, const juce::String& nodeId, const juce::String& parameterId)
    {
        juce::ValueTree found;

        kobu::valuetree::Helpers::forEach (networkTree, [&] (juce::ValueTree& t)
        {
            if (t.hasType ("Parameter") && t["ID"].toString() == parameterId
                && t.getParent().getParent()["ID"].toString() == nodeId)
            {
                found = t;
                return true;
            }

            return false;
        });

        return found;
    }

    // Needs no undo manager, because the tree is not yet part of the network; adding it there is
    // the step to be undone.
    juce::ValueTree makeCableTree (const juce::String& id, const juce::String& path, const juce::String& name, const juce::ValueTree& parameters)
    {
        juce::ValueTree node ("Node", { { "ID", id }, { "FactoryPath", path } });
        juce::ValueTree properties ("Properties");
        properties.appendChild (juce::ValueTree ("Property", { { "ID", "LocalId" }, { "Value", name } }), nullptr);
        node.appendChild (properties, nullptr);
        node.appendChild (parameters, nullptr);
        node.appendChild (juce::ValueTree ("ModulationTargets"), nullptr);
        return node;
    }
} // namespace

// For a node "split", a connection of its parameter "Mix" gives "split_Mix_v", one of its
// modulation output "split_mod_v", and one in its second switch target "splitmulti_1_v".
juce::String LocalCableHelpers::getProposedName (const juce::ValueTree& connection)
{
    const auto source = kobu::valuetree::Helpers::findParentWithType (connection, "Node");
    const auto owner = connection.getParent().getParent();
    auto name = source["ID"].toString();

    switch (getConnectionKind (connection))
    {
        case 0:  return name + "_" + owner["ID"].toString() + "_v";
        case 1:  return name + "_mod_v";
        case 2:  return name + "multi_" + juce::String (owner.getParent().indexOf (owner)) + "_v";
        default: return name;
    }
}

// Returns false for a blank name, an invalid connection, or a source or target parameter that
// cannot be found. These checks come before the undo transaction is opened and the connection is
// touched.
bool LocalCableHelpers::replaceConnection (DspNetwork& network, juce::ValueTree connection, const juce::String& name)
{
    network.clear (false, true);

    if (name.trim().isEmpty() || ! connection.isValid())
        return false;

    const auto targetNodeId = connection["NodeId"].toString();
    const auto targetParameterId = connection["ParameterId"].toString();
    auto sourceTree = kobu::valuetree::Helpers::findParentWithType (connection, "Node");
    const int kind = getConnectionKind (connection);
    const auto owner = connection.getParent().getParent();

    const auto targetParameter = findTargetParameter (network.getValueTree(), targetNodeId, targetParameterId);

    if (! targetParameter.isValid() || ! sourceTree.isValid())
        return false;

    bool unscaled = false;

    if (kind != 0)
    {
        if (auto* mod = dynamic_cast<ModulationSourceNode*> (network.getNodeForValueTree (sourceTree)))
            unscaled = ! mod->isNormalisedModulation();
    }
    else
    {
        const auto sourceRange = RangeHelpers::getDoubleRange (owner);
        const auto targetRange = RangeHelpers::getDoubleRange (targetParameter);
        const bool unitSource = sourceRange.range.start == 0.0 && sourceRange.range.end == 1.0
                             && sourceRange.range.skew == 1.0 && ! sourceRange.inverted;
        // A source parameter of 20...20000 on a target with the identical range can pass its plain
        // value, so the cable is unscaled. A 0...1 source, or one of 0...10 on a target of 0...5,
        // takes the scaled cable.
        unscaled = ! unitSource && rangesAreEqual (sourceRange, targetRange);
    }

    // Has to be asked before the insertions, as the new receiver carries the same name. When a
    // node already uses the name, only a receiver is added and the source gets no new connection.
    const bool makeSender = getListOfConnectedNodeTrees (network.getValueTree(), name).isEmpty();
    auto* um = network.getUndoManager();

    if (um != nullptr)
        um->beginNewTransaction();

    const juce::String path = unscaled ? "routing.local_cable_unscaled" : "routing.local_cable";

    juce::ValueTree parameters ("Parameters");
    // Works on a copy, so the target stays as it is. The copy keeps the target's range for an
    // unscaled cable; a scaled one gets the default range below.
    auto valueParameter = targetParameter.createCopy();
    valueParameter.setProperty ("ID", "Value", nullptr);

    if (! unscaled)
        RangeHelpers::storeDoubleRange (valueParameter, ParameterRange(), nullptr);

    parameters.appendChild (valueParameter, nullptr);
    auto receiverParameters = parameters.createCopy();
    // No connection is made to the receiver's value parameter, so it drops the flag that came with
    // the copy from the target.
    receiverParameters.getChild (0).removeProperty ("Automated", nullptr);

    // The name "osc_mod_v" gives the ids "osc_mod_source" and "osc_mod_target".
    auto sender = makeCableTree (name.replace ("_v", "_source"), path, name, parameters);
    auto receiver = makeCableTree (name.replace ("_v", "_target"), path, name, receiverParameters);

    auto connectionList = connection.getParent();
    // The copy keeps the target's node and parameter ids, so it can be hung onto the receiver at
    // the end.
    const auto removed = connection.createCopy();
    connectionList.removeChild (connection, um);

    if (makeSender)
    {
        network.createFromValueTree (false, sender, true);

        // A container with the source parameter takes the sender as its first child; any other
        // source gets it as its next sibling.
        if (kind == 0)
            sourceTree.getOrCreateChildWithName ("Nodes", um).addChild (sender, 0, um);
        else
        {
            auto list = sourceTree.getParent();
            list.addChild (sender, list.indexOf (sourceTree) + 1, um);
        }
    }

    network.createFromValueTree (false, receiver, true);

    // The receiver goes in front of the target node (the owner of the target parameter).
    const auto targetTree = targetParameter.getParent().getParent();
    // The index is read after the sender went in. With the source at 0 and the target at 1 of one
    // list, the sender takes 1 and the target moves to 2, so the receiver goes in at 2: source,
    // sender, receiver, target.
    auto targetList = targetTree.getParent();
    targetList.addChild (receiver, targetList.indexOf (targetTree), um);

    // The source now drives the sender, through the list the old connection came from.
    if (makeSender && kind >= 0)
        connectionList.appendChild (juce::ValueTree ("Connection", { { "NodeId", sender["ID"] }, { "ParameterId", "Value" } }), um);

    // From here on the receiver drives the original target parameter.
    receiver.getChildWithName ("ModulationTargets").appendChild (removed, um);
    return true;
}

juce::StringArray LocalCableHelpers::getListOfLocalVariableNames (const juce::ValueTree& tree)
{
    juce::StringArray names;

    kobu::valuetree::Helpers::forEach (tree, [&] (juce::ValueTree& t)
    {
        if (t.hasType ("Property") && t["ID"].toString() == "LocalId")
            names.addIfNotAlreadyThere (t["Value"].toString());

        return false;
    });

    names.sortNatural();

    // Runs backwards, because removing an entry shifts those after it.
    for (int i = names.size(); --i >= 0;)
        if (names[i].trim().isEmpty())
            names.remove (i);

    return names;
}

} // namespace vantra::routing
