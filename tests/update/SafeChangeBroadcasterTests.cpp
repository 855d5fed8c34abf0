/*
 * Sends change messages on the message thread, from workers, under the message manager lock and
 * through a pooled updater, and checks when and how often listeners are called. Senders that own
 * the message thread or its lock are served before the send returns; other sends wait, merged,
 * until dispatchPendingMessages() runs the message loop. Pooled sends need a PooledUIUpdater set
 * with setHandler() and arrive in its timerCallback(), which the tests call by hand. The listeners
 * record what they receive, and their action lets a test change the list or delete the broadcaster
 * in the middle of a delivery.
 */
#include "SafeChangeBroadcasterTestHelpers.h"

#include "update/SafeChangeBroadcaster.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace kobu::safe_broadcaster_tests
{

TEST (SafeChangeBroadcaster, SendOnTheMessageThreadCallsListenersAtOnceInRegistrationOrder)
{
    std::vector<RecordingListener*> order;
    SafeChangeBroadcaster broadcaster ("Source");
    RecordingListener a (&order), b (&order), c (&order);

    // Registered as b, a, c, so the expected order cannot be mistaken for the order of
    // declaration.
    broadcaster.addChangeListener (&b);
    broadcaster.addChangeListener (&a);
    broadcaster.addChangeListener (&c);

    broadcaster.sendSynchronousChangeMessage();

    EXPECT_EQ (order, (std::vector<RecordingListener*> { &b, &a, &c }));
    EXPECT_EQ (a.last, &broadcaster);
    EXPECT_EQ (broadcaster.getBroadcasterName(), "Source");
}

TEST (SafeChangeBroadcaster, SendsFromAWorkerArriveOnceOnTheMessageThread)
{
    SafeChangeBroadcaster broadcaster;
    RecordingListener listener;
    broadcaster.addChangeListener (&listener);

    // The worker is joined before this returns, so all three sends are over while the message loop
    // has not yet run. A count of 0 then shows that no send called the listener on the worker
    // itself.
    sendFromWorker (broadcaster, 3);
    EXPECT_EQ (listener.count, 0);

    kobu::test::dispatchPendingMessages();

    // The three sends merge into one pending delivery, so the count goes from 0 to 1 and not to 3.
    EXPECT_EQ (listener.count, 1);
    EXPECT_TRUE (listener.onMessageThread);
}

TEST (SafeChangeBroadcaster, ThreadHoldingTheMessageManagerLockIsServedAtOnce)
{
    SafeChangeBroadcaster broadcaster;
    RecordingListener listener;
    broadcaster.addChangeListener (&listener);

    // -1 means nothing was sent yet. It differs from 0, which would mean that the send returned
    // without calling the listener.
    std::atomic<int> countInsideLock { -1 };

    std::thread worker ([&]
    {
        const juce::MessageManagerLock mmLock;

        if (mmLock.lockWasGained())
        {
            broadcaster.sendSynchronousChangeMessage();
            // Read while the lock is still held, so a delivery made later by the message loop
            // cannot pass for an immediate one.
            countInsideLock = listener.count.load();
        }
    });

    // The worker's lock request needs the message loop to run.
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the worker to send inside the lock", [&] { return countInsideLock != -1; }));
    worker.join();

    EXPECT_EQ (countInsideLock, 1);
}

TEST (SafeChangeBroadcaster, AsynchronousSendsArriveOnceLater)
{
    SafeChangeBroadcaster broadcaster;
    RecordingListener listener;
    broadcaster.addChangeListener (&listener);

    // Both calls are asynchronous sends and share one delivery: the count is 0 before the dispatch
    // and 1 after it, not 2.
    broadcaster.sendAsynchronousChangeMessage();
    broadcaster.sendChangeMessage (juce::sendNotificationAsync);
    EXPECT_EQ (listener.count, 0);

    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (listener.count, 1);
}

TEST (SafeChangeBroadcaster, SendByNotificationType)
{
    // countLater is the total after the dispatch, not an increase. With 1 and 1 the listener is
    // called at once and not again; with 0 and 1 it is called only by the message loop.
    struct Case { juce::NotificationType type; int countAtOnce; int countLater; };

    const Case cases[] = {
        { juce::dontSendNotification,  0, 0 },
        { juce::sendNotification,      1, 1 },
        { juce::sendNotificationSync,  1, 1 },
        { juce::sendNotificationAsync, 0, 1 },
    };

    for (auto& c : cases)
    {
        SafeChangeBroadcaster broadcaster;
        RecordingListener listener;
        broadcaster.addChangeListener (&listener);

        broadcaster.sendChangeMessage (c.type);
        EXPECT_EQ (listener.count, c.countAtOnce) << (int) c.type;

        kobu::test::dispatchPendingMessages();
        EXPECT_EQ (listener.count, c.countLater) << (int) c.type;
    }
}

TEST (SafeChangeBroadcaster, ListenerDeletedBeforeTheDeferredDeliveryIsSkippedAndDropped)
{
    SafeChangeBroadcaster broadcaster;
    RecordingListener survivor;
    auto doomed = std::make_unique<RecordingListener>();

    // The listener that will be destroyed is registered first, so the delivery has to get past its
    // entry to reach the survivor.
    broadcaster.addChangeListener (doomed.get());
    broadcaster.addChangeListener (&survivor);

    sendFromWorker (broadcaster, 1);
    // Destroyed without removeChangeListener(), after the send and before the delivery. The
    // broadcaster has to notice by itself that the listener is gone.
    doomed.reset();
    kobu::test::dispatchPendingMessages();

    EXPECT_EQ (survivor.count, 1);
    EXPECT_EQ (broadcaster.getNumChangeListeners(), 1);
}

TEST (SafeChangeBroadcaster, BroadcasterDestroyedWithAPendingDeliveryCallsNobody)
{
    RecordingListener listener;

    {
        // The broadcaster dies at the end of this block with a worker's send and an asynchronous
        // send both pending. The listener outlives it, so a late call would show in its count.
        SafeChangeBroadcaster broadcaster;
        broadcaster.addChangeListener (&listener);
        sendFromWorker (broadcaster, 1);
        broadcaster.sendAsynchronousChangeMessage();
    }

    kobu::test::dispatchPendingMessages();
    EXPECT_EQ (listener.count, 0);
}

TEST (SafeChangeBroadcaster, AddingTwiceRegistersOnceForEveryKindOfSend)
{
    PooledUIUpdater updater;
    SafeChangeBroadcaster broadcaster;
    broadcaster.setHandler (&updater);
    RecordingListener listener;

    broadcaster.addChangeListener (&listener);
    broadcaster.addChangeListener (&listener);

    // One registration serves both the direct and the pooled sends, and the second add changes
    // neither count.
    EXPECT_EQ (broadcaster.getNumChangeListeners(), 1);
    EXPECT_EQ (broadcaster.getNumPooledChangeListeners(), 1);

    broadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ (listener.count, 1);

    // A pooled send is delivered when the updater's timer callback runs. The count goes from 1 to
    // 2, one call although the listener was added twice.
    broadcaster.sendPooledChangeMessage();
    updater.timerCallback();
    EXPECT_EQ (listener.count, 2);
    EXPECT_EQ (listener.last, &broadcaster);

    broadcaster.removeChangeListener (&listener);
    EXPECT_EQ (broadcaster.getNumChangeListeners(), 0);
    EXPECT_EQ (broadcaster.getNumPooledChangeListeners(), 0);

    broadcaster.sendSynchronousChangeMessage();
    broadcaster.sendPooledChangeMessage();
    updater.timerCallback();
    EXPECT_EQ (listener.count, 2);
}

TEST (SafeChangeBroadcaster, RemovingNullDropsOnlyDestroyedListeners)
{
    SafeChangeBroadcaster broadcaster;
    RecordingListener kept;
    auto gone1 = std::make_unique<RecordingListener>();
    auto gone2 = std::make_unique<RecordingListener>();

    // The listeners to be destroyed stand on both sides of the kept one, so the clean-up has to
    // work at the start and at the end of the list.
    broadcaster.addChangeListener (gone1.get());
    broadcaster.addChangeListener (&kept);
    broadcaster.addChangeListener (gone2.get());
    gone1.reset();
    gone2.reset();

    broadcaster.removeChangeListener (nullptr);

    EXPECT_EQ (broadcaster.getNumChangeListeners(), 1);
    EXPECT_EQ (broadcaster.getNumPooledChangeListeners(), 1);

    broadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ (kept.count, 1);
}

TEST (SafeChangeBroadcaster, ListenersMayChangeTheListOrDeleteTheBroadcasterDuringADelivery)
{
    // Removing itself must not hide the next listener.
    {
        SafeChangeBroadcaster broadcaster;
        RecordingListener first, second;
        // When first removes itself, second moves from index 1 to index 0. A walk that simply went
        // on to index 1 would miss it.
        first.action = [&] { broadcaster.removeChangeListener (&first); };
        broadcaster.addChangeListener (&first);
        broadcaster.addChangeListener (&second);

        broadcaster.sendSynchronousChangeMessage();
        EXPECT_EQ (second.count, 1);
    }

    // Deleting the broadcaster ends the delivery.
    {
        auto broadcaster = std::make_unique<SafeChangeBroadcaster>();
        RecordingListener first, second;
        // The broadcaster is destroyed while its own send is still running, so the send must not
        // touch its members once this callback returns.
        first.action = [&] { broadcaster.reset(); };
        broadcaster->addChangeListener (&first);
        broadcaster->addChangeListener (&second);

        broadcaster->sendSynchronousChangeMessage();
        EXPECT_EQ (first.count, 1);
        EXPECT_EQ (second.count, 0);
    }

    // A listener added during a delivery is called in the same pass.
    {
        SafeChangeBroadcaster broadcaster;
        RecordingListener first, added;
        first.action = [&] { broadcaster.addChangeListener (&added); };
        broadcaster.addChangeListener (&first);

        broadcaster.sendSynchronousChangeMessage();
        EXPECT_EQ (added.count, 1);
    }
}

TEST (SafeChangeBroadcaster, PooledSendFromAnotherBroadcasterKindPassesNull)
{
    PooledUIUpdater updater;
    // This broadcaster is not a SafeChangeBroadcaster, and the callback's parameter can only point
    // to one, so the listener receives null as the source.
    PooledUIUpdater::Broadcaster plain;
    plain.setHandler (&updater);
    RecordingListener listener;
    plain.addPooledChangeListener (&listener);

    plain.sendPooledChangeMessage();
    updater.timerCallback();

    // The count proves that the callback ran; last is null from the start and could not show it
    // alone.
    EXPECT_EQ (listener.count, 1);
    EXPECT_EQ (listener.last, nullptr);
}

} // namespace kobu::safe_broadcaster_tests
