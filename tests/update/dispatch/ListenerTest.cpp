// How a listener's registrations filter and rewrite events.

#include "DispatchTestHelpers.h"

namespace kobu::dispatch::listenerTests
{

using namespace kobu::dispatch::testing;

class ListenerTest : public DispatchTest
{
protected:
    /** Emits an event on a queue as a flush would, but with any bits (also an empty map). */
    void emit (ListenerQueue& queue, Source& source, uint8_t senderIndex, std::initializer_list<int> slots, bool empty = false)
    {
        ListenerQueue::EventData e;
        e.source = &source;
        e.kind = slotsChanged;
        e.senderIndex = senderIndex;
        e.changedSlots = empty ? SlotBitMap() : SlotBitMap::fromBits (bitsOf (slots));
        queue.getSignal() (e);
    }

    EventLog log;
};

struct KindCase
{
    const char* description;
    uint8_t kind;
    uint8_t slotIndex;
    std::initializer_list<int> registeredSlots;
    std::initializer_list<int> eventSlots;
    bool eventEmpty;
    bool delivered;
    uint32_t deliveredBits;
    uint8_t deliveredSlotIndex;
};

TEST_F (ListenerTest, EachKindAcceptsAndRewritesEventsAsDocumented)
{
    const KindCase cases[] = {
        { "single slot, slot not among the changes",   singleSlot, 4, {},     { 3, 5 }, false, false, 0, 0 },
        { "single slot, slot among the changes",       singleSlot, 4, {},     { 4, 5 }, false, true,  bitsOf ({ 4, 5 }), 4 },
        { "slot set sharing a slot passes all slots",  slotSet,    0, { 1, 2 }, { 2, 9 }, false, true,  bitsOf ({ 2, 9 }), 0 },
        { "slot set sharing nothing",                  slotSet,    0, { 1, 2 }, { 9 },    false, false, 0, 0 },
        { "whole sender delivers its own slots",       wholeSender, 0, { 7 }, { 1, 2 }, false, true,  bitsOf ({ 7 }), 0 },
        { "whole sender (12) likewise",                wholeSenderWithSlots, 0, { 3 }, { 1 }, false, true, bitsOf ({ 3 }), 0 },
        { "single value passes the event unchanged",   singleValue, 0, {},    { 1, 30 }, false, true, bitsOf ({ 1, 30 }), 0 },
        { "empty event: whole sender passes",          wholeSender, 0, {},    {},     true,  true,  0, 0 },
        { "empty event: kind 12 passes",               wholeSenderWithSlots, 0, {}, {}, true, true, 0, 0 },
        { "empty event: single value passes",          singleValue, 0, {},    {},     true,  true,  0, 0 },
        { "empty event: single slot ignores",          singleSlot, 0, {},     {},     true,  false, 0, 0 },
        { "empty event: slot set ignores",             slotSet,    0, { 0 },  {},     true,  false, 0, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        log.clear();

        TestSource source (root, manager, "source");
        RecordingListener listener (root, log);
        auto& queue = source.sender().getListenerQueue (dispatchAsync);

        ASSERT_TRUE (listener.addRegistration (queue, source, c.kind, 0, c.slotIndex, dispatchAsync,
                                               SlotBitMap::fromBits (bitsOf (c.registeredSlots))));

        emit (queue, source, 0, c.eventSlots, c.eventEmpty);

        auto events = log.get();
        ASSERT_EQ (events.size(), c.delivered ? 1u : 0u);

        if (c.delivered)
        {
            EXPECT_EQ (events[0].kind, c.kind);
            EXPECT_EQ (events[0].bits, c.deliveredBits);
            EXPECT_EQ (events[0].slotIndex, c.deliveredSlotIndex);
            EXPECT_EQ (events[0].source, &source);
        }
    }
}

TEST_F (ListenerTest, EventsOfOtherSourcesAreIgnored)
{
    TestSource a (root, manager, "a"), b (root, manager, "b");
    RecordingListener listener (root, log);

    auto& queue = a.sender().getListenerQueue (dispatchAsync);
    listener.addRegistration (queue, a, singleValue, 0, 0, dispatchAsync);

    emit (queue, b, 0, { 1 });
    EXPECT_EQ (log.size(), 0u);
}

TEST_F (ListenerTest, TwoRegistrationsOnOneQueueDeliverTwicePerRegistration)
{
    TestSource source (root, manager, "source");
    RecordingListener listener (root, log);
    auto& queue = source.sender().getListenerQueue (dispatchAsync);

    listener.addRegistration (queue, source, singleSlot, 0, 1, dispatchAsync);
    listener.addRegistration (queue, source, singleSlot, 0, 2, dispatchAsync);

    // Two connections, each testing the whole table: slots 1 and 2, twice each.
    emit (queue, source, 0, { 1, 2 });

    std::vector<int> slots;

    for (auto& e : log.get())
        slots.push_back (e.slotIndex);

    EXPECT_EQ (slots, (std::vector<int> { 1, 2, 1, 2 }));
}

TEST_F (ListenerTest, RegistrationsAreMatchedBySourceNotBySender)
{
    TestSource source (root, manager, "source", 2);
    RecordingListener listener (root, log);

    listener.addRegistration (source.sender (0).getListenerQueue (dispatchAsync), source, singleSlot, 0, 3, dispatchAsync);
    listener.addRegistration (source.sender (1).getListenerQueue (dispatchAsync), source, slotSet, 1, 0, dispatchAsync,
                              SlotBitMap::fromBits (bitsOf ({ 3, 4 })));

    source.sender (1).sendChangeMessage (3, dispatchAsync);
    manager.timerCallback();

    auto events = log.get();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].kind, singleSlot);
    EXPECT_EQ (events[0].senderIndex, 1);
    EXPECT_EQ (events[1].kind, slotSet);
    EXPECT_EQ (events[1].senderIndex, 1);
}

