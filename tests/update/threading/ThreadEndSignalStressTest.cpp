// The signal that a thread's run() has ended, which an owner waits for in place of JUCE's
// waitForThreadToExit: the thread is closed and run()'s locals are gone when the wait returns,
// a thread that does not end in time is reported, and threads started and stopped in turn,
// asked while they sleep, work or have not begun, end every time. Runs again under
// ThreadSanitizer.

#include "update/threading/ThreadEndSignal.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kobu
{

namespace
{
    /** A thread that works in steps until asked to exit (or, when told to, keeps on until it is
        let go), and notes when its run()'s locals are gone.
    */
    class EndSignalTestThread : public juce::Thread
    {
    public:
        EndSignalTestThread() : juce::Thread ("ThreadEndSignal test") {}
        ~EndSignalTestThread() override { stopThread (10000); }

        void run() override
        {
            const ThreadEndSignal::ScopedRun running (endSignal);
            const juce::ScopeGuard noteLocalsGone { [this] { localsGone.store (true); } };

            localsGone.store (false);
            started.signal();

            while (! threadShouldExit() || holdOn.load())
                wakeUp.wait (stepMilliseconds.load());
        }

        /** Asks the thread to exit, wakes it and waits for its end. */
        bool stop (int timeoutMilliseconds)
        {
            signalThreadShouldExit();
            wakeUp.signal();
            return endSignal.waitForEnd (*this, timeoutMilliseconds);
        }

        ThreadEndSignal endSignal;
        juce::WaitableEvent started, wakeUp;
        std::atomic<bool> localsGone { false }, holdOn { false };
        std::atomic<int> stepMilliseconds { 1 };
    };
} // namespace

TEST (ThreadEndSignalStress, TheWaitReturnsOnceTheThreadIsClosedAndItsRunLocalsAreGone)
{
    struct Case
    {
        const char* description;
        int stepMilliseconds;
        bool waitForStart;
    };

    const Case cases[] = {
        { "asked while it sleeps between steps", 1000, true },
        { "asked while it takes short steps", 0, true },
        { "asked before its run() began", 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);

        for (int round = 0; round < 50; ++round)
        {
            EndSignalTestThread thread;
            thread.stepMilliseconds.store (c.stepMilliseconds);
            ASSERT_TRUE (thread.startThread());

            if (c.waitForStart)
            {
                ASSERT_TRUE (thread.started.wait (10000));
            }

            ASSERT_TRUE (thread.stop (-1));
            EXPECT_FALSE (thread.isThreadRunning());

            if (c.waitForStart)
            {
                EXPECT_TRUE (thread.localsGone.load());
            }
        }
    }
}

TEST (ThreadEndSignalStress, AThreadThatIsNotRunningIsNotWaitedFor)
{
    EndSignalTestThread neverStarted;
    EXPECT_TRUE (neverStarted.endSignal.waitForEnd (neverStarted, -1));

    EndSignalTestThread ended;
    ASSERT_TRUE (ended.startThread());
    ASSERT_TRUE (ended.stop (-1));
    EXPECT_TRUE (ended.endSignal.waitForEnd (ended, 0)) << "a second wait returns at once";
}

TEST (ThreadEndSignalStress, AThreadThatDoesNotEndInTimeIsReportedAndCanBeWaitedForAgain)
{
    EndSignalTestThread thread;
    thread.holdOn.store (true);
    ASSERT_TRUE (thread.startThread());
    ASSERT_TRUE (thread.started.wait (10000));

    EXPECT_FALSE (thread.stop (20));
    EXPECT_TRUE (thread.isThreadRunning());

    thread.holdOn.store (false);
    thread.wakeUp.signal();
    EXPECT_TRUE (thread.endSignal.waitForEnd (thread, 10000));
    EXPECT_FALSE (thread.isThreadRunning());
    EXPECT_TRUE (thread.localsGone.load());
}

TEST (ThreadEndSignalStress, OneThreadStartedAndStoppedManyTimesEndsEachTime)
{
    EndSignalTestThread thread;
    thread.stepMilliseconds.store (0);

    for (int round = 0; round < 200; ++round)
    {
        ASSERT_TRUE (thread.startThread()) << round;
        ASSERT_TRUE (thread.started.wait (10000)) << round;
        ASSERT_TRUE (thread.stop (10000)) << round;
        ASSERT_FALSE (thread.isThreadRunning()) << round;
        ASSERT_TRUE (thread.localsGone.load()) << round;
    }
}

} // namespace kobu
