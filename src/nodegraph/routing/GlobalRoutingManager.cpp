/*
 * Holds the named slots through which networks exchange values (cables) and audio (signals), and
 * links cables whose id starts with a slash to OSC. getSlotBase finds or makes a slot, nodes then
 * join it, and removeUnconnectedSlots drops the slots whose cleanup finds nobody left. A cable
 * changes its target list by building a copy under its edit lock and swapping it in, so that
 * sendValue can walk the list under a spin lock's read side. The audio calls of a signal only try
 * their lock and give up the block when a connection change holds it.
 */
#include "nodegraph/routing/GlobalRoutingManager.h"

#include "nodegraph/routing/CableRuntimeTarget.h"
#include "frontend/controller/MainController.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/network/DspNetworkHolder.h"
#include "nodegraph/core/Error.h"
#include "nodegraph/routing/KobuOSCReceiver.h"
#include "nodegraph/routing/KobuOSCSender.h"
#include "nodegraph/routing/OSCConnectionData.h"

#include <cmath>

namespace vantra::routing
{

namespace
{
    double clampCableValue (double v) noexcept
    {
        // jlimit lets a NaN through, since every comparison with it is false, so NaN is caught
        // first. 1.7 becomes 1.0 and -0.2 becomes 0.0.
        return std::isnan (v) ? 0.0 : juce::jlimit (0.0, 1.0, v);
    }

    bool isValidSpecs (const PrepareSpecs& s) noexcept
    {
        // A NaN sample rate fails here too, because NaN > 0.0 is false.
        return s.numChannels > 0 && s.sampleRate > 0.0 && s.blockSize > 0;
    }

    int wholeSignalRate (double rate) noexcept
    {
        if (std::isnan (rate))
            return 0;

        // The limits come before the cast, as converting a double outside the int range is
        // undefined. The fraction is cut off: 44100.7 gives 44100.
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), rate);
    }
} // namespace

//==============================================================================
GlobalRoutingManager::Cable::Cable (const juce::String& cableId)
    : SlotBase (cableId, SlotType::Cable),
      targets (new TargetList()),
      runtimeHash (getRuntimeHash (cableId))
{
}

GlobalRoutingManager::Cable::~Cable()
{
    // Owned targets go first: they may still be listed.
    const juce::ScopedLock sl (editLock);
    juce::OwnedArray<CableTargetBase> toDelete;
    swapIn (new TargetList(), toDelete);
}

bool GlobalRoutingManager::Cable::cleanup()
{
    // Null stands for the dead entries here. Once they are gone, a count of zero means that no
    // live target is left, and the caller may drop the cable.
    removeTarget (nullptr);
    return getNumTargets() == 0;
}

bool GlobalRoutingManager::Cable::isConnected() const
{
    return getNumTargets() > 0;
}

int GlobalRoutingManager::Cable::getNumTargets() const
{
    const juce::ScopedLock sl (editLock);
    // Counts list entries, including those whose target has died since the last cleanup.
    return targets->items.size();
}

juce::Array<juce::WeakReference<GlobalRoutingManager::SelectableTargetBase>> GlobalRoutingManager::Cable::getTargetList() const
{
    const juce::ScopedLock sl (editLock);
    juce::Array<juce::WeakReference<SelectableTargetBase>> list;

    // A target that is gone keeps its place, as an empty reference, until a cleanup.
    for (const auto& t : targets->items)
        list.add (static_cast<SelectableTargetBase*> (t.get()));

    return list;
}

juce::MemoryBlock GlobalRoutingManager::Cable::getData() const
{
    const juce::ScopedLock sl (editLock);
    // Returns a copy made under the lock, so the caller's block does not change with a later
    // sendData.
    return data;
}

