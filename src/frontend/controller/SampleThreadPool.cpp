#include "frontend/controller/SampleThreadPool.h"

namespace kobu
{

SampleThreadPool::Job::Job (const juce::String& jobName)
    : name (jobName)
{
    // The pool takes weak references from several threads; the shared pointer is made here,
    // once, instead of by the first of them.
    juce::WeakReference<Job> makeMaster (this);
    juce::ignoreUnused (makeMaster);
}

SampleThreadPool::Job::~Job()
{
    masterReference.clear();
}

//==============================================================================
SampleThreadPool::SampleThreadPool()
    : juce::Thread ("Sample Loading Thread")
{
    waitingJobs.ensureStorageAllocated (initialQueueCapacity);
}

SampleThreadPool::~SampleThreadPool()
{
    stopThread (5000);
}

void SampleThreadPool::addJob (Job* job)
{
    if (job == nullptr)
        return;

    job->stopRequested.store (false);
    job->queued.store (true);

    {
        const juce::ScopedLock sl (queueLock);
        waitingJobs.add (job);
    }

    notify();
}

void SampleThreadPool::clearPendingJobs()
{
    const juce::ScopedLock sl (queueLock);

    for (auto& ref : waitingJobs)
    {
        if (auto* job = ref.get())
        {
            job->queued.store (false);
            job->stopRequested.store (true);
        }
    }

    waitingJobs.clearQuick();
}

int SampleThreadPool::getNumWaitingJobs() const
{
    const juce::ScopedLock sl (queueLock);
    return waitingJobs.size();
}

void SampleThreadPool::run()
{
    while (! threadShouldExit())
    {
        juce::WeakReference<Job> next;
        bool found = false;

        {
            const juce::ScopedLock sl (queueLock);

            if (! waitingJobs.isEmpty())
            {
                next = waitingJobs.getReference (0);
                waitingJobs.remove (0);
                found = true;
            }
        }

        if (! found)
        {
            wait (500);
            continue;
        }

        auto* job = next.get();

        if (job == nullptr)
            continue;

        job->running.store (true);
        const auto status = job->run();
        job->running.store (false);

        if (status == Job::jobNeedsRunningAgain && ! threadShouldExit())
        {
            const juce::ScopedLock sl (queueLock);
            waitingJobs.add (job);
        }
        else
        {
            job->queued.store (false);
        }
    }
}

} // namespace kobu
