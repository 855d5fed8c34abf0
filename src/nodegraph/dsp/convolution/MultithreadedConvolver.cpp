/*
 * Hands the tail stage of a convolver to a worker thread and lets that thread free convolvers. The
 * processing thread raises busy and queues a counted reference; the worker computes the tail,
 * clears busy and drops the reference, and the processing thread spins on busy before it uses the
 * result. Convolvers to be freed take a second path, a list under a spin lock that the worker
 * empties after each round of jobs. Convolvers hold only a plain pointer to their worker and use
 * it when destroyed, so the worker must outlive them.
 */
#include "nodegraph/dsp/convolution/MultithreadedConvolver.h"

#include "update/ReadWriteSpinLock.h"

namespace kobu
{

//==============================================================================
MultithreadedConvolver::BackgroundThread::BackgroundThread()
    : juce::Thread ("Convolution Background Thread")
{
    // releaseLaterWithoutFreeing() accepts only what fits the capacity, so this gives it places
    // before any call to reserveReleasePlaces().
    releaseList.reserve (8);
}

MultithreadedConvolver::BackgroundThread::~BackgroundThread()
{
    releaseWaiting();
    stopThread (1000);

    // Queued jobs are dropped without being computed.
    jobs.clear();
    // Catches whatever joined the list while the thread was stopping.
    releaseWaiting();
}

void MultithreadedConvolver::BackgroundThread::run()
{
    while (! threadShouldExit())
    {
        // Raised before the first pop, so waitUntilOutsideJobLoop() cannot return while a job is
        // in hand.
        const auto wasInside = insideJobLoop.exchange (true);
        Ptr job;

        while (jobs.pop (job))
        {
            if (threadShouldExit())
            {
                job = nullptr;
                break;
            }

            job->doBackgroundProcessing();
            // Cleared after the result is written and while the reference still keeps the
            // convolver alive; dropping that reference may destroy it, here on the worker.
            job->busy.exchange (0);
            job = nullptr;
        }

        insideJobLoop.store (wasInside);
        releaseWaiting();

        // notify() ends this wait early; a queued job does not, and is found when the interval is
        // over.
        wait (getNumUsers() > 0 ? jobPollMilliseconds : idlePollMilliseconds);
    }
}

bool MultithreadedConvolver::BackgroundThread::addJob (MultithreadedConvolver* c) noexcept
{
    // Found at the thread's next look: no wake from the audio thread.
    return jobs.push (Ptr (c));
}

void MultithreadedConvolver::BackgroundThread::releaseWaiting()
{
    // Taken out a few at a time and freed outside the lock; the list keeps its storage for
    // the audio thread's appends.
    for (;;)
    {
        // Declared outside the locked scope, so the references are dropped at the end of each pass
        // with the lock released. 40 waiting convolvers go as 16, 16 and 8.
        Ptr taken[16];
        int numTaken = 0;

        {
            const juce::SpinLock::ScopedLockType sl (releaseLock);

            while (! releaseList.empty() && numTaken < 16)
            {
                taken[numTaken++] = std::move (releaseList.back());
                releaseList.pop_back();
            }
        }

        if (numTaken == 0)
            return;
    }
}

void MultithreadedConvolver::BackgroundThread::releaseLater (Ptr convolver)
{
    if (convolver == nullptr)
        return;

    {
        const juce::SpinLock::ScopedLockType sl (releaseLock);
        releaseList.push_back (std::move (convolver));
    }

    // With no thread to empty the list, the caller does it.
    if (! isThreadRunning() && ! insideJobLoop.load())
        releaseWaiting();
    else
        notify();
}

bool MultithreadedConvolver::BackgroundThread::releaseLaterWithoutFreeing (Ptr& convolver) noexcept
{
    if (convolver == nullptr)
        return true;

    {
        const juce::SpinLock::ScopedLockType sl (releaseLock);

        // Appending at full capacity would allocate. The caller's reference is left as it was, so
        // it can try again later.
        if (releaseList.size() >= releaseList.capacity())
            return false;

        releaseList.push_back (convolver);
    }

    convolver = nullptr;   // the list holds a reference, so this frees nothing
    return true;
}

void MultithreadedConvolver::BackgroundThread::reserveReleasePlaces (int numMore)
{
    // Grown outside the lock: the audio thread never waits for an allocation.
    std::vector<Ptr> bigger;

    for (;;)
    {
        size_t needed = 0;

        {
            const juce::SpinLock::ScopedLockType sl (releaseLock);
            needed = releaseList.size() + (size_t) numMore;

            if (releaseList.capacity() >= needed)
                return;

            // Checked again under the lock, since the list may have grown meanwhile. With 5
            // waiting, a capacity of 8 and 10 more wanted, the first pass reserves 15 + 8 = 23
            // places and the second moves the 5 across and swaps.
            if (bigger.capacity() >= needed)
            {
                for (auto& c : releaseList)
                    bigger.push_back (std::move (c));

                releaseList.swap (bigger);
                break;
            }
        }

        bigger.reserve (needed + 8);
    }
}

void MultithreadedConvolver::BackgroundThread::startIfNotRunning()
{
    if (! isThreadRunning())
        startThread (juce::Thread::Priority::highest);   // the old scale's 10
}

void MultithreadedConvolver::BackgroundThread::waitUntilOutsideJobLoop() const
{
    // Asks without creating a message manager, so a program that has none simply spins.
    const bool mayWait = juce::MessageManager::getInstanceWithoutCreating() != nullptr
                       && juce::MessageManager::getInstanceWithoutCreating()->isThisTheMessageThread();

    while (insideJobLoop.load())
    {
        if (mayWait)
            juce::Thread::sleep (10);
        else
            ReadWriteSpinLock::pause();
    }
}

int MultithreadedConvolver::BackgroundThread::getNumWaitingForRelease() const
{
    const juce::SpinLock::ScopedLockType sl (releaseLock);
    return (int) releaseList.size();
}

//==============================================================================
MultithreadedConvolver::MultithreadedConvolver (int fftTypeCode, BackgroundThread* workerToUse)
    : fftType (fftTypeCode)
{
    numInstances.fetch_add (1);
    setBackgroundThread (workerToUse);
}

MultithreadedConvolver::~MultithreadedConvolver()
{
    if (worker != nullptr)
        worker->removeUser();

    numInstances.fetch_sub (1);
}

void MultithreadedConvolver::setBackgroundThread (BackgroundThread* newWorker)
{
    // Attaching the same worker again must not count this convolver twice, as the count sets how
    // often the worker polls.
    if (newWorker == worker)
        return;

    if (worker != nullptr)
        worker->removeUser();

    worker = newWorker;

    if (worker != nullptr)
    {
        worker->addUser();
        worker->startIfNotRunning();
    }
}

void MultithreadedConvolver::startBackgroundProcessing()
{
    // Without a worker the tail is spread over the processing calls of the next tail block.
    if (worker == nullptr)
    {
        TwoStageFFTConvolver::startBackgroundProcessing();
        return;
    }

    // Raised before the push: a fast worker could otherwise clear it first, and the late 1 would
    // keep the next wait spinning for good.
    busy.exchange (1);

    // A full queue drops the job: the tail is then computed here, at once.
    if (worker->addJob (this))
        return;

    doBackgroundProcessing();
    busy.exchange (0);
}

void MultithreadedConvolver::waitForBackgroundProcessing()
{
    // The base class's wait runs with or without a worker; busy is raised only for a worker, so
    // without one the loop below ends at once.
    TwoStageFFTConvolver::waitForBackgroundProcessing();

    while (busy.load() != 0)
        ReadWriteSpinLock::pause();
}

} // namespace kobu
