#pragma once

#include "update/dispatch/Source.h"

namespace kobu::dispatch
{

//==============================================================================
/** Base of objects that own dispatch listeners (widgets, host parameters, module-side
    listener objects).
*/
class ListenerOwner
{
public:
    virtual ~ListenerOwner() = default;
};

//==============================================================================
/** The receiving end of the dispatch system.

    A listener keeps a small table of registrations, each naming one listener queue of one
    source and what part of the sender it cares about, and connects itself to the queue's
    signal for each one. When a queue flushes, every registration for the event's source is
    tested (see the kinds in EventKind) and slotChanged() is called once per registration that
    accepts the event, with the event rewritten to the registration's kind:

    | kind                 | accepts                                 | delivers                      |
    |----------------------|-----------------------------------------|-------------------------------|
    | wholeSender          | every event                             | the registration's slots      |
    | singleValue          | every event                             | the event                     |
    | singleSlot           | events with the registration's slot set | the slot as slotIndex         |
    | slotSet              | events sharing a slot with the set      | the event (all its slots)     |
    | wholeSenderWithSlots | every event                             | as wholeSender                |

    Registrations are matched by source only, and every connection to a signal tests the
    whole table: two registrations on one queue mean two calls per accepted registration.

    A derived class must call disconnectFromAllQueues() at the start of its destructor: it
    returns once no thread is inside slotChanged() and none will enter it.

    The table holds at most 63 registrations; further ones are refused. Registering and
    removing may happen while deliveries run on other threads.
*/
class Listener : public Queueable,
                 public SignalObserver
{
public:
    static constexpr int maxNumRegistrations = 63;

    using EventData = ListenerQueue::EventData;

    /** One entry of the table. */
    struct Registration
    {
        ListenerQueue* queue = nullptr;     ///< the queue it is connected to; the key for removal
        Listener* listener = nullptr;       ///< the listener whose slotChanged() is called
        Source* source = nullptr;           ///< events are matched against this source
        uint8_t kind = 0;                   ///< wholeSender ... wholeSenderWithSlots
        uint8_t senderIndex = 0;            ///< recorded by the adding operation; not matched
        uint8_t slotIndex = 0;              ///< the slot of a singleSlot registration
        DispatchType dispatchType = dispatchDefault;
        SlotBitMap slots;                   ///< the set of a slotSet registration; what wholeSender delivers
    };

    Listener (RootObject& root, ListenerOwner& owner);
    ~Listener() override;

    HashedId getDispatchId() const override;

    /** Called for every accepted event, on the thread that flushes the queue. */
    virtual void slotChanged (const EventData& e) = 0;

    /** Adds a registration and connects to the queue. Refuses (and connects nothing) when the
        table is full, when the kind is unknown or when a singleSlot registration names a slot
        outside the sender.
    */
    bool addRegistration (ListenerQueue& queue, Source& source, uint8_t kind, uint8_t senderIndex,
                          uint8_t slotIndex, DispatchType dispatchType, const SlotBitMap& slots = {});

    /** Registers for every change of a single-value source (its sender 0), on the queue of the
        type.
    */
    void addValueListener (Source& source, DispatchType type);

    /** Disconnects from the queues of the source that the type selects (dispatchDefault: all
        of them) and removes their registrations.
    */
    void removeListener (Source& source, DispatchType type = dispatchDefault);

    /** Drops the registrations for a source that no longer exists, without touching it (its
        queues went with it, and with them the connections).
    */
    void forgetRegistrationsOf (const Source* deletedSource);

    int getNumRegistrations() const;

    /** A copy of a registration (an empty one for an index outside the table). */
    Registration getRegistration (int index) const;

    ListenerOwner& getOwner() const noexcept          { return owner; }

protected:
    /** Ends every connection, waiting for deliveries on other threads to return. */
    void disconnectFromAllQueues();

private:
    void handleEvent (const EventData& e);

    Registration registrations[maxNumRegistrations];
    int numRegistrations = 0;
    ListenerOwner& owner;
    mutable juce::SpinLock registrationLock;

    JUCE_DECLARE_NON_COPYABLE (Listener)
};

} // namespace kobu::dispatch
