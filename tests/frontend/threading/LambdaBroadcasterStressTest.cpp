// The lambda broadcaster under threads: senders on several threads, listener lists changing on
// another, deliveries on the message thread. Runs again under ThreadSanitizer.

#include <gtest/gtest.h>

#include "update/LambdaBroadcaster.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using kobu::LambdaBroadcaster;

// Several threads send, synchronously and deferred, while another thread keeps changing the
// listener lists and the message thread delivers. The coalescing broadcaster may drop values;
// the queued one must deliver each value exactly once, in each sender's order.
TEST (LambdaBroadcasterStress, ManyThreadsSendWhileTheMessageThreadDelivers)
{
    constexpr int numSenders = 4, numPerSender = 1500;

    kobu::PooledUIUpdater pool;
    pool.startTimer (kobu::PooledUIUpdater::defaultIntervalMilliseconds);

    LambdaBroadcaster<int, int> coalescing, queued;
    coalescing.enableLockFreeUpdate (&pool);
    queued.setEnableQueue (numSenders * numPerSender);

    struct Owner
    {
        JUCE_DECLARE_WEAK_REFERENCEABLE (Owner)
    };

    Owner main;
    std::atomic<int> coalescedCalls { 0 };

    std::mutex receivedLock;
    std::vector<std::vector<int>> received ((size_t) numSenders);
    std::atomic<int> numReceived { 0 };

    coalescing.addListener (main, [&] (Owner&, int, int) { ++coalescedCalls; }, false);

    queued.addListener (main, [&] (Owner&, int sender, int sequence)
    {
        const std::lock_guard<std::mutex> sl (receivedLock);
        received[(size_t) sender].push_back (sequence);
        ++numReceived;
    }, false);

    std::atomic<bool> sendersDone { false };
    std::atomic<int> numSendersDone { 0 };
    std::vector<std::thread> threads;

    for (int s = 0; s < numSenders; ++s)
    {
        threads.emplace_back ([&, s]
        {
            for (int i = 0; i < numPerSender; ++i)
            {
                const auto notification = (i % 3 == 0) ? juce::sendNotificationAsync : juce::sendNotificationSync;
                queued.sendMessage (notification, s, i);
                coalescing.sendMessage (notification, s, i);
            }

            if (++numSendersDone == numSenders)
                sendersDone = true;
        });
    }

    threads.emplace_back ([&]
    {
        std::vector<std::unique_ptr<Owner>> churn;

        for (int i = 0; i < 8; ++i)
            churn.push_back (std::make_unique<Owner>());

        for (int i = 0; ! sendersDone.load(); ++i)
        {
            auto& o = *churn[(size_t) (i % 8)];

            if (i % 2 == 0)
            {
                coalescing.addListener (o, [] (Owner&, int, int) {}, false);
                queued.addListener (o, [] (Owner&, int, int) {}, false);
            }
            else
            {
                coalescing.removeListener (o);
                queued.removeListener (o);
            }
        }

        for (auto& o : churn)
        {
            coalescing.removeListener (*o);
            queued.removeListener (*o);
        }
    });

    const auto total = numSenders * numPerSender;

    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("every queued value", [&]
    {
        return sendersDone.load() && numReceived.load() == total;
    }, 60000));

    for (auto& t : threads)
        t.join();

    // Deferred deliveries that are still pending find nothing left.
    kobu::test::runMessageLoopFor (100);

    EXPECT_EQ (numReceived.load(), total);
    EXPECT_GT (coalescedCalls.load(), 0);

    for (int s = 0; s < numSenders; ++s)
    {
        const auto& sequence = received[(size_t) s];
        ASSERT_EQ ((int) sequence.size(), numPerSender) << "sender " << s;

        for (int i = 0; i < numPerSender; ++i)
            ASSERT_EQ (sequence[(size_t) i], i) << "sender " << s;
    }

    EXPECT_EQ (coalescing.getNumListeners(), 1);
    EXPECT_EQ (queued.getNumListeners(), 1);
}

