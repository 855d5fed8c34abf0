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
