// The event channel of complex data: which events a tick delivers and in which order,
// synchronous sends, the listener list and its limit.

#include "ComplexDataTestHelpers.h"

#include "complexdata/SliderPackData.h"

#include <functional>
#include <memory>
#include <utility>

namespace kobu::complexdata_tests
{

/** A data object attached to an updater that the test ticks by hand. */
struct UpdaterFixture : public ::testing::Test
{
    UpdaterFixture()
    {
        data->setGlobalUIUpdater (&updater);
        data->addEventListener (&listener);
    }

    // Runs before the members are destroyed, so the data object drops the listener while both
    // still exist.
    ~UpdaterFixture() override
    {
        data->removeEventListener (&listener);
    }

    // Declared first and therefore destroyed last: the data object keeps using this updater until
    // it is gone itself.
    PooledUIUpdater updater;
    SliderPackData::Ptr data { new SliderPackData() };
    RecordingListener listener;
};

// Between two ticks a single content event survives, the heaviest, and the display position
// follows it. A tick with positions alone delivers just the newest one.
TEST_F (UpdaterFixture, CollectedEventsDeliverTheHeaviestAndThenThePosition)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<EventType, juce::var>> sends;
        // Everything the tick must deliver, in order, including the position that follows a
        // content event.
        std::vector<std::pair<EventType, juce::var>> expected;
    };

    const std::vector<Case> cases =
    {
        { "change then position",
          { { EventType::ContentChange, 5 }, { EventType::DisplayIndex, 0.25 } },
          { { EventType::ContentChange, 5 }, { EventType::DisplayIndex, 0.25 } } },
        { "two positions",
          { { EventType::DisplayIndex, 0.1 }, { EventType::DisplayIndex, 0.7 } },
          { { EventType::DisplayIndex, (double) 0.7f } } },
        { "replacement then change",
          { { EventType::ContentReplaced, {} }, { EventType::ContentChange, 3 } },
          { { EventType::ContentReplaced, {} }, { EventType::DisplayIndex, (double) 0.7f } } },
    };

    // All cases share one data object, so their order matters: the third sends no position, yet
    // expects the 0.7 that the second case left as the last one.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        listener.events.clear();

        for (const auto& [type, value] : c.sends)
        {
            // A position is stored as a float on its way, so 0.7 comes back as (double) 0.7f,
            // while 0.25 is exact in both types and returns unchanged.
            if (type == EventType::DisplayIndex)
                data->setDisplayIndex ((double) value);
            else
                data->sendEvent (type, value, juce::sendNotificationAsync, true);
        }

        // Asynchronous sends are only collected; nothing may reach the listener before the tick.
        EXPECT_TRUE (listener.events.empty());
        updater.timerCallback();

        // Stops the test on a wrong count, since the loop below indexes the recorded events by the
        // expected ones.
        ASSERT_EQ (listener.events.size(), c.expected.size());

        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ (listener.events[i].type, c.expected[i].first) << i;
            // A plain comparison would let an int 5 pass for a double 5.0; this one also checks
            // that the type survived the delivery.
            EXPECT_TRUE (listener.events[i].value.equalsWithSameType (c.expected[i].second))
                << i << ": " << listener.events[i].value.toString() << " vs " << c.expected[i].second.toString();
        }

        EXPECT_EQ (data->getPendingEvent(), EventType::Idle);
    }
}

