// Threads that send to one broadcaster at the same time take turns: no delivery and no stored
// state mixes the values of two messages, readers of the argument properties never see a
// value freed under them (and ThreadSanitizer sees no race).

#include "ScriptTestProcessor.h"

#include "frontend/controller/MainController.h"
#include "scripting/api/ScriptBroadcaster.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace kobu::test
{

using ScriptBroadcaster = ScriptingObjects::ScriptBroadcaster;

namespace
{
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

        const std::lock_guard<std::mutex> sl (target->lock);
        EXPECT_FALSE (target->pairs.empty());

        for (const auto& [a, b] : target->pairs)
            ASSERT_EQ (a, -b) << "a delivery mixed two messages, realtime " << (int) realtime;
    }
}

} // namespace kobu::test
