// Several threads queue jobs on the loading thread at once while it runs them and queues
// some of them again itself: no entry is lost and none runs twice.

#include "streaming/loader/SampleThreadPool.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace kobu::test
{

namespace sampleThreadPoolStressTest
{
    struct CountingJob : public SampleThreadPool::Job
    {
        explicit CountingJob (int repeats) : Job ("Counting"), repeatsLeft (repeats) {}

        JobStatus run() override
        {
            runs.fetch_add (1);

            // Only the loading thread touches it, once per run.
            if (repeatsLeft > 0)
            {
                --repeatsLeft;
                return jobNeedsRunningAgain;
            }

            return jobHasFinished;
        }

        std::atomic<int> runs { 0 };
        int repeatsLeft;
    };
}

TEST (SampleThreadPoolStress, FourThreadsAddingAtOnceLoseNoJob)
{
    using sampleThreadPoolStressTest::CountingJob;

    constexpr int numThreads = 4, jobsPerThread = 64, addsPerJob = 25, repeatsPerRun = 1;

    SampleThreadPool pool;
    pool.startThread();

    std::vector<std::unique_ptr<CountingJob>> jobs;

    for (int i = 0; i < numThreads * jobsPerThread; ++i)
        jobs.push_back (std::make_unique<CountingJob> (repeatsPerRun));

    std::atomic<int> accepted { 0 }, go { 0 };
    std::vector<std::thread> producers;

    for (int t = 0; t < numThreads; ++t)
    {
        producers.emplace_back ([&, t]
        {
            go.fetch_add (1);
            while (go.load() < numThreads) {}

            for (int round = 0; round < addsPerJob; ++round)
                for (int j = 0; j < jobsPerThread; ++j)
                    if (pool.addJob (jobs[(size_t) (t * jobsPerThread + j)].get()))
                        accepted.fetch_add (1);
        });
    }

    for (auto& p : producers)
        p.join();

    // Far below the queue's size: every add must have been taken.
    EXPECT_EQ (accepted.load(), numThreads * jobsPerThread * addsPerJob);
    EXPECT_EQ (pool.getNumRefusedJobs(), 0);

    // The first run of a job asks for one more; every later run of it finishes. So each job
    // runs once per add, plus once.
    const int expectedPerJob = addsPerJob + repeatsPerRun;

    EXPECT_TRUE (waitUntil ("every queued entry to run", [&]
    {
        for (auto& j : jobs)
            if (j->runs.load() < expectedPerJob || j->isQueued())
                return false;
        return true;
    }, 60000));

    pool.stop (5000);

    for (auto& j : jobs)
        EXPECT_EQ (j->runs.load(), expectedPerJob);
}

} // namespace kobu::test
