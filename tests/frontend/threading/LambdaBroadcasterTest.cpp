#include <gtest/gtest.h>

#include "update/LambdaBroadcaster.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

using kobu::LambdaBroadcaster;

namespace lambda_broadcaster_test
{

/** A listener owner that records what it receives and on which thread. */
struct Recorder
{
    void add (int v)
    {
        values.push_back (v);
        threads.push_back (juce::Thread::getCurrentThreadId());
    }

    std::vector<int> values;
    std::vector<juce::Thread::ThreadID> threads;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Recorder)
};

/** How a broadcaster defers its asynchronous deliveries. */
enum class DeferredMode { asyncUpdater, pooledTimer };

/** A broadcaster of one int, set up for a deferred mode, with the pooled updater it may need. */
struct DeferredSetup
{
    explicit DeferredSetup (DeferredMode mode, bool withQueue, size_t queueCapacity = 1023)
    {
        pool.startTimer (kobu::PooledUIUpdater::defaultIntervalMilliseconds);

        if (mode == DeferredMode::pooledTimer)
            broadcaster.enableLockFreeUpdate (&pool);

        if (withQueue)
            broadcaster.setEnableQueue (queueCapacity);
    }

    kobu::PooledUIUpdater pool;
    LambdaBroadcaster<int> broadcaster;
};

const char* modeName (DeferredMode m)
{
    return m == DeferredMode::asyncUpdater ? "async updater" : "pooled timer";
}

/** Blocks the thread that destroys its last reference until it is released. Should the
    release never come (the releasing thread waits for this one), it gives up after the
    time-out and says so, so that a broken test fails instead of hanging.
*/
struct Gate
{
    ~Gate()
    {
        entered = true;
        timedOut = ! kobu::test::waitUntil ("the gate to be released", [] { return released.load(); });
    }

    static inline std::atomic<bool> entered { false }, released { false }, timedOut { false };
};

} // namespace lambda_broadcaster_test

using namespace lambda_broadcaster_test;

//==============================================================================
TEST (LambdaBroadcaster, SynchronousSendDeliversAtOnceOnTheSendingThread)
{
    LambdaBroadcaster<int, juce::String> b;
    Recorder r;
    juce::String lastText;

    b.addListener (r, [&lastText] (Recorder& owner, int v, const juce::String& text)
    {
        owner.add (v);
        lastText = text;
    }, false);

    std::thread sender ([&] { b.sendMessage (juce::sendNotificationSync, 7, "seven"); });
    sender.join();

    b.sendMessage (juce::sendNotification, 8, "eight");

    ASSERT_EQ (r.values, (std::vector<int> { 7, 8 }));
    EXPECT_NE (r.threads[0], juce::Thread::getCurrentThreadId());
    EXPECT_EQ (r.threads[1], juce::Thread::getCurrentThreadId());
    EXPECT_EQ (lastText, "eight");
}

TEST (LambdaBroadcaster, DeferredSendsCoalesceToTheLastValueOnTheMessageThread)
{
    for (auto mode : { DeferredMode::asyncUpdater, DeferredMode::pooledTimer })
    {
        SCOPED_TRACE (modeName (mode));

        DeferredSetup s (mode, false);
        Recorder r;
        s.broadcaster.addListener (r, [] (Recorder& o, int v) { o.add (v); }, false);

        std::thread sender ([&]
        {
            for (int i = 1; i <= 10; ++i)
                s.broadcaster.sendMessage (juce::sendNotificationAsync, i);
        });

        sender.join();
        EXPECT_TRUE (r.values.empty());

        EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the deferred delivery", [&] { return ! r.values.empty(); }));
        kobu::test::runMessageLoopFor (100);

        EXPECT_EQ (r.values, (std::vector<int> { 10 }));
        ASSERT_FALSE (r.threads.empty());
        EXPECT_EQ (r.threads[0], juce::Thread::getCurrentThreadId());
    }
}