// The caller must hold editLock, which guards both ownedTargets and the choice of the current
// list. Owned targets that fall out are handed over in toDelete rather than deleted here, so the
// caller decides when their destructors run.
void GlobalRoutingManager::Cable::swapIn (TargetList::Ptr newList, juce::OwnedArray<CableTargetBase>& toDelete)
{
    // Owned targets that the new list no longer holds are deleted once no reader can be
    // walking the old list (after the swap under the write side).
    for (int i = ownedTargets.size(); --i >= 0;)
    {
        auto* owned = ownedTargets.getUnchecked (i);
        bool kept = false;

        for (const auto& t : newList->items)
            kept = kept || t.get() == owned;

        // removeAndReturn closes the gap in the array; counting down keeps the indices still to be
        // visited valid.
        if (! kept)
            toDelete.add (ownedTargets.removeAndReturn (i));
    }

    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (lock);
        std::swap (targets, newList);
    }

    // The old list is released here, outside the lock.
}

void GlobalRoutingManager::Cable::addTarget (CableTargetBase* target)
{
    jassert (target != nullptr);

    if (target == nullptr)
        return;

    // Declared before the lock and so destroyed after it: the destructors of dropped targets run
    // once editLock is free again.
    juce::OwnedArray<CableTargetBase> toDelete;
    const juce::ScopedLock sl (editLock);

    bool found = false;

    for (const auto& t : targets->items)
        found = found || t.get() == target;

    if (! found)
    {
        // The list in use is never edited, because sendValue may be walking it without editLock.
        // Each change goes into a copy that replaces it.
        TargetList::Ptr copy (new TargetList());
        copy->items = targets->items;
        copy->items.add (target);
        swapIn (copy, toDelete);
    }

    // A new target starts from the cable's present state.
    target->sendValue (value.load());

    // A cable without data sends no empty block to a joining target. A target that was listed
    // already still gets the present value and data again.
    if (data.getSize() > 0)
        target->sendData (data.getData(), data.getSize());
}

// Takes ownership: the target is deleted when a new list leaves it out or when the cable goes. The
// returned pointer is valid no longer than that. Null is accepted and gives null back.
GlobalRoutingManager::CableTargetBase* GlobalRoutingManager::Cable::addOwnedTarget (std::unique_ptr<CableTargetBase> target)
{
    if (target == nullptr)
        return nullptr;

    auto* t = target.get();

    {
        const juce::ScopedLock sl (editLock);
        ownedTargets.add (target.release());
    }

    addTarget (t);
    return t;
}

// Drops every target for which the predicate answers true, and the dead entries along with them.
// The predicate runs under editLock, once for each live target.
void GlobalRoutingManager::Cable::removeTargetsIf (const std::function<bool (CableTargetBase&)>& predicate)
{
    juce::OwnedArray<CableTargetBase> toDelete;
    const juce::ScopedLock sl (editLock);

    TargetList::Ptr copy (new TargetList());

    for (const auto& t : targets->items)
        if (auto* target = t.get(); target != nullptr && ! predicate (*target))
            copy->items.add (t);

    // The copy can only lack entries, never gain them, so equal sizes mean that nothing was
    // removed and the swap can be spared.
    if (copy->items.size() != targets->items.size())
        swapIn (copy, toDelete);
}

void GlobalRoutingManager::Cable::removeTarget (CableTargetBase* target)
{
    juce::OwnedArray<CableTargetBase> toDelete;
    const juce::ScopedLock sl (editLock);

    // With a target every entry of it goes (dead entries stay for the cleanup); with null,
    // every dead entry.
    TargetList::Ptr copy (new TargetList());

    // From the list A, dead, B, removing A leaves dead, B, while removing null leaves A, B.
    for (const auto& t : targets->items)
        if (t.get() != target)
            copy->items.add (t);

    if (copy->items.size() != targets->items.size())
        swapIn (copy, toDelete);
}

void GlobalRoutingManager::Cable::sendValue (CableTargetBase* source, double v)
{
    // Plus and minus infinity are the ends of the range; a value that is no number at all
    // says nothing, and the cable keeps its value.
    if (std::isnan (v))
        return;

    const auto clamped = clampCableValue (v);
    // Stored before the walk, so that a joining target misses nothing: addTarget swaps its list in
    // first and loads the value afterwards. A target too late for this walk therefore reads the
    // new value there.
    value.store (clamped);

    // The read side keeps the list in place while it is walked; writers hold the write side
    // only for the swap of one pointer.
    kobu::ReadWriteSpinLock::ScopedReadLock sl (lock);

    for (const auto& t : targets->items)
        if (auto* target = t.get(); target != nullptr && target != source)
            target->sendValue (clamped);
}

