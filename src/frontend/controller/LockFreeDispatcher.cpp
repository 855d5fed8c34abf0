/*
 * Runs jobs on the message thread, either directly from callOnMessageThread() or later from the
 * timer, which empties the queue that other threads push into. Both paths ask canRunJobs() first,
 * so work is held back while the voices are killed. The timer pass also drops the object handed to
 * releaseOnMessageThread(). Preset-load listeners are a separate, unlocked list for the message
 * thread.
 */
#include "frontend/controller/LockFreeDispatcher.h"

#include "frontend/controller/MainController.h"

namespace kobu
{

LockFreeDispatcher::LockFreeDispatcher (MainController& o)
    : owner (o)
{
    juce::ignoreUnused (owner);
    startTimer (30);
}

LockFreeDispatcher::~LockFreeDispatcher()
{
    clearQueueWithoutCalling();
    // Swaps in an empty value, so an object still waiting for the next pass is let go now.
    releaseOnMessageThread ({});
    stopTimer();
    masterReference.clear();
}

bool LockFreeDispatcher::canRunJobs() const noexcept
{
    const auto& killState = owner.getKillStateHandler();

    // Before the first block, during a host state restore and once the engine has shut down
    // no voice sounds, so interface work cannot overlap a heavy background operation.
    if (! killState.isAudioRunning())
        return true;

    const auto state = killState.getState();
    // KillingVoices does not hold jobs back; only the fully killed state and the shutdown do.
    return state != KillStateHandler::VoicesKilled && state != KillStateHandler::ShuttingDown;
}

void LockFreeDispatcher::releaseOnMessageThread (juce::var objectToRelease)
{
    {
        const juce::SpinLock::ScopedLockType sl (deferredReleaseLock);
        std::swap (deferredRelease, objectToRelease);
    }

    // An object that was still waiting is replaced; it goes here, outside the lock.
}

void LockFreeDispatcher::addPresetLoadListener (PresetLoadListener* listener)
{
    if (listener == nullptr)
        return;

    bool alreadyThere = false;

    for (auto& l : presetLoadListeners)
        alreadyThere = alreadyThere || l.get() == listener;

    if (! alreadyThere)
        presetLoadListeners.add (listener);

    // Also reached for a listener that was already registered: adding it twice keeps one entry but
    // notifies it again.
    listener->newKobuPresetLoaded();
}

void LockFreeDispatcher::removePresetLoadListener (PresetLoadListener* listener)
{
    // Runs backwards, so a removal shifts only entries that were already looked at.
    for (int i = presetLoadListeners.size(); --i >= 0;)
    {
        auto* l = presetLoadListeners.getReference (i).get();

        if (listener != nullptr ? l == listener : l == nullptr)
            presetLoadListeners.remove (i);
    }
}

void LockFreeDispatcher::sendPresetLoadNotifications()
{
    // A listener may remove itself (or others) from its notification.
    for (int i = 0; i < presetLoadListeners.size(); ++i)
        if (auto* l = presetLoadListeners.getReference (i).get())
            l->newKobuPresetLoaded();
}

void LockFreeDispatcher::callOnMessageThread (Dispatchable* target, const Dispatchable::Function& f)
{
    // A job that runs here overtakes jobs that other threads queued earlier.
    if (canRunJobs() && EngineLocks::isMessageThread())
    {
        Dispatchable::Status status;

        try
        {
            status = f (target);
        }
        catch (const AbortSignal&)
        {
            status = Dispatchable::Status::abortDispatch;
        }

        if (status == Dispatchable::Status::done)
            return;
    }

    pendingJobs.push (Job { Dispatchable::Status::notRun, target, f });
}

void LockFreeDispatcher::timerCallback()
{
    // Queue and deferred object both stay as they are until a later tick finds jobs allowed again.
    if (! canRunJobs())
        return;

    using RS = MultithreadedQueueHelpers::ReturnStatus;

    pendingJobs.callForEachElement ([] (Job& job)
    {
        auto* target = job.target.get();

        if (target == nullptr)
        {
            // Counts as done, so the pass goes on with the next job.
            job.status = Dispatchable::Status::done;
            return RS::ok;
        }

        try
        {
            job.status = job.function (target);
        }
        catch (const AbortSignal&)
        {
            job.status = Dispatchable::Status::abortDispatch;
        }

        // Only abortDispatch ends the pass; after any other status the next job still runs.
        return job.status == Dispatchable::Status::abortDispatch ? RS::abortProcessing : RS::ok;
    });

    // An object handed over for release goes now, on the message thread.
    juce::var released;

    {
        const juce::SpinLock::ScopedLockType sl (deferredReleaseLock);
        // Only the swap happens under the lock. The object is destroyed when this function
        // returns, so a destructor that calls releaseOnMessageThread() does not meet the
        // non-reentrant spin lock held by its own thread.
        std::swap (released, deferredRelease);
    }
}

void LockFreeDispatcher::clearQueueWithoutCalling()
{
    pendingJobs.callForEachElement ([] (Job& job)
    {
        job.status = Dispatchable::Status::cancelled;
        // Returning ok for each job carries the pass through the whole queue; the job functions
        // are never called.
        return MultithreadedQueueHelpers::ReturnStatus::ok;
    });
}

} // namespace kobu
