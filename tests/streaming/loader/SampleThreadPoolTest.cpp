// The loading thread's job queue: order of runs, jobs deleted or queued twice while waiting,
// a full queue, throwing jobs and stopping while a job runs.

#include "streaming/loader/SampleThreadPool.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace kobu::test
{

namespace sampleThreadPoolTest
{
    /** Writes its name into a shared log each time it runs; asks to run again a given number
        of times.
    */
    struct LoggingJob : public SampleThreadPool::Job
    {
        LoggingJob (const juce::String& jobName, std::vector<std::string>& runLog,
                    std::atomic<int>& runCounter, int repeats = 0)
            : Job (jobName), log (runLog), totalRuns (runCounter), timesToRepeat (repeats) {}

        JobStatus run() override
        {
            log.push_back (getName().toStdString());
            runs.fetch_add (1);
            totalRuns.fetch_add (1);
            return timesToRepeat-- > 0 ? jobNeedsRunningAgain : jobHasFinished;
        }

        std::vector<std::string>& log;   // only the loading thread writes it
        std::atomic<int>& totalRuns;
        int timesToRepeat;
        std::atomic<int> runs { 0 };
    };

    struct ThrowingJob : public SampleThreadPool::Job
    {
        ThrowingJob() : Job ("Thrower") {}
        JobStatus run() override { throw std::runtime_error ("disk gone"); }
    };

    std::string joined (const std::vector<std::string>& names)
    {
        std::string s;
        for (auto& n : names)
            s += n;
        return s;
    }
}

using namespace sampleThreadPoolTest;

TEST (SampleThreadPool, RunsJobsInQueueOrderAndQueuesRepeatsAtTheBack)
{
    struct Case { const char* what; int repeatsOfA; bool deleteB; bool addATwice; const char* expected; };

    const Case cases[] = {
        { "A asks to run again once",        1, false, false, "ABCA" },
        { "A asks to run again twice",       2, false, false, "ABCAA" },
        { "B deleted while it waits",        0, true,  false, "AC" },
        { "A queued twice runs twice",       0, false, true,  "ABCA" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        std::vector<std::string> log;
        SampleThreadPool pool;
        std::atomic<int> totalRuns { 0 };
        LoggingJob a ("A", log, totalRuns, c.repeatsOfA), c3 ("C", log, totalRuns);
        auto b = std::make_unique<LoggingJob> ("B", log, totalRuns);

        // Everything is queued before the thread starts, so the order is fixed.
        ASSERT_TRUE (pool.addJob (&a));
        ASSERT_TRUE (pool.addJob (b.get()));
        ASSERT_TRUE (pool.addJob (&c3));

        if (c.addATwice)
        {
            ASSERT_TRUE (pool.addJob (&a));
        }

        if (c.deleteB)
            b.reset();

        pool.startThread();
        const auto expectedRuns = (int) std::string (c.expected).size();
        ASSERT_TRUE (waitUntil ("every entry to run", [&] { return totalRuns.load() == expectedRuns; }));
        pool.stop (5000);

        EXPECT_EQ (joined (log), c.expected);
    }
}

TEST (SampleThreadPool, AFullQueueRefusesTheJobAndClearsItsMark)
{
    std::vector<std::string> log;
    std::atomic<int> totalRuns { 0 };
    SampleThreadPool pool;   // not started: nothing leaves the queue
    LoggingJob filler ("F", log, totalRuns), late ("L", log, totalRuns);

    for (int i = 0; i < SampleThreadPool::queueCapacity; ++i)
        ASSERT_TRUE (pool.addJob (&filler)) << "entry " << i;

    EXPECT_FALSE (pool.addJob (&late));
    EXPECT_FALSE (late.isQueued()) << "a refused job must not look pending";
    EXPECT_EQ (pool.getNumRefusedJobs(), 1);

    // Room again once entries have left: the owner's next request gets through.
    pool.clearPendingJobs();
    EXPECT_TRUE (pool.addJob (&late));
    EXPECT_TRUE (late.isQueued());
}

TEST (SampleThreadPool, AThrowingJobIsDroppedAndTheThreadGoesOn)
{
    std::vector<std::string> log;
    std::atomic<int> totalRuns { 0 };
    SampleThreadPool pool;
    ThrowingJob thrower;
    LoggingJob after ("After", log, totalRuns);

    pool.addJob (&thrower);
    pool.addJob (&after);
    pool.startThread();

    ASSERT_TRUE (waitUntil ("the job behind the throwing one to run", [&] { return after.runs.load() == 1; }));
    EXPECT_TRUE (pool.isThreadRunning());
    EXPECT_FALSE (thrower.isQueued());
    EXPECT_FALSE (thrower.isRunning());
    EXPECT_EQ (pool.getNumFailedJobs(), 1);
    EXPECT_EQ (pool.getLastJobError(), "Thrower: disk gone");
    pool.stop (5000);
}

TEST (SampleThreadPool, StoppingTellsTheRunningJobBeforeWaiting)
{
    // A job that runs until it is told to stop. Told only after the wait, it would be killed
    // with the thread when the time-out passes.
    struct LongJob : public SampleThreadPool::Job
    {
        LongJob() : Job ("Long") {}

        JobStatus run() override
        {
            started.store (true);
            while (! shouldStop())
                juce::Thread::sleep (1);
            sawStop.store (true);
            return jobHasFinished;
        }

        std::atomic<bool> started { false }, sawStop { false };
    };

    LongJob job;
    SampleThreadPool pool;
    pool.addJob (&job);
    pool.startThread();
    ASSERT_TRUE (waitUntil ("the long job to start", [&] { return job.started.load(); }));

    pool.stop (60000);

    EXPECT_TRUE (job.sawStop.load());
    EXPECT_FALSE (pool.isThreadRunning());
    EXPECT_FALSE (job.isRunning());
}

} // namespace kobu::test
