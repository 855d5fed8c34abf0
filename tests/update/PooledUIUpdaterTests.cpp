/*
 * Most tests here call the updater's timerCallback by hand, so that they decide when queued
 * changes and pooled timers are delivered, and then compare the counts that listeners and timers
 * keep. A send puts a broadcaster in the updater's queue, and the next tick calls its listeners in
 * the order they were added. Tests of requests from other threads, of the running pool, of
 * suspension and of the async updater run the message loop instead, for a fixed time or until a
 * condition holds. Helper threads are joined before their results are read.
 */
#include "PooledUIUpdaterTestHelpers.h"

#include "update/PooledUIUpdater.h"

#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace kobu::pooled_updater_tests
{

using kobu::PooledUIUpdater;

struct CountingTimer : public PooledUIUpdater::SimpleTimer
{
    explicit CountingTimer (PooledUIUpdater* u, bool start = true) : SimpleTimer (u, start) {}

    void timerCallback() override
    {
        ++count;
        // Once false, this stays false, so a single call on a wrong thread still shows at the end
        // of the test.
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();

        // The action comes last because it may delete this timer: no member may be touched after
        // it.
        if (action)
            action();
    }

    std::atomic<int> count { 0 };
    bool onMessageThread = true;
    std::function<void()> action;
};

/** An updater that is ticked by hand, and a broadcaster with two listeners on it. */
class PooledBroadcast : public ::testing::Test
{
protected:
    void SetUp() override
    {
        broadcaster = std::make_unique<PooledUIUpdater::Broadcaster>();
        broadcaster->setHandler (&updater);
        broadcaster->addPooledChangeListener (&first);
        broadcaster->addPooledChangeListener (&second);
    }

    // Members are destroyed in reverse order: the listeners go first, then the broadcaster, then
    // the updater. The broadcaster therefore outlives listeners that were not removed from it.
    PooledUIUpdater updater;
    std::unique_ptr<PooledUIUpdater::Broadcaster> broadcaster;
    CountingListener first, second;
};

TEST_F (PooledBroadcast, ManySendsBeforeATickGiveOneMessagePerListener)
{
    // Sends two to ten find the change already waiting and still return true: the result says that
    // a delivery will come, not that a new entry was made.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE (broadcaster->sendPooledChangeMessage());

    EXPECT_EQ (first.count, 0);
    EXPECT_TRUE (broadcaster->isPooledChangePending());

    updater.timerCallback();

    EXPECT_EQ (first.count, 1);
    EXPECT_EQ (second.count, 1);
    EXPECT_EQ (first.last, broadcaster.get());
    EXPECT_FALSE (broadcaster->isPooledChangePending());

    // A tick without a new send must bring nothing, which shows that the first tick emptied the
    // queue.
    updater.timerCallback();
    EXPECT_EQ (first.count, 1);

    broadcaster->sendPooledChangeMessage();
    updater.timerCallback();
    EXPECT_EQ (first.count, 2);
}

TEST_F (PooledBroadcast, BroadcasterDestroyedBeforeTheTickReachesNobody)
{
    broadcaster->sendPooledChangeMessage();
    // The broadcaster goes while its change is still queued, so the tick must recognise the entry
    // as dead instead of calling through it.
    broadcaster.reset();

    updater.timerCallback();

    EXPECT_EQ (first.count, 0);
    EXPECT_EQ (second.count, 0);
}

TEST_F (PooledBroadcast, DestroyedListenerIsSkippedAndCanBeSweptOut)
{
    auto transient = std::make_unique<CountingListener>();
    broadcaster->addPooledChangeListener (transient.get());
    // The second add of the same listener is ignored: two from the fixture and this one make 3,
    // not 4.
    broadcaster->addPooledChangeListener (transient.get());
    EXPECT_EQ (broadcaster->getNumPooledChangeListeners(), 3);

    // The listener dies without being removed, so its entry stays in the list and delivery has to
    // step over it.
    transient.reset();
    broadcaster->sendPooledChangeMessage();
    updater.timerCallback();

    EXPECT_EQ (first.count, 1);
    EXPECT_EQ (second.count, 1);

    // Null matches no living listener, but the call also drops entries whose listener is gone,
    // which takes the count from 3 to 2.
    broadcaster->removePooledChangeListener (nullptr);
    EXPECT_EQ (broadcaster->getNumPooledChangeListeners(), 2);
}

TEST_F (PooledBroadcast, ListenerThatRemovesItselfDoesNotHideTheNextOne)
{
    // The removal happens while the list is being walked. If the second listener simply moved into
    // the freed place, a walk by index would step past it.
    first.action = [this] { broadcaster->removePooledChangeListener (&first); };

    broadcaster->sendPooledChangeMessage();
    updater.timerCallback();

    EXPECT_EQ (first.count, 1);
    EXPECT_EQ (second.count, 1);
}

TEST_F (PooledBroadcast, ListenerMayDeleteTheBroadcaster)
{
    // Deleting the broadcaster in the middle of its delivery ends that delivery: the second
    // listener is not called, and nothing of the broadcaster may be used after the first callback.
    first.action = [this] { broadcaster.reset(); };

    broadcaster->sendPooledChangeMessage();
    updater.timerCallback();

    EXPECT_EQ (first.count, 1);
    EXPECT_EQ (second.count, 0);
}

TEST_F (PooledBroadcast, SendFromInsideAListenerIsDeliveredInTheSameTick)
{
    first.action = [this]
    {
        // The test on the count ends the chain: the first message sends once more, the second does
        // not. Both listeners thus get two messages from one tick.
        if (first.count == 1)
            broadcaster->sendPooledChangeMessage();
    };

    broadcaster->sendPooledChangeMessage();
    updater.timerCallback();

    EXPECT_EQ (first.count, 2);
    EXPECT_EQ (second.count, 2);
}

TEST_F (PooledBroadcast, ListenerThatAlwaysResendsDoesNotHangTheTick)
{
    first.action = [this] { broadcaster->sendPooledChangeMessage(); };

    broadcaster->sendPooledChangeMessage();
    updater.timerCallback();

    // One tick makes at most queueCapacity deliveries here. Each of them queues the next, so the
    // change sent by the last one is still pending when the tick ends.
    EXPECT_EQ (first.count, PooledUIUpdater::queueCapacity);
    EXPECT_TRUE (broadcaster->isPooledChangePending());

    // Without this the next tick would run up to the bound again; now it delivers just the one
    // change left over.
    first.action = nullptr;
    updater.timerCallback();
    EXPECT_EQ (first.count, PooledUIUpdater::queueCapacity + 1);
}

TEST_F (PooledBroadcast, NoUpdaterMeansNoDelivery)
{
    PooledUIUpdater::Broadcaster orphan;
    orphan.addPooledChangeListener (&first);
    EXPECT_FALSE (orphan.sendPooledChangeMessage());
    EXPECT_FALSE (orphan.isPooledChangePending());

    auto shortLived = std::make_unique<PooledUIUpdater>();
    orphan.setHandler (shortLived.get());
    EXPECT_TRUE (orphan.sendPooledChangeMessage());
    // The updater dies with a change still queued. That change is lost, and the broadcaster's
    // handler reads as null afterwards, so later sends are refused as if none had been set.
    shortLived.reset();

    EXPECT_EQ (orphan.getHandler(), nullptr);
    EXPECT_FALSE (orphan.sendPooledChangeMessage());
    EXPECT_EQ (first.count, 0);
}

TEST (PooledUIUpdater, FullQueueRefusesAndTheRefusedBroadcasterMaySendAgain)
{
    PooledUIUpdater updater;
    CountingListener listener;

    std::vector<std::unique_ptr<PooledUIUpdater::Broadcaster>> broadcasters;

    // Filling the queue takes separate broadcasters, since repeated sends from one share a single
    // entry. The extra one is there to be refused.
    for (int i = 0; i < PooledUIUpdater::queueCapacity + 1; ++i)
    {
        broadcasters.push_back (std::make_unique<PooledUIUpdater::Broadcaster>());
        broadcasters.back()->setHandler (&updater);
        broadcasters.back()->addPooledChangeListener (&listener);
    }

    for (int i = 0; i < PooledUIUpdater::queueCapacity; ++i)
        ASSERT_TRUE (broadcasters[(size_t) i]->sendPooledChangeMessage());

    auto& refused = *broadcasters.back();
    EXPECT_FALSE (refused.sendPooledChangeMessage());
    // The refused send must take its pending mark back. If the mark stayed, later sends would
    // count as already waiting and the broadcaster would stay silent.
    EXPECT_FALSE (refused.isPooledChangePending());

    updater.timerCallback();
    EXPECT_EQ (listener.count, PooledUIUpdater::queueCapacity);

    EXPECT_TRUE (refused.sendPooledChangeMessage());
    updater.timerCallback();
    EXPECT_EQ (listener.count, PooledUIUpdater::queueCapacity + 1);
    EXPECT_EQ (listener.last, &refused);
}

TEST (PooledUIUpdater, SendAllocatesNothingEvenOnTheFirstSendOfANewThread)
{
    PooledUIUpdater updater;
    PooledUIUpdater::Broadcaster broadcasters[3];

    for (auto& b : broadcasters)
        b.setHandler (&updater);

    // Each thread stands for a host's new audio thread: its very first send counts.
    for (auto& b : broadcasters)
    {
        // A value that no count can have, so a thread that did not get as far as storing its
        // result fails the check.
        int allocations = -1;

        std::thread sender ([&]
        {
            // The counter is made inside the running thread, which leaves out what starting the
            // thread allocates.
            kobu::test::ScopedAllocationCounter counter;
            b.sendPooledChangeMessage();
            // The first send enters the queue and the second finds the change pending, so both
            // ways through are counted.
            b.sendPooledChangeMessage();
            allocations = counter.getCount();
        });

        sender.join();
        EXPECT_EQ (allocations, 0);
    }
}

//==============================================================================
TEST (PooledTimer, StartedTimerTicksFromTheNextTickAndStopsWhenAsked)
{
    PooledUIUpdater updater;
    CountingTimer timer (&updater);

    EXPECT_TRUE (timer.isTimerRunning());
    // Starting only registers the timer; the callback waits for a tick.
    EXPECT_EQ (timer.count, 0);

    updater.timerCallback();
    updater.timerCallback();
    EXPECT_EQ (timer.count, 2);

    timer.stop();
    EXPECT_FALSE (timer.isTimerRunning());
    updater.timerCallback();
    EXPECT_EQ (timer.count, 2);
}

TEST (PooledTimer, WithoutUpdaterNothingStarts)
{
    CountingTimer timer (nullptr);
    timer.start();
    EXPECT_FALSE (timer.isTimerRunning());

    auto updater = std::make_unique<PooledUIUpdater>();
    // Created stopped with a living updater, which is then destroyed: the later start must notice
    // that it is gone.
    CountingTimer orphaned (updater.get(), false);
    updater.reset();
    orphaned.start();
    EXPECT_FALSE (orphaned.isTimerRunning());
}

TEST (PooledTimer, TimerThatStopsItselfLetsTheNextOneTickInTheSameTick)
{
    PooledUIUpdater updater;
    CountingTimer selfStopping (&updater), next (&updater);
    // As with listeners, a timer that leaves the list during the walk must not make the walk miss
    // its neighbour, which ticks in both rounds.
    selfStopping.action = [&] { selfStopping.stop(); };

    updater.timerCallback();
    updater.timerCallback();

    EXPECT_EQ (selfStopping.count, 1);
    EXPECT_EQ (next.count, 2);
}

TEST (PooledTimer, TimerMayDeleteItselfOrAnotherInsideItsCallback)
{
    PooledUIUpdater updater;
    auto victim = std::make_unique<CountingTimer> (&updater);
    auto selfDeleting = std::make_unique<CountingTimer> (&updater);
    CountingTimer killer (&updater), last (&updater);

    // Registered after the victim, so the victim has already ticked once.
    killer.action = [&] { victim.reset(); };
    selfDeleting->action = [&] { selfDeleting.reset(); };

    // Timers tick in the order they were made. In the first tick the victim counts, the second
    // timer deletes itself, the killer deletes the victim and the last one still ticks. In the
    // second tick the killer resets an empty pointer, which does nothing, so two timers remain.
    updater.timerCallback();
    updater.timerCallback();

    EXPECT_EQ (victim, nullptr);
    EXPECT_EQ (selfDeleting, nullptr);
    EXPECT_EQ (last.count, 2);
    EXPECT_EQ (updater.getNumSimpleTimers(), 2);
}

TEST (PooledTimer, RequestsFromAnotherThreadTakeEffectOnTheMessageThreadAndTheLastOneWins)
{
    // The requests of a case are made in order by one thread, and the expected state is that of
    // the last one.
    struct Case { std::vector<bool> requests; bool runsAfterwards; };

    const Case cases[] = {
        { { true }, true },
        { { true, false }, false },
        { { true, false, true }, true },
        { { true, false, true, false }, false },
    };

    for (auto& c : cases)
    {
        PooledUIUpdater updater;
        CountingTimer timer (&updater, false);

        std::thread worker ([&]
        {
            for (auto request : c.requests)
                timer.startOrStop (request);
        });

        worker.join();

        // The worker has ended, yet nothing has changed: its requests wait for the message thread,
        // which has been blocked in join.
        EXPECT_FALSE (timer.isTimerRunning()) << "before the message thread ran the request";

        kobu::test::dispatchPendingMessages();
        EXPECT_EQ (timer.isTimerRunning(), c.runsAfterwards) << c.requests.size() << " requests";

        updater.timerCallback();
        EXPECT_EQ (timer.count, c.runsAfterwards ? 1 : 0) << c.requests.size() << " requests";
    }
}

TEST (PooledTimer, RunningPoolTicksOnTheMessageThreadAndCanBeSuspended)
{
    PooledUIUpdater updater;
    updater.startTimer (PooledUIUpdater::defaultIntervalMilliseconds);
    CountingTimer timer (&updater);

    // At least three, not exactly three, as further ticks may come before the loop checks the
    // condition.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("three ticks", [&] { return timer.count >= 3; }));
    EXPECT_TRUE (timer.onMessageThread);

    updater.suspendTimer (true);
    // Read after the suspension and before the loop runs again, so no tick can fall between the
    // two.
    const int countWhenSuspended = timer.count;
    kobu::test::runMessageLoopFor (150);
    EXPECT_EQ (timer.count, countWhenSuspended);

    updater.suspendTimer (false);
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("a tick after the resume", [&] { return timer.count > countWhenSuspended; }));
}