void GlobalRoutingManager::Cable::sendData (const void* newData, size_t numBytes)
{
    // editLock is enough to walk the list here, since the list is replaced only under it. It also
    // keeps the block unchanged until each target has seen it.
    const juce::ScopedLock sl (editLock);

    // Null or zero bytes clear the stored block; the targets are still called, with a size of
    // zero. There is no source argument, so a target that sends data receives it as well.
    if (newData == nullptr || numBytes == 0)
        data.reset();
    else
        data.replaceAll (newData, numBytes);

    for (const auto& t : targets->items)
        if (auto* target = t.get())
            target->sendData (data.getData(), data.getSize());
}

//==============================================================================
bool GlobalRoutingManager::Signal::cleanup()
{
    kobu::ReadWriteSpinLock::ScopedWriteLock sl (lock);
    // Dead receivers go first, so that an empty list means no live receiver. The slot may be
    // dropped only when the send node is gone too.
    receiveNodes.removeIf ([] (const juce::WeakReference<NodeBase>& n) { return n.get() == nullptr; });
    return receiveNodes.isEmpty() && sendNode.get() == nullptr;
}

bool GlobalRoutingManager::Signal::isConnected() const
{
    // Needs both ends: a send node alone or receivers alone do not count as connected.
    return sendNode.get() != nullptr && ! receiveNodes.isEmpty();
}

NodeBase* GlobalRoutingManager::Signal::getSendNode() const
{
    return sendNode.get();
}

juce::Array<juce::WeakReference<GlobalRoutingManager::SelectableTargetBase>> GlobalRoutingManager::Signal::getTargetList() const
{
    kobu::ReadWriteSpinLock::ScopedReadLock sl (const_cast<kobu::ReadWriteSpinLock&> (lock));
    juce::Array<juce::WeakReference<SelectableTargetBase>> list;

    // A node that is no SelectableTargetBase gives a null cast and is listed as an empty
    // reference. Receivers come first, in connection order, and the send node last.
    const auto add = [&list] (NodeBase* n) { list.add (dynamic_cast<SelectableTargetBase*> (n)); };

    for (const auto& r : receiveNodes)
        if (auto* n = r.get())
            add (n);

    if (auto* n = sendNode.get())
        add (n);

    return list;
}

// Adds the slot's audio to the receiver's block and returns the offset for its next call. The
// caller stores that offset, per voice where it has voices, since the slot itself keeps no reading
// position.
int GlobalRoutingManager::Signal::mixInto (ProcessData& d, int offset, float gain, const PrepareSpecs& receiverSpecs) noexcept
{
    // Does not wait: while a connection change holds the write side, the block gets nothing from
    // the slot and the offset returns to 0.
    kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (lock);

    if (! sl.isLocked() || ! isValidSpecs (specs) || specs.blockSize <= 1)
        return 0;

    // With specs that do not match, nothing is mixed and the offset stays as it was. Writing the
    // rate test as a negated equality makes a NaN rate count as different.
    if (specs.blockSize < receiverSpecs.blockSize || specs.numChannels != receiverSpecs.numChannels
        || ! (specs.sampleRate == receiverSpecs.sampleRate))
        return offset;

    const int slotSize = specs.blockSize;
    const int numSamples = juce::jlimit (0, slotSize, d.numSamples);

    // A block as long as the slot can only be read from the start, whatever offset a note-on has
    // set.
    if (numSamples == slotSize)
        offset = 0;

    // An offset from another slot size, or one that would read past the end, starts over.
    offset = juce::isPositiveAndBelow (offset, slotSize) ? offset : 0;

    // A read never wraps inside a block. On a slot of 512, offset 400 with 128 samples would end
    // at 528, so it starts again at 0.
    if (offset + numSamples > slotSize)
        offset = 0;

    const int numChannels = juce::jmin (d.numChannels, specs.numChannels, maxChannels);

    for (int i = 0; i < numChannels; ++i)
        if (auto* src = channels[(size_t) i]; src != nullptr && d.channels[i] != nullptr)
            juce::FloatVectorOperations::addWithMultiply (d.channels[i], src + offset, gain, numSamples);

    // On a slot of 512, blocks of 128 return 128, 256, 384 and then 512 % 512 = 0. Blocks of 200
    // return 200, then 400, and the third starts over and returns 200 again.
    return (numSamples + offset) % slotSize;
}