// Threads that send synchronously at the same time, with nobody changing the list: each send
// reaches the listeners at once, on its own thread, with or without the copy of the list. A
// sender that met another one counting itself in as a reader used to leave its value to the
// message thread, which the listener then heard later, on another thread.
TEST (LambdaBroadcasterStress, SynchronousSendsOfSeveralThreadsAllDeliverOnTheirOwnThread)
{
    constexpr int numSenders = 4, numPerSender = 20000;

    struct Owner
    {
        JUCE_DECLARE_WEAK_REFERENCEABLE (Owner)
    };

    for (const auto copyList : { false, true })
    {
        LambdaBroadcaster<int> broadcaster;
        broadcaster.setCopyListenersBeforeSend (copyList);

        Owner owner;
        static thread_local int callsOnThisThread = 0;
        broadcaster.addListener (owner, [] (Owner&, int) { ++callsOnThisThread; }, false);

        std::atomic<int> numDeferred { 0 };
        std::vector<std::thread> senders;

        for (int s = 0; s < numSenders; ++s)
        {
            senders.emplace_back ([&, s]
            {
                for (int i = 0; i < numPerSender; ++i)
                {
                    const auto before = callsOnThisThread;
                    broadcaster.sendMessage (juce::sendNotificationSync, s);

                    if (callsOnThisThread == before)
                        ++numDeferred;
                }
            });
        }

        for (auto& t : senders)
            t.join();

        EXPECT_EQ (numDeferred.load(), 0) << "copying the list: " << copyList;
    }
}

// A broadcaster that copies its list before delivery, with a long list, sends from several
// threads while other threads keep adding and removing listeners among them. Every value reaches every listener that stays, exactly once and in each sender's
// order, and within one delivery the listeners that stay are called in list order.
TEST (LambdaBroadcasterStress, ALongCopiedListReachesEveryListenerWhileThreadsChangeIt)
{
    constexpr int numSenders = 2, numPerSender = 400, numChangers = 2;
    constexpr int numStaying = 135;
    constexpr int numComing = 24;

    struct Owner
    {
        JUCE_DECLARE_WEAK_REFERENCEABLE (Owner)
    };

    LambdaBroadcaster<int, int> broadcaster;
    broadcaster.setCopyListenersBeforeSend (true);
    broadcaster.setEnableQueue (numSenders * numPerSender);

    // What each staying listener heard: one vector per listener and sender. One thread at a
    // time delivers the queued values, so a lock only orders the records for the reader.
    std::mutex receivedLock;
    std::vector<std::vector<std::vector<int>>> received ((size_t) numStaying, std::vector<std::vector<int>> ((size_t) numSenders));
    std::atomic<int> numOutOfOrder { 0 };

    std::vector<std::unique_ptr<Owner>> staying, coming;

    for (int i = 0; i < numComing; ++i)
        coming.push_back (std::make_unique<Owner>());

    // The listeners that come and go start between those that stay, so that their removals
    // move the staying ones across the parts of the copy.
    for (int i = 0; i < numStaying; ++i)
    {
        staying.push_back (std::make_unique<Owner>());

        broadcaster.addListener (*staying.back(), [&, i] (Owner&, int sender, int sequence)
        {
            // The delivering thread calls the staying listeners of one value one after the
            // other, from the first to the last.
            static thread_local int lastIndex = -1, lastSender = -1, lastSequence = -1;
            const auto sameValue = sender == lastSender && sequence == lastSequence;

            if ((sameValue && i != lastIndex + 1) || (! sameValue && i != 0))
                ++numOutOfOrder;

            lastIndex = i;
            lastSender = sender;
            lastSequence = sequence;

            const std::lock_guard<std::mutex> sl (receivedLock);
            received[(size_t) i][(size_t) sender].push_back (sequence);
        }, false);

        if (i % 10 == 0 && i / 10 < numComing)
            broadcaster.addListener (*coming[(size_t) (i / 10)], [] (Owner&, int, int) {}, false);
    }

    for (int i = numStaying / 10 + 1; i < numComing; ++i)
        broadcaster.addListener (*coming[(size_t) i], [] (Owner&, int, int) {}, false);

    std::atomic<int> numSendersDone { 0 };
    std::vector<std::thread> threads;

    for (int s = 0; s < numSenders; ++s)
    {
        threads.emplace_back ([&, s]
        {
            for (int i = 0; i < numPerSender; ++i)
                broadcaster.sendMessage (i % 4 == 0 ? juce::sendNotificationAsync : juce::sendNotificationSync, s, i);

            ++numSendersDone;
        });
    }

    for (int c = 0; c < numChangers; ++c)
    {
        threads.emplace_back ([&, c]
        {
            for (int i = 0; numSendersDone.load() < numSenders; ++i)
            {
                auto& o = *coming[(size_t) ((i * numChangers + c) % numComing)];
                broadcaster.removeListener (o);
                broadcaster.addListener (o, [] (Owner&, int, int) {}, false);
            }
        });
    }

    const auto isComplete = [&]
    {
        const std::lock_guard<std::mutex> sl (receivedLock);

        for (const auto& perSender : received)
            for (const auto& sequence : perSender)
                if ((int) sequence.size() < numPerSender)
                    return false;

        return true;
    };

    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("every value at every staying listener", [&]
    {
        return numSendersDone.load() == numSenders && isComplete();
    }, 120000));

    for (auto& t : threads)
        t.join();

    kobu::test::runMessageLoopFor (100);

    EXPECT_EQ (numOutOfOrder.load(), 0);

    for (int i = 0; i < numStaying; ++i)
    {
        for (int s = 0; s < numSenders; ++s)
        {
            const auto& sequence = received[(size_t) i][(size_t) s];
            ASSERT_EQ ((int) sequence.size(), numPerSender) << "listener " << i << ", sender " << s;

            for (int n = 0; n < numPerSender; ++n)
                ASSERT_EQ (sequence[(size_t) n], n) << "listener " << i << ", sender " << s;
        }
    }

    EXPECT_EQ (broadcaster.getNumListeners(), numStaying + numComing);
}

