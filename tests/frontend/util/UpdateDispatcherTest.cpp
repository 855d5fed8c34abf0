// Updates collected from any thread and delivered in batches on the message thread, property
// changes of value trees handed over one by one, and calls run once after a delay.

#include "UpdateDispatcherTestHelpers.h"

#include "update/DelayedFunctionCaller.h"
#include "frontend/util/UpdateDispatcher.h"

#include "frontend/controller/MainController.h"

#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace kobu::test
{

namespace updateDispatcherTest
{
    struct PropertyRecorder : public AsyncValueTreePropertyListener
    {
        using AsyncValueTreePropertyListener::AsyncValueTreePropertyListener;

        void handlePropertyChangeAsync (juce::ValueTree tree, const juce::Identifier& property) override
        {
            // The tree is read here, at delivery, so the text holds the value of that moment and
            // not the one that set off the change.
            changes.push_back (property.toString() + "=" + tree[property].toString());
        }

        std::vector<juce::String> changes;
    };

    /** Records into a list that outlives it. */
    struct ExternalRecorder : public AsyncValueTreePropertyListener
    {
        ExternalRecorder (juce::ValueTree state, UpdateDispatcher* dispatcher, std::vector<juce::String>& list)
            : AsyncValueTreePropertyListener (state, dispatcher), changes (list)
        {
        }

        void handlePropertyChangeAsync (juce::ValueTree tree, const juce::Identifier& property) override
        {
            changes.push_back (property.toString() + "=" + tree[property].toString());
        }

        std::vector<juce::String>& changes;
    };
}

TEST (UpdateDispatcher, RequestsOfAWaitingListenerGiveOneDelivery)
{
    UpdateDispatcher dispatcher (nullptr);
    updateDispatcherTest::CountingListener listener (&dispatcher);

    // The thread is joined before the first delivery, so all three requests fall into the same
    // wait and have to merge into one call.
    std::thread ([&]
    {
        for (int i = 0; i < 3; ++i)
            listener.requestAsyncUpdate();
    }).join();

    EXPECT_TRUE (listener.isUpdatePending());
    dispatcher.timerCallback();
    // The second round must find an empty queue; a request queued twice would show up here as a
    // second call.
    dispatcher.timerCallback();

    EXPECT_EQ (listener.calls.load(), 1);
    EXPECT_TRUE (listener.onMessageThread);
    EXPECT_FALSE (listener.isUpdatePending());
}

TEST (UpdateDispatcher, EveryWaitingListenerIsCalledHoweverManyWait)
{
    // More listeners wait than the queue starts with room for. From the message thread and a
    // worker the queue grows; from an audio thread it uses the room made ready beforehand and
    // touches no heap.
    struct Case
    {
        const char* name;
        TargetThread thread;
        int numListeners;
    };

    // The room the queue starts with, and the room that waits ready beside it.
    constexpr int startRoom = UpdateDispatcher::initialQueueCapacity, readyRoom = 1024;

    // The first case goes 8 listeners past the starting room and the second to three times that
    // room. The audio case fills the starting room and the 1024 ready places exactly, the most
    // that can be taken without growing the queue.
    const Case cases[] = {
        { "message thread", TargetThread::MessageThread, startRoom + 8 },
        { "worker thread", TargetThread::UnknownThread, 3 * startRoom },
        { "audio thread", TargetThread::AudioThread, startRoom + readyRoom },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new controller and dispatcher for each case, as a queue that had grown in an earlier
        // case would give the next one more room than it should start with. The listeners are
        // declared last and so are destroyed before the dispatcher.
        MainController mc;
        UpdateDispatcher dispatcher (&mc);
        std::vector<std::unique_ptr<updateDispatcherTest::CountingListener>> listeners;

        // All listeners exist before the requests begin, so their own allocations stay out of the
        // count.
        for (int i = 0; i < c.numListeners; ++i)
            listeners.push_back (std::make_unique<updateDispatcherTest::CountingListener> (&dispatcher));

        int numHeapCalls = 0;

        const auto requestAll = [&]
        {
            // The counter lives only inside this function, on the thread that makes the requests,
            // and is read before it goes out of scope. That way it covers the requests and not the
            // starting of the thread.
            ScopedAllocationCounter heapCalls;

            for (auto& l : listeners)
                l->requestAsyncUpdate();

            numHeapCalls = heapCalls.getCount();
        };

        if (c.thread == TargetThread::MessageThread)
        {
            requestAll();
        }
        else
        {
            std::thread t ([&]
            {
                const auto id = juce::Thread::getCurrentThreadId();

                // Registering its id is what makes this thread an audio thread for the controller;
                // without it the case would only repeat the worker's.
                if (c.thread == TargetThread::AudioThread)
                    mc.getEngineLocks().addAudioThread (id);

                requestAll();
                // The id is taken out before the thread ends, because the system may give the same
                // id to a later thread. The worker comes through here too, although it never added
                // its id.
                mc.getEngineLocks().removeAudioThread (id);
            });

            t.join();
        }

        // Only the audio thread has to do without the heap; in the other cases the queue is
        // expected to grow and so to allocate.
        if (c.thread == TargetThread::AudioThread)
        {
            EXPECT_EQ (numHeapCalls, 0);
        }

        // Delivery is left to the dispatcher's timer and the message loop here, so the listeners
        // may be served in more than one batch. The wait ends once none is still at 0.
        ASSERT_TRUE (runMessageLoopUntil ("every listener to be called", [&]
        {
            for (auto& l : listeners)
                if (l->calls.load() == 0)
                    return false;

            return true;
        }));

        // Exactly one call each: a request copied twice while the queue grew would give 2, and a
        // lost one would have failed the wait above.
        for (auto& l : listeners)
            EXPECT_EQ (l->calls.load(), 1);
    }
}

TEST (UpdateDispatcher, RequestFromInsideTheDeliveryIsHonoured)
{
    UpdateDispatcher dispatcher (nullptr);
    updateDispatcherTest::CountingListener listener (&dispatcher);
    // Makes the listener request another update from inside its first delivery, and only that
    // once.
    listener.askAgain = true;

    listener.requestAsyncUpdate();
    // The first delivery makes the request for the second. It counts only if the listener is no
    // longer marked as waiting while its handler runs; otherwise the request would merge into the
    // one being delivered and the total would stay at 1.
    dispatcher.timerCallback();
    dispatcher.timerCallback();

    EXPECT_EQ (listener.calls.load(), 2);
}

TEST (UpdateDispatcher, TimerDeliversOnTheMessageThread)
{
    UpdateDispatcher dispatcher (nullptr);
    updateDispatcherTest::CountingListener listener (&dispatcher);

    // Nothing here calls timerCallback by hand, so the call can only come from the timer that the
    // dispatcher runs itself.
    std::thread ([&] { listener.requestAsyncUpdate(); }).join();

    EXPECT_TRUE (runMessageLoopUntil ("the dispatcher's timer to deliver", [&] { return listener.calls.load() == 1; }));
    EXPECT_TRUE (listener.onMessageThread);
}

TEST (UpdateDispatcher, DestroyedListenersAndDispatchersCallNobody)
{
    {
        UpdateDispatcher dispatcher (nullptr);
        auto listener = std::make_unique<updateDispatcherTest::CountingListener> (&dispatcher);
        updateDispatcherTest::CountingListener behind (&dispatcher);
        listener->requestAsyncUpdate();
        behind.requestAsyncUpdate();
        listener.reset();

        // The dead request is dropped; the one queued behind it is still delivered.
        dispatcher.timerCallback();
        EXPECT_EQ (behind.calls.load(), 1);
    }

    // Built without any dispatcher and declared outside the block below, so it is used again after
    // the other dispatchers are gone.
    updateDispatcherTest::CountingListener orphan (nullptr);

    {
        auto dispatcher = std::make_unique<UpdateDispatcher> (nullptr);
        updateDispatcherTest::CountingListener listener (dispatcher.get());
        listener.requestAsyncUpdate();
        // The dispatcher goes first, with a request still waiting. It must not deliver on its way
        // out, and the listener has to cope with outliving it, both in the next request and in its
        // own destructor.
        dispatcher.reset();

        EXPECT_EQ (listener.calls.load(), 0);

        // With the dispatcher gone the request stays pending and nothing more is queued.
        listener.requestAsyncUpdate();
        EXPECT_TRUE (listener.isUpdatePending());
    }

    // Without a dispatcher a request has nowhere to go: it does no harm and leads to no call.
    orphan.requestAsyncUpdate();
    EXPECT_EQ (orphan.calls.load(), 0);
}

//==============================================================================
TEST (AsyncValueTreePropertyListener, ChangesArriveOncePerPropertyInTheOrderOfTheirFirstChange)
{
    UpdateDispatcher dispatcher (nullptr);
    juce::ValueTree state ("State");
    juce::ValueTree child ("Child");
    state.appendChild (child, nullptr);

    // Listening to the parent covers its children as well, so the change of "a" in the child is
    // recorded too.
    updateDispatcherTest::PropertyRecorder recorder (state, &dispatcher);

    std::thread ([&]
    {
        // Four changes of three properties, in the order b, a, b, c. The second change of b joins
        // the first one that is still waiting, which leaves three pending.
        state.setProperty ("b", 1, nullptr);
        child.setProperty ("a", 1, nullptr);
        state.setProperty ("b", 2, nullptr);
        state.setProperty ("c", 1, nullptr);
    }).join();

    EXPECT_EQ (recorder.getNumPendingChanges(), 3);

    // The value is read when the change is delivered.
    state.setProperty ("b", 3, nullptr);
    dispatcher.timerCallback();

    // The property b keeps its first place although it was changed last, and shows 3, the value at
    // delivery, instead of 1 or 2.
    EXPECT_EQ (recorder.changes, (std::vector<juce::String> { "b=3", "a=1", "c=1" }));
    EXPECT_EQ (recorder.getNumPendingChanges(), 0);

    dispatcher.timerCallback();
    EXPECT_EQ (recorder.changes.size(), 3u);
}

TEST (AsyncValueTreePropertyListener, WithoutADispatcherChangesAreRecordedOnceAndNeverDelivered)
{
    juce::ValueTree state ("State");
    updateDispatcherTest::PropertyRecorder recorder (state, nullptr);

    // The value is new each time, because a ValueTree reports nothing when a property is set to
    // what it already holds. All five changes are therefore real, and they merge into one.
    for (int i = 0; i < 5; ++i)
        state.setProperty ("x", i, nullptr);

    // Gives the message loop time for a delivery that must not come.
    runMessageLoopFor (50);
    EXPECT_EQ (recorder.getNumPendingChanges(), 1);
    EXPECT_TRUE (recorder.changes.empty());
}

TEST (AsyncValueTreePropertyListener, DestroyedListenerIsNotCalledAndStopsFollowingTheTree)
{
    UpdateDispatcher dispatcher (nullptr);
    juce::ValueTree state ("State");
    std::vector<juce::String> heardByTheDestroyed;

    // The destroyed listener's request waits in the queue before the survivor's.
    auto doomed = std::make_unique<updateDispatcherTest::ExternalRecorder> (state, &dispatcher, heardByTheDestroyed);
    updateDispatcherTest::PropertyRecorder survivor (state, &dispatcher);

    state.setProperty ("x", 1, nullptr);
    // Makes sure that a change is really waiting when the listener is destroyed; without one the
    // silence afterwards would prove nothing.
    ASSERT_EQ (doomed->getNumPendingChanges(), 1);
    doomed.reset();

    dispatcher.timerCallback();
    EXPECT_TRUE (heardByTheDestroyed.empty());
    EXPECT_EQ (survivor.changes, (std::vector<juce::String> { "x=1" }));

    // Later changes of the tree reach only the survivor.
    state.setProperty ("x", 2, nullptr);
    dispatcher.timerCallback();
    EXPECT_TRUE (heardByTheDestroyed.empty());
    EXPECT_EQ (survivor.changes, (std::vector<juce::String> { "x=1", "x=2" }));
}

//==============================================================================
TEST (DelayedFunctionCaller, RunsOnceAfterItsDelayAndDeletesItself)
{
    int calls = 0;

    // Nobody keeps the pointer, since the caller deletes itself after its run. The function refers
    // to the local count, so the test has to wait for the call before it returns.
    new DelayedFunctionCaller ([&] { ++calls; }, 50);

    // An empty function only stops and deletes the caller.
    new DelayedFunctionCaller ({}, 1);

    // Nothing runs during construction; the call needs the message loop, which first runs below.
    EXPECT_EQ (calls, 0);
    ASSERT_TRUE (runMessageLoopUntil ("the delayed call", [&] { return calls > 0; }));
    // Three times the delay of 50 ms: a timer that kept going would raise the count above 1 in
    // this time.
    runMessageLoopFor (150);

    EXPECT_EQ (calls, 1);
}

} // namespace kobu::test
