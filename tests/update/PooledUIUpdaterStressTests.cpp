// The pooled UI updater under threads: many threads send through their own and a shared
// broadcaster while the message thread delivers. Runs again under ThreadSanitizer.

#include "PooledUIUpdaterTestHelpers.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kobu::pooled_updater_tests
{

using kobu::PooledUIUpdater;

TEST (PooledUIUpdaterStress, ManyThreadsSendWhileTheMessageThreadDelivers)
{
    constexpr int numThreads = 6;
    constexpr int sendsPerThread = 2000;

    PooledUIUpdater updater;
    updater.startTimer (1);

    // Each thread sends through its own broadcasters and through one shared broadcaster.
    PooledUIUpdater::Broadcaster shared;
    shared.setHandler (&updater);

    std::vector<std::unique_ptr<PooledUIUpdater::Broadcaster>> own;
    CountingListener listener;
    shared.addPooledChangeListener (&listener);

    for (int i = 0; i < numThreads; ++i)
    {
        own.push_back (std::make_unique<PooledUIUpdater::Broadcaster>());
        own.back()->setHandler (&updater);
        own.back()->addPooledChangeListener (&listener);
    }

    std::atomic<int> finished { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([&, t]
        {
            for (int i = 0; i < sendsPerThread; ++i)
            {
                shared.sendPooledChangeMessage();
                own[(size_t) t]->sendPooledChangeMessage();

                if (i % 64 == 0)
                    std::this_thread::yield();
            }

            ++finished;
        });
    }

    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("every sender to finish", [&] { return finished == numThreads; }));

    for (auto& thread : threads)
        thread.join();

    // Whatever was still queued is delivered at the next ticks.
    EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the queued changes to be delivered", [&]
    {
        if (shared.isPooledChangePending())
            return false;

        for (auto& b : own)
            if (b->isPooledChangePending())
                return false;

        return true;
    }));

    EXPECT_GE (listener.count, numThreads + 1);
    EXPECT_LE (listener.count, numThreads * sendsPerThread * 2);
}

TEST (SuspendableTimerStress, RequestsFromAnotherThreadBesideSuspensionsEndInTheLastRequestsState)
{
    // A script starts and stops its panel's timer on its own thread while the host suspends and
    // resumes the interface on the message thread: once both have ended (the host with a resume),
    // the timer runs exactly when the script's last request was a start, with its interval.
    struct Timer : public kobu::SuspendableTimer
    {
        void timerCallback() override {}
    };

    constexpr int rounds = 4000;

    for (const bool lastRequestIsAStart : { true, false })
    {
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            SCOPED_TRACE (juce::String (lastRequestIsAStart ? "ends with a start" : "ends with a stop")
                          + ", attempt " + juce::String (attempt));

            Timer timer;
            std::atomic<bool> go { false };

            std::thread script ([&]
            {
                while (! go.load())
                    std::this_thread::yield();

                for (int i = 0; i < rounds; ++i)
                {
                    if (i % 2 == 0)
                        timer.startTimer (10 + i % 7);
                    else
                        timer.stopTimer();
                }

                if (lastRequestIsAStart)
                    timer.startTimer (25);
            });

            go.store (true);

            for (int i = 0; i < rounds; ++i)
                timer.suspendTimer (i % 2 == 0);

            timer.suspendTimer (false);
            script.join();

            EXPECT_FALSE (timer.isSuspended());
            EXPECT_EQ (timer.getTimerInterval(), lastRequestIsAStart ? 25 : -1);
            EXPECT_EQ (timer.isTimerRunning(), lastRequestIsAStart);
        }
    }
}

} // namespace kobu::pooled_updater_tests
