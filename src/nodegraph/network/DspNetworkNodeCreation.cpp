#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkHelpers.h"
#include "nodegraph/routing/GlobalRoutingManager.h"

#include "frontend/controller/MainController.h"
#include "update/PresetHandler.h"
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

/*  The network's node creation: from trees, paths and JSON, the failures it reports, and
    clearing or deleting the nodes it no longer uses.
*/

namespace vantra
{

//==============================================================================
NodeBase* DspNetwork::createFromValueTree (bool polyphonicVariant, const juce::ValueTree& nodeTree, bool forceCreate)
{
    juce::StringArray usedIds;
    return createNode (polyphonicVariant, nodeTree, forceCreate, usedIds);
}

NodeBase* DspNetwork::createNode (bool polyphonicVariant, const juce::ValueTree& nodeTree, bool forceCreate, juce::StringArray& usedIds)
{
    if (! nodeTree.isValid())
        return nullptr;

    const auto id = nodeTree.getProperty ("ID").toString();

    if (! forceCreate)
        if (auto* existing = getNodeForValueTree (nodeTree))
            return existing;

    if (! forceCreate && id.isNotEmpty())
        if (auto* existing = getNodeWithId (id))
            return existing;

    // Children first: a container finds its children's nodes when it builds its list.
    for (const auto& child : nodeTree.getChildWithName ("Nodes"))
    {
        if (getNodeForValueTree (child) != nullptr)
            continue;

        auto* created = createNode (polyphonicVariant, child, forceCreate, usedIds);

        if (created == nullptr)
            reportCreationFailure (nodeTree, child);
        else if (auto* h = currentNodeHolder.get())
            h->addToNodeList (created);
    }

    juce::Array<juce::WeakReference<NodeFactory>> list;

    for (auto* f : factories)
        list.add (f);

    juce::String error;
    auto created = NodeFactory::createNode (list, this, nodeTree, polyphonic && polyphonicVariant, error);

    if (created == nullptr)
    {
        lastCreationError = error;
        return nullptr;
    }

    NodeBase::Ptr node (created.release());

    // A prepared network prepares the new node at once; a failure becomes one of its errors
    // and the node is built all the same.
    if (isPrepared())
    {
        try
        {
            // The node's voice state is set up for every voice, not only for the one that the
            // audio thread renders meanwhile.
            const brel::Types::PolyHandler::ScopedAllVoiceSetter allVoices (currentSpecs.voiceIndex);
            node->prepare (currentSpecs);
        }
        catch (const Error& e)
        {
            addError (node.get(), e);
        }
    }

    if (auto* h = currentNodeHolder.get())
    {
        // A holder's node keeps its id and stays out of the network's own list.
        h->addToNodeList (node.get());
    }
    else
    {
        if (root != nullptr)
        {
            const auto uniqueId = makeUniqueId (id, usedIds);

            if (uniqueId != id)
                juce::ValueTree (nodeTree).setProperty ("ID", uniqueId, node->getUndoManager());
        }

        if (! nodes.contains (node.get()))
            nodes.add (node);
    }

    if (! loading)
        sortNodeList();

    lastCreationError = {};
    return node.get();
}

void DspNetwork::reportCreationFailure (const juce::ValueTree& parentTree, const juce::ValueTree& failedChild)
{
    // The text names the container that is being built and the factory path that no factory
    // knows (the failed child's, not the container's own); the list keeps the failed child's
    // id beside it.
    const auto text = "Error at node `" + parentTree["ID"].toString() + "`:  \n> Can't create node with factory path `"
                      + failedChild["FactoryPath"].toString() + "`";

    creationErrors.add ({ failedChild["ID"].toString(), text });
    lastCreationError = text;

    // A build on another thread (a script's) shows no box.
    if (juce::MessageManager::existsAndIsCurrentThread())
        kobu::PresetHandler::showMessageWindow ("Error", text, kobu::PresetHandler::Error);
}

void DspNetwork::addParameterListError (const juce::String& nodeId, const juce::String& message)
{
    parameterListErrors.add ({ nodeId, message });
}

NodeBase* DspNetwork::create (const juce::String& path, juce::String id)
{
    if (id.isEmpty())
    {
        // The node type's name ("chain" of "container.chain"); a path without a family is
        // its own name.
        const auto typeName = path.containsChar ('.') ? path.fromFirstOccurrenceOf (".", false, false) : path;
        juce::StringArray used;
        id = makeUniqueId (typeName, used);
    }

    if (auto* existing = getNodeWithId (id))
        return existing;

    // The id comes first, as in every stored network.
    juce::ValueTree tree ("Node", { { "ID", id }, { "FactoryPath", path } });
    return createFromValueTree (true, tree);
}

juce::Array<juce::WeakReference<NodeBase>> DspNetwork::getListOfUsedNodes() const
{
    juce::Array<juce::WeakReference<NodeBase>> list;

    if (root == nullptr)
        return list;

    const auto rootTree = root->getValueTree();

    for (auto* n : nodes)
        if (n == root.get() || n->getValueTree().isAChildOf (rootTree))
            list.add (n);

    return list;
}

NodeBase* DspNetwork::createAndAdd (const juce::String& path, const juce::String& id, const juce::var& parent)
{
    auto* node = create (path, id);

    if (node != nullptr)
        node->setParent (parent, -1);

    return node;
}

juce::var DspNetwork::createFromJSON (const juce::var& data, const juce::var& parent)
{
    return createFromJSONAtDepth (data, parent, 0);
}

juce::var DspNetwork::createFromJSONAtDepth (const juce::var& data, const juce::var& parent, int depth)
{
    if (! data.isObject())
        return false;

    if (depth > maxNodeDepth)
        return {};

    const auto path = data.getProperty ("FactoryPath", {}).toString();
    auto* node = createAndAdd (path, data.getProperty ("ID", {}).toString(), parent);

    if (node == nullptr)
    {
        reportScriptCreationFailure (path);
        return {};
    }

    if (data.hasProperty ("Nodes"))
    {
        if (auto* children = data.getProperty ("Nodes", {}).getArray())
            for (const auto& child : *children)
                if (! createFromJSONAtDepth (child, juce::var (node), depth + 1).isObject())
                    return {};
    }

    return juce::var (node);
}

void DspNetwork::clear (bool removeNodesFromSignalChain, bool removeUnusedNodes)
{
    auto* um = getUndoManager();

    if (removeNodesFromSignalChain)
    {
        auto rootTree = getRootTree();
        rootTree.getOrCreateChildWithName ("Nodes", um).removeAllChildren (um);
        rootTree.getOrCreateChildWithName ("Parameters", um).removeAllChildren (um);
    }

    if (! removeUnusedNodes)
        return;

    // The audio thread never waits for the lock and never frees, and the node list is the
    // message thread's to change: it only asks, and the message thread deletes.
    if (isOnAudioThread())
    {
        unusedNodeRelease.triggerAsyncUpdate();
        return;
    }

    releaseUnusedNodes();
}

bool DspNetwork::isOnAudioThread() const noexcept
{
    auto* h = holder.get();
    auto* mc = h != nullptr ? h->getMainController() : nullptr;
    return mc != nullptr && mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId());
}