void GlobalRoutingManager::Signal::writeFrom (const ProcessData& d, float gain) noexcept
{
    // The read side guards the layout (specs, capacity and channel pointers), which connection
    // changes alter under the write side. When one is under way, the block is not written.
    kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (lock);

    if (! sl.isLocked() || ! isValidSpecs (specs) || d.numChannels <= 0)
        return;

    // A block longer than the slot is cut to the slot's size. A shorter one replaces only the
    // first samples, as writing starts at the beginning each time.
    const int numSamples = juce::jlimit (0, specs.blockSize, d.numSamples);
    const int numChannels = juce::jmin (d.numChannels, specs.numChannels, maxChannels);

    for (int i = 0; i < numChannels; ++i)
    {
        auto* dst = channels[(size_t) i];

        if (dst == nullptr || d.channels[i] == nullptr)
            continue;

        juce::FloatVectorOperations::copyWithMultiply (dst, d.channels[i], gain, numSamples);
        peaks[(size_t) i] = numSamples > 0 ? juce::FloatVectorOperations::findMaximum (dst, numSamples) : 0.0f;
    }
}

void GlobalRoutingManager::Signal::clearBuffer() noexcept
{
    kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (lock);

    if (sl.isLocked() && isValidSpecs (specs) && buffer != nullptr)
        juce::FloatVectorOperations::clear (buffer.get(), juce::jmin (capacity, specs.numChannels * specs.blockSize));
}

juce::String GlobalRoutingManager::Signal::connectSendNode (NodeBase* node, const PrepareSpecs& newSpecs)
{
    // Only a live node blocks the slot. The same node may connect again, which is how it hands
    // over changed specs.
    if (auto* current = sendNode.get(); current != nullptr && current != node)
        return "Slot already has a send node";

    const bool valid = newSpecs.numChannels > 0 && newSpecs.sampleRate > 0.0 && newSpecs.blockSize > 0;

    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (lock);
        sendNode = node;
        // Specs that are not valid are stored as well: the node holds the slot, but writeFrom and
        // mixInto do nothing until it connects again with valid ones.
        specs = newSpecs;

        if (valid)
        {
            if (newSpecs.blockSize == 1)
            {
                // Frame processing carries no audio through the slot.
                buffer.free();
                capacity = 0;
                channels.fill (nullptr);
            }
            else
            {
                const int needed = newSpecs.blockSize * newSpecs.numChannels;

                // The buffer grows but is not shrunk for a smaller layout. Going from 2 x 512 to 2
                // x 256 samples keeps the capacity of 1024.
                if (capacity < needed)
                {
                    buffer.allocate ((size_t) needed, true);
                    capacity = needed;
                }

                channels.fill (nullptr);

                // The channels lie one after the other, capacity / numChannels apart, which is
                // never less than the block size. A capacity of 1024 with two channels puts them
                // 512 apart. Beyond 8 channels all pointers stay null, and null channels are
                // skipped when reading and writing.
                if (newSpecs.numChannels <= 8)
                    for (int i = 0; i < newSpecs.numChannels; ++i)
                        channels[(size_t) i] = buffer.get() + (size_t) i * (size_t) (capacity / newSpecs.numChannels);
            }
        }
    }

    kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock rl (lock);

    if (rl.isLocked() && valid && buffer != nullptr)
        juce::FloatVectorOperations::clear (buffer.get(), juce::jmin (capacity, newSpecs.numChannels * newSpecs.blockSize));

    // An empty string means success, here and in connectReceiveNode.
    return {};
}

