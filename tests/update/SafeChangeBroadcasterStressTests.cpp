// The safe change broadcaster under threads: senders of every kind on several threads and a
// listener coming and going while the message thread delivers. Runs again under
// ThreadSanitizer.

#include "SafeChangeBroadcasterTestHelpers.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kobu::safe_broadcaster_tests
{

TEST (SafeChangeBroadcasterStress, ManyThreadsSendWhileTheMessageThreadDelivers)
{
    constexpr int numSenders = 6;
    constexpr int sendsPerThread = 500;

    PooledUIUpdater updater;
    updater.startTimer (1);

    SafeChangeBroadcaster broadcaster;
    broadcaster.setHandler (&updater);

    RecordingListener permanent, churning;
    broadcaster.addChangeListener (&permanent);

    std::atomic<int> finished { 0 };
    std::atomic<bool> stopChurning { false };
    std::vector<std::thread> threads;

    for (int t = 0; t < numSenders; ++t)
    {
        threads.emplace_back ([&, t]
        {
            for (int i = 0; i < sendsPerThread; ++i)
            {
                switch ((i + t) % 3)
                {
                    case 0:  broadcaster.sendSynchronousChangeMessage(); break;
                    case 1:  broadcaster.sendAsynchronousChangeMessage(); break;
                    default: broadcaster.sendPooledChangeMessage(); break;
                }

                if (i % 32 == 0)
                    std::this_thread::yield();
            }

            ++finished;
        });
    }

    // Another thread keeps registering and removing a listener meanwhile.
    std::thread churner ([&]
    {
        while (! stopChurning)
        {
            broadcaster.addChangeListener (&churning);
            std::this_thread::yield();
            broadcaster.removeChangeListener (&churning);
        }
    });

    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("every sender to finish", [&] { return finished == numSenders; }));

    for (auto& thread : threads)
        thread.join();

    stopChurning = true;
    churner.join();

    // A last send from a worker still arrives after all that traffic.
    const int countBefore = permanent.count;
    sendFromWorker (broadcaster, 1);
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the last send to arrive", [&] { return permanent.count > countBefore; }));

    EXPECT_TRUE (permanent.onMessageThread);
    EXPECT_TRUE (churning.onMessageThread);
    EXPECT_LE (permanent.count, numSenders * sendsPerThread + 1);
}

} // namespace kobu::safe_broadcaster_tests