TEST_F (ListenerTest, RemoveListenerEndsOneSourceAndKeepsTheOthers)
{
    TestSource a (root, manager, "a", 2), b (root, manager, "b");
    RecordingListener listener (root, log);

    listener.addRegistration (a.sender (0).getListenerQueue (dispatchSync), a, singleValue, 0, 0, dispatchSync);
    listener.addRegistration (b.sender().getListenerQueue (dispatchAsync), b, singleValue, 0, 0, dispatchAsync);
    listener.addRegistration (a.sender (1).getListenerQueue (dispatchAsync), a, singleValue, 1, 0, dispatchAsync);
    listener.addRegistration (a.sender (0).getListenerQueue (dispatchAsyncPriority), a, singleValue, 0, 0, dispatchAsyncPriority);
    ASSERT_EQ (listener.getNumRegistrations(), 4);

    listener.removeListener (a);

    ASSERT_EQ (listener.getNumRegistrations(), 1);
    EXPECT_EQ (listener.getRegistration (0).source, &b);

    for (int i = 0; i < 2; ++i)
        for (auto type : { dispatchSync, dispatchAsync, dispatchAsyncPriority })
            EXPECT_EQ (a.sender (i).getListenerQueue (type).getSignal().getNumConnections(), 0);

    a.sender (0).sendChangeMessage (0, dispatchSync);
    a.sender (1).sendChangeMessage (0, dispatchAsync);
    b.sender().sendChangeMessage (0, dispatchAsync);
    manager.timerCallback();

    auto events = log.get();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].source, &b);
}

TEST_F (ListenerTest, RemoveListenerForOneTypeKeepsTheOtherQueues)
{
    TestSource source (root, manager, "source");
    RecordingListener listener (root, log);

    listener.addRegistration (source.sender().getListenerQueue (dispatchSync), source, singleValue, 0, 0, dispatchSync);
    listener.addRegistration (source.sender().getListenerQueue (dispatchAsync), source, singleValue, 0, 0, dispatchAsync);

    listener.removeListener (source, dispatchSync);

    ASSERT_EQ (listener.getNumRegistrations(), 1);
    EXPECT_EQ (listener.getRegistration (0).dispatchType, dispatchAsync);
}

TEST_F (ListenerTest, FullTableRefusesFurtherRegistrations)
{
    TestSource source (root, manager, "source", 2);
    RecordingListener listener (root, log);

    auto& crowded = source.sender (0).getListenerQueue (dispatchAsync);
    auto& spare = source.sender (1).getListenerQueue (dispatchAsync);

    for (int i = 0; i < Listener::maxNumRegistrations; ++i)
        ASSERT_TRUE (listener.addRegistration (crowded, source, singleSlot, 0, (uint8_t) (i % 32), dispatchAsync));

    EXPECT_FALSE (listener.addRegistration (spare, source, singleValue, 1, 0, dispatchAsync));
    EXPECT_EQ (listener.getNumRegistrations(), 63);
    EXPECT_EQ (spare.getSignal().getNumConnections(), 0);

    // The refused registration's queue delivers nothing.
    emit (spare, source, 1, {});
    EXPECT_EQ (log.size(), 0u);
}