void GlobalRoutingManager::Signal::disconnectSendNode (NodeBase* node)
{
    kobu::ReadWriteSpinLock::ScopedWriteLock sl (lock);

    // A node that does not hold the slot, such as one refused by connectSendNode, changes nothing
    // here.
    if (sendNode.get() == node)
    {
        sendNode = nullptr;
        specs = {};
    }
}

void GlobalRoutingManager::Signal::disconnectReceiveNode (NodeBase* node)
{
    kobu::ReadWriteSpinLock::ScopedWriteLock sl (lock);
    // Dead receivers are swept out along with the node.
    receiveNodes.removeIf ([node] (const juce::WeakReference<NodeBase>& n) { return n.get() == node || n.get() == nullptr; });
}

// Lists the receiver first and then reports how its specs fit. A receiver that gets an error text
// stays listed, and mixInto compares the specs on every block, so it starts to sound once a
// matching send node connects.
juce::String GlobalRoutingManager::Signal::connectReceiveNode (NodeBase* node, const PrepareSpecs& receiveSpecs)
{
    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (lock);

        bool present = false;

        for (const auto& n : receiveNodes)
            present = present || (node != nullptr ? n.get() == node : n.get() == nullptr);

        if (! present)
            receiveNodes.add (node);
    }

    if (sendNode.get() == nullptr || receiveNodes.isEmpty())
        return "Unconnected";

    Error e;

    // Only the first mismatch is reported, in the order block size, channels, rate. The slot's
    // block may be longer than the receiver's: 512 feeds 128, but 128 cannot feed 512.
    if (specs.blockSize < receiveSpecs.blockSize)
        e = Error (Error::BlockSizeDiffers, specs.blockSize, receiveSpecs.blockSize);
    else if (specs.numChannels != receiveSpecs.numChannels)
        e = Error (Error::ChannelCountDiffers, specs.numChannels, receiveSpecs.numChannels);
    else if (! (specs.sampleRate == receiveSpecs.sampleRate))
        e = Error (Error::SampleRateDiffers, wholeSignalRate (specs.sampleRate), wholeSignalRate (receiveSpecs.sampleRate));
    else
        return {};

    const auto text = e.toString();
    // An empty text would read as success, so an error without text gets a general one.
    return text.isNotEmpty() ? text : juce::String ("Unknown Error");
}

//==============================================================================
GlobalRoutingManager::Ptr GlobalRoutingManager::getOrCreate (kobu::MainController& mc)
{
    if (auto* existing = dynamic_cast<GlobalRoutingManager*> (mc.getGlobalRoutingManager()))
        return existing;

    // The local reference keeps the new manager alive until it is returned, whatever the
    // controller holds.
    Ptr manager (new GlobalRoutingManager());
    mc.setGlobalRoutingManager (manager.get());

    // Open editors rebuild their views with the new manager.
    mc.getProcessorChangeHandler().sendProcessorChangeMessage (mc.getMainSynthChain(),
                                                              kobu::ProcessorChangeHandler::TreeRebuilt,
                                                              false);
    return manager;
}

GlobalRoutingManager::Ptr GlobalRoutingManager::getFor (const NodeBase& node)
{
    // Null when the node has no root network or the network has no holder, so callers must test
    // the result.
    if (auto* network = node.getRootNetwork())
        if (auto* holder = network->getHolder())
            return holder->getGlobalRoutingManager();

    return nullptr;
}

GlobalRoutingManager::GlobalRoutingManager() = default;

GlobalRoutingManager::~GlobalRoutingManager()
{
    // Cleared first, so that weak references to the manager read null before its members start to
    // go.
    masterReference.clear();

    // The receiving and sending threads end before anything they use goes.
    oscReceiver.reset();
    oscSender.reset();
    slotListBroadcaster.removeAllListeners();
    cables.clear();
    signalSlots.clear();
}

