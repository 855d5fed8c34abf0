// Marking changed slots and flushing them to the three listener queues.

#include "DispatchTestHelpers.h"

#include "support/AllocationCounter.h"

namespace kobu::dispatch::slotSenderTests
{

using namespace kobu::dispatch::testing;

/** One source with one sender, and a listener on each of the sender's three queues that
    writes into one shared log (tags "sync", "priority", "async").
*/
class SlotSenderTest : public DispatchTest
{
protected:
    // The order of the types fixes the order of `listeners`: 0 is synchronous, 1 priority, 2
    // asynchronous. A test below reaches for listeners[2] and depends on it.
    void SetUp() override
    {
        // One sender with eight slots, so 0 to 7 are the slots that can be marked.
        source = std::make_unique<TestSource> (root, manager, "source", 1, 8);

        for (auto [tag, type] : { std::pair { "sync", dispatchSync },
                                  std::pair { "priority", dispatchAsyncPriority },
                                  std::pair { "async", dispatchAsync } })
        {
            auto l = std::make_unique<RecordingListener> (root, log, tag);
            // With singleValue the listener gets one event per delivery, whose bits hold all the
            // slots that changed, and not one event per slot.
            l->addRegistration (sender().getListenerQueue (type), *source, singleValue, 0, 0, type);
            listeners.push_back (std::move (l));
        }
    }

    void TearDown() override
    {
        // The listeners are registered with queues of the source's sender, so they go first. A
        // test may have cleared them already, which does no harm.
        listeners.clear();
        source.reset();
    }

    SlotSender& sender()                          { return source->sender (0); }

    // Stands in for the timer and flushes on the calling thread, so the results can be checked as
    // soon as it returns.
    void tick()                                   { manager.timerCallback(); }