//==============================================================================
struct CountingSuspendableTimer : public kobu::SuspendableTimer
{
    void timerCallback() override { ++count; }
    int count = 0;
};

TEST (SuspendableTimer, RequestsWhileSuspendedAreRememberedForTheResume)
{
    // The start comes during the suspension in both cases. Left alone it takes effect at the
    // resume with its 50 ms; followed by a stop it is forgotten, and the interval reads -1.
    struct Case { bool stopWhileSuspended; bool ticksAfterResume; };

    for (auto c : { Case { false, true }, Case { true, false } })
    {
        CountingSuspendableTimer timer;
        timer.suspendTimer (true);
        timer.startTimer (50);

        if (c.stopWhileSuspended)
            timer.stopTimer();

        EXPECT_FALSE (timer.isTimerRunning());
        // More than two intervals of 50 ms, so a timer that ran in spite of the suspension would
        // have counted.
        kobu::test::runMessageLoopFor (120);
        EXPECT_EQ (timer.count, 0);

        timer.suspendTimer (false);
        EXPECT_EQ (timer.isTimerRunning(), c.ticksAfterResume);
        EXPECT_EQ (timer.getTimerInterval(), c.ticksAfterResume ? 50 : -1);

        if (c.ticksAfterResume)
        {
            EXPECT_TRUE (kobu::test::runMessageLoopUntil ("two ticks after the resume", [&] { return timer.count >= 2; }));
        }
    }
}