// A thread that stands for the audio thread sends synchronously, round after round, while the
// message thread adds listeners and, between two rounds, destroys their owners without removing
// them (an owner that dies during a delivery is the owner's fault, so it waits for the round to
// end). The sender skips the dead items and never frees one; the message thread drops them, at
// its pooled ticks and its list changes, while the sends go on. The listener that stays hears
// every value exactly once, in order.
TEST (LambdaBroadcasterStress, ListenersWhoseOwnersDieAreDroppedAwayFromTheSendingThread)
{
    constexpr int numRounds = 400, numPerRound = 10, numSends = numRounds * numPerRound;

    struct Owner
    {
        JUCE_DECLARE_WEAK_REFERENCEABLE (Owner)
    };

    std::atomic<std::thread::id> senderThread {};
    std::atomic<int> numFreedBySender { 0 }, numFreed { 0 };

    struct FreedCounter
    {
        FreedCounter (std::atomic<std::thread::id>& s, std::atomic<int>& bySender, std::atomic<int>& all)
            : sender (s), freedBySender (bySender), freed (all) {}

        ~FreedCounter()
        {
            if (std::this_thread::get_id() == sender.load())
                ++freedBySender;

            ++freed;
        }

        std::atomic<std::thread::id>& sender;
        std::atomic<int>& freedBySender;
        std::atomic<int>& freed;
    };

    for (const auto copyList : { false, true })
    {
        SCOPED_TRACE (copyList ? "copied list" : "live list");
        numFreedBySender = 0;
        numFreed = 0;

        kobu::PooledUIUpdater pool;
        pool.startTimer (kobu::PooledUIUpdater::defaultIntervalMilliseconds);

        LambdaBroadcaster<int> broadcaster;
        broadcaster.enableLockFreeUpdate (&pool);
        broadcaster.setEnableQueue (numSends);
        broadcaster.setCopyListenersBeforeSend (copyList);

        Owner staying;
        std::mutex receivedLock;
        std::vector<int> received;
        received.reserve (numSends);

        broadcaster.addListener (staying, [&] (Owner&, int v)
        {
            const std::lock_guard<std::mutex> sl (receivedLock);
            received.push_back (v);
        }, false);

        // The rounds that the sender may start, and those that it has finished.
        std::atomic<int> roundsAllowed { 0 }, roundsSent { 0 };
        std::atomic<bool> go { false };

        std::thread sender ([&]
        {
            while (! go.load())
                std::this_thread::yield();

            for (int round = 0; round < numRounds; ++round)
            {
                while (roundsAllowed.load() <= round)
                    std::this_thread::yield();

                for (int i = 0; i < numPerRound; ++i)
                    broadcaster.sendMessage (juce::sendNotificationSync, round * numPerRound + i);

                roundsSent = round + 1;
            }
        });

        // Known before anything is freed: a thread of the last round may have had this id.
        senderThread = sender.get_id();
        go = true;

        bool roundsEnded = true;

        for (int round = 0; round < numRounds && roundsEnded; ++round)
        {
            // Added while the sender may still be sending the round before.
            auto owner = std::make_unique<Owner>();
            broadcaster.addListener (*owner, [counter = std::make_shared<FreedCounter> (senderThread, numFreedBySender, numFreed)] (Owner&, int) {}, false);

            roundsEnded = kobu::test::runMessageLoopUntil ("the round before to be sent", [&] { return roundsSent.load() >= round; }, 60000);
            owner = nullptr;
            roundsAllowed = round + 1;
        }

        const auto allDelivered = kobu::test::runMessageLoopUntil ("every value at the staying listener", [&]
        {
            const std::lock_guard<std::mutex> sl (receivedLock);
            return (int) received.size() == numSends;
        }, 120000);

        // A sender that was stopped by a time-out above is let through its last rounds.
        roundsAllowed = numRounds;
        sender.join();

        EXPECT_TRUE (roundsEnded);
        EXPECT_TRUE (allDelivered);
        EXPECT_EQ (numFreedBySender.load(), 0) << "the sending thread freed dead listeners";

        // The owner that died after the last send is dropped by the message thread.
        broadcaster.pruneInvalidListeners();
        EXPECT_EQ (numFreed.load(), numRounds);
        EXPECT_EQ (broadcaster.getNumListeners(), 1);

        {
            const std::lock_guard<std::mutex> sl (receivedLock);
            ASSERT_EQ ((int) received.size(), numSends);

            for (int i = 0; i < numSends; ++i)
                ASSERT_EQ (received[(size_t) i], i);
        }

        broadcaster.removeAllListeners();
    }
}

