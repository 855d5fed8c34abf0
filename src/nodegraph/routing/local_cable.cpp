/*
 * Lets nodes with the same local id in a network share one value. Registration, an id change or a
 * cable's destruction leads to Manager::refresh, which assigns slot indices and rebuilds the peer
 * lists; setValue uses both to reach the peers and store the value. The item list changes under
 * the Manager's lock, each peer list under its cable's connectionLock.
 */
#include "nodegraph/routing/local_cable.h"

#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetwork.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "nodegraph/routing/GlobalRoutingNodeBase.h"
#include "nodegraph/routing/LocalCableHelpers.h"

namespace vantra::routing
{

//==============================================================================
local_cable_base::Manager::Item::Item (Manager& m, local_cable_base& c, juce::ValueTree idTree, juce::ValueTree pTree)
    : manager (m), cable (&c), idPropertyTree (idTree), parameterTree (pTree)
{
    idListener.setCallback (idPropertyTree, { juce::Identifier ("Value") }, kobu::valuetree::Asynchronously,
                            [this] (const juce::Identifier& id, const juce::var& v) { idChanged (id, v); });
    rangeListener.setCallback (parameterTree, RangeHelpers::getRangeIds (RangeHelpers::IdSet::KobuNode), kobu::valuetree::Asynchronously,
                               [this] (const juce::Identifier& id, const juce::var& v) { rangeChanged (id, v); });
}

void local_cable_base::Manager::Item::idChanged (const juce::Identifier&, const juce::var& value)
{
    // refresh ignores the id and rebuilds everything, so the group the cable left is updated along
    // with the one it joined.
    manager.refresh (value.toString());
}

void local_cable_base::Manager::Item::rangeChanged (const juce::Identifier& id, const juce::var& value)
{
    auto* own = cable.get();

    // Unnamed cables form no group: two empty ids would compare equal below and tie their ranges
    // together.
    if (own == nullptr || own->getLocalId().isEmpty())
        return;

    auto* n = manager.network.get();
    auto* um = n != nullptr ? n->getUndoManager() : nullptr;

    // The other items' listeners answer this write in turn, but setting a property to the value it
    // already has sends no change, so the exchange dies out.
    for (auto* other : manager.items)
        if (other != this && other->cable != nullptr && other->cable->getLocalId() == own->getLocalId())
            other->parameterTree.setProperty (id, value, um);
}

//==============================================================================
local_cable_base::Manager::Manager (DspNetwork* n) : network (n) {}

local_cable_base::Manager::~Manager()
{
    const juce::ScopedLock sl (lock);
    items.clear();
}

local_cable_base::Manager* local_cable_base::Manager::getOrCreate (DspNetwork& n)
{
    auto& holder = n.getLocalCableManager();

    if (auto* existing = dynamic_cast<Manager*> (holder.getObject()))
        return existing;

    holder = juce::var (new Manager (&n));
    return dynamic_cast<Manager*> (holder.getObject());
}

void local_cable_base::Manager::registerCable (local_cable_base& c)
{
    {
        const juce::ScopedLock sl (lock);

        for (auto* item : items)
            if (item->cable.get() == &c)
                return;

        auto* n = c.getNode();

        if (n == nullptr)
            return;

        auto tree = n->getValueTree();
        auto* um = n->getUndoManager();
        auto properties = tree.getOrCreateChildWithName ("Properties", um);
        auto parameters = tree.getChildWithName ("Parameters");

        // The trees are looked up once and listened to from then on, so the first parameter must
        // exist by now: getChild (0) of an empty tree gives an invalid one.
        items.add (new Item (*this, c, properties.getChildWithProperty ("ID", "LocalId"), parameters.getChild (0)));
    }

    refresh (c.getLocalId());
}

void local_cable_base::Manager::unregisterCable (local_cable_base& c)
{
    {
        const juce::ScopedLock sl (lock);

        // Backwards, so that a removal does not shift items still to be visited. Items whose cable
        // has already gone are dropped as well.
        for (int i = items.size(); --i >= 0;)
            if (items.getUnchecked (i)->cable.get() == &c || items.getUnchecked (i)->cable.get() == nullptr)
                items.remove (i);

        items.minimiseStorageOverheads();
    }
}

void local_cable_base::Manager::refresh (const juce::String&)
{
    const juce::ScopedLock sl (lock);

    names.clearQuick();

    // Ids are numbered in item order without doubles: cables named "a", "b", "a" and one without a
    // name get the indices 0, 1, 0 and -1.
    for (auto* item : items)
        if (auto* c = item->cable.get())
            if (const auto id = c->getLocalId(); id.isNotEmpty())
                names.addIfNotAlreadyThere (id);

    for (auto* item : items)
    {
        auto* c = item->cable.get();

        if (c == nullptr)
            continue;

        const auto id = c->getLocalId();

        // Every member follows the rebuilt name list: an index kept from an earlier list
        // would store and restore values at another id's slot.
        item->index = id.isNotEmpty() ? names.indexOf (id) : -1;
        c->slotIndex.store (item->index);

        auto* n = c->getNode();

        if (n == nullptr)
            continue;

        GlobalRoutingNodeBase::storeColourForId (*n, id);

        auto* network = n->getRootNetwork();
        // Built before the lock is taken, and the old list is freed after its release, so a sender
        // waits only for the swap.
        auto newList = LocalCableHelpers::getListOfConnectedNodes (network, n->getValueTree(), id);

        {
            kobu::ReadWriteSpinLock::ScopedWriteLock wl (c->connectionLock);
            c->connectedNodes.swapWith (newList);
        }

        // The stored value goes back to every voice of the group, whichever voice the audio
        // thread renders meanwhile (as any parameter change made from outside a voice).
        auto* holder = network != nullptr && network->isPolyphonic() ? network->getHolder() : nullptr;
        const brel::Types::PolyHandler::ScopedAllVoiceSetter allVoices (holder != nullptr ? holder->getVoiceHandler() : nullptr);
        c->sendToConnectedNodes (getStoredValue (item->index));
    }
}

//==============================================================================
local_cable_base::local_cable_base (const juce::Identifier& typeId)
    : parameter_node_base (typeId),
      no_processing (typeId)
{
}

local_cable_base::~local_cable_base()
{
    if (auto m = manager)
    {
        const auto id = getLocalId();
        // The item goes first, so that the refresh below no longer reaches this half-destroyed
        // cable and only renumbers and reconnects the others.
        m->unregisterCable (*this);
        masterReference.clear();
        m->refresh (id);
    }

    masterReference.clear();
    manager = nullptr;
}

void local_cable_base::addValueParameter (juce::Array<parameter::Definition>& list)
{
    parameter::DefinitionBuilder<local_cable_base> b (*this, list);
    b.add<0> ("Value", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
}

local_cable_base::Manager* local_cable_base::findManager() const
{
    return manager.get();
}

void local_cable_base::initialise (void* ownerNode)
{
    node = dynamic_cast<NodeBase*> (static_cast<ObjectWithValueTree*> (ownerNode));

    auto* n = node.get();

    if (n == nullptr)
        return;

    auto* um = n->getUndoManager();
    auto tree = n->getValueTree();
    auto parameters = tree.getOrCreateChildWithName ("Parameters", um);

    // An existing parameter is kept with the range it holds. Only an empty tree gets the first
    // definition, or a default one when createParameters adds none.
    if (parameters.getNumChildren() == 0)
    {
        juce::Array<parameter::Definition> list;
        createParameters (list);
        parameters.appendChild ((list.isEmpty() ? parameter::Definition() : list.getFirst()).descriptor.toValueTree(), um);
    }

    // The id must be ready before registerCable, which looks up its property and reads the id for
    // the refresh.
    localId.initialise (n);

    if (auto* network = n->getRootNetwork())
    {
        manager = Manager::getOrCreate (*network);
        manager->registerCable (*this);
    }
}

int local_cable_base::getNumConnectedNodes() const
{
    return connectedNodes.size();
}

void local_cable_base::setValue (double value)
{
    // Stops feedback in a group: if the value of cable A reaches setValue of B and B sends it on
    // to A, the nested call on A ends here.
    if (busy)
        return;

    const juce::ScopedValueSetter<bool> svs (busy, true);

    sendToConnectedNodes (value);

    if (auto* m = findManager())
    {
        // Read once, so that the store and the broadcast use the same slot even if a refresh
        // renumbers the cables in between.
        const int index = slotIndex.load();
        m->storeValue (index, value);

        if (m->slotBroadcaster.getNumListeners() > 0)
            m->slotBroadcaster.sendMessage (juce::sendNotificationAsync, index);
    }

    getParameter().call (value);
}

void local_cable_base::sendToConnectedNodes (double value)
{
    // Held for the whole loop, so that refresh cannot swap the list meanwhile. A peer whose node
    // has been deleted reads as null and is skipped.
    kobu::ReadWriteSpinLock::ScopedReadLock sl (connectionLock);

    for (const auto& peer : connectedNodes)
    {
        auto* n = peer.get();

        if (n == nullptr || n->getNumParameters() == 0)
            continue;

        // Inside the graph the value belongs to the voice being rendered: it goes to the
        // dynamic parameter as it is, not as a change of every voice (Parameter::setValueAsync).
        if (auto* p = n->getParameter (0); p != nullptr && p->getDynamicParameter() != nullptr)
            p->getDynamicParameter()->call (value);
    }
}

} // namespace vantra::routing
