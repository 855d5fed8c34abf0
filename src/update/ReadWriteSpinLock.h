#pragma once

#include <juce_core/juce_core.h>

#include "update/RealtimeContext.h"

#include <atomic>
#include <cstdint>

namespace kobu
{

/** A read/write lock that never sleeps, for short sections that the audio thread may touch.

    Any number of readers may hold the lock at once; a writer excludes readers and other
    writers. Waiting threads spin with processor pauses and never enter the kernel, so the lock
    suits sections that only change or copy a small list, or process one block.

    The thread that holds the write side may enter the write side again and may read: both pass
    without locking anything. A thread that holds the read side must not ask for the write side
    (it would wait for itself).

    Every side can be switched off with setEnabled(): while the switch is off, all sides pass
    without locking. Only change the switch while nobody uses the lock.

    @code
    ReadWriteSpinLock lock;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (lock);
        list.add (item);
    }

    ReadWriteSpinLock::ScopedTryReadLock tl (lock);

    if (tl.isLocked())
        readTheList();
    @endcode
*/
class ReadWriteSpinLock
{
public:
    ReadWriteSpinLock() noexcept = default;
    ~ReadWriteSpinLock() = default;

    //==============================================================================
    /** The outcome of an attempt at the read side. */
    enum class ReadState
    {
        failed,          ///< another thread holds (or is just taking) the lock
        counted,         ///< the calling thread counts as a reader and must call exitRead()
        passedAsWriter,  ///< the calling thread holds the write side and reads without counting
        passedDisabled   ///< the lock is switched off
    };

    /** The outcome of an attempt at the write side. */
    enum class WriteState
    {
        failed,          ///< another thread holds the lock, or readers are inside
        entered,         ///< the calling thread is now the writer and must call exitWrite()
        reentered,       ///< the calling thread was the writer already
        passedDisabled   ///< the lock is switched off
    };

    //==============================================================================
    /** Takes the read side, spinning while a writer holds the lock.

        Not marked KOBU_BLOCKING yet: readers on the audio path still wait on it.
    */
    ReadState enterRead() noexcept;

    /** One attempt at the read side, without waiting. */
    ReadState tryEnterRead() noexcept;

    /** The read side unless another thread writes: waits only while other readers take the
        flag to count themselves in (a few instructions each), and fails at once while a
        writer holds the lock. For a reader that must neither wait for a writer nor give up
        because another reader happened to register at the same moment.
    */
    ReadState enterReadUnlessWriting() noexcept;

    /** Ends a read that enterRead() or tryEnterRead() answered with ReadState::counted. */
    void exitRead() noexcept;

    /** Takes the write side, spinning until other writers and all readers have left. Not for
        the audio thread (KOBU_BLOCKING), which tries instead.
    */
    WriteState enterWrite() noexcept KOBU_BLOCKING;

    /** One attempt at the write side: fails without waiting when another thread holds the
        flag or when readers are inside.
    */
    WriteState tryEnterWrite() noexcept;

    /** Ends a write that enterWrite() or tryEnterWrite() answered with WriteState::entered. */
    void exitWrite() noexcept;

    //==============================================================================
    /** Switches the lock on or off. */
    void setEnabled (bool shouldBeEnabled) noexcept  { enabled.store (shouldBeEnabled, std::memory_order_relaxed); }
    bool isEnabled() const noexcept                  { return enabled.load (std::memory_order_relaxed); }

    /** True when the calling thread holds the write side. */
    bool isWriteLockedByCurrentThread() const noexcept;

    /** The number of threads that hold the read side right now (a snapshot). */
    int getNumReaders() const noexcept               { return numReaders.load (std::memory_order_acquire); }

    /** A mark that a change of what the lock guards is under way although the write side was
        not taken (while nobody reads it, as before the guarded object is first used). Each
        such change holds a ScopedWriteInProgress for as long as it runs, and the mark stands
        while any of them does: a change nested in another one, on the same thread or not,
        never lowers the mark of the one around it. Taking and leaving the write side leave
        the mark as it is.
    */
    bool isWriteInProgress() const noexcept             { return numMarkedWrites.load (std::memory_order_acquire) > 0; }

    //==============================================================================
    /** Raises the lock's write-in-progress mark for its lifetime (does nothing with a null
        lock).
    */
    class ScopedWriteInProgress
    {
    public:
        explicit ScopedWriteInProgress (ReadWriteSpinLock* l) noexcept : lock (l)
        {
            if (lock != nullptr)
                lock->numMarkedWrites.fetch_add (1, std::memory_order_acq_rel);
        }

