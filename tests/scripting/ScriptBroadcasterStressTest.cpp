// Threads that send to one broadcaster at the same time take turns: no delivery and no stored
// state mixes the values of two messages, readers of the argument properties never see a
// value freed under them, targets come and go on the script thread while others send (and
// ThreadSanitizer sees no race), call sites are recorded while the map reads them, and what
// the audio thread sends while another thread reads the values is delivered, never lost.

#include "ScriptTestProcessor.h"
#include "ScriptThreadTestHelpers.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/api/ScriptBroadcaster.h"
#include "scripting/api/broadcaster/ScriptCallListener.h"
#include "support/HostAudioThread.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace kobu::test
{

using ScriptBroadcaster = ScriptingObjects::ScriptBroadcaster;

namespace
{
    /** Counts its calls and its deletion; any thread. */
    struct CountedStressTarget : public ScriptBroadcaster::TargetBase
    {
        CountedStressTarget (const juce::String& id, std::atomic<int>& deletedCounter)
            : TargetBase ({}, {}, id), deleted (deletedCounter) {}

        ~CountedStressTarget() override                     { deleted.fetch_add (1); }

        juce::Result callSync (const juce::Array<juce::var>& arguments) override
        {
            // A target used after its deletion would show up here as garbage (and to the sanitizers).
            if ((int) arguments[0] != -(int) arguments[1])
                mixed.fetch_add (1);

            calls.fetch_add (1);
            return juce::Result::ok();
        }

        std::atomic<int>& deleted;
        std::atomic<int> calls { 0 }, mixed { 0 };
    };

    /** Keeps the pairs it gets; any thread. */
    struct PairTarget : public ScriptBroadcaster::TargetBase
    {
        juce::Result callSync (const juce::Array<juce::var>& arguments) override
        {
            const std::lock_guard<std::mutex> sl (lock);
            pairs.push_back ({ (int) arguments[0], (int) arguments[1] });
            return juce::Result::ok();
        }

        std::mutex lock;
        std::vector<std::pair<int, int>> pairs;
    };
}

TEST (ScriptBroadcasterStress, ConcurrentSendersNeverInterleaveTheirValues)
{
    for (auto realtime : { false, true })
    {
        ScriptTestProcessor processor;
        juce::Array<juce::var> argumentNames { "a", "b" };
        ScriptBroadcaster::Ptr broadcaster (new ScriptBroadcaster (&processor, argumentNames));
        auto* target = new PairTarget();
        broadcaster->addTarget (target);
        broadcaster->setRealtimeMode (realtime);
        broadcaster->setForceSynchronousExecution (true);

        // Each sender sends pairs (i, -i) with its own sign.
        auto send = [&broadcaster] (int sign)
        {
            for (int i = 1; i <= 500; ++i)
                broadcaster->sendMessageInternal (juce::var (juce::Array<juce::var> { sign * i, -sign * i }), true);
        };

        std::thread first ([&] { send (1); });
        std::thread second ([&] { send (-1); });
        first.join();
        second.join();

        for (const auto& [a, b] : target->pairs)
            ASSERT_EQ (a, -b) << "a delivery mixed two messages, realtime " << (int) realtime;

        EXPECT_GE (target->pairs.size(), 500u);

        const auto last = broadcaster->getLastValues();
        ASSERT_EQ (last.size(), 2);
        EXPECT_EQ ((int) last[0], -(int) last[1]);
    }
}

TEST (ScriptBroadcasterStress, AudioScriptAndMessageSendersWithPropertyReaders)
{
    for (auto realtime : { false, true })
    {
        MainController mc;
        ScriptTestProcessor processor (&mc);
        ScriptBroadcaster::Ptr broadcaster (new ScriptBroadcaster (&processor, juce::Array<juce::var> { "a", "b" }));
        auto* target = new PairTarget();
        broadcaster->addTarget (target);
        broadcaster->setRealtimeMode (realtime);
        broadcaster->setForceSynchronousExecution (true);

        std::atomic<bool> sending { true };
        std::atomic<int> mixedReads { 0 };

        // The values are texts, so that a value freed under a reader would show up.
        auto send = [&broadcaster] (int sign)
        {
            for (int i = 1; i <= 300; ++i)
            {
                const auto v = juce::String (sign * i);
                broadcaster->sendMessageInternal (juce::var (juce::Array<juce::var> { v, "-" + v }), true);
            }
        };

        std::thread reader ([&]
        {
            while (sending.load())
            {
                const auto a = broadcaster->getDotProperty ("a").toString();
                juce::ignoreUnused (broadcaster->getDotProperty ("b").toString());
                const auto last = broadcaster->getLastValues();

                if (last[0].toString().isNotEmpty() && last[1].toString() != "-" + last[0].toString())
                    mixedReads.fetch_add (1);

                juce::ignoreUnused (a);
            }
        });

        std::thread audio ([&]
        {
            mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
            send (1);
            mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
        });

        std::thread scripting ([&]
        {
            mc.getEngineLocks().setScriptingThread (juce::Thread::getCurrentThreadId());
            send (2);
        });

        send (3); // the message thread
        audio.join();
        scripting.join();
        sending.store (false);
        reader.join();

        EXPECT_EQ (mixedReads.load(), 0) << "realtime " << (int) realtime;

        // Realtime sends that found another sender inside are delivered by the script thread.
        ASSERT_TRUE (waitForTheScriptThread (mc));

        const std::lock_guard<std::mutex> sl (target->lock);
        EXPECT_FALSE (target->pairs.empty());

        for (const auto& [a, b] : target->pairs)
            ASSERT_EQ (a, -b) << "a delivery mixed two messages, realtime " << (int) realtime;
    }
}

namespace
{
    /** Keeps the newest value it got and counts the values that came after a newer one; any
        thread.
    */
    struct NewestValueTarget : public ScriptBroadcaster::TargetBase
    {
        juce::Result callSync (const juce::Array<juce::var>& arguments) override
        {
            const auto value = (int) arguments[0];

            if (value < newest.load())
                older.fetch_add (1);

            // A value delivered twice shows up here too (with the queue on, each comes once).
            if (value == newest.load())
                repeated.fetch_add (1);

            newest.store (juce::jmax (newest.load(), value));
            calls.fetch_add (1);
            return juce::Result::ok();
        }

        /** Waits for a value at least as new; false when none came in ten seconds. */
        bool waitFor (int value) const
        {
            const auto deadline = juce::Time::getMillisecondCounter() + 10000;

            while (newest.load() < value)
            {
                if (juce::Time::getMillisecondCounter() > deadline)
                    return false;

                std::this_thread::yield();
            }

            return true;
        }

        std::atomic<int> newest { 0 }, older { 0 }, repeated { 0 }, calls { 0 };
    };
}

// The audio thread sends 1 ... 3000 while another thread reads the broadcaster's value in a
// loop (its read side of the value lock). Every send's value is delivered, or superseded by a
// later send's that is: a sender that waits after each send sees that very value arrive; one
// that sends in a burst sees the last. The readers and the targets never see a value older
// than one they saw before. Asynchronous sends reach the targets through the script thread;
// sends in realtime mode at once, or, where the reader holds the lock, through the script
// thread after it.
TEST (ScriptBroadcasterStress, AudioThreadSendsAreDeliveredOrSupersededWhileAnotherThreadReads)
{
    constexpr int numSends = 3000;

    enum class Mode { asynchronous, queued, realtime };

    for (auto mode : { Mode::asynchronous, Mode::queued, Mode::realtime })
    {
        const auto realtime = mode == Mode::realtime;

        for (auto waitForEach : { true, false })
        {
            SCOPED_TRACE (juce::String (realtime ? "realtime" : (mode == Mode::queued ? "queued" : "asynchronous"))
                          + (waitForEach ? ", waiting for each" : ", in a burst"));

            MainController mc;
            ScriptTestProcessor processor (&mc);
            ScriptBroadcaster::Ptr broadcaster (new ScriptBroadcaster (&processor, juce::Array<juce::var> { "value" }));
            auto* target = new NewestValueTarget();
            broadcaster->addTarget (target);
            broadcaster->setRealtimeMode (realtime);
            broadcaster->setEnableQueue (mode == Mode::queued);

            std::atomic<bool> reading { true };
            std::atomic<int> olderReads { 0 }, numReads { 0 };

            std::thread reader ([&]
            {
                int newestRead = 0;

                while (reading.load())
                {
                    const auto read = juce::jmax ((int) broadcaster->getDotProperty ("value"), (int) broadcaster->getLastValues()[0]);
                    olderReads.fetch_add (read < newestRead ? 1 : 0);
                    newestRead = juce::jmax (newestRead, read);
                    numReads.fetch_add (1);
                }
            });

            // The messages are made before: a script hands its values over the same way.
            juce::Array<juce::var> messages;

            for (int i = 1; i <= numSends; ++i)
                messages.add (i);

            int lost = 0;
            HostAudioThread audioThread;

            ASSERT_TRUE (audioThread.call ([&]
            {
                mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());

                while (numReads.load() == 0)
                    std::this_thread::yield();

                for (int i = 1; i <= numSends && lost == 0; ++i)
                {
                    broadcaster->sendMessageInternal (messages.getReference (i - 1), realtime);

                    if (waitForEach && ! target->waitFor (i))
                        lost = i;
                }

                mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
            }));

            EXPECT_EQ (lost, 0) << "the send of " << lost << " never arrived";
            EXPECT_TRUE (target->waitFor (numSends)) << "the last send never arrived: the newest value is " << target->newest.load();

            reading.store (false);
            reader.join();

            EXPECT_EQ (target->older.load(), 0) << "a target got a value older than one it had";
            EXPECT_EQ (olderReads.load(), 0) << "a reader saw a value older than one it had read";

            // Queued and sent one at a time, every value comes, once.
            if (mode == Mode::queued)
            {
                EXPECT_EQ (target->repeated.load(), 0);

                if (waitForEach)
                {
                    EXPECT_EQ (target->calls.load(), numSends);
                }
            }
            EXPECT_EQ ((int) broadcaster->getLastValues()[0], numSends);
            ASSERT_TRUE (waitForTheScriptThread (mc));
        }
    }
}

