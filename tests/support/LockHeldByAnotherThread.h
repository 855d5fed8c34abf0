#pragma once

// A lock's write side held by another thread, as a change on the message thread holds it (a
// resize of a pack, new values), for the tests that show that a reader never waits for it.

#include "update/ReadWriteSpinLock.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

namespace kobu::test
{

/** Holds the write side of the lock on a thread of its own from construction until letGo()
    (or the destructor), at most for the time-out: a reader that waits for the lock goes on
    after it, and letGo() then reports that the lock was held until the time-out.

    @code
    LockHeldByAnotherThread held (pack->getDataLock());
    ASSERT_TRUE (held.isHeld());
    render (*synth);
    EXPECT_TRUE (held.letGo()) << "the block waited for the other thread's change";
    @endcode
*/
class LockHeldByAnotherThread
{
public:
    explicit LockHeldByAnotherThread (ReadWriteSpinLock& lock, int timeOutMilliseconds = 20000)
        : holder ([this, &lock, timeOutMilliseconds]
          {
              const ReadWriteSpinLock::ScopedWriteLock sl (lock);
              held.signal();
              heldUntilTimeOut = ! release.wait (timeOutMilliseconds);
          })
    {
        wasHeld = held.wait (timeOutMilliseconds);
    }

    ~LockHeldByAnotherThread()                      { letGo(); }

    /** True once the other thread holds the lock. */
    bool isHeld() const noexcept                    { return wasHeld; }

    /** Lets the lock go and waits for the thread; false when the lock was held until the
        time-out, that is when someone waited for it.
    */
    bool letGo()
    {
        release.signal();

        if (holder.joinable())
            holder.join();

        return ! heldUntilTimeOut.load();
    }

private:
    juce::WaitableEvent held, release;
    std::atomic<bool> heldUntilTimeOut { false };
    bool wasHeld = false;
    std::thread holder;   // last: it starts once the members it uses exist

    JUCE_DECLARE_NON_COPYABLE (LockHeldByAnotherThread)
};

} // namespace kobu::test
