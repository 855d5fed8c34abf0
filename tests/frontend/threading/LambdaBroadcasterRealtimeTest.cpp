// A lambda broadcaster's send never waits for another thread that holds its stored value: a
// delivery copying it on the message thread, a listener being added with the last value. The
// values of such a send wait beside the value and are stored, queued and delivered after. In
// the build with RealtimeSanitizer the sends run in a real-time context, with a pooled timer
// and without one: one that waited or posted a message would stop the test with its stack. A
// send that meets another thread changing the listener list is left to the message thread.

#include <gtest/gtest.h>

#include "update/LambdaBroadcaster.h"
#include "update/RealtimeContext.h"
#include "update/threading/ScopedBlockingByDesign.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace lambda_broadcaster_realtime
{

/** A value whose copies block on one chosen thread until they are released, so that a test
    can keep that thread inside a copy of a broadcaster's stored value.
*/
struct HeldCopy
{
    HeldCopy() = default;
    explicit HeldCopy (int v) : value (v) {}

    HeldCopy (const HeldCopy& other) : value (other.value)          { holdOnChosenThread(); }
    HeldCopy& operator= (const HeldCopy& other)                     { value = other.value; holdOnChosenThread(); return *this; }
    HeldCopy (HeldCopy&&) noexcept = default;
    HeldCopy& operator= (HeldCopy&&) noexcept = default;

    int value = 0;

    static void reset()
    {
        heldThread.store (std::thread::id());
        entered = false;
        released = false;
        timedOut = false;
    }

    static inline std::atomic<std::thread::id> heldThread {};
    static inline std::atomic<bool> entered { false }, released { false }, timedOut { false };

private:
    static void holdOnChosenThread()
    {
        if (heldThread.load() != std::this_thread::get_id() || released.load())
            return;

        entered = true;
        timedOut = ! kobu::test::waitUntil ("the held copy to be released", [] { return released.load(); });
    }
};

/** Records the values it receives; its room is made beforehand, since a synchronous delivery
    runs in the sender's real-time context.
*/
struct ValueRecorder
{
    ValueRecorder() { values.reserve (16); }

    std::vector<int> values;
    JUCE_DECLARE_WEAK_REFERENCEABLE (ValueRecorder)
};

struct SendCase
{
    const char* name;
    juce::NotificationType notification;
    bool pooled;                 // a pooled timer, else the broadcaster's own updater
    bool withQueue;
    std::vector<int> expected;   // what the listener receives after the sends 7 and 8
};

/** Gives the broadcaster what a case asks for: the pool's timer for its asynchronous sends,
    a queue, a copy of the list for each delivery.
*/
template <typename T>
void configure (kobu::LambdaBroadcaster<T>& b, kobu::PooledUIUpdater& pool, bool pooled, bool withQueue, bool copyListeners)
{
    if (pooled)
        b.enableLockFreeUpdate (&pool);

    if (withQueue)
        b.setEnableQueue();

    b.setCopyListenersBeforeSend (copyListeners);
}

/** Sends in a real-time context; nothing in it may wait, lock or post a message. */
void sendFromTheAudioThread (kobu::LambdaBroadcaster<HeldCopy>& b, juce::NotificationType n, int value)
{
    kobu::ScopedRealtimeContext realtime;
    b.sendMessage (n, HeldCopy (value));
}

} // namespace lambda_broadcaster_realtime

namespace lbr = lambda_broadcaster_realtime;