//==============================================================================
struct CountingAsyncUpdater : public kobu::LockfreeAsyncUpdater
{
    void handleAsyncUpdate() override
    {
        ++count;
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    }

    int count = 0;
    bool onMessageThread = true;
};

TEST (LockfreeAsyncUpdater, ManyTriggersFromAnotherThreadGiveOneCallWithoutAllocating)
{
    CountingAsyncUpdater updater;
    int allocations = -1;

    std::thread audio ([&]
    {
        kobu::test::ScopedAllocationCounter counter;

        // The message thread waits in join meanwhile, so no call can come between the triggers and
        // they must all merge into one.
        for (int i = 0; i < 1000; ++i)
            updater.triggerAsyncUpdate();

        allocations = counter.getCount();
    });

    audio.join();
    EXPECT_EQ (allocations, 0);

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the update", [&] { return updater.count > 0; }));

    // Nothing is left that could bring another call.
    EXPECT_FALSE (updater.isUpdatePending());
    kobu::test::runMessageLoopFor (100);

    EXPECT_EQ (updater.count, 1);
    EXPECT_TRUE (updater.onMessageThread);
}

TEST (LockfreeAsyncUpdater, CancelledTriggerGivesNoCall)
{
    CountingAsyncUpdater updater;
    updater.triggerAsyncUpdate();
    // The cancel comes before the message loop has run, so the trigger is still undelivered. The
    // wait below gives a message left behind time to show itself.
    updater.cancelPendingUpdate();
    EXPECT_FALSE (updater.isUpdatePending());

    kobu::test::runMessageLoopFor (100);
    EXPECT_EQ (updater.count, 0);
}

} // namespace kobu::pooled_updater_tests