// The audio thread sends 1 ... 1999 while another thread puts the script thread pool to sleep
// and wakes it again (a script at a breakpoint), so that the pool drops many of the deliveries
// that the sends queue, and a reader reads the values. Every send's value is delivered or
// superseded by a later one that is: the targets never get a value older than one they had
// (nor, with the queue on, one twice), and once the pool stays awake the newest arrives
// without another send. The last send, 2000, comes while the pool sleeps: its delivery is
// dropped, and it arrives once the pool wakes.
TEST (ScriptBroadcasterStress, AudioThreadSendsWhoseDeliveriesThePoolDropsArriveAfterTheDrop)
{
    constexpr int numSends = 2000;

    for (auto queue : { false, true })
    {
        SCOPED_TRACE (queue ? "queued" : "asynchronous");

        MainController mc;
        ScriptTestProcessor processor (&mc);
        ScriptBroadcaster::Ptr broadcaster (new ScriptBroadcaster (&processor, juce::Array<juce::var> { "value" }));
        auto* target = new NewestValueTarget();
        broadcaster->addTarget (target);
        broadcaster->setEnableQueue (queue);

        auto& pool = mc.getJavascriptThreadPool();
        std::atomic<bool> reading { true }, toggling { true };
        std::atomic<int> olderReads { 0 };

        // Sleeps and wakes the pool while the audio thread sends, and leaves it awake when told.
        std::thread sleeper ([&]
        {
            while (toggling.load())
            {
                const JavascriptThreadPool::ScopedSleeper sleeping (pool);
                std::this_thread::yield();
            }
        });

        std::thread reader ([&]
        {
            int newestRead = 0;

            while (reading.load())
            {
                const auto read = (int) broadcaster->getDotProperty ("value");
                olderReads.fetch_add (read < newestRead ? 1 : 0);
                newestRead = juce::jmax (newestRead, read);
            }
        });

        juce::Array<juce::var> messages;

        for (int i = 1; i <= numSends; ++i)
            messages.add (i);

        HostAudioThread audioThread;

        ASSERT_TRUE (audioThread.call ([&]
        {
            mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());

            for (int i = 1; i < numSends; ++i)
            {
                broadcaster->sendMessageInternal (messages.getReference (i - 1), false);

                if (i % 16 == 0)
                    std::this_thread::yield();
            }
        }));

        // Deliveries were dropped while the pool slept: once it stays awake they arrive all
        // the same.
        toggling.store (false);
        sleeper.join();

        EXPECT_TRUE (target->waitFor (numSends - 1)) << "a send before the last never arrived: the newest value is " << target->newest.load();

        {
            // The last send while the pool sleeps: its delivery is dropped.
            const JavascriptThreadPool::ScopedSleeper sleeping (pool);

            ASSERT_TRUE (audioThread.call ([&]
            {
                broadcaster->sendMessageInternal (messages.getReference (numSends - 1), false);
                mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
            }));
        }

        EXPECT_TRUE (target->waitFor (numSends)) << "the last send never arrived: the newest value is " << target->newest.load();

        reading.store (false);
        reader.join();

        EXPECT_EQ (target->older.load(), 0) << "a target got a value older than one it had";
        EXPECT_EQ (olderReads.load(), 0) << "a reader saw a value older than one it had read";

        if (queue)
        {
            EXPECT_EQ (target->repeated.load(), 0) << "a value came twice";
        }

        EXPECT_EQ ((int) broadcaster->getLastValues()[0], numSends);
        ASSERT_TRUE (waitForTheScriptThread (mc));
    }
}