void DspNetwork::releaseUnusedNodes()
{
    for (int i = nodes.size(); --i >= 0;)
    {
        // A node that goes may take others with it.
        if (i >= nodes.size())
            continue;

        auto* n = nodes.getObjectPointerUnchecked (i);

        if (n != root.get() && ! Parameter::isInNetworkTree (n->getValueTree()))
            deleteUnderMessageLock (n);
    }
}

void DspNetwork::deleteUnderMessageLock (NodeBase* node)
{
    // The graph editor reads the node list and paints the nodes on the message thread: a node
    // leaves the list and goes while no paint can reach it.
    const auto takeOut = [this, node] { nodes.removeAndReturn (nodes.indexOf (node)); };

    // The message thread, or a thread that holds the lock already, deletes at once; so does a
    // program without a message manager, which has no editor.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm == nullptr || mm->currentThreadHasLockedMessageManager())
    {
        takeOut();
        return;
    }

    // A thread that is asked to stop while it waits gives up: the node stays in the list, and
    // the message thread lets it go.
    auto* thread = juce::Thread::getCurrentThread();

    for (;;)
    {
        const juce::MessageManagerLock lock (thread);

        if (lock.lockWasGained())
        {
            takeOut();
            return;
        }

        if (thread != nullptr && thread->threadShouldExit())
        {
            unusedNodeRelease.triggerAsyncUpdate();
            return;
        }
    }
}

bool DspNetwork::deleteIfUnused (const juce::String& id)
{
    auto* n = getNodeWithId (id);

    if (n == nullptr || n == root.get() || Parameter::isInNetworkTree (n->getValueTree()))
        return false;

    nodes.removeObject (n);
    return true;
}

} // namespace vantra