GlobalRoutingManager::SlotBase::Ptr GlobalRoutingManager::findSlotBase (const juce::String& id, SlotType type) const
{
    // Searches only: an unknown id gives null, whereas getSlotBase would make the slot.
    const juce::ScopedLock sl (slotListLock);

    if (type == SlotType::Cable)
    {
        for (auto* c : cables)
            if (c->id == id)
                return c;
    }
    else
    {
        for (auto* s : signalSlots)
            if (s->id == id)
                return s;
    }

    return nullptr;
}

GlobalRoutingManager::SlotBase::Ptr GlobalRoutingManager::getSlotBase (const juce::String& id, SlotType type)
{
    // Carries a new slot out of the locked block. addOSCTarget takes oscLock, and connectToOSC
    // takes slotListLock while it holds oscLock; calling addOSCTarget under slotListLock would
    // reverse that order, and two threads could wait for each other forever.
    SlotBase::Ptr slot;

    {
        // Search and insertion share one lock, so two threads asking for the same new id get the
        // same slot. An id that exists returns from inside the block, and no list is announced.
        const juce::ScopedLock sl (slotListLock);

        if (type == SlotType::Cable)
        {
            for (auto* c : cables)
                if (c->id == id)
                    return c;

            Cable::Ptr c (new Cable (id));
            cables.add (c);
            slot = c.get();
        }
        else
        {
            for (auto* s : signalSlots)
                if (s->id == id)
                    return s;

            Signal::Ptr s (new Signal (id));
            signalSlots.add (s);
            slot = s.get();
        }
    }

    // A new cable whose id is an address gets its OSC output at once, before the new list is
    // announced: a listener meets the cable with the targets it starts with.
    if (type == SlotType::Cable)
        addOSCTarget (slot.get());

    // Sent with slotListLock released, because the listeners are called before this returns and
    // may ask for slots themselves.
    sendSlotList (type);
    return slot;
}

void GlobalRoutingManager::removeUnconnectedSlots (SlotType type)
{
    bool removed = false;
    juce::ReferenceCountedArray<SlotBase> released;   // the last references go after the lock

    auto removeFrom = [&] (auto& list)
    {
        for (int i = 0; i < list.size();)
        {
            // cleanup prunes the slot and gives the verdict in one step. Every slot of the type is
            // visited, not just the one the caller has left.
            if (list.getUnchecked (i)->cleanup())
            {
                released.add (list.getUnchecked (i));
                // The next slot moves into index i, so i advances only when nothing was removed.
                list.remove (i);
                removed = true;
            }
            else
            {
                ++i;
            }
        }
    };

    {
        const juce::ScopedLock sl (slotListLock);

        if (type == SlotType::Cable)
            removeFrom (cables);
        else
            removeFrom (signalSlots);
    }

    if (removed)
        sendSlotList (type);
}

juce::StringArray GlobalRoutingManager::getIdList (SlotType type) const
{
    const juce::ScopedLock sl (slotListLock);
    juce::StringArray ids;

    if (type == SlotType::Cable)
        for (auto* c : cables)
            ids.add (c->id);
    else
        for (auto* s : signalSlots)
            ids.add (s->id);

    return ids;
}

void GlobalRoutingManager::sendSlotList (SlotType type)
{
    // The listeners get a copy of the ids, taken under the lock and passed on after its release.
    slotListBroadcaster.sendMessage (juce::sendNotificationSync, type, getIdList (type));
}

void GlobalRoutingManager::setEventData (juce::uint16 eventId, juce::uint8 slot, double value) noexcept
{
    // Written before the broadcast, so a listener that reads the entry back finds the new value.
    eventData.write (eventId, slot, value);
    eventDataBroadcaster.sendMessage (juce::sendNotificationSync, eventId, slot, value);
}

