/*
 * Puts a node into a container, either by id or factory path or from clipboard text. Both routes
 * first get the network from the container, then obtain a node object, and end in the same helper,
 * which sets the parent and replaces the selection. Checks that can fail come before that last
 * step, so the helper has no failure path.
 */
#include "nodegraph/ui/NodeInsertion.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ui/NodeClipboard.h"

namespace vantra
{

namespace
{
    DspNetwork* getContainerNetwork (NodeBase* container)
    {
        // The cast also yields null for a null pointer, so a missing container and a node that
        // cannot hold children are both refused here.
        if (dynamic_cast<NodeContainer*> (container) == nullptr)
            return nullptr;

        return container->getRootNetwork();
    }

    void insertAndSelect (DspNetwork& network, NodeBase& container, int index, NodeBase& node)
    {
        node.setParent (juce::var (&container), index);
        network.deselectAll();
        network.addToSelection (&node, {});
    }
} // namespace

juce::Result NodeInsertion::addNode (NodeBase* container, int index, const juce::String& pathOrId)
{
    if (pathOrId.isEmpty())
        return juce::Result::fail ("Nothing to insert");

    auto* network = getContainerNetwork (container);

    if (network == nullptr)
        return juce::Result::fail ("The container is gone");

    // Existing nodes are looked up first, so an id in use wins over a factory path with the same
    // text.
    auto* node = dynamic_cast<NodeBase*> (network->get (pathOrId).getObject());

    if (node == nullptr)
        node = network->create (pathOrId, {});

    if (node == nullptr)
        return juce::Result::fail (network->getLastCreationError().isNotEmpty() ? network->getLastCreationError()
                                                                                : "Can't create " + pathOrId);

    // The tree cannot take a node into itself: the move would take it out and lose it.
    if (node == network->getRootNode() || node == container || container->getValueTree().isAChildOf (node->getValueTree()))
        return juce::Result::fail ("Can't insert " + node->getId() + " into itself");

    insertAndSelect (*network, *container, index, *node);
    return juce::Result::ok();
}

juce::Result NodeInsertion::pasteNode (NodeBase* container, int index, const kobu::TextClipboard& clipboard)
{
    auto* network = getContainerNetwork (container);

    if (network == nullptr)
        return juce::Result::fail ("The container is gone");

    auto tree = NodeClipboard::readTree (clipboard.getText());

    if (! tree.isValid())
        return juce::Result::fail (damagedPasteMessage);

    juce::Array<DspNetwork::IdChange> changes;
    // The ids are replaced while the tree is still detached from the network. The recorded pairs
    // are then applied to the tree so that references to an old id follow, without an undo manager
    // because nothing in the network has changed yet.
    tree = network->cloneValueTreeWithNewIds (tree, changes, false);

    for (const auto& c : changes)
        DspNetwork::changeNodeId (tree, c.oldId, c.newId, nullptr);

    auto* node = network->createFromValueTree (true, tree, true);

    if (node == nullptr)
        return juce::Result::fail (network->getLastCreationError().isNotEmpty() ? network->getLastCreationError()
                                                                                : juce::String (damagedPasteMessage));

    insertAndSelect (*network, *container, index, *node);
    network->runPendingCallbacks();
    return juce::Result::ok();
}

} // namespace vantra
