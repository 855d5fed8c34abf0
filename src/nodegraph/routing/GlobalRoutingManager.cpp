#include "nodegraph/routing/GlobalRoutingManager.h"

#include "frontend/controller/MainController.h"
#include "nodegraph/NodeBase.h"
#include "nodegraph/core/Error.h"

#include <cmath>

namespace vantra::routing
{

namespace
{
    double clampCableValue (double v) noexcept
    {
        return std::isnan (v) ? 0.0 : juce::jlimit (0.0, 1.0, v);
    }

    int wholeSignalRate (double rate) noexcept
    {
        if (std::isnan (rate))
            return 0;

        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), rate);
    }
} // namespace

//==============================================================================
bool GlobalRoutingManager::Cable::cleanup()
{
    removeTarget (nullptr);
    return targets.isEmpty();
}

void GlobalRoutingManager::Cable::addTarget (CableTargetBase* target)
{
    jassert (target != nullptr);

    if (target == nullptr)
        return;

    kobu::ReadWriteSpinLock::ScopedWriteLock sl (lock);

    bool found = false;

    for (const auto& t : targets)
        found = found || t.get() == target;

    if (! found)
        targets.add (target);

    // A new target starts from the cable's present state.
    target->sendValue (value.load());

    if (data.getSize() > 0)
        target->sendData (data.getData(), data.getSize());
}

void GlobalRoutingManager::Cable::removeTarget (CableTargetBase* target)
{
    kobu::ReadWriteSpinLock::ScopedWriteLock sl (lock);

    for (int i = targets.size(); --i >= 0;)
    {
        auto* t = targets.getReference (i).get();

        if (target != nullptr ? t == target : t == nullptr)
            targets.remove (i);
    }
}

void GlobalRoutingManager::Cable::sendValue (CableTargetBase* source, double v)
{
    const auto clamped = clampCableValue (v);
    value.store (clamped);

    // The read side keeps the list from being changed (and reallocated) while it is walked;
    // changes are short and rare, so this waits for a few spins at most.
    kobu::ReadWriteSpinLock::ScopedReadLock sl (lock);

    for (const auto& t : targets)
        if (auto* target = t.get(); target != nullptr && target != source)
            target->sendValue (clamped);
}

void GlobalRoutingManager::Cable::sendData (const void* newData, size_t numBytes)
{
    kobu::ReadWriteSpinLock::ScopedWriteLock sl (lock);

    if (newData == nullptr || numBytes == 0)
        data.reset();
    else
        data.replaceAll (newData, numBytes);

    for (const auto& t : targets)
        if (auto* target = t.get())
            target->sendData (data.getData(), data.getSize());
}

//==============================================================================
bool GlobalRoutingManager::Signal::cleanup()
{
    kobu::ReadWriteSpinLock::ScopedWriteLock sl (lock);
    receiveNodes.removeIf ([] (const juce::WeakReference<NodeBase>& n) { return n.get() == nullptr; });
    return receiveNodes.isEmpty() && sendNode.get() == nullptr;
}

bool GlobalRoutingManager::Signal::isConnected() const
{
    return sendNode.get() != nullptr && ! receiveNodes.isEmpty();
}

NodeBase* GlobalRoutingManager::Signal::getSendNode() const
{
    return sendNode.get();
}