// Broadcasters without a pooled timer, sent asynchronously by several threads at once, while
// another thread keeps making broadcasters, sending to them and destroying them at once (their
// deferred work leaves the message thread's poll while other threads add theirs), and adds and
// removes a listener of the senders' broadcasters. The message thread receives the senders'
// values: the last one stored by a coalescing broadcaster, every value in each sender's order
// by a queued one.
TEST (LambdaBroadcasterStress, AsynchronousSendsWithoutAPooledTimerArriveWhileBroadcastersComeAndGo)
{
    constexpr int numSenders = 3, numPerSender = 1500, numEachKind = 3;

    struct Owner
    {
        JUCE_DECLARE_WEAK_REFERENCEABLE (Owner)
    };

    using Broadcaster = LambdaBroadcaster<int, int>;

    // Written and read on the message thread only.
    struct Received
    {
        std::vector<std::vector<int>> sequences = std::vector<std::vector<int>> ((size_t) numSenders);
        std::pair<int, int> last { -1, -1 };
    };

    std::vector<std::unique_ptr<Broadcaster>> coalescing, queued;
    std::vector<Received> receivedCoalesced ((size_t) numEachKind), receivedQueued ((size_t) numEachKind);
    Owner main;

    for (int k = 0; k < numEachKind; ++k)
    {
        coalescing.push_back (std::make_unique<Broadcaster>());
        queued.push_back (std::make_unique<Broadcaster>());
        queued.back()->setEnableQueue (numSenders * numPerSender);

        coalescing.back()->addListener (main, [&r = receivedCoalesced[(size_t) k]] (Owner&, int sender, int sequence)
        {
            r.last = { sender, sequence };
        }, false);

        queued.back()->addListener (main, [&r = receivedQueued[(size_t) k]] (Owner&, int sender, int sequence)
        {
            r.sequences[(size_t) sender].push_back (sequence);
        }, false);
    }

    std::atomic<int> numSendersDone { 0 };
    std::atomic<int> churnDeliveries { 0 };
    std::vector<std::thread> threads;

    for (int s = 0; s < numSenders; ++s)
    {
        threads.emplace_back ([&, s]
        {
            for (int i = 0; i < numPerSender; ++i)
            {
                for (int k = 0; k < numEachKind; ++k)
                {
                    coalescing[(size_t) k]->sendMessage (juce::sendNotificationAsync, s, i);
                    queued[(size_t) k]->sendMessage (juce::sendNotificationAsync, s, i);
                }
            }

            ++numSendersDone;
        });
    }

    threads.emplace_back ([&]
    {
        Owner churnOwner, extraOwner;

        for (int i = 0; numSendersDone.load() < numSenders; ++i)
        {
            auto temporary = std::make_unique<Broadcaster>();
            temporary->addListener (churnOwner, [&churnDeliveries] (Owner&, int, int) { ++churnDeliveries; }, false);
            temporary->sendMessage (juce::sendNotificationAsync, 0, i);

            if (i % 3 == 0)
                std::this_thread::yield();

            temporary.reset();

            auto& b = *coalescing[(size_t) (i % numEachKind)];

            if (i % 2 == 0)
                b.addListener (extraOwner, [] (Owner&, int, int) {}, false);
            else
                b.removeListener (extraOwner);
        }

        for (auto& b : coalescing)
            b->removeListener (extraOwner);
    });

    const auto allQueuedArrived = [&]
    {
        for (const auto& r : receivedQueued)
            for (const auto& sequence : r.sequences)
                if ((int) sequence.size() < numPerSender)
                    return false;

        return true;
    };

    const auto lastValuesArrived = [&]
    {
        for (int k = 0; k < numEachKind; ++k)
        {
            const auto stored = coalescing[(size_t) k]->getLastValue();

            if (receivedCoalesced[(size_t) k].last != std::make_pair (std::get<0> (stored), std::get<1> (stored)))
                return false;
        }

        return true;
    };

    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("every sender to finish", [&] { return numSendersDone.load() == numSenders; }, 120000));

    for (auto& t : threads)
        t.join();

    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("every queued value and the last coalesced ones", [&]
    {
        return allQueuedArrived() && lastValuesArrived();
    }));

    for (int k = 0; k < numEachKind; ++k)
    {
        for (int s = 0; s < numSenders; ++s)
        {
            const auto& sequence = receivedQueued[(size_t) k].sequences[(size_t) s];
            ASSERT_EQ ((int) sequence.size(), numPerSender) << "broadcaster " << k << ", sender " << s;

            for (int i = 0; i < numPerSender; ++i)
                ASSERT_EQ (sequence[(size_t) i], i) << "broadcaster " << k << ", sender " << s;
        }

        EXPECT_EQ (std::get<1> (coalescing[(size_t) k]->getLastValue()), numPerSender - 1);
        EXPECT_EQ (coalescing[(size_t) k]->getNumListeners(), 1);
    }
}