std::optional<double> GlobalRoutingManager::getEventData (juce::uint16 eventId, juce::uint8 slot) const noexcept
{
    // Unused entries carry event id 0, so a lookup of 0 would match them and return a value that
    // nobody wrote.
    if (eventId == 0)
        return std::nullopt;

    const auto& e = eventData.table[(size_t) (eventId & (EventDataStorage::numRows - 1))][(size_t) (slot & (EventDataStorage::numSlots - 1))];

    // Ids 1,024 apart share a row: event 1025 lands in row 1 and replaces what event 1 stored in
    // that slot. A lookup of event 1 then finds 1025 here and gives no value.
    if (e.eventId != eventId)
        return std::nullopt;

    return e.value;
}

//==============================================================================
bool GlobalRoutingManager::connectToOSC (const juce::var& connectionObject, kobu::WeakErrorHandler* handler)
{
    {
        // The handler is exchanged before any connecting starts, so errors of the new connection
        // already reach it.
        const juce::ScopedLock sl (errorHandlerLock);
        errorHandler = handler;
    }

    // addOSCTarget takes this lock again on the same thread, which works because a
    // juce::CriticalSection is re-entrant.
    const juce::ScopedLock sl (oscLock);
    OSCConnectionData::Ptr newData (new OSCConnectionData (connectionObject));

    // Equal settings keep the running receiver and sender. Cables are still offered their OSC
    // output, and those that have one are left as they are.
    if (oscData != nullptr && *oscData == *newData)
    {
        if (! oscData->receiveOnly)
            for (auto* c : getCableList())
                addOSCTarget (c);

        // A missing sender counts as success, since a receive-only connection has none.
        return oscReceiver != nullptr && oscReceiver->isConnected()
               && (oscSender == nullptr || oscSender->isConnected());
    }

    // The old receiver's thread ends before the data it reads is replaced.
    oscReceiver.reset();
    // Cables may still list targets made by this sender. They report it as gone through
    // isSenderAlive(), and addOSCTarget clears them out when it next visits the cable.
    oscSender.reset();
    oscData = newData;

    oscReceiver = std::make_unique<KobuOSCReceiver> (*this, oscData->domain, oscData->sourceURL, oscData->sourcePort);

    if (! oscData->receiveOnly)
    {
        oscSender = std::make_unique<KobuOSCSender> (oscData->domain, oscData->targetURL, oscData->targetPort);

        for (auto* c : getCableList())
            addOSCTarget (c);
    }

    // Asynchronous, so the listeners do not run inside this call while oscLock is held.
    oscDataBroadcaster.sendMessage (juce::sendNotificationAsync, oscData->toVar());

    return oscReceiver->isConnected() && (oscSender == nullptr || oscSender->isConnected());
}

juce::ReferenceCountedArray<GlobalRoutingManager::Cable> GlobalRoutingManager::getCableList() const
{
    const juce::ScopedLock sl (slotListLock);
    // The copy holds a reference to each cable, so callers can walk it without slotListLock while
    // slots come and go.
    return cables;
}

void GlobalRoutingManager::addOSCTarget (SlotBase* slot)
{
    const juce::ScopedLock sl (oscLock);

    // Does nothing without a sender, and only ids that begin with a slash are taken as OSC
    // addresses.
    if (oscSender == nullptr || slot == nullptr || ! slot->id.startsWithChar ('/'))
        return;

    auto* cable = dynamic_cast<Cable*> (slot);

    if (cable == nullptr)
        return;

    // One pass does two jobs: it removes the targets whose sender is gone and notes whether the
    // present sender already serves this cable. That makes repeated calls harmless to the list,
    // with one target per sender.
    bool served = false;

    cable->removeTargetsIf ([&] (CableTargetBase& t)
    {
        if (auto* o = dynamic_cast<KobuOSCSender::OSCCableTarget*> (&t))
        {
            served = served || (o->isSenderAlive() && o->belongsTo (*oscSender));
            return ! o->isSenderAlive();
        }

        return false;
    });

    if (served)
        return;

    // Stays at its default when the connection data has no range for this cable.
    ParameterRange range;

    if (oscData != nullptr)
        if (auto* r = oscData->findRange (cable->id))
            range = r->range;

    // The cable owns the target from here on, and the target receives the cable's present value at
    // once.
    cable->addOwnedTarget (oscSender->createTarget (cable->id, range));
}

