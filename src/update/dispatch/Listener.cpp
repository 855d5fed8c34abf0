/*
 * Keeps a listener's registrations and turns the events of queue signals into slotChanged() calls.
 * Adding a registration fills a table entry and then connects to the queue; each event that
 * arrives is tested against the table, and the matching entries each yield one rewritten copy. The
 * table is dense but unordered, because removal moves the last entry into the gap. One spin lock
 * guards the table and its count, and it is released before signals are connected or slotChanged()
 * is called.
 */
#include "update/dispatch/Listener.h"

namespace kobu::dispatch
{

Listener::Listener (RootObject& root, ListenerOwner& o)
    : Queueable (root),
      owner (o)
{
    root.addChild (this);
}

Listener::~Listener()
{
    disconnectFromAllQueues();
    getRootObject().removeChild (this);

    const juce::SpinLock::ScopedLockType sl (registrationLock);

    for (int i = 0; i < numRegistrations; ++i)
        registrations[i] = {};

    numRegistrations = 0;
}

HashedId Listener::getDispatchId() const
{
    return HashedId::fromLiteral ("listener");
}

void Listener::disconnectFromAllQueues()
{
    disconnectAllSignals();
}

bool Listener::addRegistration (ListenerQueue& queue, Source& source, uint8_t kind, uint8_t senderIndex,
                                uint8_t slotIndex, DispatchType dispatchType, const SlotBitMap& slots)
{
    // The range test relies on wholeSender being the lowest kind and wholeSenderWithSlots the
    // highest.
    if (kind < wholeSender || kind > wholeSenderWithSlots)
        return false;

    if (kind == singleSlot && slotIndex >= SlotSender::maxNumSlots)
        return false;

    {
        const juce::SpinLock::ScopedLockType sl (registrationLock);

        // A full table refuses: a registration that would never deliver must not connect.
        if (numRegistrations >= maxNumRegistrations)
        {
            jassertfalse;
            return false;
        }

        auto& r = registrations[numRegistrations];
        r.queue = &queue;
        r.listener = this;
        r.source = &source;
        r.kind = kind;
        r.senderIndex = senderIndex;
        r.slotIndex = slotIndex;
        r.dispatchType = dispatchType;
        r.slots = slots;
        ++numRegistrations;
    }

    // Connecting comes after the entry is stored, so the first event through this connection
    // already finds it.
    queue.getSignal().connect ([this] (const EventData& e) { handleEvent (e); }, this, this);
    return true;
}

void Listener::addValueListener (Source& source, DispatchType type)
{
    if (auto* sender = source.getSlotSender (0))
        addRegistration (sender->getListenerQueue (type), source, singleValue, 0, 0, type);
}

void Listener::removeListener (Source& source, DispatchType type)
{
    source.forEachListenerQueue (type, [this] (uint8_t, DispatchType, ListenerQueue* queue)
    {
        // The connection is cut before the lock is taken, so the spin lock, which is not
        // re-entrant, is not held during the signal's own work.
        queue->getSignal().disconnect (this);

        const juce::SpinLock::ScopedLockType sl (registrationLock);

        for (int i = 0; i < numRegistrations;)
        {
            if (registrations[i].queue == queue)
            {
                // The last entry moves into the gap and is examined next.
                registrations[i] = registrations[numRegistrations - 1];
                registrations[numRegistrations - 1] = {};
                --numRegistrations;
            }
            else
            {
                ++i;
            }
        }
    });
}

// The pointer is only compared, never dereferenced. With entries A, B, C and a match on A, C moves
// to index 0, the count drops to 2, and index 0 is tested again because i stays put.
void Listener::forgetRegistrationsOf (const Source* deletedSource)
{
    const juce::SpinLock::ScopedLockType sl (registrationLock);

    for (int i = 0; i < numRegistrations;)
    {
        if (registrations[i].source == deletedSource)
        {
            registrations[i] = registrations[numRegistrations - 1];
            registrations[numRegistrations - 1] = {};
            --numRegistrations;
        }
        else
        {
            ++i;
        }
    }
}

int Listener::getNumRegistrations() const
{
    const juce::SpinLock::ScopedLockType sl (registrationLock);
    return numRegistrations;
}

// Returns a copy because an entry can move or be cleared as soon as the lock is released.
Listener::Registration Listener::getRegistration (int index) const
{
    const juce::SpinLock::ScopedLockType sl (registrationLock);
    return juce::isPositiveAndBelow (index, numRegistrations) ? registrations[index] : Registration();
}

void Listener::handleEvent (const EventData& e)
{
    // The accepted events are collected under the lock and delivered after it, so that
    // slotChanged() may register or remove without deadlocking.
    EventData accepted[maxNumRegistrations];
    int numAccepted = 0;

    {
        const juce::SpinLock::ScopedLockType sl (registrationLock);

        for (int i = 0; i < numRegistrations; ++i)
        {
            const auto& r = registrations[i];

            // The sender index is not tested, so a listener that cares about one sender must check
            // e.senderIndex itself.
            if (r.source != e.source)
                continue;

            auto copy = e;

            switch (r.kind)
            {
                case wholeSender:
                case wholeSenderWithSlots:
                    // A registration made without slots therefore delivers an empty set, whatever
                    // the event carried.
                    copy.changedSlots = r.slots;
                    break;

                case singleValue:
                    break;

                case singleSlot:
                    // This continue acts on the loop, not the switch: the registration is passed
                    // over and nothing is collected for it.
                    if (e.changedSlots.isEmpty() || ! e.changedSlots.isBitSet (r.slotIndex))
                        continue;

                    copy.slotIndex = r.slotIndex;
                    break;

                // The event's set is not narrowed: a registration for slots 1 and 2 that meets an
                // event with 2 and 5 delivers both 2 and 5.
                case slotSet:
                    if (e.changedSlots.isEmpty() || ! e.changedSlots.hasSomeBitsInCommon (r.slots))
                        continue;

                    break;

                default:
                    continue;
            }

            copy.kind = r.kind;
            accepted[numAccepted++] = copy;
        }
    }

    // An event already collected is still delivered if an earlier call in this loop removes its
    // registration.
    for (int i = 0; i < numAccepted; ++i)
        slotChanged (accepted[i]);
}

} // namespace kobu::dispatch
