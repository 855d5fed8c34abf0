/*
 * Keeps the connections of one source resolved and has the source rebuilt when they change. Each
 * connection added to the list gets a listener that finds its target; one that cannot be resolved
 * yet is queued with the network and tried again. Changes of the list, late resolutions and
 * changes of a target's range all lead to rebuildCallback(), which the derived class supplies.
 * createParameterFromConnections() is the separate step that turns a list into the object
 * receiving the source's values: the target itself, or a chain of targets.
 */
#include "nodegraph/network/ConnectionSourceManager.h"

#include "frontend/controller/NodePropertyRegistry.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/container/NodeContainer.h"
#include "nodegraph/network/ConnectionBase.h"
#include "nodegraph/network/DragDescription.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/parameter/dynamic_base_holder.h"
#include "nodegraph/parameter/dynamic_chain.h"
#include "nodegraph/ranges/RangeHelpers.h"

namespace vantra
{

namespace ConnectionHelpers
{
    bool hasParameter (const juce::ValueTree& nodeTree, const juce::String& parameterId)
    {
        return nodeTree.getChildWithName ("Parameters").getChildWithProperty ("ID", parameterId).isValid();
    }

    // The node is tested before its children. One with the right id but without the parameter is
    // passed over and the search goes on below and beside it. "Bypassed" is accepted on the id
    // alone, since it is no entry of the "Parameters" tree.
    juce::ValueTree findInTree (const juce::ValueTree& nodeTree, const juce::String& nodeId, const juce::String& parameterId)
    {
        if (nodeTree["ID"].toString() == nodeId && (parameterId == "Bypassed" || hasParameter (nodeTree, parameterId)))
            return nodeTree;

        for (const auto& child : nodeTree.getChildWithName ("Nodes"))
            if (auto t = findInTree (child, nodeId, parameterId); t.isValid())
                return t;

        return {};
    }

    /** True when a connection of the tree drives the parameter of the node id. */
    bool isDriven (const juce::ValueTree& tree, const juce::String& nodeId, const juce::String& parameterId)
    {
        // A connection answers for itself; any other tree is searched through all its children, so
        // a call from the top may visit the whole network.
        if (tree.hasType ("Connection"))
            return tree["NodeId"].toString() == nodeId && tree["ParameterId"].toString() == parameterId;

        for (const auto& child : tree)
            if (isDriven (child, nodeId, parameterId))
                return true;

        return false;
    }

    // For a tree that has been taken out of the network this is the top of the detached part, so a
    // search from there does not see the rest of the network.
    juce::ValueTree getTopTree (juce::ValueTree t)
    {
        while (t.getParent().isValid())
            t = t.getParent();

        return t;
    }

