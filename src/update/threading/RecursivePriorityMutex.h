#pragma once

#include <juce_core/juce_core.h>

#include <pthread.h>

#include <atomic>

namespace kobu
{

/** A recursive mutex whose try-lock and release never call the system, with priority
    inheritance among the threads that wait for it.

    The lock has two sides:

    - tryEnter() and the exit() that matches it are a few atomic operations: they never wait,
      never enter the kernel and never touch a system mutex. This is the side of the audio
      thread, which only ever tries the lock.
    - enter() waits. The threads that wait line up at a priority-inheriting system mutex, so
      that while a thread of low priority holds the lock, a thread of higher priority that
      waits lends it its priority instead of being held up by a thread of middle priority. The
      first in line then waits for the holder with short pauses; while it waits, tryEnter()
      fails for every other thread, so the waiter gets the lock as soon as the holder lets go
      (the audio thread keeps it for one block at most).

    The thread that holds it may lock it again by either side; it is free once every lock has
    been matched by an exit().

    The method names follow both JUCE's locks (enter, tryEnter, exit: usable with
    juce::GenericScopedLock) and the standard library's (lock, try_lock, unlock: usable with
    std::lock_guard and std::unique_lock).
*/
class RecursivePriorityMutex
{
public:
    RecursivePriorityMutex();
    ~RecursivePriorityMutex();

    /** Waits until the mutex is free, then locks it. Not for the audio thread. */
    void enter() const noexcept;

    /** Locks the mutex when it is free or held by the calling thread. Never waits and never
        calls the system; fails while another thread waits in enter().
    */
    bool tryEnter() const noexcept;

    /** Releases one lock of the calling thread. The release of a lock that tryEnter() took
        never calls the system.
    */
    void exit() const noexcept;

    void lock() const noexcept      { enter(); }
    bool try_lock() const noexcept  { return tryEnter(); }
    void unlock() const noexcept    { exit(); }

    /** True when the waiting threads really inherit priorities on this system (the queue falls
        back to a plain mutex where the system refuses the protocol).
    */
    bool usesPriorityInheritance() const noexcept { return priorityInheritance; }

    using ScopedLockType    = juce::GenericScopedLock<RecursivePriorityMutex>;
    using ScopedTryLockType = juce::GenericScopedTryLock<RecursivePriorityMutex>;
    using ScopedUnlockType  = juce::GenericScopedUnlock<RecursivePriorityMutex>;

private:
    using ThreadID = juce::Thread::ThreadID;

    bool tryToOwn (ThreadID self) const noexcept;

    // The thread that holds the lock, and (read and written only by that thread) how often it
    // holds it and whether it came through the queue.
    mutable std::atomic<ThreadID> owner { nullptr };
    mutable int depth = 0;
    mutable bool ownerCameThroughQueue = false;

    // The threads in enter(): the first one holds the queue until it releases the lock.
    mutable pthread_mutex_t queue;
    mutable std::atomic<int> numWaiting { 0 };
    bool priorityInheritance = false;

    JUCE_DECLARE_NON_COPYABLE (RecursivePriorityMutex)
};

} // namespace kobu
