#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>

namespace kobu
{

//==============================================================================
/** A message-thread timer that can be suspended without losing its interval.

    While the timer is suspended, startTimer() and stopTimer() only remember the request;
    resuming starts the timer again with the last interval that was asked for, or leaves it
    stopped when the last request was a stop. This lets a whole group of timers be paused and
    resumed as one.

    The requests and the suspension may come from different threads (a script that starts or
    stops its timer while it compiles on the script thread, the host's suspension on the message
    thread): one lock orders them, so that the timer always ends in the state that the last of
    them asks for. The callback itself runs on the message thread without that lock.
*/
class SuspendableTimer
{
public:
    /** An object with timers of its own that follow the host's suspension of the interface
        (a module with a script interface, a sampler): while no editor is open the plug-in
        tells every such module of its tree to suspend them, and to resume them when an editor
        opens. Message thread.
    */
    class Manager
    {
    public:
        virtual ~Manager() = default;

        /** Suspends (true) or resumes (false) the object's timers. */
        virtual void suspendStateChanged (bool shouldBeSuspended) = 0;
    };

    SuspendableTimer();
    virtual ~SuspendableTimer();

    /** Called on the message thread at the timer's interval. */
    virtual void timerCallback() = 0;

    /** Starts (or restarts) the timer with the interval in milliseconds; when suspended, the
        interval is remembered for the resume.
    */
    void startTimer (int intervalMilliseconds);

    /** Stops the timer; when suspended, the stop is remembered for the resume. */
    void stopTimer();

    /** Suspends or resumes the timer. Nothing happens when the state does not change. */
    void suspendTimer (bool shouldBeSuspended);

    /** Suspends or resumes the timer as the flag says, read while the timer's lock is held: of
        any number of such calls from different threads, the last one applies the flag as it
        is then, so that a timer that joins a group just as the group's flag flips still ends
        in the group's state.
    */
    void followSuspension (const std::atomic<bool>& shouldBeSuspended);

    bool isSuspended() const noexcept             { return suspended.load(); }

    /** The interval of the last start request, or -1 when the last request was a stop. */
    int getTimerInterval() const noexcept         { return lastInterval.load(); }

    /** True when the timer has been started and is not suspended. */
    bool isTimerRunning() const noexcept          { return internalTimer.isTimerRunning(); }

private:
    struct Internal : public juce::Timer
    {
        explicit Internal (SuspendableTimer& o) : owner (o) {}
        void timerCallback() override             { owner.timerCallback(); }

        SuspendableTimer& owner;
    };

    Internal internalTimer;
    juce::CriticalSection requestLock;
    std::atomic<bool> suspended { false };
    std::atomic<int> lastInterval { -1 };

    JUCE_DECLARE_NON_COPYABLE (SuspendableTimer)
};

} // namespace kobu
