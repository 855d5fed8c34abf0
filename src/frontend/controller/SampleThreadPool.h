#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace kobu
{

/** The engine's background thread for loading work, named "Sample Loading Thread".

    It runs jobs one after the other in the order they were added. A job that asks to run again
    goes back to the end of the queue. While the queue is empty the thread sleeps until a job is
    added (or at most 500 ms, then it looks again).

    The pool does not own its jobs; it keeps them by weak reference, and a job deleted while it
    waits is skipped. A job must not be deleted while it runs: owners stop the thread first.
*/
class SampleThreadPool : public juce::Thread
{
public:
    /** A piece of work for the pool. */
    class Job
    {
    public:
        /** What run() tells the pool. */
        enum JobStatus
        {
            jobHasFinished = 0,        ///< the pool forgets the job
            jobNeedsRunningAgain = 1   ///< the pool queues the job again
        };

        explicit Job (const juce::String& name);
        virtual ~Job();

        /** Does the work on the pool's thread. */
        virtual JobStatus run() = 0;

        const juce::String& getName() const noexcept    { return name; }

        /** Asks the job to end early; long jobs check shouldStop() and return. */
        void signalJobShouldExit() noexcept             { stopRequested.store (true); }
        bool shouldStop() const noexcept                { return stopRequested.load(); }

        bool isQueued() const noexcept                  { return queued.load(); }
        bool isRunning() const noexcept                 { return running.load(); }

    private:
        friend class SampleThreadPool;

        const juce::String name;
        std::atomic<bool> queued { false };
        std::atomic<bool> running { false };
        std::atomic<bool> stopRequested { false };

        JUCE_DECLARE_WEAK_REFERENCEABLE (Job)
        JUCE_DECLARE_NON_COPYABLE (Job)
    };

    /** The room reserved for waiting jobs at construction. */
    static constexpr int initialQueueCapacity = 18 * 512;

    /** Builds the pool; its thread is started by the owner. */
    SampleThreadPool();

    /** Stops the thread (the owner should have stopped it already, with its own time-out). */
    ~SampleThreadPool() override;

    /** Marks the job as queued, appends it and wakes the thread. A job that asked to stop
        earlier may run again: its stop flag is cleared.
    */
    void addJob (Job* job);

    /** Takes every job that waits in the queue out of it without running it: each one's
        queued flag is cleared and its stop flag set.
    */
    void clearPendingJobs();

    /** The number of jobs waiting (not the one running). */
    int getNumWaitingJobs() const;

    void run() override;

private:
    juce::CriticalSection queueLock;
    juce::Array<juce::WeakReference<Job>> waitingJobs;

    JUCE_DECLARE_NON_COPYABLE (SampleThreadPool)
};

} // namespace kobu
