#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace kobu
{

/** A request that one worker thread stop, shared with the code that runs on it.

    The worker's owner makes the request before it waits for the thread; code that runs long
    on the worker (a script's loops and calls) asks isRequestedOfCurrentThread() at its steps
    and ends there. The same code running on any other thread is not affected. Held by shared
    pointer, so that whoever asks may outlive the worker. Lock-free: the audio thread may ask.
*/
class ThreadStopRequest
{
public:
    /** The thread that the request is for; set when it starts. */
    void setWorker (juce::Thread::ThreadID id) noexcept     { worker.store (id); }

    /** Made once, before the owner waits for the thread; it stays. */
    void request() noexcept                                 { requested.store (true); }

    /** True on the worker once it has been asked to stop. */
    bool isRequestedOfCurrentThread() const noexcept
    {
        return requested.load (std::memory_order_relaxed)
            && worker.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
    }

private:
    std::atomic<bool> requested { false };
    std::atomic<juce::Thread::ThreadID> worker { nullptr };
};

} // namespace kobu