// While the message thread sits inside a copy of the stored value, sends from another thread
// return at once. A synchronous send delivers what it sent there and then; a deferred one
// delivers, once the copy ends, the last value or every value of the queue in order. The
// stored value is then the last one sent.
TEST (LambdaBroadcasterRealtime, SendsBesideAThreadHoldingTheStoredValueNeverWait)
{
    using namespace lbr;

    const SendCase cases[] = {
        { "synchronous, pooled timer", juce::sendNotificationSync, true, false, { 7, 8 } },
        { "asynchronous, pooled timer", juce::sendNotificationAsync, true, false, { 8 } },
        { "asynchronous, pooled timer, queue", juce::sendNotificationAsync, true, true, { 7, 8 } },
        { "synchronous, pooled timer, queue", juce::sendNotificationSync, true, true, { 7, 8 } },
        { "synchronous, updater", juce::sendNotificationSync, false, false, { 7, 8 } },
        { "asynchronous, updater", juce::sendNotificationAsync, false, false, { 8 } },
        { "asynchronous, updater, queue", juce::sendNotificationAsync, false, true, { 7, 8 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HeldCopy::reset();

        kobu::PooledUIUpdater pool;
        pool.startTimer (kobu::PooledUIUpdater::defaultIntervalMilliseconds);

        kobu::LambdaBroadcaster<HeldCopy> b;
        configure (b, pool, c.pooled, c.withQueue, false);

        ValueRecorder r;
        b.addListener (r, [] (ValueRecorder& o, const HeldCopy& v) { o.values.push_back (v.value); }, false);

        // The reader stands for the message thread copying the stored value.
        std::thread reader ([&]
        {
            HeldCopy::heldThread = std::this_thread::get_id();
            juce::ignoreUnused (b.getLastValue());
        });

        const auto readerHolds = kobu::test::waitUntil ("the reader to hold the stored value", [] { return HeldCopy::entered.load(); });

        std::atomic<bool> sent { false };

        std::thread sender ([&]
        {
            for (const int v : { 7, 8 })
                sendFromTheAudioThread (b, c.notification, v);

            sent = true;
        });

        const auto sentWhileHeld = kobu::test::waitUntil ("the sends to return while the value is held", [&] { return sent.load(); });

        HeldCopy::released = true;
        sender.join();
        reader.join();

        ASSERT_TRUE (readerHolds);
        EXPECT_TRUE (sentWhileHeld) << "a send waited for the thread that held the stored value";
        EXPECT_FALSE (HeldCopy::timedOut.load());

        EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the values to be delivered", [&] { return r.values.size() >= c.expected.size(); }));
        EXPECT_EQ (r.values, c.expected);
        EXPECT_EQ (std::get<0> (b.getLastValue()).value, 8);

        b.removeAllListeners();
    }
}

namespace lambda_broadcaster_realtime
{

/** Holds the thread that destroys it until it is released: a listener function that captures
    the last reference keeps removeListener() inside the broadcaster's list lock.
*/
struct HeldRelease
{
    ~HeldRelease()
    {
        entered = true;
        timedOut = ! kobu::test::waitUntil ("the list change to be released", [] { return released.load(); });
    }

    static void reset()
    {
        entered = false;
        released = false;
        timedOut = false;
    }

    static inline std::atomic<bool> entered { false }, released { false }, timedOut { false };
};

struct ListChangeCase
{
    const char* name;
    bool pooled;
    bool withQueue;
    bool copyListeners;
};

} // namespace lambda_broadcaster_realtime

// While another thread changes the listener list, a synchronous send from the audio thread
// neither waits nor posts a message: it leaves the value to the next pooled tick, or, without
// a pooled timer, to the broadcaster's updater, which the message thread polls. In the build
// with RealtimeSanitizer a send that posted a message (which locks the message queue) would
// stop the test.
TEST (LambdaBroadcasterRealtime, ASynchronousSendBesideAListChangeIsLeftToTheMessageThread)
{
    using namespace lbr;

    const ListChangeCase cases[] = {
        { "pooled timer, live list", true, false, false },
        { "pooled timer, live list, queue", true, true, false },
        { "pooled timer, copied list", true, false, true },
        { "updater, live list", false, false, false },
        { "updater, live list, queue", false, true, false },
        { "updater, copied list", false, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HeldCopy::reset();
        HeldRelease::reset();

        kobu::PooledUIUpdater pool;
        pool.startTimer (kobu::PooledUIUpdater::defaultIntervalMilliseconds);

        kobu::LambdaBroadcaster<HeldCopy> b;
        configure (b, pool, c.pooled, c.withQueue, c.copyListeners);

        ValueRecorder r, leaving;
        b.addListener (r, [] (ValueRecorder& o, const HeldCopy& v) { o.values.push_back (v.value); }, false);

        {
            auto held = std::make_shared<HeldRelease>();
            b.addListener (leaving, [held] (ValueRecorder&, const HeldCopy&) {}, false);
        }

        std::thread remover ([&] { b.removeListener (leaving); });

        const auto listIsChanging = kobu::test::waitUntil ("the list change to start", [] { return HeldRelease::entered.load(); });

        std::atomic<bool> sent { false };

        std::thread sender ([&]
        {
            sendFromTheAudioThread (b, juce::sendNotificationSync, 7);
            sent = true;
        });

        const auto sentDuringChange = kobu::test::waitUntil ("the send to return during the list change", [&] { return sent.load(); });

        HeldRelease::released = true;
        sender.join();
        remover.join();

        ASSERT_TRUE (listIsChanging);
        EXPECT_TRUE (sentDuringChange) << "the send waited for the thread that changed the list";
        EXPECT_FALSE (HeldRelease::timedOut.load());

        EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the deferred value to be delivered", [&] { return ! r.values.empty(); }));
        EXPECT_EQ (r.values, std::vector<int> { 7 });
        EXPECT_EQ (b.getNumListeners(), 1);

        b.removeAllListeners();
    }
}

namespace lambda_broadcaster_realtime
{

/** Sends synchronously in a real-time context. */
void sendFromTheAudioThread (kobu::LambdaBroadcaster<int>& b, int value)
{
    kobu::ScopedRealtimeContext realtime;
    b.sendMessage (juce::sendNotificationSync, value);
}

/** Records whether it was destroyed, and whether on the sending thread. */
struct CountedRelease
{
    ~CountedRelease()
    {
        onSenderThread = std::this_thread::get_id() == senderThread.load();
        destroyed = true;
    }

    static void reset()
    {
        destroyed = false;
        onSenderThread = false;
    }

    static inline std::atomic<std::thread::id> senderThread {};
    static inline std::atomic<bool> destroyed { false }, onSenderThread { false };
};

} // namespace lambda_broadcaster_realtime

// With copying on, a listener that another thread removes while the audio thread delivers to
// its copy of the list is not deleted by the audio thread when the copy ends: the last
// reference goes to the pooled tick or, without a pooled timer, to the updater that the
// message thread polls. In the build with RealtimeSanitizer a free, or a posted message, in
// the send's real-time context would stop the test.
TEST (LambdaBroadcasterRealtime, AListenerRemovedDuringACopiedSendIsNeverFreedByTheAudioThread)
{
    using namespace lbr;

    const struct { const char* name; bool pooled; } cases[] = {
        { "pooled timer", true },
        { "updater", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CountedRelease::reset();

        kobu::PooledUIUpdater pool;
        pool.startTimer (kobu::PooledUIUpdater::defaultIntervalMilliseconds);

        kobu::LambdaBroadcaster<int> b;
        configure (b, pool, c.pooled, false, true);

        ValueRecorder stays, leaving;
        std::atomic<bool> delivering { false }, removed { false };
        bool removalTimedOut = false;

        b.addListener (stays, [] (ValueRecorder& o, int v) { o.values.push_back (v); }, false);

        {
            auto counted = std::make_shared<CountedRelease>();

            b.addListener (leaving, [counted, &delivering, &removed, &removalTimedOut] (ValueRecorder&, int)
            {
                delivering = true;

                // The test's own wait for the other thread, not the broadcaster's.
                const kobu::ScopedBlockingByDesign blocking ("test listener waiting for its removal");
                removalTimedOut = ! kobu::test::waitUntil ("the listener to be removed", [&] { return removed.load(); });
            }, false);
        }

        std::thread remover ([&]
        {
            if (kobu::test::waitUntil ("the delivery to start", [&] { return delivering.load(); }))
                b.removeListener (leaving);

            removed = true;
        });

        std::thread sender ([&]
        {
            CountedRelease::senderThread = std::this_thread::get_id();
            sendFromTheAudioThread (b, 3);
        });

        sender.join();
        remover.join();

        EXPECT_FALSE (removalTimedOut);
        EXPECT_TRUE (delivering.load());
        EXPECT_EQ (stays.values, std::vector<int> { 3 });
        EXPECT_EQ (b.getNumListeners(), 1);

        EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the removed listener to be released", [] { return CountedRelease::destroyed.load(); }));
        EXPECT_FALSE (CountedRelease::onSenderThread.load()) << "the sending audio thread deleted the removed listener";

        b.removeAllListeners();
    }
}

// A listener whose owner is gone without removing itself is skipped by a synchronous send from
// the audio thread, which leaves its item where it is: the sending thread frees nothing (in the
// build with RealtimeSanitizer a free in the send's real-time context would stop the test), and
// the live listener hears the send. The item goes at the pooled tick, or, without a pooled
// timer, at the message thread's next send; either way on the message thread.
TEST (LambdaBroadcasterRealtime, AListenerWhoseOwnerIsGoneIsNeverFreedByTheSendingAudioThread)
{
    using namespace lbr;

    const struct { const char* name; bool pooled, withQueue, copyListeners; } cases[] = {
        { "pooled timer", true, false, false },
        { "pooled timer, queue", true, true, false },
        { "pooled timer, copied list", true, false, true },
        { "updater", false, false, false },
        { "updater, copied list", false, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CountedRelease::reset();

        kobu::PooledUIUpdater pool;
        pool.startTimer (kobu::PooledUIUpdater::defaultIntervalMilliseconds);

        kobu::LambdaBroadcaster<int> b;
        configure (b, pool, c.pooled, c.withQueue, c.copyListeners);

        ValueRecorder stays;
        b.addListener (stays, [] (ValueRecorder& o, int v) { o.values.push_back (v); }, false);

        {
            auto leaving = std::make_unique<ValueRecorder>();
            auto counted = std::make_shared<CountedRelease>();
            b.addListener (*leaving, [counted] (ValueRecorder& o, int v) { o.values.push_back (v); }, false);
        }

        ASSERT_EQ (b.getNumListeners(), 2);

        std::thread sender ([&]
        {
            CountedRelease::senderThread = std::this_thread::get_id();
            sendFromTheAudioThread (b, 3);
        });

        sender.join();

        EXPECT_EQ (stays.values, std::vector<int> { 3 }) << "the live listener hears the send at once";
        EXPECT_FALSE (CountedRelease::onSenderThread.load()) << "the sending audio thread deleted a dead listener";

        if (! c.pooled)
            b.sendMessage (juce::sendNotificationSync, 4);

        EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the dead listener to be dropped", [] { return CountedRelease::destroyed.load(); }));
        EXPECT_FALSE (CountedRelease::onSenderThread.load());
        EXPECT_EQ (b.getNumListeners(), 1);
        EXPECT_EQ (stays.values, (c.pooled ? std::vector<int> { 3 } : std::vector<int> { 3, 4 }));

        b.removeAllListeners();
    }
}

// A listener whose owner has gone is not called by a synchronous send from the audio thread,
// and not deleted by it either, with the live list and with a copied one: the pooled tick
// drops it. In the build with RealtimeSanitizer a free in the send would stop the test; in the
// others the sending thread counts its heap calls.
TEST (LambdaBroadcasterRealtime, AListenerWhoseOwnerWentIsDroppedByThePooledTickNotByTheSendingAudioThread)
{
    using namespace lbr;

    for (const bool copyListeners : { false, true })
    {
        SCOPED_TRACE (copyListeners ? "copied list" : "live list");
        CountedRelease::reset();

        kobu::PooledUIUpdater pool;
        pool.startTimer (kobu::PooledUIUpdater::defaultIntervalMilliseconds);

        kobu::LambdaBroadcaster<int> b;
        b.enableLockFreeUpdate (&pool);
        b.setCopyListenersBeforeSend (copyListeners);

        ValueRecorder stays;
        auto gone = std::make_unique<ValueRecorder>();
        bool goneWasCalled = false;

        b.addListener (stays, [] (ValueRecorder& o, int v) { o.values.push_back (v); }, false);

        {
            auto counted = std::make_shared<CountedRelease>();
            b.addListener (*gone, [counted, &goneWasCalled] (ValueRecorder&, int) { goneWasCalled = true; }, false);
        }

        gone.reset();
        int heapCallsOfTheSend = -1;

        std::thread sender ([&]
        {
            CountedRelease::senderThread = std::this_thread::get_id();
            kobu::test::ScopedAllocationCounter allocations;
            sendFromTheAudioThread (b, 3);
            heapCallsOfTheSend = allocations.getCount();
        });

        sender.join();

        EXPECT_EQ (stays.values, std::vector<int> { 3 });
        EXPECT_FALSE (goneWasCalled);
        EXPECT_FALSE (CountedRelease::onSenderThread.load()) << "the sending audio thread deleted the listener";

        if (kobu::test::ScopedAllocationCounter::canCount())
        {
            EXPECT_EQ (heapCallsOfTheSend, 0);
        }

        EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the pooled tick to drop the listener", [] { return CountedRelease::destroyed.load(); }));
        EXPECT_EQ (b.getNumListeners(), 1);

        b.removeAllListeners();
    }
}

namespace lambda_broadcaster_realtime
{

/** Records the values it receives on the message thread, and whether any came elsewhere. */
struct MessageThreadRecorder
{
    void add (int v)
    {
        values.push_back (v);

        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            offTheMessageThread = true;
    }

    std::vector<int> values;
    std::atomic<bool> offTheMessageThread { false };
    JUCE_DECLARE_WEAK_REFERENCEABLE (MessageThreadRecorder)
};

} // namespace lambda_broadcaster_realtime

// A broadcaster without a pooled timer, sent asynchronously from the audio thread while
// another thread keeps adding and removing a listener: the sends post no message and take no
// lock (in the build with RealtimeSanitizer a post would stop the test with its stack), and
// the message thread receives the values: the last one when they coalesce, every one in order
// with a queue.
TEST (LambdaBroadcasterRealtime, AsynchronousSendsFromTheAudioThreadWithoutAPooledTimerReachTheMessageThread)
{
    using namespace lbr;

    constexpr int numSends = 300;

    const struct { const char* name; bool withQueue, copyListeners; } cases[] = {
        { "live list", false, false },
        { "live list, queue", true, false },
        { "copied list", false, true },
        { "copied list, queue", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        kobu::PooledUIUpdater pool;
        kobu::LambdaBroadcaster<int> b;
        configure (b, pool, false, c.withQueue, c.copyListeners);

        MessageThreadRecorder r;
        b.addListener (r, [] (MessageThreadRecorder& o, int v) { o.add (v); }, false);

        std::atomic<bool> sendsDone { false };
        std::atomic<int> numChanges { 0 };

        std::thread changer ([&]
        {
            ValueRecorder coming;

            while (! sendsDone.load())
            {
                b.addListener (coming, [] (ValueRecorder&, int) {}, false);
                b.removeListener (coming);
                ++numChanges;
            }
        });

        bool changing = false;

        std::thread audio ([&]
        {
            changing = kobu::test::waitUntil ("the list to start changing", [&] { return numChanges.load() > 0; });

            for (int v = 1; v <= numSends; ++v)
            {
                kobu::ScopedRealtimeContext realtime;
                b.sendMessage (juce::sendNotificationAsync, v);
            }

            sendsDone = true;
        });

        audio.join();
        changer.join();
        ASSERT_TRUE (changing);

        EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the last value on the message thread", [&]
        {
            return ! r.values.empty() && r.values.back() == numSends;
        }));

        EXPECT_FALSE (r.offTheMessageThread.load());

        if (c.withQueue)
        {
            std::vector<int> all ((size_t) numSends);
            std::iota (all.begin(), all.end(), 1);
            EXPECT_EQ (r.values, all);
        }

        EXPECT_EQ (b.getNumListeners(), 1);
        b.removeAllListeners();
    }
}