// A broadcaster whose dropped delivery waits in the pool for another try goes away (under the
// script lock, as scripts' objects do) while the pool sleeps. The pool's later tries find it
// gone: its target gets nothing more, and nothing of the broadcaster is touched (a dangling
// sender here would crash the host).
TEST (ScriptBroadcasterStress, ABroadcasterThatGoesWhileItsDroppedDeliveryWaitsIsNotTouched)
{
    /** Counts its calls and its deletion; any thread. */
    struct CountingTarget : public ScriptBroadcaster::TargetBase
    {
        CountingTarget (std::atomic<int>& c, std::atomic<int>& d) : TargetBase ({}, {}, "counting"), calls (c), deleted (d) {}
        ~CountingTarget() override    { deleted.fetch_add (1); }

        juce::Result callSync (const juce::Array<juce::var>&) override
        {
            calls.fetch_add (1);
            return juce::Result::ok();
        }

        std::atomic<int>& calls;
        std::atomic<int>& deleted;
    };

    for (auto queue : { false, true })
    {
        SCOPED_TRACE (queue ? "queued" : "asynchronous");

        MainController mc;
        ScriptTestProcessor processor (&mc);
        auto& pool = mc.getJavascriptThreadPool();
        std::atomic<int> calls { 0 }, deleted { 0 };

        ScriptBroadcaster::Ptr broadcaster (new ScriptBroadcaster (&processor, juce::Array<juce::var> { "value" }));
        broadcaster->addTarget (new CountingTarget (calls, deleted));
        broadcaster->setEnableQueue (queue);

        HostAudioThread audioThread;
        const auto sendFromTheAudioThread = [&] (int value)
        {
            return audioThread.call ([&]
            {
                mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
                broadcaster->sendMessageInternal (value, false);
                mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
            });
        };

        ASSERT_TRUE (sendFromTheAudioThread (1));
        ASSERT_TRUE (waitUntil ("the first send", [&] { return calls.load() == 1; }));

        {
            const JavascriptThreadPool::ScopedSleeper sleeping (pool);
            ASSERT_TRUE (sendFromTheAudioThread (2));

            // The pool's passes try it and drop it again while it sleeps: it waits between them.
            ASSERT_TRUE (waitUntil ("the dropped delivery to wait for another try", [&] { return pool.getNumWaitingRetries() == 1; }));

            const LockHelpers::ScopedLock sl (mc.getEngineLocks(), LockHelpers::Type::ScriptLock);
            broadcaster = nullptr;
        }

        EXPECT_EQ (deleted.load(), 1) << "the broadcaster went with its target";

        // Awake, the next full pass takes the waiting sender and finds its broadcaster gone.
        EXPECT_TRUE (waitUntil ("the pool to try it again", [&] { return pool.getNumWaitingRetries() == 0; }));
        ASSERT_TRUE (waitForTheScriptThread (mc));
        EXPECT_EQ (calls.load(), 1) << "a broadcaster that had gone delivered";
    }
}