TEST_F (UpdaterFixture, SynchronousSendsDeliverAtOnceAndClearWhatWasPending)
{
    data->sendEvent (EventType::ContentChange, 2, juce::sendNotificationAsync, true);
    // The forced send delivers its own 7 at once and discards the collected 2, so no later tick
    // can bring the older value.
    data->sendEvent (EventType::ContentChange, 7, juce::sendNotificationSync, true);

    ASSERT_EQ (listener.contentEvents().size(), 1u);
    EXPECT_EQ ((int) listener.contentEvents()[0].value, 7);
    EXPECT_EQ (data->getPendingEvent(), EventType::Idle);

    // Unforced, a value equal to the pending one delivers nothing and clears it.
    listener.events.clear();
    data->sendEvent (EventType::ContentChange, 4, juce::sendNotificationAsync, true);
    data->sendEvent (EventType::ContentChange, 4, juce::sendNotificationSync, false);
    EXPECT_TRUE (listener.events.empty());
    EXPECT_EQ (data->getPendingEvent(), EventType::Idle);

    // Even when forced, a send without notification leaves nothing for the tick to deliver.
    data->sendEvent (EventType::ContentChange, 1, juce::dontSendNotification, true);
    updater.timerCallback();
    EXPECT_TRUE (listener.events.empty());
}

TEST_F (UpdaterFixture, EventsSentWhileListenersRunAreDeliveredNext)
{
    // Sends once, from inside its callback, as an editor that writes back while it redraws.
    struct SendingListener : public ComplexDataUIUpdaterBase::EventListener
    {
        void onComplexDataEvent (EventType, juce::var) override
        {
            // Empties the member before calling, so the delivery that this very send causes finds
            // nothing to run and the exchange ends after one round.
            if (auto call = std::exchange (sendWhileCalled, nullptr))
                call();
        }

        std::function<void()> sendWhileCalled;
    };

    SendingListener sender;
    data->addEventListener (&sender);

    for (const auto n : { juce::sendNotificationSync, juce::sendNotificationAsync })
    {
        SCOPED_TRACE (n == juce::sendNotificationSync ? "synchronous" : "collected");
        listener.events.clear();
        // Armed anew for each round, because the callback clears it when it runs.
        sender.sendWhileCalled = [this] { data->sendEvent (EventType::ContentChange, 4, juce::sendNotificationAsync, true); };

        data->sendEvent (EventType::ContentChange, 1, n, true);
        // In the synchronous round 1 has already arrived and the tick brings 4. In the collected
        // round this one tick has to deliver 1 and then 4, which fails if the pending state is
        // cleared after the listeners have run.
        updater.timerCallback();

        const auto events = listener.contentEvents();
        ASSERT_EQ (events.size(), 2u);
        EXPECT_EQ ((int) events[0].value, 1);
        EXPECT_EQ ((int) events[1].value, 4);
        EXPECT_EQ (data->getPendingEvent(), EventType::Idle);
    }

    // The sender is local to this test and dies before the fixture's data object.
    data->removeEventListener (&sender);
}

// Works without the fixture, because the data object has to start with neither updater nor
// listener.
TEST (ComplexDataUpdater, EventsWaitForTheUpdaterAndAListener)
{
    SliderPackData::Ptr data (new SliderPackData());
    RecordingListener listener;

    // A forced synchronous send needs neither updater nor timer.
    data->addEventListener (&listener);
    data->sendEvent (EventType::ContentChange, 1, juce::sendNotificationSync, true);
    EXPECT_EQ (listener.contentEvents().size(), 1u);
    data->removeEventListener (&listener);

    listener.events.clear();
    data->sendEvent (EventType::ContentChange, 9, juce::sendNotificationAsync, true);

    PooledUIUpdater updater;
    data->setGlobalUIUpdater (&updater);
    updater.timerCallback();
    // A tick that finds no listener must keep the event, so that a listener added later still
    // receives the 9.
    EXPECT_EQ (data->getPendingEvent(), EventType::ContentChange);

    data->addEventListener (&listener);
    updater.timerCallback();
    ASSERT_EQ (listener.contentEvents().size(), 1u);
    EXPECT_EQ ((int) listener.contentEvents()[0].value, 9);

    // The first updater stays.
    PooledUIUpdater other;
    data->setGlobalUIUpdater (&other);
    listener.events.clear();
    data->sendEvent (EventType::ContentChange, 3, juce::sendNotificationAsync, true);
    // Ticking the second updater delivers nothing, as the data object stayed with the first; the
    // tick after it brings the event.
    other.timerCallback();
    EXPECT_TRUE (listener.events.empty());
    updater.timerCallback();
    EXPECT_EQ (listener.contentEvents().size(), 1u);

    data->removeEventListener (&listener);
}

