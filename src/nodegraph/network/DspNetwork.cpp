#include "nodegraph/network/DspNetwork.h"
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

namespace vantra
{

namespace NetworkHelpers
{
    /** The root and every node tree below it, depth first, each before its children. */
    void collectNodeTrees (const juce::ValueTree& nodeTree, juce::Array<juce::ValueTree>& result, int depth = 0)
    {
        if (! nodeTree.isValid() || depth > 256)
            return;

        result.add (nodeTree);

        for (const auto& child : nodeTree.getChildWithName ("Nodes"))
            collectNodeTrees (child, result, depth + 1);
    }

    template <typename F>
    void visitTrees (juce::ValueTree tree, F&& f)
    {
        f (tree);

        for (auto child : tree)
            visitTrees (child, f);
    }

    juce::var toVar (juce::ReferenceCountedObject* o)
    {
        return o != nullptr ? juce::var (o) : juce::var();
    }
} // namespace NetworkHelpers

//==============================================================================
DspNetwork::DspNetwork (juce::ValueTree tree, Holder* h, bool isPoly)
    : networkTree (std::move (tree)),
      holder (h),
      polyphonic (isPoly),
      errorHandler (std::make_unique<ErrorHandler>())
{
    networkId = networkTree.getProperty ("ID").toString();
    createdWithHolder = h != nullptr;

    writeNetworkDefaults();

    currentSpecs.tempoSyncer = &tempoSyncer;
    tempoSyncer.setPublicModSlot (&publicModSlot);

    // The tempo source measures the host position on the controller's clock and follows the
    // controller's tempo.
    if (auto* hh = holder.get())
    {
        if (auto* mc = hh->getMainController())
        {
            tempoSyncer.measurePositionOnClock (mc);
            mc->addTempoListener (&tempoSyncer);
        }
    }

    addFactories();

    if (! getRootTree().isValid())
        networkTree.appendChild (juce::ValueTree ("Node", { { "FactoryPath", "container.chain" }, { "ID", networkId } }), nullptr);

    {
        const juce::ScopedValueSetter<bool> svs (loading, true);
        juce::StringArray usedIds;
        root = createNode (true, getRootTree(), true, usedIds);
    }

    if (root == nullptr)
    {
        const auto rootId = getRootTree()["ID"].toString();
        const auto reason = lastCreationError.isNotEmpty() ? lastCreationError
                                                           : "Can't create node with factory path `" + getRootTree()["FactoryPath"].toString() + "`";
        creationErrors.add ({ rootId, "Can't create the root node `" + rootId + "`:  \n> " + reason });
    }

    sortNodeList();

    rootIdListener.setCallback (getRootTree(), { juce::Identifier ("ID") }, kobu::valuetree::Asynchronously,
                                [this] (const juce::Identifier&, const juce::var& v) { rootIdChanged (v); });

    registerScriptMethods();

    nodeListListener.setParentTypes ({ juce::Identifier ("Nodes") });
    nodeListListener.setCallback (networkTree, kobu::valuetree::Synchronously, [this] (juce::ValueTree& child, bool wasAdded)
    {
        if (! wasAdded && child.hasType ("Node"))
            nodeTreeRemoved (child);

        if (! loading)
            sortNodeList();
    });

    runPendingCallbacks();

    modulationProperties = std::make_unique<DynamicParameterModulationProperties> (*this);
    modulationProperties->init();

    getRootTree().getOrCreateChildWithName ("Parameters", getUndoManager());
}

DspNetwork::~DspNetwork()
{
    modulationProperties = nullptr;
    stopTimer();

    rootIdListener.cancel();
    nodeListListener.cancel();

    root = nullptr;

    // Nodes go before the factories (a node may tell its factory that it dies), the last one
    // first.
    for (int i = nodes.size(); --i >= 0;)
        nodes.remove (i);

    factories.clear();

    if (auto* h = holder.get())
        if (auto* mc = h->getMainController())
            mc->removeTempoListener (&tempoSyncer);

    masterReference.clear();
}

void DspNetwork::writeNetworkDefaults()
{
    auto setDefault = [this] (const char* id, const juce::var& value)
    {
        if (! networkTree.hasProperty (id))
            networkTree.setProperty (id, value, nullptr);
    };

    setDefault ("AllowCompilation", false);
    setDefault ("AllowPolyphonic", polyphonic);
    setDefault ("CompileChannelAmount", 2);
    setDefault ("ModulationBlockSize", 0);
    setDefault ("HasTail", true);
    setDefault ("SuspendOnSilence", false);

    hasTailValue.referTo (networkTree, "HasTail", nullptr, true);
    suspendOnSilenceValue.referTo (networkTree, "SuspendOnSilence", nullptr, false);

    setDefault ("Version", "0.0.0");
}

void DspNetwork::addFactories()
{
    addFactory (new NodeContainerFactory (this));
    addFactory (new core::Factory (this));
    addFactory (new math::Factory (this));
    addFactory (new routing::Factory (this));
    addFactory (new analyse::Factory (this));
    addFactory (new fx::Factory (this));
    addFactory (new control::Factory (this));
    addFactory (new dynamics::Factory (this));
    addFactory (new envelope::Factory (this));
    addFactory (new filters::Factory (this));
    addFactory (new jdsp::Factory (this));

    if (auto* h = holder.get())
        h->addExtraFactories (*this);
}

void DspNetwork::addFactory (NodeFactory* factory)
{
    if (factory != nullptr)
    {
        factory->setNetwork (this);
        factories.add (factory);
    }
}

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