    /** Exactly equal, or the same within 0.001 (same inversion in both cases). */
    bool rangesMatch (const ParameterRange& a, const ParameterRange& b)
    {
        if (a.inverted != b.inverted)
            return false;

        if (a.range.start == b.range.start && a.range.end == b.range.end
            && a.range.interval == b.range.interval && a.range.skew == b.range.skew)
            return true;

        // The upper ends are compared as the larger of start and end. With all else equal, 0 to 1
        // matches 0 to 1.0005 (difference 0.0005) but not 0 to 1.002.
        const double largest = juce::jmax (std::abs (a.range.start - b.range.start),
                                           std::abs (juce::jmax (a.range.start, a.range.end) - juce::jmax (b.range.start, b.range.end)),
                                           std::abs (a.range.skew - b.range.skew),
                                           std::abs (a.range.interval - b.range.interval));
        return largest < 0.001;
    }
} // namespace ConnectionHelpers

//==============================================================================
ConnectionSourceManager::CableRemoveListener::CableRemoveListener (ConnectionSourceManager& p, juce::ValueTree c, juce::ValueTree source)
    : connection (std::move (c)),
      parent (p),
      sourceNodeTree (std::move (source))
{
}

ConnectionSourceManager::CableRemoveListener::~CableRemoveListener()
{
    // Weak references and callbacks are dropped first, so that a queued retry finds null and the
    // property change below does not call back into a listener that is being destroyed.
    masterReference.clear();
    targetRemoveListener.cancel();
    sourceRemoveListener.cancel();
    rangeListener.cancel();

    // A connection that was never resolved, or that drives "Bypassed", has set no mark and so has
    // none to clear.
    if (! targetParameterTree.isValid())
        return;

    // The mark stays while any connection of the network still drives the parameter (the
    // same connection after its source rebuilt its outputs, or another one).
    const auto top = ConnectionHelpers::getTopTree (targetParameterTree);

    if (! ConnectionHelpers::isDriven (top, targetNodeTree["ID"].toString(), targetParameterTree["ID"].toString()))
    {
        auto* n = parent.getNetwork();
        targetParameterTree.setProperty ("Automated", false, n != nullptr ? n->getUndoManager() : nullptr);
    }
}

// Can be called again after it returned false: until a target is found nothing is stored or
// attached, and isResolved() stays false.
bool ConnectionSourceManager::CableRemoveListener::initListeners()
{
    auto* n = parent.getNetwork();

    if (n == nullptr)
        return false;

    auto target = findTargetNodeTree (*n, connection);

    if (! target.isValid())
        return false;

    targetNodeTree = target;
    auto* um = n->getUndoManager();
    // A copy of a ValueTree refers to the same data, so this handle can edit the tree that the
    // const member holds.
    auto c = connection;

    for (const char* legacy : { "MinValue", "MaxValue", "StepSize", "SkewFactor", "Enabled" })
        if (c.hasProperty (legacy))
            c.removeProperty (legacy, um);

    targetRemoveListener.setCallback (targetNodeTree, kobu::valuetree::Synchronously, true,
                                      [this] (juce::ValueTree&) { nodeRemoved(); });

    if (sourceNodeTree.isValid())
        sourceRemoveListener.setCallback (sourceNodeTree, kobu::valuetree::Synchronously, true,
                                          [this] (juce::ValueTree&) { nodeRemoved(); });

    const auto parameterId = connection["ParameterId"].toString();

    if (parameterId != "Bypassed")
    {
        targetParameterTree = targetNodeTree.getChildWithName ("Parameters").getChildWithProperty ("ID", parameterId);

        if (targetParameterTree.isValid())
        {
            targetParameterTree.setProperty ("Automated", true, um);

            // Calls that arrive while setCallback() is still running are ignored, so attaching
            // does not itself trigger a rebuild. The setter restores the flag at the end of this
            // block, and range changes after that do rebuild the source.
            const juce::ScopedValueSetter<bool> svs (attaching, true);
            rangeListener.setCallback (targetParameterTree, RangeHelpers::getRangeIds (RangeHelpers::IdSet::KobuNode),
                                       kobu::valuetree::Synchronously, [this] (const juce::Identifier&, const juce::var&)
            {
                if (! attaching)
                    parent.rebuildCallback();
            });
        }
    }

    return true;
}

void ConnectionSourceManager::CableRemoveListener::nodeRemoved()
{
    auto* n = parent.getNetwork();

    if (n == nullptr)
        return;

    // Either end may be the one that went; an end that is only being moved keeps the cable.
    for (const auto& end : { targetNodeTree, sourceNodeTree })
    {
        if (auto* node = n->getNodeForValueTree (end); node != nullptr && node->isBeingMoved (true))
            return;
    }

    // Removing the child leads through connectionChanged() to the deletion of this object while
    // removeChild() is still running. The local copy keeps the tree handle valid for that time,
    // and no member may be used after the call.
    auto c = connection;

    if (c.getParent().isValid())
        c.getParent().removeChild (c, n->getUndoManager());    // deletes this listener
}

//==============================================================================
ConnectionSourceManager::ConnectionSourceManager (DspNetwork* n, juce::ValueTree list)
    : network (n),
      connections (std::move (list))
{
}

ConnectionSourceManager::~ConnectionSourceManager()
{
    // The listeners go first because their destructors still ask this object for the network and
    // its undo manager. The derived class is already destroyed here, so its rebuildCallback() can
    // no longer be reached.
    listeners.clear();
    connectionListener.cancel();
    masterReference.clear();
}

DspNetwork* ConnectionSourceManager::getNetwork() const
{
    return network.get();
}

// Ends in a call of the pure virtual rebuildCallback(), so it cannot be run from this class's own
// constructor; the derived part has to exist.
void ConnectionSourceManager::initConnectionSourceListeners()
{
    // The listener reports the connections present now as added; one rebuild follows.
    initialised = false;

    connectionListener.setCallback (connections, kobu::valuetree::Synchronously,
                                    [this] (juce::ValueTree& c, bool added) { connectionChanged (c, added); });

    initialised = true;
    rebuildCallback();
}

// Asks the listeners and not the list, so it is also true for an empty list and before
// initConnectionSourceListeners() has run.
bool ConnectionSourceManager::isResolved() const
{
    for (auto* l : listeners)
        if (! l->isResolved())
            return false;

    return true;
}

void ConnectionSourceManager::connectionChanged (juce::ValueTree& c, bool wasAdded)
{
    if (! c.hasType ("Connection"))
        return;

    if (wasAdded)
    {
        const auto sourceNodeTree = DragDescription::findAncestorOfType (connections, "Node");
        auto* l = listeners.add (new CableRemoveListener (*this, c, sourceNodeTree));

        // A list that does not lie inside a "Node" tree is queued as well, even when the target
        // was found at once, and gets its rebuild from the callback.
        if (! l->initListeners() || ! sourceNodeTree.isValid())
        {
            if (auto* n = network.get())
            {
                // The callback can outlive both the connection and this manager, so it holds them
                // weakly. Returning true ends the retries, either because the connection is
                // resolved or because one of the two is gone; false asks for another try.
                juce::WeakReference<CableRemoveListener> weak (l);
                juce::WeakReference<ConnectionSourceManager> manager (this);

                n->addPendingCallback ([weak, manager]
                {
                    auto* listener = weak.get();
                    auto* source = manager.get();

                    if (listener == nullptr || source == nullptr)
                        return true;

                    if (! listener->initListeners())
                        return false;

                    source->rebuildCallback();
                    return true;
                });
            }
        }
    }
    else
    {
        // Runs backwards so that a removal does not shift entries still to be visited. The
        // comparison is of identity, not content: another connection tree with the same ids keeps
        // its listener.
        for (int i = listeners.size(); --i >= 0;)
            if (listeners.getUnchecked (i)->connection == c)
                listeners.remove (i);
    }

    // During the first pass over the list the flag is false, so five existing connections cause
    // one rebuild instead of six.
    if (initialised)
        rebuildCallback();
}

juce::var ConnectionSourceManager::addConnectionTo (Parameter& target)
{
    auto* targetNode = target.getParentNode();

    if (targetNode == nullptr)
        return {};

    auto* um = targetNode->getUndoManager();
    auto c = getOrAddConnection (connections, targetNode->getId(), target.getId(), um);

    // With an invalid list the new connection has no parent and drives nothing, so the target is
    // left unmarked.
    if (c.getParent().isValid())
        target.getTreeWithValue().setProperty ("Automated", true, um);

    return juce::var (new ConnectionBase (network.get(), c));
}

//==============================================================================
juce::ValueTree ConnectionSourceManager::getOrAddConnection (juce::ValueTree list, const juce::String& nodeId,
                                                             const juce::String& parameterId, juce::UndoManager* um)
{
    for (const auto& c : list)
        if (c["NodeId"].toString() == nodeId && c["ParameterId"].toString() == parameterId)
            return c;

    juce::ValueTree c ("Connection", { { "NodeId", nodeId }, { "ParameterId", parameterId } });

    if (list.isValid())
        list.appendChild (c, um);

    return c;
}

juce::ValueTree ConnectionSourceManager::findTargetNodeTree (DspNetwork& n, const juce::ValueTree& connection)
{
    const auto nodeId = connection["NodeId"].toString();
    const auto parameterId = connection["ParameterId"].toString();

    // A missing "ID" reads as an empty string, so an empty id would otherwise match trees that
    // have none.
    if (nodeId.isEmpty())
        return {};

    if (auto t = ConnectionHelpers::findInTree (n.getRootTree(), nodeId, parameterId); t.isValid())
        return t;

    // Nodes made outside the graph's tree (by a script, before they are added) are targets
    // too, found by their id.
    if (auto* node = n.getNodeWithId (nodeId))
        if (parameterId == "Bypassed" || node->getParameter (parameterId) != nullptr)
            return node->getValueTree();

    return {};
}

// Works on all or nothing: if one target of five cannot be found, the result is null and the other
// four are not driven either. The exception is the target limit, where the connections that fit
// are kept.
parameter::dynamic_base::Ptr ConnectionSourceManager::createParameterFromConnections (DspNetwork* n, NodeBase* source,
                                                                                      const juce::ValueTree& list, bool scaled)
{
    if (n == nullptr || ! list.isValid() || list.getNumChildren() == 0)
        return {};

    const auto sourceRange = RangeHelpers::getDoubleRange (list.getParent());
    const int numConnections = list.getNumChildren();

    parameter::dynamic_base::Ptr chain;
    int numRefused = 0;

    // The chain is made only when the first target needs it, and it takes the source's range from
    // the parent of the list before a target is added.
    auto addToChain = [&] (parameter::dynamic_base::Ptr p, bool unscaled)
    {
        if (chain == nullptr)
        {
            if (scaled)
                chain = new parameter::dynamic_chain<true>();
            else
                chain = new parameter::dynamic_chain<false>();

            chain->updateRange (list.getParent());
        }

        // A target without a dynamic parameter is skipped after the chain was made, so the
        // returned chain can be empty.
        if (p == nullptr)
            return;

        // The casts are valid because scaled does not change during the call and also chose the
        // type above. A chain that does not scale takes every target as unscaled.
        const bool added = scaled ? static_cast<parameter::dynamic_chain<true>*> (chain.get())->addTarget (p, unscaled)
                                  : static_cast<parameter::dynamic_chain<false>*> (chain.get())->addTarget (p, true);

        if (! added)
            ++numRefused;
    };

    for (const auto& c : list)
    {
        auto* target = n->getNodeForValueTree (findTargetNodeTree (*n, c));

        if (target == nullptr)
            return {};

        // Removes the range error that an earlier build may have left on this target.
        n->clearErrors (target, Error::ModRangeDiffers);

        auto* container = dynamic_cast<NodeContainer*> (target);
        const auto parameterId = c["ParameterId"].toString();

        parameter::dynamic_base::Ptr p;
        bool unscaled = false;

        if (parameterId == "Bypassed")
        {
            if (container == nullptr || ! container->hasSoftBypass())
            {
                n->addError (target, Error (Error::NeedsSoftBypass, 0, 0), "Can't add a bypass here");
                return {};
            }

            // A bypass does not pass through the direct test below, so even a single one is
            // wrapped in a chain.
            p = new NodeBase::DynamicBypassParameter (target);
        }
        else
        {
            auto* parameter = target->getParameter (parameterId);

            if (parameter == nullptr)
                return {};

            // A target that is a holder (a container parameter) stops forwarding: the
            // connection drives the holder itself, which takes the parameter's range.
            p = parameter->getDynamicParameter();

            if (auto* holder = dynamic_cast<parameter::dynamic_base_holder*> (p.get()))
            {
                holder->clearForwarding();
                // The range has to be set before the comparison further down, which reads it back
                // through p->getRange().
                holder->updateRange (parameter->getTreeWithValue());
            }

            unscaled = NodePropertyRegistry::isUnscaledParameter (parameter->getTreeWithValue());

            const auto path = pathToString (target->getPath());

            // Returning the target itself saves the chain, but only where no conversion is needed.
            // A single connection from 0 to 1 onto a parameter of 0 to 1 qualifies; onto 0 to
            // 20000 it needs the chain, unless the source is not scaled or the parameter is listed
            // as unscaled. The cable names are looked for anywhere in the path. As only a lone
            // connection qualifies, no chain has been started when this returns.
            const bool direct = ! path.contains ("local_cable") && ! path.contains ("global_cable")
                                && numConnections == 1 && container == nullptr
                                && (! scaled || unscaled || (p != nullptr && ConnectionHelpers::rangesMatch (sourceRange, p->getRange())));

            if (direct)
                return p;
        }

        addToChain (p, unscaled);
    }

    if (numRefused > 0 && source != nullptr)
    {
        // The targets that fit plus those refused: three refusals are reported as maxTargets + 3.
        const int total = numRefused + maxTargets;
        n->addError (source, Error (Error::ModSourceCountExceeded, maxTargets, total),
                     "Too many connections: `" + juce::String (total) + "` (a source drives at most `"
                     + juce::String (maxTargets) + "` targets; the first ones are connected)");
    }

    return chain;
}

} // namespace vantra