    EventLog log;
    std::unique_ptr<TestSource> source;
    std::vector<std::unique_ptr<RecordingListener>> listeners;
};

TEST_F (SlotSenderTest, RepeatedAsyncChangesCoalesceIntoOneEventPerQueue)
{
    // Three sends mark two slots, since marking 3 again changes nothing. An asynchronous send
    // marks the slot for all three queues, the synchronous one included, and calls nobody yet.
    sender().sendChangeMessage (3, dispatchAsync);
    sender().sendChangeMessage (3, dispatchAsync);
    sender().sendChangeMessage (5, dispatchAsync);
    EXPECT_EQ (log.size(), 0u);

    tick();

    // Synchronous leftovers first, then priority, then asynchronous.
    EXPECT_EQ (log.tags(), (std::vector<std::string> { "sync", "priority", "async" }));

    for (auto& e : log.get())
    {
        EXPECT_EQ (e.bits, bitsOf ({ 3, 5 }));
        EXPECT_EQ (e.kind, singleValue);
        EXPECT_EQ (e.source, source.get());
    }

    // The second tick shows that the first one cleared the bits it delivered.
    log.clear();
    tick();
    EXPECT_EQ (log.size(), 0u);
}

TEST_F (SlotSenderTest, SyncSendCallsSynchronousListenersBeforeItReturns)
{
    // Marks slot 2 for all three queues but flushes the synchronous queue alone, which is why the
    // tick below still has work for the other two.
    sender().sendChangeMessage (2, dispatchSync);

    ASSERT_EQ (log.tags(), std::vector<std::string> { "sync" });
    EXPECT_EQ (log.get()[0].bits, bitsOf ({ 2 }));
    // The listener ran on the sending thread, inside the send, and was not handed to another one.
    EXPECT_EQ (log.get()[0].thread, std::this_thread::get_id());

    log.clear();
    tick();

    // The synchronous queue was delivered; the other two get the same bit at the tick.
    EXPECT_EQ (log.tags(), (std::vector<std::string> { "priority", "async" }));

    for (auto& e : log.get())
        EXPECT_EQ (e.bits, bitsOf ({ 2 }));
}

TEST_F (SlotSenderTest, DefaultSendIsSynchronousAndDontDispatchWaitsForTheTick)
{
    // Delivers slot 1 to the synchronous queue at once and leaves it pending for priority and
    // asynchronous.
    sender().sendChangeMessage (1, dispatchDefault);
    EXPECT_EQ (log.tags(), std::vector<std::string> { "sync" });

    log.clear();
    sender().sendChangeMessage (4, dontDispatch);
    EXPECT_EQ (log.size(), 0u);

    tick();
    EXPECT_EQ (log.tags(), (std::vector<std::string> { "sync", "priority", "async" }));
    EXPECT_EQ (log.get()[0].bits, bitsOf ({ 4 }));
    // Slot 1 was still waiting in this queue when 4 was marked, so both arrive in one event. The
    // synchronous queue had already delivered 1 and gets 4 alone.
    EXPECT_EQ (log.get()[1].bits, bitsOf ({ 1, 4 }));
}

TEST_F (SlotSenderTest, SlotsAtOrAboveTheSlotCountAreIgnored)
{
    ASSERT_EQ (sender().getNumSlots(), 8);

    // Asking for fewer slots does not shrink the sender: it keeps its 8.
    sender().setNumSlots (2);
    EXPECT_EQ (sender().getNumSlots(), 8);

    // 8 is the first slot past the end. 31 is below the largest count a sender can have but still
    // above this one's, so the test is against the current count and not against that limit.
    sender().sendChangeMessage (8, dispatchSync);
    sender().sendChangeMessage (31, dispatchAsync);
    tick();

    EXPECT_EQ (log.size(), 0u);

    // The ignored slots must not stay marked either, or they could be delivered once the count
    // grows.
    for (auto q : { QueueIndex::synchronous, QueueIndex::priority, QueueIndex::asynchronous })
        EXPECT_TRUE (sender().getPendingSlots (q).isEmpty());

    // Growing works, but the count stops at 32.
    sender().setNumSlots (200);
    EXPECT_EQ (sender().getNumSlots(), 32);
}

TEST_F (SlotSenderTest, FlushClearsPendingSlotsOfQueuesWithoutListeners)
{
    // Marking does not depend on anyone listening: slot 6 is pending all the same, and the flush
    // has to clear it, or a listener registered later could be given a change from before its
    // time.
    listeners.clear();

    sender().sendChangeMessage (6, dispatchAsync);
    EXPECT_EQ (sender().getPendingSlots (QueueIndex::asynchronous).toBits(), bitsOf ({ 6 }));

    tick();

    for (auto q : { QueueIndex::synchronous, QueueIndex::priority, QueueIndex::asynchronous })
        EXPECT_TRUE (sender().getPendingSlots (q).isEmpty());
}

TEST_F (SlotSenderTest, ChangeMarkedDuringADeliveryIsDeliveredByTheNextFlush)
{
    // The asynchronous listener marks another slot while its own delivery runs: the mark must
    // survive the clearing that ends this flush.
    bool marked = false;

    listeners[2]->onEvent = [&] (const Listener::EventData&)
    {
        // Without the flag each delivery would mark slot 7 again and there would be something
        // pending after every tick.
        if (! marked)
        {
            marked = true;
            sender().sendChangeMessage (7, dispatchAsync);
        }
    };

    // The first tick delivers slot 0 to the three listeners in turn. The asynchronous one is last,
    // so slot 7 is marked when the other two queues have already been delivered.
    sender().sendChangeMessage (0, dispatchAsync);
    tick();
    log.clear();

    tick();

    auto events = log.get();
    // Marking slot 7 reached all three queues, hence three events. The asynchronous one holds 7
    // without 0: the first flush cleared what it delivered and nothing more.
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[2].tag, "async");
    EXPECT_EQ (events[2].bits, bitsOf ({ 7 }));
}

