#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** Tells the owner of a juce::Thread that the thread's run() has returned, so that stopping
    the thread waits for that signal instead of juce::Thread::waitForThreadToExit(), which looks
    again every 2 ms. Every instance that goes stops its threads: a host that opens and closes
    instances in turn waited those milliseconds for each of them.

    run() holds a ScopedRun for its whole body. The owner asks the thread to exit, wakes it and
    then calls waitForEnd(), which returns once JUCE has closed the thread; a thread that does
    not end in time is left to the caller (JUCE's stopThread kills it), as before.

    @code
    void run() override
    {
        const ThreadEndSignal::ScopedRun running (endSignal);
        ...
    }
    @endcode
*/
class ThreadEndSignal
{
public:
    ThreadEndSignal() = default;

    /** Held by run() for its whole body: the signal is given when run() returns, after its
        other locals are gone.
    */
    class ScopedRun
    {
    public:
        explicit ScopedRun (ThreadEndSignal& s) noexcept;
        ~ScopedRun();

    private:
        ThreadEndSignal& signal;

        JUCE_DECLARE_NON_COPYABLE (ScopedRun)
    };

    /** Waits until the thread's run() has returned and JUCE has closed the thread, for at most
        the time-out (-1: no limit). True when the thread is no longer running.
    */
    bool waitForEnd (juce::Thread& thread, int timeoutMilliseconds);

private:
    juce::WaitableEvent ended { true };

    JUCE_DECLARE_NON_COPYABLE (ThreadEndSignal)
};

} // namespace kobu