TEST (LambdaBroadcaster, APooledBroadcasterIsTickedOnlyWhileItHasListeners)
{
    // Every modulator's intensity has one, and most have nobody listening: those cost the pool
    // nothing.
    DeferredSetup s (DeferredMode::pooledTimer, false);
    EXPECT_EQ (s.pool.getNumSimpleTimers(), 0);

    Recorder r;
    s.broadcaster.addListener (r, [] (Recorder& o, int v) { o.add (v); }, false);
    EXPECT_EQ (s.pool.getNumSimpleTimers(), 1);

    s.broadcaster.sendMessage (juce::sendNotificationAsync, 7);
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the pooled delivery", [&] { return ! r.values.empty(); }));
    EXPECT_EQ (r.values, (std::vector<int> { 7 }));

    s.broadcaster.removeListener (r);
    EXPECT_EQ (s.pool.getNumSimpleTimers(), 0);
}

TEST (LambdaBroadcaster, QueueDeliversEveryValueInOrder)
{
    for (auto mode : { DeferredMode::asyncUpdater, DeferredMode::pooledTimer })
    {
        SCOPED_TRACE (modeName (mode));

        DeferredSetup s (mode, true);
        Recorder r;
        s.broadcaster.addListener (r, [] (Recorder& o, int v) { o.add (v); }, false);

        for (int i = 1; i <= 10; ++i)
            s.broadcaster.sendMessage (juce::sendNotificationAsync, i);

        EXPECT_TRUE (kobu::test::runMessageLoopUntil ("every queued value", [&] { return r.values.size() >= 10; }));
        kobu::test::runMessageLoopFor (100);

        EXPECT_EQ (r.values, (std::vector<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
    }
}

TEST (LambdaBroadcaster, QueuedStringsAndVarsArriveIntact)
{
    LambdaBroadcaster<juce::String, juce::var> b;
    b.setEnableQueue (15);

    Recorder r;
    juce::StringArray texts;
    juce::Array<juce::var> values;

    b.addListener (r, [&] (Recorder&, const juce::String& text, const juce::var& value)
    {
        texts.add (text);
        values.add (value);
    }, false);

    juce::Array<juce::var> list { 1, "two", 3.0 };

    for (int i = 0; i < 5; ++i)
        b.sendMessage (juce::sendNotificationAsync, "text " + juce::String (i), i == 2 ? juce::var (list) : juce::var (i));

    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("every queued value", [&] { return texts.size() >= 5; }));

    EXPECT_EQ (texts, juce::StringArray ({ "text 0", "text 1", "text 2", "text 3", "text 4" }));
    ASSERT_EQ (values.size(), 5);
    EXPECT_EQ ((int) values[4], 4);
    ASSERT_TRUE (values[2].isArray());
    EXPECT_EQ (values[2][1].toString(), "two");

    // The stored values are untouched by the queue's moves.
    EXPECT_EQ (std::get<0> (b.getLastValue()), "text 4");
}

TEST (LambdaBroadcaster, FullQueueDropsFurtherValuesAndASyncSendDeliversTheQueuedOnes)
{
    DeferredSetup s (DeferredMode::asyncUpdater, true);
    Recorder r;
    s.broadcaster.addListener (r, [] (Recorder& o, int v) { o.add (v); }, false);

    ASSERT_EQ (s.broadcaster.getQueueCapacity(), 1023u);

    for (int i = 1; i <= 1023; ++i)
        s.broadcaster.sendMessage (juce::sendNotificationAsync, i);

    s.broadcaster.sendMessage (juce::sendNotificationSync, 1024);

    ASSERT_EQ (r.values.size(), 1023u);

    for (int i = 0; i < 1023; ++i)
        ASSERT_EQ (r.values[(size_t) i], i + 1);

    EXPECT_EQ (std::get<0> (s.broadcaster.getLastValue()), 1024);

    // The pending deferred delivery finds the queue empty.
    kobu::test::runMessageLoopFor (100);
    EXPECT_EQ (r.values.size(), 1023u);
}

TEST (LambdaBroadcaster, StoredValueReachesANewListenerAndDontSendOnlyStores)
{
    DeferredSetup s (DeferredMode::asyncUpdater, true);
    s.broadcaster.sendMessage (juce::sendNotificationSync, 5);   // nobody listens: stored only

    Recorder late, silent;
    s.broadcaster.addListener (late, [] (Recorder& o, int v) { o.add (v); }, true);
    s.broadcaster.addListener (silent, [] (Recorder& o, int v) { o.add (v); }, false);

    EXPECT_EQ (late.values, (std::vector<int> { 5 }));
    EXPECT_TRUE (silent.values.empty());

    s.broadcaster.sendMessage (juce::dontSendNotification, 6);
    EXPECT_EQ (std::get<0> (s.broadcaster.getLastValue()), 6);

    // Not queued either: the next send delivers only its own value.
    s.broadcaster.sendMessage (juce::sendNotificationSync, 7);
    EXPECT_EQ (late.values, (std::vector<int> { 5, 7 }));
    EXPECT_EQ (silent.values, (std::vector<int> { 7 }));
}

TEST (LambdaBroadcaster, ListenerWhoseOwnerDiedIsNeverCalledAndIsPruned)
{
    LambdaBroadcaster<int> b;
    Recorder survivor;
    auto doomed = std::make_unique<Recorder>();
    std::atomic<int> doomedCalls { 0 };

    b.addListener (*doomed, [&doomedCalls] (Recorder&, int) { ++doomedCalls; }, false);
    b.addListener (survivor, [] (Recorder& o, int v) { o.add (v); }, false);

    doomed.reset();
    EXPECT_EQ (b.getNumListeners(), 2);

    b.sendMessage (juce::sendNotificationSync, 1);

    EXPECT_EQ (doomedCalls.load(), 0);
    EXPECT_EQ (survivor.values, (std::vector<int> { 1 }));
    EXPECT_EQ (b.getNumListeners(), 1);
}

TEST (LambdaBroadcaster, RemoveListenerRemovesEveryItemOfTheOwner)
{
    LambdaBroadcaster<int> b;
    Recorder a, other;
    std::vector<int> order;

    b.addListener (other, [&order] (Recorder&, int) { order.push_back (1); }, false);
    b.addListener (a, [&order] (Recorder&, int) { order.push_back (-1); }, false);
    b.addListener (other, [&order] (Recorder&, int) { order.push_back (2); }, false);
    b.addListener (a, [&order] (Recorder&, int) { order.push_back (-2); }, false);
    b.addListener (a, [&order] (Recorder&, int) { order.push_back (-3); }, false);
    b.addListener (other, [&order] (Recorder&, int) { order.push_back (3); }, false);

    b.removeListener (a);
    EXPECT_EQ (b.getNumListeners(), 3);

    b.sendMessage (juce::sendNotificationSync, 0);
    EXPECT_EQ (order, (std::vector<int> { 1, 2, 3 }));
}

TEST (LambdaBroadcaster, SendDuringAListenerChangeDefersInsteadOfBlocking)
{
    Gate::entered = false;
    Gate::released = false;
    Gate::timedOut = false;

    LambdaBroadcaster<int> b;
    Recorder r, blocker;

    b.addListener (r, [] (Recorder& o, int v) { o.add (v); }, false);

    {
        auto gate = std::make_shared<Gate>();
        b.addListener (blocker, [gate] (Recorder&, int) {}, false);
    }

    // Removing the blocker's item destroys its gate inside the list change, which then waits
    // until this thread has sent. A send that waited for the list change would only return
    // once the gate gave up.
    std::thread changer ([&] { b.removeListener (blocker); });

    const auto changeStarted = kobu::test::waitUntil ("the list change to begin", [] { return Gate::entered.load(); });
    EXPECT_TRUE (changeStarted);

    b.sendMessage (juce::sendNotificationSync, 42);

    const auto deliveredAtOnce = ! r.values.empty();
    Gate::released = true;
    changer.join();

    ASSERT_TRUE (changeStarted);
    EXPECT_FALSE (Gate::timedOut.load()) << "the send waited for the list change";
    EXPECT_FALSE (deliveredAtOnce);

    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the deferred delivery", [&] { return ! r.values.empty(); }));
    EXPECT_EQ (r.values, (std::vector<int> { 42 }));
    EXPECT_EQ (r.threads[0], juce::Thread::getCurrentThreadId());
}

// A listener that sends again from inside its function, while a dead item waits to be
// dropped: dropping it then must not wait for the write side, which the sending thread's own
// read keeps busy.
TEST (LambdaBroadcaster, SendFromInsideAListenerWithADeadItemDoesNotDeadlock)
{
    LambdaBroadcaster<int> b;
    Recorder r;
    auto doomed = std::make_unique<Recorder>();

    b.addListener (r, [&b] (Recorder& o, int v)
    {
        o.add (v);

        if (v == 1)
            b.sendMessage (juce::sendNotificationSync, 2);
    }, false);

    b.addListener (*doomed, [] (Recorder&, int) {}, false);
    doomed.reset();

    std::atomic<bool> finished { false };
    std::thread sender ([&] { b.sendMessage (juce::sendNotificationSync, 1); finished = true; });

    if (const auto result = kobu::test::waitUntil ("the nested send to return", [&] { return finished.load(); }); ! result)
    {
        // Deadlocked: the thread can neither be joined nor stopped.
        sender.detach();
        FAIL() << "the nested send deadlocked: " << result.message();
    }

    sender.join();
    EXPECT_EQ (r.values, (std::vector<int> { 1, 2 }));
}

TEST (LambdaBroadcaster, DestroyingWithAPendingDeferredSendCallsNoListener)
{
    for (auto mode : { DeferredMode::asyncUpdater, DeferredMode::pooledTimer })
    {
        SCOPED_TRACE (modeName (mode));

        Recorder r;

        {
            DeferredSetup s (mode, false);
            s.broadcaster.addListener (r, [] (Recorder& o, int v) { o.add (v); }, false);
            s.broadcaster.sendMessage (juce::sendNotificationAsync, 3);
        }

        kobu::test::runMessageLoopFor (100);
        EXPECT_TRUE (r.values.empty());
    }
}

TEST (LambdaBroadcaster, CopyingListenersLetsAListenerChangeTheList)
{
    LambdaBroadcaster<int> b;
    b.setCopyListenersBeforeSend (true);

    Recorder first, second, added;

    b.addListener (first, [&] (Recorder& o, int v)
    {
        o.add (v);

        if (v == 1)
        {
            b.removeListener (second);
            b.addListener (added, [] (Recorder& a, int x) { a.add (x); }, false);
        }
    }, false);

    b.addListener (second, [] (Recorder& o, int v) { o.add (v); }, false);

    b.sendMessage (juce::sendNotificationSync, 1);
    b.sendMessage (juce::sendNotificationSync, 2);

    EXPECT_EQ (first.values, (std::vector<int> { 1, 2 }));
    EXPECT_EQ (second.values, (std::vector<int> { 1 }));    // its copy of the list still had it
    EXPECT_EQ (added.values, (std::vector<int> { 2 }));
}

// A copied delivery to a long list reaches every listener once, in list order, and takes no
// more of the sending thread's stack for five thousand listeners than for a few: the depth
// between the send and the listener's frame stays that of a few calls. Each case adds the
// listeners, removes every third one (so that the copy follows removals too) and sends from
// a thread of its own, as the audio thread does.
TEST (LambdaBroadcaster, CopiedDeliveryToAnyNumberOfListenersTakesTheSameStack)
{
    struct Owner
    {
        JUCE_DECLARE_WEAK_REFERENCEABLE (Owner)
    };

    std::ptrdiff_t depthForFewListeners = 0;

    for (const int numOwners : { 3, 133, 5000 })
    {
        SCOPED_TRACE (testing::Message() << numOwners << " listeners");

        LambdaBroadcaster<int> b;
        b.setCopyListenersBeforeSend (true);

        std::vector<std::unique_ptr<Owner>> owners;
        std::vector<int> order, expected;
        order.reserve ((size_t) numOwners);
        const char* deepestFrame = nullptr;

        for (int i = 0; i < numOwners; ++i)
        {
            owners.push_back (std::make_unique<Owner>());
            b.addListener (*owners.back(), [i, &order, &deepestFrame] (Owner&, int)
            {
                const char here = 0;

                if (deepestFrame == nullptr || &here < deepestFrame)
                    deepestFrame = &here;

                order.push_back (i);
            }, false);
        }

        for (int i = 0; i < numOwners; ++i)
        {
            if (i % 3 == 1)
                b.removeListener (*owners[(size_t) i]);
            else
                expected.push_back (i);
        }

        std::ptrdiff_t depth = 0;

        std::thread sender ([&]
        {
            const char sendFrame = 0;
            b.sendMessage (juce::sendNotificationSync, 1);
            depth = &sendFrame - deepestFrame;
        });

        sender.join();

        EXPECT_EQ (order, expected);

        if (numOwners == 3)
            depthForFewListeners = depth;
        else
            EXPECT_LT (depth, depthForFewListeners + 1024) << "the send grew the stack with the list";
    }
}

// With the list copied before delivery, a send copies the whole list at once. A list change
// that another thread makes while the send delivers neither waits for the send nor holds up
// the rest of it, however many listeners follow: the first listener adds an item (which this
// send must not call) and has another thread remove it, and waits until that removal is done.
// The removed item lives on until the send is over and is then released on the message
// thread. Each listener hears the value once, in list order, on the sending thread. Short and
// long lists.
TEST (LambdaBroadcaster, CopiedListsOfAnyLengthAreSentWithoutWaitingForAListChange)
{
    constexpr int partSize = 64;

    struct LengthCase
    {
        int numListeners;
        bool withQueue;
    };

    const LengthCase cases[] = {
        { 3, false },
        { partSize - 1, false },
        { partSize, false },
        { partSize + 1, false },
        { 2 * partSize + 5, false },
        { 2 * partSize + 5, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.numListeners << " listeners" << (c.withQueue ? ", queue" : ""));

        Gate::entered = false;
        Gate::released = false;
        Gate::timedOut = false;

        LambdaBroadcaster<int> b;
        b.setCopyListenersBeforeSend (true);

        if (c.withQueue)
            b.setEnableQueue();

        std::vector<std::unique_ptr<Recorder>> owners;
        std::vector<int> order;
        std::unique_ptr<std::thread> changer;
        Recorder added;
        bool addedCalled = false, changeEnded = false, gateKeptDuringSend = false;
        std::atomic<bool> changeDone { false };

        for (int i = 0; i < c.numListeners; ++i)
        {
            owners.push_back (std::make_unique<Recorder>());

            b.addListener (*owners.back(), [&, i] (Recorder& o, int v)
            {
                o.add (v);
                order.push_back (i);

                if (i != 0 || changer != nullptr)
                    return;

                // The new item holds the last reference to a gate. Another thread adds and
                // removes listeners while this send goes on; the removed item is not deleted
                // while a send still points to it from its copy of the list.
                {
                    auto gate = std::make_shared<Gate>();
                    b.addListener (added, [gate, &addedCalled] (Recorder&, int) { addedCalled = true; }, false);
                }

                changer = std::make_unique<std::thread> ([&] { b.removeListener (added); changeDone = true; });
                changeEnded = kobu::test::waitUntil ("the list change to end", [&] { return changeDone.load(); });
                gateKeptDuringSend = ! Gate::entered.load();
            }, false);
        }

        b.sendMessage (juce::sendNotificationSync, 9);

        Gate::released = true;
        ASSERT_NE (changer, nullptr);
        changer->join();

        EXPECT_TRUE (changeEnded) << "the list change waited for the send";
        EXPECT_TRUE (gateKeptDuringSend) << "an item was deleted while the send pointed to it";
        EXPECT_FALSE (addedCalled) << "an item added during the send heard it";
        EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the removed item to be released", [] { return Gate::entered.load(); }));
        EXPECT_FALSE (Gate::timedOut.load());

        std::vector<int> expectedOrder ((size_t) c.numListeners);
        std::iota (expectedOrder.begin(), expectedOrder.end(), 0);
        EXPECT_EQ (order, expectedOrder);

        for (const auto& o : owners)
        {
            ASSERT_EQ (o->values, (std::vector<int> { 9 }));
            EXPECT_EQ (o->threads[0], juce::Thread::getCurrentThreadId());
        }

        EXPECT_EQ (b.getNumListeners(), c.numListeners);
    }
}

TEST (LambdaBroadcaster, SendingFromTheAudioThreadAllocatesNothing)
{
    kobu::PooledUIUpdater pool;
    LambdaBroadcaster<int, double> plain, queued, pooled;
    queued.setEnableQueue();
    pooled.enableLockFreeUpdate (&pool);

    Recorder r;
    double sum = 0.0;

    for (auto* b : { &plain, &queued, &pooled })
        b->addListener (r, [&sum] (Recorder&, int i, double d) { sum += i * d; }, false);

    kobu::test::ScopedAllocationCounter allocations;

    for (int i = 0; i < 100; ++i)
    {
        plain.sendMessage (juce::sendNotificationSync, i, 0.5);
        queued.sendMessage (juce::sendNotificationSync, i, 0.5);
        pooled.sendMessage (juce::sendNotificationAsync, i, 0.5);
    }

    EXPECT_EQ (allocations.getCount(), 0);
    EXPECT_GT (sum, 0.0);
}