TEST_F (ListenerTest, InvalidRegistrationsAreRefused)
{
    TestSource source (root, manager, "source");
    RecordingListener listener (root, log);
    auto& queue = source.sender().getListenerQueue (dispatchAsync);

    EXPECT_FALSE (listener.addRegistration (queue, source, singleSlot, 0, 32, dispatchAsync));
    EXPECT_FALSE (listener.addRegistration (queue, source, slotsChanged, 0, 0, dispatchAsync));
    EXPECT_FALSE (listener.addRegistration (queue, source, 13, 0, 0, dispatchAsync));
    EXPECT_EQ (listener.getNumRegistrations(), 0);
    EXPECT_EQ (queue.getSignal().getNumConnections(), 0);
}

TEST_F (ListenerTest, ValueListenerTakesSenderZeroOnTheQueueOfItsType)
{
    TestSource source (root, manager, "value", 1, 1);
    RecordingListener sync (root, log, "sync"), priority (root, log, "priority"), other (root, log, "async");

    sync.addValueListener (source, dispatchSync);
    priority.addValueListener (source, dispatchAsyncPriority);
    other.addValueListener (source, dispatchDefault);

    EXPECT_EQ (sync.getRegistration (0).queue, &source.sender().getListenerQueue (QueueIndex::synchronous));
    EXPECT_EQ (priority.getRegistration (0).queue, &source.sender().getListenerQueue (QueueIndex::priority));
    EXPECT_EQ (other.getRegistration (0).queue, &source.sender().getListenerQueue (QueueIndex::asynchronous));
    EXPECT_EQ (other.getRegistration (0).kind, singleValue);

    source.sender().sendChangeMessage (0, dispatchAsync);
    manager.timerCallback();

    EXPECT_EQ (log.tags(), (std::vector<std::string> { "sync", "priority", "async" }));
}

TEST_F (ListenerTest, DestroyedListenerLeavesItsQueues)
{
    TestSource source (root, manager, "source");
    auto& queue = source.sender().getListenerQueue (dispatchAsync);

    {
        RecordingListener listener (root, log);
        listener.addRegistration (queue, source, singleValue, 0, 0, dispatchAsync);
        listener.addRegistration (queue, source, singleSlot, 0, 1, dispatchAsync);
        EXPECT_EQ (queue.getSignal().getNumConnections(), 2);
    }

    EXPECT_EQ (queue.getSignal().getNumConnections(), 0);

    source.sender().sendChangeMessage (1, dispatchAsync);
    manager.timerCallback();
    EXPECT_EQ (log.size(), 0u);
}

TEST_F (ListenerTest, ListenerMayRegisterAndRemoveFromInsideADelivery)
{
    TestSource a (root, manager, "a"), b (root, manager, "b");
    RecordingListener listener (root, log);

    listener.addRegistration (a.sender().getListenerQueue (dispatchSync), a, singleValue, 0, 0, dispatchSync);

    listener.onEvent = [&] (const Listener::EventData& e)
    {
        if (e.source == &a)
        {
            listener.removeListener (a);
            listener.addRegistration (b.sender().getListenerQueue (dispatchSync), b, singleValue, 0, 0, dispatchSync);
        }
    };

    a.sender().sendChangeMessage (0, dispatchSync);
    a.sender().sendChangeMessage (1, dispatchSync);
    b.sender().sendChangeMessage (0, dispatchSync);

    auto events = log.get();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].source, &a);
    EXPECT_EQ (events[1].source, &b);
}

TEST_F (ListenerTest, SourceDestroyedBeforeItsListenerStopsDelivering)
{
    RecordingListener listener (root, log);

    {
        TestSource source (root, manager, "source");
        listener.addRegistration (source.sender().getListenerQueue (dispatchSync), source, singleValue, 0, 0, dispatchSync);
        source.sender().sendChangeMessage (0, dispatchSync);
    }

    EXPECT_EQ (log.size(), 1u);
    EXPECT_EQ (listener.getNumSignalConnections(), 0);
}

} // namespace kobu::dispatch::listenerTests
