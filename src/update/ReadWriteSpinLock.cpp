#include "update/ReadWriteSpinLock.h"

#if defined (__x86_64__) || defined (__i386__) || defined (_M_X64) || defined (_M_IX86)
 #include <immintrin.h>
 #define KOBU_SPIN_PAUSE_IS_MM_PAUSE 1
#else
 #include <thread>
#endif

namespace kobu
{

void ReadWriteSpinLock::pause() noexcept
{
   #if KOBU_SPIN_PAUSE_IS_MM_PAUSE
    _mm_pause();
   #else
    std::this_thread::yield();
   #endif
}

bool ReadWriteSpinLock::tryAcquireFlag() noexcept
{
    // Test before exchanging, so that spinning threads only read the shared cache line.
    return flag.load (std::memory_order_relaxed) == 0
        && flag.exchange (1, std::memory_order_acquire) == 0;
}

void ReadWriteSpinLock::releaseFlag() noexcept
{
    flag.store (0, std::memory_order_release);
}

void ReadWriteSpinLock::acquireFlag() noexcept
{
    // Six attempts at once, nine after one pause each, then one attempt every ten pauses.
    for (int i = 0; i < 6; ++i)
        if (tryAcquireFlag())
            return;

    for (int i = 0; i < 9; ++i)
    {
        pause();

        if (tryAcquireFlag())
            return;
    }

    for (;;)
    {
        for (int i = 0; i < 10; ++i)
            pause();

        if (tryAcquireFlag())
            return;
    }
}

void ReadWriteSpinLock::waitForNoReaders() noexcept
{
    // The same back-off as the flag: six tests at once, nine after one pause each, then ten
    // pauses between tests.
    for (int i = 0; i < 6; ++i)
        if (numReaders.load (std::memory_order_acquire) == 0)
            return;

    for (int i = 0; i < 9; ++i)
    {
        pause();

        if (numReaders.load (std::memory_order_acquire) == 0)
            return;
    }

    for (;;)
    {
        for (int i = 0; i < 10; ++i)
            pause();

        if (numReaders.load (std::memory_order_acquire) == 0)
            return;
    }
}

bool ReadWriteSpinLock::isWriteLockedByCurrentThread() const noexcept
{
    return writer.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
}

//==============================================================================
ReadWriteSpinLock::ReadState ReadWriteSpinLock::enterRead() noexcept
{
    if (! isEnabled())
        return ReadState::passedDisabled;

    if (isWriteLockedByCurrentThread())
        return ReadState::passedAsWriter;

    acquireFlag();
    numReaders.fetch_add (1, std::memory_order_relaxed);
    releaseFlag();
    return ReadState::counted;
}

ReadWriteSpinLock::ReadState ReadWriteSpinLock::tryEnterRead() noexcept
{
    if (! isEnabled())
        return ReadState::passedDisabled;

    if (flag.exchange (1, std::memory_order_acquire) == 0)
    {
        numReaders.fetch_add (1, std::memory_order_relaxed);
        releaseFlag();
        return ReadState::counted;
    }

    return isWriteLockedByCurrentThread() ? ReadState::passedAsWriter
                                          : ReadState::failed;
}

ReadWriteSpinLock::ReadState ReadWriteSpinLock::enterReadUnlessWriting() noexcept
{
    if (! isEnabled())
        return ReadState::passedDisabled;

    if (isWriteLockedByCurrentThread())
        return ReadState::passedAsWriter;

    for (;;)
    {
        if (flag.exchange (1, std::memory_order_acquire) == 0)
        {
            numReaders.fetch_add (1, std::memory_order_relaxed);
            releaseFlag();
            return ReadState::counted;
        }

        // The flag is held by a writer (which records itself right after taking it, so a
        // writer that has just taken it is seen on one of the next turns) or by a reader that
        // is counting itself in.
        if (writer.load (std::memory_order_relaxed) != nullptr)
            return ReadState::failed;

        pause();
    }
}

void ReadWriteSpinLock::exitRead() noexcept
{
    const auto previous = numReaders.fetch_sub (1, std::memory_order_release);
    jassertquiet (previous > 0);
}

ReadWriteSpinLock::WriteState ReadWriteSpinLock::enterWrite() noexcept KOBU_BLOCKING
{
    if (! isEnabled())
        return WriteState::passedDisabled;

    if (isWriteLockedByCurrentThread())
        return WriteState::reentered;

    // Let the readers that are inside leave before competing for the flag, so that a writer
    // does not shut out readers for longer than it must.
    while (numReaders.load (std::memory_order_acquire) > 0)
    {
        pause();
        pause();
    }

    acquireFlag();
    writer.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);

    // Readers that counted themselves in before the flag was taken may still be inside.
    waitForNoReaders();
    return WriteState::entered;
}

ReadWriteSpinLock::WriteState ReadWriteSpinLock::tryEnterWrite() noexcept
{
    if (! isEnabled())
        return WriteState::passedDisabled;

    if (isWriteLockedByCurrentThread())
        return WriteState::reentered;

    if (flag.exchange (1, std::memory_order_acquire) != 0)
        return WriteState::failed;

    if (numReaders.load (std::memory_order_acquire) != 0)
    {
        releaseFlag();
        return WriteState::failed;
    }

    writer.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
    return WriteState::entered;
}

void ReadWriteSpinLock::exitWrite() noexcept
{
    jassert (isWriteLockedByCurrentThread());
    writer.store (nullptr, std::memory_order_relaxed);
    releaseFlag();
}

} // namespace kobu

#undef KOBU_SPIN_PAUSE_IS_MM_PAUSE