TEST (ScriptBroadcasterStress, TargetsComeAndGoOnTheScriptThreadWhileOthersSend)
{
    for (auto realtime : { false, true })
    {
        MainController mc;
        ScriptTestProcessor processor (&mc);
        ScriptBroadcaster::Ptr broadcaster (new ScriptBroadcaster (&processor, juce::Array<juce::var> { "a", "b" }));
        std::atomic<int> deleted { 0 };
        auto* kept = new CountedStressTarget ("kept", deleted);
        broadcaster->addTarget (kept);
        broadcaster->setRealtimeMode (realtime);
        broadcaster->setForceSynchronousExecution (true);

        constexpr int numChanges = 300;
        std::atomic<bool> sending { true };

        auto send = [&broadcaster, &sending] (int sign)
        {
            for (int i = 1; sending.load(); ++i)
                broadcaster->sendMessageInternal (juce::var (juce::Array<juce::var> { sign * i, -sign * i }), true);
        };

        std::thread audio ([&]
        {
            mc.getEngineLocks().addAudioThread (juce::Thread::getCurrentThreadId());
            send (1);
            mc.getEngineLocks().removeAudioThread (juce::Thread::getCurrentThreadId());
        });

        std::thread message ([&] { send (2); });

        // The script thread adds a target in front of the kept one and removes it again.
        std::thread scripting ([&]
        {
            mc.getEngineLocks().setScriptingThread (juce::Thread::getCurrentThreadId());

            for (int i = 0; i < numChanges; ++i)
            {
                const auto id = "passing" + juce::String (i);
                auto* passing = new CountedStressTarget (id, deleted);
                passing->metadata.priority = 10;
                broadcaster->addTarget (passing);
                ASSERT_TRUE (broadcaster->removeTarget (juce::var (id))) << id;
            }
        });

        scripting.join();
        sending.store (false);
        audio.join();
        message.join();

        EXPECT_EQ (broadcaster->getNumTargets(), 1) << "realtime " << (int) realtime;
        EXPECT_EQ (kept->mixed.load(), 0) << "realtime " << (int) realtime;

        ASSERT_TRUE (waitForTheScriptThread (mc));
        broadcaster = nullptr;
        EXPECT_EQ (deleted.load(), numChanges + 1) << "every removed target is deleted once, realtime " << (int) realtime;
    }
}