    if (isPrepared())
    {
        try
        {
            node->prepare (currentSpecs);
        }
        catch (const Error& e)
        {
            addError (node.get(), e);
        }
    }

    if (! loading)
        sortNodeList();

    lastCreationError = {};
    return node.get();
}

void DspNetwork::reportCreationFailure (const juce::ValueTree& parentTree, const juce::ValueTree& failedChild)
{
    const auto text = "Error at node `" + parentTree["ID"].toString() + "`:  \n> Can't create node with factory path `"
                      + failedChild["FactoryPath"].toString() + "`";

    creationErrors.add ({ failedChild["ID"].toString(), text });
    lastCreationError = text;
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

    juce::ValueTree tree ("Node", { { "FactoryPath", path }, { "ID", id } });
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

    auto* node = createAndAdd (data.getProperty ("FactoryPath", {}).toString(), data.getProperty ("ID", {}).toString(), parent);

    if (node == nullptr)
        return {};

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

    if (removeUnusedNodes)
    {
        for (int i = nodes.size(); --i >= 0;)
        {
            auto* n = nodes.getObjectPointerUnchecked (i);

            if (n != root.get() && ! Parameter::isInNetworkTree (n->getValueTree()))
                nodes.remove (i);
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

//==============================================================================
juce::var DspNetwork::get (const juce::var& idOrNode) const
{
    if (dynamic_cast<NodeBase*> (idOrNode.getObject()) != nullptr)
        return idOrNode;

    const auto id = idOrNode.toString();

    if (id.isEmpty())
        return {};

    if (id == networkTree["ID"].toString())
        return NetworkHelpers::toVar (root.get());

    for (auto* n : nodes)
        if (n->getValueTree()["ID"].toString() == id)
            return juce::var (n);

    return {};
}

NodeBase* DspNetwork::getNodeWithId (const juce::String& id) const
{
    if (id.isEmpty())
        return nullptr;

    if (id == networkTree["ID"].toString() && root != nullptr)
        return root.get();

    auto* h = currentNodeHolder.get();

    for (auto* n : h != nullptr ? h->getNodeList() : nodes)
        if (n->getValueTree()["ID"].toString() == id)
            return n;

    return nullptr;
}

NodeBase* DspNetwork::getNodeForValueTree (const juce::ValueTree& tree) const
{
    if (! tree.isValid())
        return nullptr;

    auto* h = currentNodeHolder.get();

    for (auto* n : h != nullptr ? h->getNodeList() : nodes)
        if (n->getValueTree() == tree)
            return n;

    return nullptr;
}

juce::var DspNetwork::resolveNodeVar (const juce::var& v) const
{
    if (dynamic_cast<NodeBase*> (v.getObject()) != nullptr)
        return v;

    if (v.isString() && v.toString().isNotEmpty())
        return NetworkHelpers::toVar (getNodeWithId (v.toString()));

    return {};
}

juce::Array<juce::WeakReference<NodeBase>> DspNetwork::getModulationSourceList() const
{
    juce::Array<juce::WeakReference<NodeBase>> result;

    if (root == nullptr)
        return result;

    const auto rootTree = root->getValueTree();

    for (auto* n : nodes)
    {
        const auto t = n->getValueTree();

        if ((t == rootTree || t.isAChildOf (rootTree)) && dynamic_cast<ModulationSourceNode*> (n) != nullptr)
            result.add (n);
    }

    return result;
}

juce::Array<juce::WeakReference<NodeBase>> DspNetwork::findNodesByPath (const juce::String& path, bool includeAll) const
{
    juce::Array<juce::WeakReference<NodeBase>> result;
    const auto rootTree = getRootTree();

    for (auto* n : nodes)
    {
        const auto tree = n->getValueTree();

        if (tree.getProperty ("FactoryPath").toString() != path)
            continue;

        if (includeAll || tree == rootTree || tree.isAChildOf (rootTree))
            result.add (n);
    }

    return result;
}

void DspNetwork::sortNodeList()
{
    juce::Array<juce::ValueTree> order;
    NetworkHelpers::collectNodeTrees (getRootTree(), order);

    std::vector<std::pair<int, NodeBase::Ptr>> keyed;
    keyed.reserve ((size_t) nodes.size());

    for (auto* n : nodes)
        keyed.emplace_back (order.indexOf (n->getValueTree()), n);

    std::stable_sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    for (int i = 0; i < (int) keyed.size(); ++i)
        if (nodes.getObjectPointerUnchecked (i) != keyed[(size_t) i].second.get())
            nodes.set (i, keyed[(size_t) i].second);
}

void DspNetwork::nodeTreeRemoved (juce::ValueTree& child)
{
    if (auto* n = getNodeForValueTree (child))
        clearErrors (n, Error::numErrorCodes);
}

void DspNetwork::rootIdChanged (const juce::var& newId)
{
    if (root == nullptr)
        return;

    if (newId.toString() == networkId)
    {
        errorHandler->removeError (root.get(), 2);
        return;
    }

    addError (root.get(), Error (2, 0, 0),
              "ID mismatch between DSP network file and root container.  \n> Rename the root container back to `"
              + networkId + "` in order to clear this error.");
}

//==============================================================================
juce::String DspNetwork::makeUniqueId (const juce::String& id, juce::StringArray& usedIds) const
{
    if (root == nullptr)
    {
        usedIds.add (id);
        return id;
    }

    if (getNodeWithId (id) == nullptr)
        return id;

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

//==============================================================================
void DspNetwork::prepareToPlay (double sampleRate, int blockSize)
{
    auto* h = holder.get();
    // The write side is released by the guard, also when a pending callback throws: a write
    // left held would make the audio thread skip every later block.
    std::optional<kobu::ReadWriteSpinLock::ScopedWriteLock> writeGuard;

    if (h != nullptr)
        writeGuard.emplace (h->getNetworkLock());

    currentSpecs.sampleRate = sampleRate;
    currentSpecs.blockSize = blockSize;
    currentSpecs.numChannels = juce::jmin (currentSpecs.numChannels, (int) maxChannels);
    currentSpecs.voiceHandler = h != nullptr ? h->getVoiceHandler() : nullptr;
    currentSpecs.voiceIndex = polyphonic ? currentSpecs.voiceHandler : nullptr;
    ++numPrepareCalls;

    const bool canPrepare = currentSpecs.numChannels > 0 && sampleRate > 0.0 && std::isfinite (sampleRate) && blockSize > 0;

    // The event data nodes bind to the instance's event table when there is a manager.
    {
        kobu::MainController* mc = h != nullptr ? h->getMainController() : nullptr;
        auto* manager = mc != nullptr ? dynamic_cast<routing::GlobalRoutingManager*> (mc->getGlobalRoutingManager()) : nullptr;
        tempoSyncer.setEventDataStorage (manager != nullptr ? &manager->getEventDataStorage() : nullptr);
    }

    runPendingCallbacks();

    if (canPrepare)
    {
        // The values that nodes take while they are prepared reach every voice.
        const brel::Types::PolyHandler::ScopedAllVoiceSetter allVoices (polyphonic ? currentSpecs.voiceHandler : nullptr);

        auto prepareNode = [this] (NodeBase& n, bool andReset)
        {
            try
            {
                n.prepare (currentSpecs);

                if (andReset)
                    n.reset();
            }
            catch (const Error& e)
            {
                addError (&n, e);
            }
        };

        if (root != nullptr)
            prepareNode (*root, true);

        // Nodes that are not part of the graph (made by a script and not added yet) are
        // prepared too, so that they are ready once they are added.
        juce::Array<juce::ValueTree> graph;
        NetworkHelpers::collectNodeTrees (getRootTree(), graph);

        for (int i = 0; i < nodes.size(); ++i)
        {
            auto* n = nodes.getObjectPointerUnchecked (i);

            if (! graph.contains (n->getValueTree()))
                prepareNode (*n, false);
        }
    }

    prepared.store (canPrepare);

    // Work that waited for the nodes' specs (the spec checks of cables) runs now.
    runPendingCallbacks();
    reportRefusedTempoListeners();
}

void DspNetwork::reportRefusedTempoListeners()
{
    const int refused = tempoSyncer.getNumRefusedListeners();

    if (refused == 0 || root == nullptr)
        return;

    const int maxListeners = brel::Types::DllBoundaryTempoSyncer::maxListeners;
    addError (root.get(), Error (Error::ModSourceCountExceeded, maxListeners, maxListeners + refused),
              "Too many tempo listeners: `" + juce::String (refused) + "` more nodes ask for the tempo than the `"
              + juce::String (maxListeners) + "` a network can pass it to");
}

bool DspNetwork::process (ProcessData& data) noexcept KOBU_NONBLOCKING
{
    if (! prepared.load() || root == nullptr)
        return false;

    // The specs and the errors are read under the lock that preparing holds.
    auto run = [this, &data]
    {
        if (data.numSamples > currentSpecs.blockSize || data.numChannels > currentSpecs.numChannels
            || data.numSamples < 0 || ! errorHandler->isEmpty())
            return false;

        root->process (data);
        return true;
    };

    if (auto* h = holder.get())
    {
        kobu::ReadWriteSpinLock::ScopedTryReadLock sl (h->getNetworkLock());
        return sl.isLocked() && run();
    }

    return run();
}

juce::Result DspNetwork::processBlock (float* const* buffers, const int* bufferSizes, int numBuffers)
{
    if (numBuffers > maxChannels)
        return juce::Result::fail ("Too many buffers: " + juce::String (numBuffers) + " (at most " + juce::String (maxChannels) + " channels)");

    if (numBuffers <= 0)
        return juce::Result::ok();

    const int numSamples = bufferSizes[0];

    for (int i = 1; i < numBuffers; ++i)
        if (bufferSizes[i] != numSamples)
            return juce::Result::fail ("Buffer mismatch");

    if (! isPrepared())
        return juce::Result::ok();

    if (numSamples > currentSpecs.blockSize)
        return juce::Result::fail ("Buffer too long: " + juce::String (numSamples) + " samples (prepared for "
                                   + juce::String (currentSpecs.blockSize) + ")");

    if (numBuffers > currentSpecs.numChannels)
        return juce::Result::fail ("Too many buffers: " + juce::String (numBuffers) + " (prepared for "
                                   + juce::String (currentSpecs.numChannels) + " channels)");

    for (int i = 0; i < numBuffers; ++i)
        channelPointers[(size_t) i] = buffers[i];

    ProcessData d;
    d.channels = channelPointers.data();
    d.numChannels = numBuffers;
    d.numSamples = numSamples;

    process (d);
    return juce::Result::ok();
}

//==============================================================================
void DspNetwork::addError (NodeBase* node, const Error& e, const juce::String& message)
{
    errorHandler->addError (node, e, message);
}

void DspNetwork::clearErrors (NodeBase* node, int code)
{
    errorHandler->removeError (node, code);
}

juce::Array<Error> DspNetwork::getErrors (const NodeBase* node) const
{
    return errorHandler->getErrors (node);
}

//==============================================================================
void DspNetwork::addToSelection (NodeBase* node, SelectionModifiers mods)
{
    const auto anyModifier = mods.shift || mods.ctrl || mods.alt || mods.command;

    if (anyModifier && node != nullptr)
        for (auto* p = node->getParentNode(); p != nullptr; p = p->getParentNode())
            if (isSelected (p))
                return;

    if (selection.size() == 1 && (node == nullptr || selection.getFirst().get() == node))
    {
        deselectAll();
        return;
    }

    if (node == nullptr)
        return;

    if (mods.shift)
    {
        if (! isSelected (node))
            selection.add (node);
    }
    else if (mods.command)
    {
        if (isSelected (node))
            selection.removeAllInstancesOf (node);
        else
            selection.add (node);
    }
    else
    {
        selection.clearQuick();
        selection.add (node);
    }

    sendSelectionChange();
}

bool DspNetwork::isSelected (const NodeBase* node) const
{
    for (const auto& n : selection)
        if (n.get() == node)
            return true;

    return false;
}

void DspNetwork::deselect (const NodeBase* node)
{
    const auto before = selection.size();
    selection.removeIf ([node] (const juce::WeakReference<NodeBase>& n) { return n.get() == node; });

    if (selection.size() != before)
        sendSelectionChange();
}

void DspNetwork::deselectAll()
{
    if (selection.isEmpty())
        return;

    selection.clear();
    sendSelectionChange();
}

void DspNetwork::sendSelectionChange()
{
    // A listener may remove itself (or others) while it is told.
    const auto listeners = selectionListeners;

    for (const auto& l : listeners)
        if (auto* listener = l.get(); listener != nullptr && selectionListeners.contains (l))
            listener->selectionChanged (selection);
}

void DspNetwork::runPendingCallbacks()
{
    // A callback may append further ones: only those present now run in this pass.
    const int numToRun = pendingCallbacks.size();
    int index = 0;

    for (int i = 0; i < numToRun && index < pendingCallbacks.size(); ++i)
    {
        auto callback = pendingCallbacks[index];

        if (callback && ! callback())
            ++index;
        else
            pendingCallbacks.remove (index);
    }
}

//==============================================================================
juce::UndoManager* DspNetwork::getUndoManager() noexcept
{
    if (! undoEnabled || undoManager.isPerformingUndoRedo())
        return nullptr;

    return &undoManager;
}

void DspNetwork::setUndoEnabled (bool shouldBeEnabled)
{
    undoEnabled = shouldBeEnabled;

    if (undoEnabled && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (1500);
    else
        stopTimer();
}

bool DspNetwork::undo()
{
    if (! undoEnabled)
        return false;

    return undoManager.undo();
}

void DspNetwork::timerCallback()
{
    undoManager.beginNewTransaction();
}

bool DspNetwork::setParameterDataFromJSON (const juce::var& data)
{
    auto* o = data.getDynamicObject();

    if (o == nullptr)
        return true;

    for (const auto& p : o->getProperties())
    {
        const auto key = p.name.toString();

        if (! key.containsChar ('.'))
            continue;

        const auto nodeId = key.upToFirstOccurrenceOf (".", false, false);
        const auto parameterId = key.fromFirstOccurrenceOf (".", false, false);
        const double value = p.value;

        if (nodeId.isEmpty() || parameterId.isEmpty())
            continue;

        if (auto* node = getNodeWithId (nodeId))
        {
            if (auto* parameter = node->getParameter (parameterId))
            {
                parameter->valueSetFromJSON = true;
                parameter->getTreeWithValue().setProperty ("Value", value, getUndoManager());
            }
        }
    }

    return true;
}

//==============================================================================
int DspNetwork::NetworkParameterHandler::getNumParameters() const
{
    auto* r = network.getRootNode();
    return r != nullptr ? r->getNumParameters() : 0;
}

juce::Identifier DspNetwork::NetworkParameterHandler::getParameterId (int index) const
{
    auto* r = network.getRootNode();
    auto* p = r != nullptr ? r->getParameter (index) : nullptr;
    const auto id = p != nullptr ? p->getId() : juce::String();

    return id.isNotEmpty() && juce::Identifier::isValidIdentifier (id) ? juce::Identifier (id) : juce::Identifier();
}

int DspNetwork::NetworkParameterHandler::getParameterIndex (const juce::Identifier& id) const
{
    auto* r = network.getRootNode();
    return r != nullptr ? r->getParameterIndex (id.toString()) : -1;
}

void DspNetwork::NetworkParameterHandler::setParameter (int index, float value)
{
    auto* r = network.getRootNode();

    if (auto* p = r != nullptr ? r->getParameter (index) : nullptr)
        p->setValueAsync ((double) value);
}

float DspNetwork::NetworkParameterHandler::getParameter (int index) const
{
    auto* r = network.getRootNode();
    auto* p = r != nullptr ? r->getParameter (index) : nullptr;
    return p != nullptr ? (float) p->getValue() : 0.0f;
}

//==============================================================================
void DspNetwork::registerScriptMethods()
{
    auto& m = scriptMethods;

    m.addMethod ("processBlock", 1, [this] (const juce::var* a)
    {
        auto* list = a[0].getArray();

        if (list == nullptr)
            return juce::var::undefined();

        std::array<float*, maxChannels> buffers {};
        std::array<int, maxChannels> sizes {};
        int numBuffers = 0;

        for (const auto& element : *list)
        {
            if (auto* b = ScriptMethodTable::FloatBuffer::fromVar (element))
            {
                if (numBuffers >= maxChannels)
                {
                    ++numBuffers;
                    continue;
                }

                buffers[(size_t) numBuffers] = b->getChannelData();
                sizes[(size_t) numBuffers] = b->getNumSamples();
                ++numBuffers;
            }
        }

        if (numBuffers > maxChannels)
            throw juce::String ("Too many buffers: " + juce::String (numBuffers) + " (at most " + juce::String (maxChannels) + " channels)");

        for (int i = 1; i < numBuffers; ++i)
            if (sizes[(size_t) i] != sizes[0])
                throw juce::String ("Buffer mismatch");

        for (const auto& element : *list)
            if (auto* b = ScriptMethodTable::FloatBuffer::fromVar (element))
                b->markAsNotClear();

        if (auto r = processBlock (buffers.data(), sizes.data(), numBuffers); r.failed())
            throw r.getErrorMessage();

        return juce::var::undefined();
    });

    m.addMethod ("prepareToPlay", 2, [this] (const juce::var* a)
    {
        prepareToPlay ((double) a[0], (int) (double) a[1]);
        return juce::var::undefined();
    });

    m.addMethod ("create", 2, [this] (const juce::var* a)
    {
        return NetworkHelpers::toVar (create (a[0].toString(), a[1].toString()));
    });

    m.addMethod ("createAndAdd", 3, [this] (const juce::var* a)
    {
        return NetworkHelpers::toVar (createAndAdd (a[0].toString(), a[1].toString(), a[2]));
    });

    m.addMethod ("get", 1, [this] (const juce::var* a) { return get (a[0]); });

    m.addMethod ("setForwardControlsToParameters", 1, [this] (const juce::var* a)
    {
        setForwardControlsToParameters ((bool) a[0]);
        return juce::var::undefined();
    });

    m.addMethod ("setParameterDataFromJSON", 1, [this] (const juce::var* a) { return juce::var (setParameterDataFromJSON (a[0])); });
    m.addMethod ("createTest", 1, [] (const juce::var*) { return juce::var(); });

    m.addMethod ("clear", 2, [this] (const juce::var* a)
    {
        clear ((bool) a[0], (bool) a[1]);
        return juce::var::undefined();
    });

    m.addMethod ("createFromJSON", 2, [this] (const juce::var* a) { return createFromJSON (a[0], a[1]); });
    m.addMethod ("undo", 0, [this] (const juce::var*) { return juce::var (undo()); });
}

} // namespace vantra
