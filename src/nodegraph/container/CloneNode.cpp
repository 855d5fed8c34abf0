#include "nodegraph/container/CloneNode.h"

#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/network/DspNetworkErrorHandler.h"
#include "nodegraph/parameter/DefinitionBuilder.h"

#include <cmath>

namespace vantra
{

CloneNode::CloneNode (DspNetwork* network, juce::ValueTree nodeTree)
    : SerialNode (network, std::move (nodeTree))
{
    auto tree = getValueTree();
    auto* um = getUndoManager();

    if (! tree.hasProperty ("ShowClones"))
        tree.setProperty ("ShowClones", true, um);

    showClones.referTo (tree, "ShowClones", um, true);

    initListeners (false);
    initFixedParameters();

    auto nodes = tree.getOrCreateChildWithName ("Nodes", um);
    using namespace kobu::valuetree;

    cloneListener.setCallback (nodes, Synchronously, [this] (juce::ValueTree&, bool added) { updateCloneList (added); });

    syncedPropertyListener.setCallback (nodes, { "Automated", "Bypassed" }, Synchronously,
                                        [this] (juce::ValueTree& t, const juce::Identifier& id) { syncProperty (t, id); });

    structureListener.setParentTypes ({ "Nodes" });
    structureListener.setCallback (nodes, Synchronously, [this] (juce::ValueTree&, bool) { checkClones(); });

    displayPropertyListener.setCallback (nodes, { "NodeColour", "Folded", "ShowParameters", "IsVertical", "Comment", "Frozen" }, Synchronously,
                                         [this] (juce::ValueTree& t, const juce::Identifier& id) { syncProperty (t, id); });

    connectionListener.setParentTypes ({ "Connections", "ModulationTargets" });
    connectionListener.setCallback (nodes, Synchronously, [this] (juce::ValueTree& child, bool added)
    {
        syncConnection (child, connectionListener.getLastParent(), connectionListener.getLastIndex(), added);
    });

    displayedClonesListener.setCallback (tree, { "DisplayedClones" }, Synchronously,
                                         [this] (const juce::Identifier&, const juce::var&) { updateDisplayedClones(); });

    dataPropertyListener.setCallback (nodes, { "Index", "EmbeddedData" }, Synchronously,
                                      [this] (juce::ValueTree& t, const juce::Identifier& id) { syncProperty (t, id); });

    if (nodes.getNumChildren() == 0 && network != nullptr)
    {
        juce::StringArray used;
        const auto childId = network->makeUniqueId (getId() + "_child", used);

        if (auto* first = network->create ("container.chain", childId))
        {
            auto firstTree = first->getValueTree();
            firstTree.setProperty ("NodeColour", (juce::int64) 0xff949494, um);

            if (! firstTree.getParent().isValid())
                nodes.appendChild (firstTree, um);
        }
    }

    constructed = true;
}

CloneNode::~CloneNode()
{
    cloneListener.cancel();
    syncedPropertyListener.cancel();
    structureListener.cancel();
    displayPropertyListener.cancel();
    connectionListener.cancel();
    displayedClonesListener.cancel();
    dataPropertyListener.cancel();
}

juce::Array<parameter::Definition> CloneNode::createInternalParameterList() const
{
    juce::Array<parameter::Definition> list;
    parameter::DefinitionBuilder<CloneNode> b (*const_cast<CloneNode*> (this), list);
    b.add<0> ("NumClones", 1.0f, 16.0f, 1.0f, 1.0f, 1.0f);
    b.addWithNames<1> ("SplitSignal", { "Serial", "Parallel", "Copy" }, 2.0f);
    return list;
}

//==============================================================================
void CloneNode::setNumClones (double newValue)
{
    requestedNumClones.store (newValue);
    settingsChange.request (getRootNetwork());
}

void CloneNode::setSplitSignal (double newValue)
{
    requestedSplitSignal.store (newValue);
    settingsChange.request (getRootNetwork());
}

void CloneNode::applyRequestedSettings()
{
    constexpr auto none = std::numeric_limits<double>::quiet_NaN();

    if (const auto v = requestedNumClones.exchange (none); ! std::isnan (v))
        applyNumClones (v);

    if (const auto v = requestedSplitSignal.exchange (none); ! std::isnan (v))
        applySplitSignal (v);
}

void CloneNode::applyNumClones (double newValue)
{
    for (int i = 0; i < nodes.size(); ++i)
    {
        if (auto* clone = nodes.getReference (i).get())
        {
            const auto previous = clone->guardFlag;
            clone->guardFlag = false;
            clone->setBypassed ((double) i >= newValue);
            clone->guardFlag = previous;
        }
    }

    const int total = getTotalNumClones();

    if (total == 0)
        return;

    const int t = truncate (newValue);
    cloneBase.setNumClones (t <= 0 ? 1 : juce::jmin (total, t));
}

void CloneNode::applySplitSignal (double newValue)
{
    isVertical.storeValue (newValue < 1.0, getUndoManager());

    if (cloneBase.setProcessType (truncate (newValue)))
        cloneBase.updateBuffers();
}

//==============================================================================
void CloneNode::prepare (PrepareSpecs specs)
{
    NodeBase::prepare (specs);
    prepareContainer (specs);
    cloneBase.setPreparedSpecs (specs);
    cloneBase.updateBuffers();

    // The preparation cleared the node's errors; clones that differ still differ.
    reportCloneStructure();
}

void CloneNode::process (ProcessData& data)
{
    if (isBypassed() && ! nodes.isEmpty())
    {
        if (auto* first = nodes.getReference (0).get())
            first->process (data);

        return;
    }

    // The editor's signal display shows the levels entering and leaving the clones.
    auto* network = getRootNetwork();
    const auto measure = network != nullptr && network->isSignalDisplayEnabled();

    if (measure)
        storeSignalLevels (false, data);

    cloneBase.process (data);

    if (measure)
        storeSignalLevels (true, data);
}

void CloneNode::processFrame (float*, int)
{
}

void CloneNode::handleKobuEvent (kobu::KobuEvent& e)
{
    cloneBase.handleKobuEvent (e);
}

void CloneNode::reset()
{
    cloneBase.reset();
}

//==============================================================================
void CloneNode::syncProperty (juce::ValueTree tree, const juce::Identifier& id)
{
    const auto nodesTree = getValueTree().getChildWithName ("Nodes");

    // The bypass of a clone itself is its own: it follows NumClones.
    if (id == juce::Identifier ("Bypassed") && tree.getParent() == nodesTree)
        return;

    if (propertiesInSync.contains (id))
        return;

    propertiesInSync.add (id);

    const auto value = tree.getProperty (id);
    CloneTreeSearch search (this, tree, true);

    for (auto place : search.getResults())
        if (place.isValid())
            place.setProperty (id, value, getUndoManager());

    propertiesInSync.removeAllInstancesOf (id);
}

void CloneNode::syncConnection (const juce::ValueTree& child, const juce::ValueTree& parent, int index, bool wasAdded)
{
    // The connections present at construction are reported once when the listener attaches;
    // they are in every clone already.
    if (! constructed || isSyncingConnections || ! parent.isValid())
        return;

    // An undo or redo brings back the copies in the other clones itself: they were recorded
    // with the edit. Copying again would double every connection it restores.
    if (auto* network = getRootNetwork(); network != nullptr && network->isPerformingUndoRedo())
        return;

    const juce::ScopedValueSetter<bool> svs (isSyncingConnections, true);
    auto* um = getUndoManager();
    CloneTreeSearch places (this, parent, true);

    if (! wasAdded)
    {
        for (auto place : places.getResults())
            if (place.isValid() && juce::isPositiveAndBelow (index, place.getNumChildren()))
                place.removeChild (index, um);

        return;
    }

    // A connection to a node inside the clones is redirected to the node at the same place in
    // each clone; one to a node outside them (or to none) is copied as it is.
    auto* network = getRootNetwork();
    auto* target = network != nullptr ? network->getNodeWithId (child["NodeId"].toString()) : nullptr;
    const auto nodesTree = getValueTree().getChildWithName ("Nodes");
    const auto targetTree = target != nullptr ? target->getValueTree() : juce::ValueTree();
    const bool redirect = targetTree.isValid() && targetTree.isAChildOf (nodesTree);
    const auto targetPath = redirect ? CloneTreeSearch::getPath (this, targetTree) : juce::Array<int>();

    for (auto place : places.getResults())
    {
        if (! place.isValid())
            continue;

        auto copy = child.createCopy();

        if (redirect)
        {
            const auto placePath = CloneTreeSearch::getPath (this, place);

            if (placePath.isEmpty() || targetPath.isEmpty())
                continue;

            auto path = targetPath;
            path.set (0, placePath[0]);
            const auto moved = CloneTreeSearch::followPath (nodesTree, path);

            if (! moved.isValid())
                continue;

            copy.setProperty ("NodeId", moved["ID"], nullptr);
        }

        place.appendChild (copy, um);
    }
}

bool CloneNode::clonesMatch (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (a["FactoryPath"].toString() != b["FactoryPath"].toString())
        return false;

    const auto na = a.getChildWithName ("Nodes");
    const auto nb = b.getChildWithName ("Nodes");

    if (na.getNumChildren() != nb.getNumChildren())
        return false;

    for (int i = 0; i < na.getNumChildren(); ++i)
        if (! clonesMatch (na.getChild (i), nb.getChild (i)))
            return false;

    return true;
}

void CloneNode::reportCloneStructure()
{
    auto* network = getRootNetwork();

    if (network == nullptr)
        return;

    auto& errors = network->getErrorHandler();
    errors.removeError (this, Error::CloneChildrenDiffer);

    const auto nodesTree = getValueTree().getChildWithName ("Nodes");
    const auto first = nodesTree.getChild (0);

    if (first.isValid() && ! first["FactoryPath"].toString().startsWith ("container."))
        errors.addNotice (this, Error (Error::CloneChildrenDiffer, 0, 0), "clone root element must be a container");

    for (int i = 1; i < nodesTree.getNumChildren(); ++i)
        if (! clonesMatch (first, nodesTree.getChild (i)))
            errors.addNotice (this, Error (Error::CloneChildrenDiffer, 0, 0), "clone doesn't match");
}

void CloneNode::checkClones()
{
    reportCloneStructure();
    cloneChangeBroadcaster.sendMessage (juce::sendNotificationSync, this);
    updateDisplayedClones();
}

void CloneNode::updateCloneList (bool wasAdded)
{
    auto* um = getUndoManager();
    const int numClones = getValueTree().getChildWithName ("Nodes").getNumChildren();
    const int n = juce::jmax (1, numClones);
    auto numClonesTree = getValueTree().getChildWithName ("Parameters").getChildWithProperty ("ID", "NumClones");

    if (! numClonesTree.isValid())
        return;

    numClonesTree.setProperty ("MaxValue", n, um);

    // All clones stay active when all were: only for clones added or removed once the
    // container stands (a stored count is kept as it was saved).
    if (! constructed)
        return;

    const auto v = getParameterValue (0);

    if ((wasAdded && v == (double) (numClones - 1)) || (! wasAdded && v == (double) (numClones + 1)))
        numClonesTree.setProperty ("Value", (double) numClones, um);
}

juce::BigInteger CloneNode::parseDisplayedClones (const juce::String& text, int numClones)
{
    auto tokens = juce::StringArray::fromTokens (text.replace (";", ","), ",", "");
    tokens.removeEmptyStrings (true);

    juce::BigInteger result;

    if (tokens.isEmpty())
    {
        result.setBit (0);
        return result;
    }

    for (const auto& token : tokens)
    {
        if (token.containsChar ('-'))
        {
            auto parts = juce::StringArray::fromTokens (token, "-", "");
            parts.removeEmptyStrings (true);

            const int a = NodeContainer::parseLeadingInt (parts[0]);
            const int b = NodeContainer::parseLeadingInt (parts[1]);

            // Clipped to the row (so that a hostile range costs nothing).
            const int first = juce::jmax (0, a - 1);
            const int last = juce::jmin (b - 1, numClones - 1);

            if (last >= first)
                result.setRange (first, last - first + 1, true);
        }
        else
        {
            const int v = NodeContainer::parseLeadingInt (token);

            if (v != 0 && juce::isPositiveAndBelow (v - 1, numClones))
                result.setBit (v - 1);
        }
    }

    return result;
}

void CloneNode::updateDisplayedClones()
{
    displayedClones = parseDisplayedClones (getValueTree()["DisplayedClones"].toString(),
                                            getValueTree().getChildWithName ("Nodes").getNumChildren());
}

} // namespace vantra