TEST (ComplexDataUpdater, ListenerListKeepsOneEntryEachAndAtMost127)
{
    SliderPackData::Ptr data (new SliderPackData());
    std::vector<std::unique_ptr<RecordingListener>> listeners;

    for (int i = 0; i < ComplexDataUIUpdaterBase::maxListeners; ++i)
    {
        listeners.push_back (std::make_unique<RecordingListener>());
        data->addEventListener (listeners.back().get());
    }

    data->addEventListener (listeners.front().get());
    // The literal also pins the value of maxListeners.
    EXPECT_EQ (data->getNumEventListeners(), 127);

    RecordingListener extra;
    data->addEventListener (&extra);
    EXPECT_EQ (data->getNumEventListeners(), 127);

    data->sendEvent (EventType::ContentChange, 0, juce::sendNotificationSync, true);
    // The refused listener hears nothing, while the last one admitted does.
    EXPECT_TRUE (extra.events.empty());
    EXPECT_EQ (listeners.back()->contentEvents().size(), 1u);

    // Room again after a removal; a destroyed listener is pruned by the next addition.
    data->removeEventListener (listeners.front().get());
    EXPECT_EQ (data->getNumEventListeners(), 126);
    data->addEventListener (&extra);
    EXPECT_EQ (data->getNumEventListeners(), 127);

    // Destroyed without being removed: its entry still takes up a place until the next addition
    // frees it, so the count stays at 127. The pointer in the vector is null from here on.
    listeners.back().reset();
    RecordingListener another;
    data->addEventListener (&another);
    EXPECT_EQ (data->getNumEventListeners(), 127);

    data->sendEvent (EventType::ContentChange, 1, juce::sendNotificationSync, true);
    // Exactly one event, since the first send came while this listener was still refused.
    EXPECT_EQ (extra.contentEvents().size(), 1u);
    EXPECT_EQ (another.contentEvents().size(), 1u);

    // Also passes the front listener, removed before, and the null left by the reset; both must be
    // harmless. The other 125 go here, and the two single listeners below bring the count to 0.
    for (auto& l : listeners)
        data->removeEventListener (l.get());

    data->removeEventListener (&extra);
    data->removeEventListener (&another);
    data->removeEventListener (nullptr);
    EXPECT_EQ (data->getNumEventListeners(), 0);
}

TEST (ComplexDataUpdater, SourceWatcherTellsItsListenersOfEveryExchange)
{
    struct SourceRecorder : public ComplexDataUIBase::SourceListener
    {
        void sourceHasChanged (ComplexDataUIBase* o, ComplexDataUIBase* n) override { calls.push_back ({ o, n }); }
        std::vector<std::pair<ComplexDataUIBase*, ComplexDataUIBase*>> calls;
    };

    SliderPackData::Ptr a (new SliderPackData()), b (new SliderPackData());
    ComplexDataUIBase::SourceWatcher watcher;
    SourceRecorder recorder;
    watcher.addSourceListener (&recorder);
    // A second registration must not double the calls, or the list compared at the end would hold
    // each exchange twice.
    watcher.addSourceListener (&recorder);

    watcher.setNewSource (a.get());
    // Setting the current source again is no exchange, so four calls give three records.
    watcher.setNewSource (a.get());
    watcher.setNewSource (b.get());
    watcher.setNewSource (nullptr);

    using Call = std::pair<ComplexDataUIBase*, ComplexDataUIBase*>;
    // Pairs of old and new source; the watcher starts with none, hence the null in the first.
    const std::vector<Call> expected { { nullptr, a.get() }, { a.get(), b.get() }, { b.get(), nullptr } };
    EXPECT_EQ (recorder.calls, expected);
}

} // namespace kobu::complexdata_tests