/** A listener that only counts, so that delivering to it allocates nothing. */
struct CountingListener : public Listener
{
    explicit CountingListener (RootObject& r) : Listener (r, getTestListenerOwner()) {}
    // Disconnects here and not in the base class: once this destructor is done, a call to
    // slotChanged() would no longer reach this class.
    ~CountingListener() override { disconnectFromAllQueues(); }
    void slotChanged (const EventData&) override { ++count; }
    int count = 0;
};

TEST_F (SlotSenderTest, SendingAllocatesNothing)
{
    // The recording listeners store each event, which would allocate during the counted sends.
    listeners.clear();

    CountingListener sync (root), async (root);
    // Listens to slot 3 alone, while the listener below takes slots 1 and 3 as a set. The change
    // of slot 1 must therefore not cause a call of its own here.
    sync.addRegistration (sender().getListenerQueue (dispatchSync), *source, singleSlot, 0, 3, dispatchSync);
    async.addRegistration (sender().getListenerQueue (dispatchAsync), *source, slotSet, 0, 0, dispatchAsync,
                           SlotBitMap::fromBits (bitsOf ({ 1, 3 })));

    {
        // Sends come from any thread, the audio thread included. The flush belongs to the
        // message thread, where JUCE's read lock of the source list keeps its record of
        // readers on the heap.
        kobu::test::ScopedAllocationCounter allocations;

        // This send also runs the synchronous listener, so a delivery is part of what is counted
        // and not just the marking.
        sender().sendChangeMessage (3, dispatchSync);
        sender().sendChangeMessage (1, dispatchAsync);
        sender().sendChangeMessage (3, dispatchAsync);

        EXPECT_EQ (allocations.getCount(), 0);
    }

    tick();

    // The synchronous listener: once at the send, once more at the tick (slots 1 and 3 were
    // marked for it asynchronously); the asynchronous one once at the tick.
    EXPECT_EQ (sync.count, 2);
    EXPECT_EQ (async.count, 1);
}

//==============================================================================
TEST_F (DispatchTest, ForEachListenerQueueVisitsQueuesInTheDocumentedOrder)
{
    TestSource source (root, manager, "source", 2);

    std::vector<std::pair<int, DispatchType>> visits;
    std::vector<ListenerQueue*> queues;

    // dispatchDefault visits all three queues of a sender before the next sender: two senders give
    // six visits. The order is synchronous, asynchronous, priority, which is not the order in
    // which a flush delivers them.
    source.forEachListenerQueue (dispatchDefault, [&] (uint8_t i, DispatchType t, ListenerQueue* q)
    {
        visits.push_back ({ i, t });
        queues.push_back (q);
    });

    const std::vector<std::pair<int, DispatchType>> expected {
        { 0, dispatchSync }, { 0, dispatchAsync }, { 0, dispatchAsyncPriority },
        { 1, dispatchSync }, { 1, dispatchAsync }, { 1, dispatchAsyncPriority }
    };

    EXPECT_EQ (visits, expected);
    EXPECT_EQ (queues[0], &source.sender (0).getListenerQueue (QueueIndex::synchronous));
    EXPECT_EQ (queues[1], &source.sender (0).getListenerQueue (QueueIndex::asynchronous));
    EXPECT_EQ (queues[2], &source.sender (0).getListenerQueue (QueueIndex::priority));

    struct Case { DispatchType type; QueueIndex queue; };

    // With a single type each sender is visited once. dontDispatch has no queue of its own: it
    // leads to the asynchronous one, yet the callback is still given dontDispatch as the type.
    for (auto c : { Case { dispatchSync, QueueIndex::synchronous },
                    Case { dispatchAsyncPriority, QueueIndex::priority },
                    Case { dispatchAsync, QueueIndex::asynchronous },
                    Case { dontDispatch, QueueIndex::asynchronous } })
    {
        visits.clear();
        queues.clear();

        source.forEachListenerQueue (c.type, [&] (uint8_t i, DispatchType t, ListenerQueue* q)
        {
            visits.push_back ({ i, t });
            queues.push_back (q);
        });

        ASSERT_EQ (visits.size(), 2u);
        EXPECT_EQ (visits[1], (std::pair<int, DispatchType> { 1, c.type }));
        EXPECT_EQ (queues[1], &source.sender (1).getListenerQueue (c.queue));
    }

    // An empty std::function throws as soon as it is called. The source without senders below has
    // no queue to visit, so the same empty function is never called and nothing is thrown.
    EXPECT_THROW (source.forEachListenerQueue (dispatchSync, {}), std::bad_function_call);

    TestSource empty (root, manager, "empty", 0);
    EXPECT_NO_THROW (empty.forEachListenerQueue (dispatchSync, {}));
}