juce::String GlobalRoutingManager::Signal::connectSendNode (NodeBase* node, const PrepareSpecs& newSpecs)
{
    if (auto* current = sendNode.get(); current != nullptr && current != node)
        return "Slot already has a send node";

    const bool valid = newSpecs.numChannels > 0 && newSpecs.sampleRate > 0.0 && newSpecs.blockSize > 0;

    {
        kobu::ReadWriteSpinLock::ScopedWriteLock sl (lock);
        sendNode = node;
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

                if (capacity < needed)
                {
                    buffer.allocate ((size_t) needed, true);
                    capacity = needed;
                }

                channels.fill (nullptr);

                if (newSpecs.numChannels <= 8)
                    for (int i = 0; i < newSpecs.numChannels; ++i)
                        channels[(size_t) i] = buffer.get() + (size_t) i * (size_t) (capacity / newSpecs.numChannels);
            }
        }
    }

    kobu::ReadWriteSpinLock::ScopedTryReadLock rl (lock);

    if (rl.isLocked() && valid && buffer != nullptr)
        juce::FloatVectorOperations::clear (buffer.get(), juce::jmin (capacity, newSpecs.numChannels * newSpecs.blockSize));

    return {};
}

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

    if (specs.blockSize < receiveSpecs.blockSize)
        e = Error (Error::BlockSizeDiffers, specs.blockSize, receiveSpecs.blockSize);
    else if (specs.numChannels != receiveSpecs.numChannels)
        e = Error (Error::ChannelCountDiffers, specs.numChannels, receiveSpecs.numChannels);
    else if (! (specs.sampleRate == receiveSpecs.sampleRate))
        e = Error (Error::SampleRateDiffers, wholeSignalRate (specs.sampleRate), wholeSignalRate (receiveSpecs.sampleRate));
    else
        return {};

    const auto text = e.toString();
    return text.isNotEmpty() ? text : juce::String ("Unknown Error");
}

//==============================================================================
GlobalRoutingManager::Ptr GlobalRoutingManager::getOrCreate (kobu::MainController& mc)
{
    if (auto* existing = dynamic_cast<GlobalRoutingManager*> (mc.getGlobalRoutingManager()))
        return existing;

    Ptr manager (new GlobalRoutingManager());
    mc.setGlobalRoutingManager (manager.get());

    // Open editors rebuild their views with the new manager.
    mc.getProcessorChangeHandler().sendProcessorChangeMessage (mc.getMainSynthChain(),
                                                              kobu::ProcessorChangeHandler::TreeRebuilt,
                                                              false);
    return manager;
}

GlobalRoutingManager::GlobalRoutingManager() = default;

GlobalRoutingManager::~GlobalRoutingManager()
{
    masterReference.clear();
    slotListBroadcaster.removeAllListeners();
    cables.clear();
    signalSlots.clear();
}

GlobalRoutingManager::SlotBase::Ptr GlobalRoutingManager::getSlotBase (const juce::String& id, SlotType type)
{
    if (type == SlotType::Cable)
    {
        for (auto* c : cables)
            if (c->id == id)
                return c;

        // The OSC output target of cables whose id is an address joins here.
        Cable::Ptr c (new Cable (id));
        cables.add (c);
        sendSlotList (type);
        return c.get();
    }

    for (auto* s : signalSlots)
        if (s->id == id)
            return s;

    Signal::Ptr s (new Signal (id));
    signalSlots.add (s);
    sendSlotList (type);
    return s.get();
}

void GlobalRoutingManager::removeUnconnectedSlots (SlotType type)
{
    bool removed = false;

    auto removeFrom = [&removed] (auto& list)
    {
        for (int i = 0; i < list.size();)
        {
            if (list.getUnchecked (i)->cleanup())
            {
                list.remove (i);
                removed = true;
            }
            else
            {
                ++i;
            }
        }
    };

    if (type == SlotType::Cable)
        removeFrom (cables);
    else
        removeFrom (signalSlots);

    if (removed)
        sendSlotList (type);
}

juce::StringArray GlobalRoutingManager::getIdList (SlotType type) const
{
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
    slotListBroadcaster.sendMessage (juce::sendNotificationSync, type, getIdList (type));
}

void GlobalRoutingManager::setEventData (juce::uint16 eventId, juce::uint8 slot, double value) noexcept
{
    auto& e = eventData.table[(size_t) (eventId & (EventDataStorage::numRows - 1))][(size_t) (slot & (EventDataStorage::numSlots - 1))];
    e.eventId = eventId;
    e.value = value;
}

std::optional<double> GlobalRoutingManager::getEventData (juce::uint16 eventId, juce::uint8 slot) const noexcept
{
    if (eventId == 0)
        return std::nullopt;

    const auto& e = eventData.table[(size_t) (eventId & (EventDataStorage::numRows - 1))][(size_t) (slot & (EventDataStorage::numSlots - 1))];

    if (e.eventId != eventId)
        return std::nullopt;

    return e.value;
}

} // namespace vantra::routing