void GlobalRoutingManager::setCableValueFromOSC (const juce::String& id, double v)
{
    const auto clamped = juce::jlimit (0.0, 1.0, v);

    if (! id.startsWithChar ('/'))
        return;

    {
        const juce::ScopedLock sl (slotListLock);

        // A signal slot with this id is only reported; a cable of the same id still gets the value
        // below.
        for (auto* s : signalSlots)
            if (s->id == id)
                reportError ("Can't send OSC messages to signal cables");
    }

    // A cable at 0.5 that receives 0.5 is not sent to again. Otherwise the null source means that
    // no target is skipped.
    for (auto* c : getCableList())
        if (c->id == id && c->getValue() != v)
            c->sendValue (nullptr, clamped);
}

void GlobalRoutingManager::handleParsingError (const char* data, int numBytes)
{
    juce::String text;
    // Null data or a negative size counts as no bytes at all.
    const auto length = data != nullptr ? (size_t) juce::jmax (0, numBytes) : (size_t) 0;
    // The text ends at the first zero byte, so the four bytes a, b, 0, c are checked and shown as
    // "ab". The Base64 form covers all the bytes.
    const auto end = length > 0 ? (size_t) (std::find (data, data + length, '\0') - data) : (size_t) 0;

    if (isValidUTF8 (data, end))
        text = juce::String::fromUTF8 (data, (int) end);
    else
        text = juce::MemoryBlock (data, length).toBase64Encoding() + "(converted to Base64)";

    reportError ("OSC parsing error: " + text);
}

// Checks strictly that the bytes are well-formed UTF-8; handleParsingError uses it to choose
// between showing text and Base64. Zero bytes count as valid.
bool GlobalRoutingManager::isValidUTF8 (const char* data, size_t numBytes) noexcept
{
    const auto* b = reinterpret_cast<const juce::uint8*> (data);
    size_t i = 0;

    while (i < numBytes)
    {
        const auto c = b[i];
        int extra;
        juce::uint32 minimum;

        if (c < 0x80)       { ++i; continue; }
        // 0xC0 and 0xC1 could only start overlong forms of ASCII, and leads above 0xF4 lie beyond
        // 0x10FFFF. These fail, as does a continuation byte in the lead position.
        if (c >= 0xC2 && c <= 0xDF) { extra = 1; minimum = 0x80; }
        else if (c >= 0xE0 && c <= 0xEF) { extra = 2; minimum = 0x800; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; minimum = 0x10000; }
        else return false;

        // A sequence needs extra + 1 bytes. With E2 82 as the last two bytes, 2 <= 2 shows that it
        // is cut short.
        if (numBytes - i <= (size_t) extra)
            return false;

        // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
        // further bytes. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        juce::uint32 codePoint = c & (0x3F >> extra);

        for (int k = 1; k <= extra; ++k)
        {
            const auto next = b[i + (size_t) k];

            if ((next & 0xC0) != 0x80)
                return false;

            codePoint = (codePoint << 6) | (next & 0x3F);
        }

        // Rejects overlong forms, such as E0 80 80, which decodes to 0 although three bytes start
        // at 0x800. Surrogates and values past the end of Unicode fail too.
        if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;

        i += (size_t) extra + 1;
    }

    return true;
}

void GlobalRoutingManager::clearErrorHandler (kobu::WeakErrorHandler* handler)
{
    const juce::ScopedLock sl (errorHandlerLock);

    // Only the current handler is cleared, so an older one that leaves late does not remove its
    // successor.
    if (errorHandler.get() == handler)
        errorHandler = nullptr;
}

void GlobalRoutingManager::reportError (const juce::String& message)
{
    const juce::ScopedLock sl (errorHandlerLock);

    // Called under the lock, so clearErrorHandler on another thread waits until the message has
    // been handled. Without a live handler the message is dropped.
    if (auto* h = errorHandler.get())
        h->handleErrorMessage (message);
}

} // namespace vantra::routing