        ~ScopedWriteInProgress() noexcept
        {
            if (lock != nullptr)
                lock->numMarkedWrites.fetch_sub (1, std::memory_order_acq_rel);
        }

    private:
        ReadWriteSpinLock* const lock;
        JUCE_DECLARE_NON_COPYABLE (ScopedWriteInProgress)
    };

    /** Holds the read side for its lifetime. */
    class ScopedReadLock
    {
    public:
        explicit ScopedReadLock (ReadWriteSpinLock& l) noexcept : lock (l), state (l.enterRead()) {}
        ~ScopedReadLock() noexcept                   { if (state == ReadState::counted) lock.exitRead(); }

    private:
        ReadWriteSpinLock& lock;
        const ReadState state;

        JUCE_DECLARE_NON_COPYABLE (ScopedReadLock)
    };

    /** Makes one attempt at the read side and, when it succeeds, holds it for its lifetime. */
    class ScopedTryReadLock
    {
    public:
        explicit ScopedTryReadLock (ReadWriteSpinLock& l) noexcept : lock (l), state (l.tryEnterRead()) {}
        ~ScopedTryReadLock() noexcept                { if (state == ReadState::counted) lock.exitRead(); }

        /** True when the caller may read (it got the read side, holds the write side, or the
            lock is switched off).
        */
        bool isLocked() const noexcept               { return state != ReadState::failed; }

    private:
        ReadWriteSpinLock& lock;
        const ReadState state;

        JUCE_DECLARE_NON_COPYABLE (ScopedTryReadLock)
    };

    /** Takes the read side unless another thread writes (enterReadUnlessWriting()) and,
        when it got it, holds it for its lifetime.
    */
    class ScopedReadUnlessWritingLock
    {
    public:
        explicit ScopedReadUnlessWritingLock (ReadWriteSpinLock& l) noexcept : lock (l), state (l.enterReadUnlessWriting()) {}
        ~ScopedReadUnlessWritingLock() noexcept      { if (state == ReadState::counted) lock.exitRead(); }

        /** True when the caller may read (no other thread writes). */
        bool isLocked() const noexcept               { return state != ReadState::failed; }

    private:
        ReadWriteSpinLock& lock;
        const ReadState state;

        JUCE_DECLARE_NON_COPYABLE (ScopedReadUnlessWritingLock)
    };

    /** Holds the write side for its lifetime. */
    class ScopedWriteLock
    {
    public:
        explicit ScopedWriteLock (ReadWriteSpinLock& l) noexcept : lock (l), state (l.enterWrite()) {}
        ~ScopedWriteLock() noexcept                  { if (state == WriteState::entered) lock.exitWrite(); }

    private:
        ReadWriteSpinLock& lock;
        const WriteState state;

        JUCE_DECLARE_NON_COPYABLE (ScopedWriteLock)
    };

    /** Makes one attempt at the write side and, when it succeeds, holds it for its lifetime. */
    class ScopedTryWriteLock
    {
    public:
        explicit ScopedTryWriteLock (ReadWriteSpinLock& l) noexcept : lock (l), state (l.tryEnterWrite()) {}
        ~ScopedTryWriteLock() noexcept               { if (state == WriteState::entered) lock.exitWrite(); }

        bool isLocked() const noexcept               { return state != WriteState::failed; }

    private:
        ReadWriteSpinLock& lock;
        const WriteState state;

        JUCE_DECLARE_NON_COPYABLE (ScopedTryWriteLock)
    };

    //==============================================================================
    /** One processor pause (x86's pause instruction, a plain yield elsewhere). */
    static void pause() noexcept;

private:
    /** Spins until the flag was free and is now taken by the calling thread. */
    void acquireFlag() noexcept;
    bool tryAcquireFlag() noexcept;
    void releaseFlag() noexcept;
    void waitForNoReaders() noexcept;

    std::atomic<uint8_t> flag { 0 };
    std::atomic<int32_t> numReaders { 0 };
    std::atomic<juce::Thread::ThreadID> writer { nullptr };
    std::atomic<bool> enabled { true };
    std::atomic<int> numMarkedWrites { 0 };

    JUCE_DECLARE_NON_COPYABLE (ReadWriteSpinLock)
};

} // namespace kobu

using kobu::ReadWriteSpinLock;
