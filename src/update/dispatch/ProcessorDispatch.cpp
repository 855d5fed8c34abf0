/*
 * Gives each processor a set of slot senders for its name and colour, bypass state, other changes
 * and attributes, and supplies listeners that turn their events into callbacks. Attributes are
 * spread over senders of 32 slots: the first sender is a member, further ones are created on
 * demand. An attribute index is split into sender and slot when sending or registering, and
 * AttributeListener puts the two together again on delivery. structureLock covers changes to the
 * id and to the extra senders, while sender lookups use atomics and take no lock.
 */
#include "update/dispatch/ProcessorDispatch.h"

#include "identifiers/SharedIdentifiers.h"

#include <algorithm>

namespace kobu::dispatch::library
{

namespace processorSenderIds
{
    const juce::Identifier& modules()     { return SourceManagerIds::modules; }
    const juce::Identifier& nameColour()  { return SlotIds::namecolour; }
    const juce::Identifier& bypassed()    { return SlotIds::bypassed; }
    const juce::Identifier& other()       { return SlotIds::other; }
    const juce::Identifier& attribute()   { return SlotIds::attribute; }
}

//==============================================================================
ProcessorHandler::ProcessorHandler (RootObject& root)
    : SourceManager (root, HashedId (getManagerName()))
{
}

const juce::Identifier& ProcessorHandler::getManagerName()
{
    return processorSenderIds::modules();
}

//==============================================================================
Processor::Processor (RootObject& root, ProcessorHandler& handler, const juce::String& moduleId, SourceOwner& o)
    : Source (root, handler, HashedId::fromString (moduleId)),
      owner (o),
      idText (moduleId),
      nameColourSender (*this, nameColourSenderIndex, HashedId (processorSenderIds::nameColour())),
      bypassSender (*this, bypassSenderIndex, HashedId (processorSenderIds::bypassed())),
      otherSender (*this, otherSenderIndex, HashedId (processorSenderIds::other())),
      attributeSender (*this, attributeSenderIndex, HashedId (processorSenderIds::attribute()))
{
    // The base class is constructed before idText, so its first id points into the caller's
    // string. Here the id is pointed at the member, which the processor keeps alive.
    setDispatchId (HashedId::fromString (idText));

    // The attribute sender is missing here because setNumAttributes() sets its slots.
    nameColourSender.setNumSlots (2);
    bypassSender.setNumSlots (1);
    otherSender.setNumSlots (5);

    // Registering comes last, when the senders exist and the fixed slot counts are set.
    registerWithManager();
}

Processor::~Processor()
{
    unregisterFromManager();

    for (auto* s : { &nameColourSender, &bypassSender, &otherSender, &attributeSender })
        s->shutdown();

    const juce::ScopedLock sl (structureLock);

    // Runs from the last sender to the first. The pointer is cleared and the count lowered before
    // the object is deleted, so a lookup that starts afterwards finds no sender.
    for (int i = numExtraAttributeSenders.load() - 1; i >= 0; --i)
    {
        extraAttributeSenders[(size_t) i].store (nullptr);
        numExtraAttributeSenders.store (i);
        extraSenderStorage[(size_t) i].reset();
    }

    extraSenderStorage.clear();
}

int Processor::getNumSlotSenders() const
{
    return numFixedSenders + numExtraAttributeSenders.load (std::memory_order_acquire);
}

SlotSender* Processor::getSlotSender (uint8_t index)
{
    switch (index)
    {
        case nameColourSenderIndex:  return &nameColourSender;
        case bypassSenderIndex:      return &bypassSender;
        case otherSenderIndex:       return &otherSender;
        case attributeSenderIndex:   return &attributeSender;
        default: break;
    }

    const int extra = (int) index - numFixedSenders;

    // The acquire load pairs with the release store in setNumAttributes(): whoever sees the raised
    // count also sees the pointer stored before it.
    if (extra < numExtraAttributeSenders.load (std::memory_order_acquire))
        return extraAttributeSenders[(size_t) extra].load (std::memory_order_acquire);

    return nullptr;
}

void Processor::setId (const juce::String& newModuleId)
{
    {
        const juce::ScopedLock sl (structureLock);

        // The previous text stays alive for copies of the old id that are still around.
        previousIdText = idText;
        // The id points into idText, so both change under one lock. Only one earlier text is kept,
        // so a copy of an id must not be held across two renames.
        idText = newModuleId;
        setDispatchId (HashedId::fromString (idText));
    }

    // Sent after the lock is released, so synchronous listeners do not run while this method holds
    // it. A change of id is reported as slot 0 of the name and colour sender.
    nameColourSender.sendChangeMessage (0, dispatchSync);
}

juce::String Processor::getId() const
{
    const juce::ScopedLock sl (structureLock);
    return idText;
}

// Sets how many attributes can be sent, 32 to a sender. For n = 70, the first sender gets 32 slots
// and 70 >> 5 = 2 extra senders are needed, with 32 and 70 & 31 = 6 slots. For n = 64, the second
// extra sender gets 0 slots.
void Processor::setNumAttributes (uint16_t n)
{
    const juce::ScopedLock sl (structureLock);

    if (n < 32)
    {
        attributeSender.setNumSlots ((uint8_t) n);
        return;
    }

    attributeSender.setNumSlots (32);

    const int wanted = n >> 5;

    // More attributes than sender indexes can address: the ones beyond cannot be sent.
    jassert (wanted <= maxNumExtraAttributeSenders);
    const int needed = juce::jmin (wanted, maxNumExtraAttributeSenders);

    // Only missing senders are created; existing ones stay at their address, so pointers handed
    // out earlier remain usable when the count grows.
    for (int i = numExtraAttributeSenders.load(); i < needed; ++i)
    {
        auto sender = std::make_unique<SlotSender> (*this, (uint8_t) (numFixedSenders + i),
                                                    HashedId (processorSenderIds::attribute()));
        // The pointer is stored before the count is raised, since lookups test the count first.
        // extraSenderStorage owns the object; this array only makes it reachable without the lock.
        extraAttributeSenders[(size_t) i].store (sender.get(), std::memory_order_release);
        extraSenderStorage.push_back (std::move (sender));
        numExtraAttributeSenders.store (i + 1, std::memory_order_release);
    }

    // Every needed sender but the last is full; the last takes the remainder. Senders beyond
    // the needed ones (from an earlier, larger count) keep their slots.
    for (int i = 0; i < needed; ++i)
    {
        // When the number of senders was capped, the last one is not the partial one and gets all
        // 32 slots.
        const bool isLast = (i == needed - 1) && wanted <= maxNumExtraAttributeSenders;
        extraAttributeSenders[(size_t) i].load()->setNumSlots (isLast ? (uint8_t) (n & 31) : (uint8_t) 32);
    }
}

// Bits 5 to 12 of the index choose the sender and the low five bits the slot. Index 40 gives b =
// 1, the first extra sender, where callers use slot 40 & 31 = 8. Null means that no sender has
// been created for the index.
SlotSender* Processor::getSenderForAttribute (uint16_t attributeIndex) noexcept
{
    const int b = (attributeIndex >> 5) & 0xff;

    if (b == 0)
        return &attributeSender;

    if (b - 1 < numExtraAttributeSenders.load (std::memory_order_acquire))
        return extraAttributeSenders[(size_t) (b - 1)].load (std::memory_order_acquire);

    return nullptr;
}

void Processor::sendAttributeChange (uint16_t attributeIndex, DispatchType type)
{
    if (type == dontDispatch)
        return;

    // An attribute without a sender is dropped silently.
    if (auto* sender = getSenderForAttribute (attributeIndex))
        sender->sendChangeMessage ((uint8_t) (attributeIndex & 31), type);
}

void Processor::setBypassed (bool shouldBeBypassed, DispatchType type)
{
    // The exchange stores the value and reports the old one in a single step, so of several
    // threads setting the same value only one sends. The value must be stored before the message
    // goes out, because BypassListener asks the processor for its state.
    if (bypassed.exchange (shouldBeBypassed, std::memory_order_acq_rel) == shouldBeBypassed)
        return;

    bypassSender.sendChangeMessage (0, type);
}

// Adds one registration for a group of slots in one sender. numSlots must equal the number of bits
// set in slots, because it decides between the two kinds.
void Processor::registerSlots (Listener& listener, SlotSender& sender, const SlotBitMap& slots, int numSlots, DispatchType type)
{
    // Happens when no requested attribute belongs to the first sender, with which the grouping
    // starts.
    if (numSlots == 0)
        return;

    auto& queue = sender.getListenerQueue (type);

    if (numSlots == 1)
    {
        int slot = 0;
        // Exactly one bit is set here, so the loop leaves its index in slot.
        slots.forEachSetBit ([&slot] (int i) { slot = i; });
        listener.addRegistration (queue, *this, singleSlot, sender.getIndex(), (uint8_t) slot, type);
    }
    else
    {
        listener.addRegistration (queue, *this, slotSet, sender.getIndex(), 0, type, slots);
    }
}

void Processor::addAttributeListener (Listener& listener, const uint16_t* attributeIndexes, int numIndexes, DispatchType type)
{
    if (attributeIndexes == nullptr || numIndexes < 1)
        return;

    if (numIndexes == 1)
    {
        if (auto* sender = getSenderForAttribute (attributeIndexes[0]))
            listener.addRegistration (sender->getListenerQueue (type), *this, singleSlot, sender->getIndex(),
                                      (uint8_t) (attributeIndexes[0] & 31), type);
        return;
    }

    // Sorted by the bits that take part, so that the attributes of one sender are adjacent.
    std::vector<uint16_t> sorted (attributeIndexes, attributeIndexes + numIndexes);
    // The mask keeps 13 bits, the eight that choose the sender and the five that choose the slot.
    std::sort (sorted.begin(), sorted.end(), [] (uint16_t a, uint16_t b) { return (a & 0x1fff) < (b & 0x1fff); });

    SlotSender* groupSender = &attributeSender;
    SlotBitMap group;
    int groupSize = 0;

    for (auto index : sorted)
    {
        auto* sender = getSenderForAttribute (index);

        if (sender == nullptr)
            continue;

        // A change of sender closes the group. The indexes 70, 3, 40, 5 sort to 3, 5, 40, 70 and
        // give three registrations: a slot set of 3 and 5, then single slots 8 and 6 on the two
        // extra senders.
        if (sender != groupSender)
        {
            registerSlots (listener, *groupSender, group, groupSize, type);
            groupSender = sender;
            group.clear();
            groupSize = 0;
        }

        const int slot = index & 31;

        // Duplicates are counted once, so the indexes 3, 3 end as a single-slot registration.
        if (! group.isBitSet (slot))
        {
            group.setBit (slot);
            ++groupSize;
        }
    }

    // No change of sender follows the last group, so it is registered here.
    registerSlots (listener, *groupSender, group, groupSize, type);
}

void Processor::addAttributeListener (Listener& listener, std::initializer_list<uint16_t> attributeIndexes, DispatchType type)
{
    addAttributeListener (listener, attributeIndexes.begin(), (int) attributeIndexes.size(), type);
}

void Processor::addBypassListener (Listener& listener, DispatchType type)
{
    listener.addRegistration (bypassSender.getListenerQueue (type), *this, wholeSender, 0, 0, type);
}

void Processor::addOtherListener (Listener& listener, uint8_t slot)
{
    auto& queue = otherSender.getListenerQueue (QueueIndex::asynchronous);

    // Slot 0 stands for every slot of the sender and so cannot be chosen alone.
    if (slot != 0)
        listener.addRegistration (queue, *this, singleSlot, otherSenderIndex, slot, dispatchAsync);
    else
        listener.addRegistration (queue, *this, wholeSender, 0, 0, dispatchAsync);
}

//==============================================================================
ProcessorHandler::BypassListener::BypassListener (RootObject& root, ListenerOwner& o, const Callback& c)
    : Listener (root, o),
      callback (c)
{
}

ProcessorHandler::BypassListener::~BypassListener()
{
    // Must happen here, not only in the base destructor: by then the callback member has been
    // destroyed.
    disconnectFromAllQueues();
}

// The state is read at delivery, so after several changes before one flush the callback gets the
// latest value.
void ProcessorHandler::BypassListener::slotChanged (const EventData& e)
{
    if (auto* p = dynamic_cast<Processor*> (e.source))
        if (callback)
            callback (p, p->isBypassed());
}

//==============================================================================
ProcessorHandler::AttributeListener::AttributeListener (RootObject& root, ListenerOwner& o, const Callback& c)
    : Listener (root, o),
      callback (c)
{
}

ProcessorHandler::AttributeListener::~AttributeListener()
{
    disconnectFromAllQueues();
}

void ProcessorHandler::AttributeListener::slotChanged (const EventData& e)
{
    auto* p = dynamic_cast<Processor*> (e.source);

    if (p == nullptr || ! callback || e.senderIndex < Processor::attributeSenderIndex)
        return;

    // Inverts getSenderForAttribute(), which requires the extra senders to be numbered directly
    // after the first attribute sender. The sender after it starts at attribute 32, so its slot 8
    // is reported as attribute 40.
    const int firstAttribute = ((int) e.senderIndex - Processor::attributeSenderIndex) * 32;

    if (e.kind == singleSlot)
    {
        callback (p, (uint16_t) (firstAttribute + e.slotIndex));
        return;
    }

    // Calls back once for each slot in the event, so one delivery can report several attributes.
    if (! e.changedSlots.isEmpty())
        e.changedSlots.forEachSetBit ([&] (int i) { callback (p, (uint16_t) (firstAttribute + i)); });
}

//==============================================================================
ProcessorHandler::OtherChangeListener::OtherChangeListener (RootObject& root, ListenerOwner& o,
                                                            const Callback& c, int k)
    : Listener (root, o),
      callback (c),
      kind (k)
{
}

ProcessorHandler::OtherChangeListener::~OtherChangeListener()
{
    disconnectFromAllQueues();
}

void ProcessorHandler::OtherChangeListener::slotChanged (const EventData& e)
{
    // Needed because the base class matches events by source only, and this listener may also be
    // registered with other senders of the processor.
    if (e.senderIndex != Processor::otherSenderIndex)
        return;

    // A kind of 0 lets every event of this sender through. Any other kind is compared with
    // slotIndex, which the base class fills in for the single-slot registrations that
    // addOtherListener() makes for non-zero slots.
    if (kind != 0 && (int) e.slotIndex != kind)
        return;

    if (auto* p = dynamic_cast<Processor*> (e.source))
        if (callback)
            callback (p);
}

} // namespace kobu::dispatch::library