TEST (ScriptBroadcasterStress, CallSitesAreRecordedOnTheScriptThreadWhileTheMapReadsThem)
{
    MainController mc;
    ScriptTestProcessor processor (&mc);
    ScriptBroadcaster::Ptr broadcaster (new ScriptBroadcaster (&processor, juce::Array<juce::var> { "a" }));

    // The source is there before the threads start; its call sites grow under them.
    ASSERT_TRUE (broadcaster->recordCallLocation ("sendMessage", {}));
    auto* calls = broadcaster->getFirstSourceOfType<ScriptBroadcaster::ScriptCallListener>();
    ASSERT_NE (calls, nullptr);

    constexpr int numPlaces = 200, numRounds = 3;
    std::atomic<bool> recording { true };

    std::thread scripting ([&]
    {
        mc.getEngineLocks().setScriptingThread (juce::Thread::getCurrentThreadId());

        for (int round = 0; round < numRounds; ++round)
            for (int place = 1; place <= numPlaces; ++place)
                broadcaster->recordCallLocation (place % 2 == 0 ? "sendMessage" : "a", { {}, place * 10 });

        recording.store (false);
    });

    // What the map does on the message thread: take the children and read their state.
    int maxSeen = 0;
    bool countBeyondRounds = false;

    while (recording.load())
    {
        const auto children = calls->createChildArray();
        maxSeen = juce::jmax (maxSeen, children.size());

        for (const auto& child : children)
            if (auto* item = dynamic_cast<ScriptBroadcaster::ScriptCallListener::ScriptCallItem*> (child.getObject()))
                countBeyondRounds = countBeyondRounds || item->callCount.load() > numRounds + 1;
    }

    scripting.join();

    const auto children = calls->createChildArray();
    ASSERT_EQ (children.size(), numPlaces + 1);
    EXPECT_LE (maxSeen, numPlaces + 1);

    int numActive = 0;

    for (int i = 1; i < children.size(); ++i)
    {
        auto* item = dynamic_cast<ScriptBroadcaster::ScriptCallListener::ScriptCallItem*> (children.getReference (i).getObject());
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->callCount.load(), numRounds) << item->charPosition;
        numActive += item->active.load() ? 1 : 0;
    }

    EXPECT_EQ (numActive, 1) << "only the place that ran last";
    EXPECT_FALSE (countBeyondRounds);
}

} // namespace kobu::test
