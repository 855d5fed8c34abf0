// The refresh requests of a dynamic container come from wherever scripts run: two threads send
// into one model's queue at once, and every request reaches the listener on the message
// thread, in each thread's sending order.

#include "scripting/components/dynamic/Data.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kobu::test
{

TEST (DynamicRefreshQueueStress, TwoSendingThreadsLoseAndReorderNothing)
{
    using dyncomp::Data;
    constexpr int perThread = 400;

    const Data::Ptr data (new Data (nullptr, juce::JSON::parse ("[{\"id\": \"A\"}]"), { 0, 0, 10, 10 }));

    // Trees made before the threads start, each naming its sender and number.
    std::vector<juce::ValueTree> nodes[2];

    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < perThread; ++i)
            nodes[t].push_back (juce::ValueTree ("N").setProperty ("t", t, nullptr).setProperty ("i", i, nullptr));

    struct Owner { JUCE_DECLARE_WEAK_REFERENCEABLE (Owner) } owner;
    int next[2] = { 0, 0 };
    int outOfOrder = 0;

    data->refreshBroadcaster.addListener (owner, [&] (Owner&, juce::ValueTree n, Data::RefreshType, bool)
    {
        const int t = n["t"], i = n["i"];

        if (i != next[t])
            ++outOfOrder;

        next[t] = i + 1;
    }, false);

    std::atomic<int> ready { 0 };

    auto sender = [&] (int t)
    {
        ready.fetch_add (1);

        while (ready.load() < 2) {}

        for (const auto& n : nodes[t])
            data->refreshBroadcaster.sendMessage (juce::sendNotificationAsync, n, Data::RefreshType::repaint, false);
    };

    std::thread a (sender, 0), b (sender, 1);
    a.join();
    b.join();

    ASSERT_TRUE (runMessageLoopUntil ("every request", [&] { return next[0] == perThread && next[1] == perThread; }));
    EXPECT_EQ (outOfOrder, 0);

    data->refreshBroadcaster.removeListener (owner);
}

} // namespace kobu::test
