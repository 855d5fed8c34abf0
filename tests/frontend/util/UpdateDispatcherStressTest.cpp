// The update dispatcher under threads: many threads request updates while the message thread
// delivers them. Runs again under ThreadSanitizer.

#include "UpdateDispatcherTestHelpers.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kobu::test
{

TEST (UpdateDispatcherStress, ManyThreadsRequestWhileTheMessageThreadDelivers)
{
    UpdateDispatcher dispatcher (nullptr);
    std::vector<std::unique_ptr<updateDispatcherTest::CountingListener>> listeners;

    for (int i = 0; i < 16; ++i)
        listeners.push_back (std::make_unique<updateDispatcherTest::CountingListener> (&dispatcher));

    std::atomic<bool> done { false };
    std::vector<std::thread> threads;

    // Four threads with 2000 rounds over 16 listeners make 128000 requests, far more than there
    // are deliveries to expect.
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back ([&]
        {
            for (int round = 0; round < 2000; ++round)
                for (auto& l : listeners)
                    l->requestAsyncUpdate();
        });
    }

    // Joining on a thread of its own keeps this thread free to deliver while the others still
    // request. The flag is set only after the last of them has ended.
    std::thread joiner ([&] { for (auto& t : threads) t.join(); done = true; });

    while (! done.load())
        dispatcher.timerCallback();

    joiner.join();
    // Picks up requests that came in after the loop's last delivery; without it a listener could
    // still be pending below.
    dispatcher.timerCallback();

    for (auto& l : listeners)
    {
        // Requests made while a listener waits are merged, so the number of calls depends on
        // timing and only the lower bound is certain.
        EXPECT_GE (l->calls.load(), 1);
        EXPECT_FALSE (l->isUpdatePending());
    }
}

} // namespace kobu::test
