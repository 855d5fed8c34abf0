#pragma once

#include <juce_core/juce_core.h>

#include <pthread.h>

namespace kobu
{

/** A recursive mutex with priority inheritance.

    While a thread of low priority holds it, a thread of higher priority that waits for it
    lends its priority to the holder, so that the audio thread, when it must wait, is not held
    up by a thread of middle priority. The thread that holds it may lock it again; it is free
    once every lock has been matched by an unlock.

    The method names follow both JUCE's locks (enter, tryEnter, exit: usable with
    juce::GenericScopedLock) and the standard library's (lock, try_lock, unlock: usable with
    std::lock_guard and std::unique_lock).
*/
class RecursivePriorityMutex
{
public:
    RecursivePriorityMutex();
    ~RecursivePriorityMutex();

    /** Waits until the mutex is free, then locks it. */
    void enter() const noexcept;

    /** Locks the mutex when it is free or held by the calling thread; never waits. */
    bool tryEnter() const noexcept;

    /** Releases one lock of the calling thread. */
    void exit() const noexcept;

    void lock() const noexcept      { enter(); }
    bool try_lock() const noexcept  { return tryEnter(); }
    void unlock() const noexcept    { exit(); }

    /** True when the mutex really inherits priorities on this system (it falls back to a plain
        recursive mutex where the system refuses the protocol).
    */
    bool usesPriorityInheritance() const noexcept { return priorityInheritance; }

    using ScopedLockType    = juce::GenericScopedLock<RecursivePriorityMutex>;
    using ScopedTryLockType = juce::GenericScopedTryLock<RecursivePriorityMutex>;
    using ScopedUnlockType  = juce::GenericScopedUnlock<RecursivePriorityMutex>;

private:
    mutable pthread_mutex_t mutex;
    bool priorityInheritance = false;

    JUCE_DECLARE_NON_COPYABLE (RecursivePriorityMutex)
};

} // namespace kobu