TEST_F (DispatchTest, ManagerFlushesEveryRunningSourceInRegistrationOrder)
{
    EventLog log;
    // Declared after the log and before the listeners. Locals are destroyed in reverse, so the
    // listeners leave the queues first, then the sources go, and the log outlives them all.
    TestSource a (root, manager, "a"), b (root, manager, "b"), c (root, manager, "c");
    RecordingListener la (root, log, "a"), lb (root, log, "b"), lc (root, log, "c");

    for (auto [l, s] : { std::pair<RecordingListener*, TestSource*> { &la, &a }, { &lb, &b }, { &lc, &c } })
        l->addRegistration (s->sender().getListenerQueue (dispatchAsync), *s, singleValue, 0, 0, dispatchAsync);

    EXPECT_EQ (manager.getNumSources(), 3);

    // Sent in the order c, a, b on purpose: the deliveries must follow the order in which the
    // sources were registered and not the order of the changes.
    c.sender().sendChangeMessage (0, dispatchAsync);
    a.sender().sendChangeMessage (0, dispatchAsync);
    b.sender().sendChangeMessage (0, dispatchAsync);

    // A source that is not running is skipped and keeps its pending slots.
    b.setState (HashedPath (HashedId::wildcard(), HashedId::fromLiteral ("b"), HashedId::wildcard(), HashedId()), suspended);

    manager.timerCallback();
    EXPECT_EQ (log.tags(), (std::vector<std::string> { "a", "c" }));

    log.clear();
    // Resuming alone does not call the asynchronous listener. The slot marked before the
    // suspension is delivered by the next tick.
    b.setState (HashedPath::all(), running);
    manager.timerCallback();
    EXPECT_EQ (log.tags(), std::vector<std::string> { "b" });
}

TEST_F (DispatchTest, DestroyedSourceLeavesItsManager)
{
    {
        TestSource a (root, manager, "a");
        EXPECT_EQ (manager.getNumSources(), 1);
    }

    EXPECT_EQ (manager.getNumSources(), 0);
    // A manager that still held the destroyed source would use it here.
    manager.timerCallback();
}

TEST_F (DispatchTest, RootKeepsOnlyManagersAndCountsItsChildren)
{
    // The fixture has already registered children of its own, so the test compares with this count
    // and not with a fixed number.
    const int childrenBefore = root.getNumChildren();
    EXPECT_EQ (root.getNumSourceManagers(), 1);

    {
        SourceManager second (root, HashedId::fromLiteral ("second"));
        TestSource source (root, second, "source");
        EventLog log;
        RecordingListener listener (root, log);

        EXPECT_EQ (root.getNumSourceManagers(), 2);
        // The manager, the source and the listener add one child each; the log takes no root and
        // is not counted. Of the three, the manager alone also raises the number of source
        // managers.
        EXPECT_EQ (root.getNumChildren(), childrenBefore + 3);
    }

    EXPECT_EQ (root.getNumSourceManagers(), 1);
    EXPECT_EQ (root.getNumChildren(), childrenBefore);
}

} // namespace kobu::dispatch::slotSenderTests
