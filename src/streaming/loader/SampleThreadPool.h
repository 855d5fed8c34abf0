#pragma once

#include "update/LockfreeQueue.h"
#include "update/threading/ThreadEndSignal.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace kobu
{

/** The engine's background thread for loading work, named "Sample Loading Thread".

    It runs jobs one after the other in the order they were added. A job that asks to run again
    goes back to the end of the queue. While the queue is empty the thread looks at it again
    every millisecond: adding a job wakes nobody, because waking a sleeping thread takes a
    system call, which the audio thread (the main source of jobs) must not make.

    The pool does not own its jobs; it keeps them by weak reference, and a job deleted while it
    waits is skipped. A job must not be deleted while it runs: owners stop the thread first.

    addJob() is called from the audio thread (streaming requests of voices) as well as from the
    loading thread itself and from other threads at the same time. It takes no lock and makes no
    allocation and no system call: the queue is a preallocated lock-free ring of `queueCapacity` entries. When the
    ring is full the job is not queued, it does not count as queued for it, and addJob() returns
    false, so that the caller can ask again later instead of waiting for a run that never comes.

    A job that throws does not end the thread: the exception is caught, counted and kept as the
    pool's last error, and the job is dropped as if it had finished.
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

        /** True while an entry of the job waits in the queue or runs. A job added twice stays
            queued until both entries have run.
        */
        bool isQueued() const noexcept                  { return numEntries.load() > 0; }
        bool isRunning() const noexcept                 { return running.load(); }

    protected:
        /** Call first in the destructor of a job that may still be queued or running: no
            waiting entry runs it any more, and a run in progress is waited for. The pool the job
            was last added to must still exist.
        */
        void detachFromPool() noexcept;

    private:
        friend class SampleThreadPool;

        /** What the queue holds of a job: a counted handle whose pointer the job clears,
            atomically, when it leaves. A queued entry outlives its job safely and reads null.
        */
        struct Handle : public juce::ReferenceCountedObject
        {
            explicit Handle (Job* j) noexcept : owner (j) {}
            std::atomic<Job*> owner;
        };

        using HandlePtr = juce::ReferenceCountedObjectPtr<Handle>;

        const juce::String name;
        const HandlePtr handle;
        std::atomic<SampleThreadPool*> currentThread { nullptr };
        std::atomic<int> numEntries { 0 };
        std::atomic<bool> running { false };
        std::atomic<bool> stopRequested { false };

        JUCE_DECLARE_NON_COPYABLE (Job)
    };

    /** How long the idle thread sleeps before it looks at the queue again. */
    static constexpr int idlePollMilliseconds = 1;

    /** The number of entries the queue holds at most. */
    static constexpr int queueCapacity = 8192;

    /** Builds the pool; its thread is started by the owner. */
    SampleThreadPool();

    /** Stops the thread (see stop()). */
    ~SampleThreadPool() override;

    /** Marks the job as queued and appends it; the thread takes it up within a millisecond.
        A job that asked to stop earlier may run again: its stop flag is cleared.

        Safe on the audio thread and from several threads at once. Returns false, with the
        job not counted as queued, when the queue is full (or the job is null).
    */
    bool addJob (Job* job) noexcept;

    /** Ends the thread: asks it to exit and the running job (if any) to stop, both before
        waiting, then waits for the loop to end for up to the time-out.
    */
    void stop (int timeoutMilliseconds);

    /** Wakes the thread if it sleeps, so that it looks at its queue at once. Not for the audio
        thread: it may make a system call (a futex wake, which never blocks).
    */
    void wakeUp() noexcept;

    /** Takes every job that waits in the queue out of it without running it: each one's
        entry no longer counts as queued and the job's stop flag is set.
    */
    void clearPendingJobs();

    /** The number of jobs waiting (not the one running). */
    int getNumWaitingJobs() const;

    /** The number of addJob() calls refused because the queue was full. */
    int getNumRefusedJobs() const noexcept          { return numRefusedJobs.load(); }

    /** The number of runs that ended with an exception. */
    int getNumFailedJobs() const noexcept           { return numFailedJobs.load(); }

    /** The job name and message of the last run that threw, or an empty string. */
    juce::String getLastJobError() const;

    void run() override;

private:
    void runOneJob (Job& job);
    void noteFailure (Job& job, const juce::String& message);
    void sleepUntilWoken (uint32_t seenCounter);

    LockfreeQueue<Job::HandlePtr> queue { static_cast<size_t> (queueCapacity) };
    std::atomic<Job*> currentJob { nullptr };
    std::atomic<int> numRefusedJobs { 0 }, numFailedJobs { 0 };

    // A futex word: moved on by wakeUp(); the idle thread sleeps on it between looks.
    std::atomic<uint32_t> wakeCounter { 0 };
    std::atomic<bool> sleeping { false };

    // stop() waits for this instead of looking every 2 ms whether the thread has ended.
    ThreadEndSignal endSignal;

    juce::CriticalSection errorLock;
    juce::String lastJobError;

    JUCE_DECLARE_NON_COPYABLE (SampleThreadPool)
};

} // namespace kobu
