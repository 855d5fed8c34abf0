#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include "update/Dispatchable.h"
#include "frontend/controller/MultithreadedQueue.h"

namespace kobu
{

class MainController;

/** Runs short jobs on the message thread, from any thread.

    A job is a target object and a function of it. Called on the message thread, the job
    runs at once (and is queued again for the next pass when it reports anything but
    done); from any other thread it is pushed into a lock-free queue that a 30 ms timer on
    the message thread works through. A job whose target has been deleted meanwhile is
    dropped without running.
*/
class LockFreeDispatcher : private juce::Timer
{
public:
    /** A job function may throw this to end the current pass over the queue. */
    struct AbortSignal {};

    /** Told on the message thread after a module tree has been loaded. Held by weak
        reference.
    */
    class PresetLoadListener
    {
    public:
        virtual ~PresetLoadListener()               { masterReference.clear(); }

        /** A new module tree is in place. */
        virtual void newKobuPresetLoaded() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (PresetLoadListener)
    };

    explicit LockFreeDispatcher (MainController& owner);
    ~LockFreeDispatcher() override;

    /** Runs the job at once on the message thread, or queues it; never waits. */
    void callOnMessageThread (Dispatchable* target, const Dispatchable::Function& f);

    /** One pass over the queue (the timer's callback, on the message thread). */
    void timerCallback() override;

    /** Empties the queue without running any job. */
    void clearQueueWithoutCalling();

    /** True when jobs may run now: always, except while audio is active and the voices
        are held killed for background work, or the instance is shutting down.
    */
    bool canRunJobs() const noexcept;

    /** Keeps a reference-counted object until the end of the next pass over the queue, so
        that its last reference goes on the message thread. Any thread.
    */
    void releaseOnMessageThread (juce::var objectToRelease);

    //==============================================================================
    /** Registers a listener once and calls its notification at once. Message thread. */
    void addPresetLoadListener (PresetLoadListener* listener);

    /** Removes every entry of the listener; with null, every entry whose listener is
        gone. Message thread.
    */
    void removePresetLoadListener (PresetLoadListener* listener);

    /** Calls every live preset-load listener, in the order of registration. */
    void sendPresetLoadNotifications();

    int getNumPresetLoadListeners() const noexcept  { return presetLoadListeners.size(); }

private:
    struct Job
    {
        Dispatchable::Status status = Dispatchable::Status::notRun;
        juce::WeakReference<Dispatchable> target;
        Dispatchable::Function function;
    };

    MainController& owner;

    juce::SpinLock deferredReleaseLock;
    juce::var deferredRelease;
    juce::Array<juce::WeakReference<PresetLoadListener>> presetLoadListeners;
    MultithreadedQueue<Job> pendingJobs { 1024 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (LockFreeDispatcher)
    JUCE_DECLARE_NON_COPYABLE (LockFreeDispatcher)
};

} // namespace kobu
