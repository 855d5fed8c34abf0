#include "streaming/loader/SampleThreadPool.h"

#include <exception>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kobu
{

SampleThreadPool::Job::Job (const juce::String& jobName)
    : name (jobName), handle (new Handle (this))
{
    // The pool copies the handle from several threads, the audio thread among them; it is made
    // here, once, so that none of them allocates.
}

SampleThreadPool::Job::~Job()
{
    handle->owner.store (nullptr);
}

void SampleThreadPool::Job::detachFromPool() noexcept
{
    // The loop publishes the job as current before it checks once more that the job lives;
    // after the clear, either it sees the job gone or this sees it running.
    handle->owner.store (nullptr);

    if (auto* pool = currentThread.load())
        while (pool->currentJob.load() == this)
            juce::Thread::sleep (1);
}

//==============================================================================
SampleThreadPool::SampleThreadPool()
    : juce::Thread ("Sample Loading Thread")
{
}

SampleThreadPool::~SampleThreadPool()
{
    stop (5000);

    Job::HandlePtr entry;

    while (queue.pop (entry))
        if (auto* job = entry != nullptr ? entry->owner.load() : nullptr)
            job->numEntries.fetch_sub (1);
}

void SampleThreadPool::stop (int timeoutMilliseconds)
{
    // JUCE kills a thread that outlives the time-out: the running job must be told to stop
    // before the wait begins, not after it.
    signalThreadShouldExit();

    if (auto* job = currentJob.load())
        job->signalJobShouldExit();

    wakeUp();

    // What is left of the time-out after the thread was seen to end goes to stopThread, which
    // kills a thread that is still running then.
    const auto start = juce::Time::getMillisecondCounter();
    endSignal.waitForEnd (*this, timeoutMilliseconds);
    const auto elapsed = (int) (juce::Time::getMillisecondCounter() - start);
    stopThread (timeoutMilliseconds < 0 ? -1 : juce::jmax (0, timeoutMilliseconds - elapsed));
}

bool SampleThreadPool::addJob (Job* job) noexcept
{
    if (job == nullptr)
        return false;

    job->stopRequested.store (false);
    job->currentThread.store (this);
    job->numEntries.fetch_add (1);

    if (! queue.push (job->handle))
    {
        // Left marked, the job would count as pending for good and its owner would never ask
        // again.
        job->numEntries.fetch_sub (1);
        numRefusedJobs.fetch_add (1);
        return false;
    }

    // No wake-up call: waking a sleeping thread is a system call, which the audio thread must
    // not make. The idle thread looks at the queue every millisecond instead.
    return true;
}

void SampleThreadPool::clearPendingJobs()
{
    Job::HandlePtr entry;

    while (queue.pop (entry))
    {
        if (auto* job = entry != nullptr ? entry->owner.load() : nullptr)
        {
            job->numEntries.fetch_sub (1);
            job->stopRequested.store (true);
        }
    }
}

int SampleThreadPool::getNumWaitingJobs() const
{
    return static_cast<int> (queue.size());
}

juce::String SampleThreadPool::getLastJobError() const
{
    const juce::ScopedLock sl (errorLock);
    return lastJobError;
}

//==============================================================================
void SampleThreadPool::wakeUp() noexcept
{
    wakeCounter.fetch_add (1);

    if (sleeping.load())
        syscall (SYS_futex, reinterpret_cast<uint32_t*> (&wakeCounter), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void SampleThreadPool::sleepUntilWoken (uint32_t seenCounter)
{
    sleeping.store (true);

    // A wake-up between the caller's look at the queue and here has moved the counter on: the
    // futex returns at once.
    timespec timeout { 0, idlePollMilliseconds * 1000 * 1000 };
    syscall (SYS_futex, reinterpret_cast<uint32_t*> (&wakeCounter), FUTEX_WAIT_PRIVATE, seenCounter, &timeout, nullptr, 0);

    sleeping.store (false);
}

void SampleThreadPool::run()
{
    const ThreadEndSignal::ScopedRun running (endSignal);

    while (! threadShouldExit())
    {
        const auto seen = wakeCounter.load();
        Job::HandlePtr entry;

        if (! queue.pop (entry))
        {
            sleepUntilWoken (seen);
            continue;
        }

        if (auto* job = entry != nullptr ? entry->owner.load() : nullptr)
        {
            currentJob.store (job);

            // See Job::detachFromPool(): a job that is being destroyed is not run.
            if (entry->owner.load() == nullptr)
                currentJob.store (nullptr);
            else
                runOneJob (*job);
        }
    }
}

void SampleThreadPool::runOneJob (Job& job)
{
    // stop() reads currentJob after asking the thread to exit; one of the two sees the other.
    if (threadShouldExit())
    {
        job.signalJobShouldExit();
        job.numEntries.fetch_sub (1);
        currentJob.store (nullptr);
        return;
    }

    job.running.store (true);

    auto status = Job::jobHasFinished;

    try
    {
        status = job.run();
    }
    catch (const std::exception& e)
    {
        noteFailure (job, e.what());
    }
    catch (...)
    {
        noteFailure (job, "unknown exception");
    }

    job.running.store (false);

    if (status == Job::jobNeedsRunningAgain && ! threadShouldExit())
    {
        // At the back: every job queued meanwhile runs first.
        if (! queue.push (job.handle))
        {
            job.numEntries.fetch_sub (1);
            numRefusedJobs.fetch_add (1);
        }
    }
    else
    {
        job.numEntries.fetch_sub (1);
    }

    currentJob.store (nullptr);
}

void SampleThreadPool::noteFailure (Job& job, const juce::String& message)
{
    numFailedJobs.fetch_add (1);

    const juce::ScopedLock sl (errorLock);
    lastJobError = job.getName() + ": " + message;
}

} // namespace kobu
