/*
 * Plays the rules of the read-write spin lock as short scenes, with scopes and thread joins fixing
 * the order of events. The lock knows which thread is writing and lets that thread through, so a
 * test that needs a competitor starts a second thread. The helper lambdas take a lock there
 * without waiting, join, and report whether it got in. Several tests end by expecting a reader
 * count of zero, which shows that no read entry was left behind.
 */
#include <gtest/gtest.h>

#include "update/ReadWriteSpinLock.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <chrono>
#include <thread>

using kobu::ReadWriteSpinLock;

TEST (ReadWriteSpinLock, WriterReadsAndWritesAgainWithoutLocking)
{
    ReadWriteSpinLock lock;
    ReadWriteSpinLock::ScopedWriteLock outer (lock);

    EXPECT_TRUE (lock.isWriteLockedByCurrentThread());
    // Reads by the writing thread return passedAsWriter and are not counted, so no matching exit
    // follows and the reader count is still zero at the end.
    EXPECT_EQ (lock.enterRead(), ReadWriteSpinLock::ReadState::passedAsWriter);
    EXPECT_EQ (lock.tryEnterRead(), ReadWriteSpinLock::ReadState::passedAsWriter);

    {
        ReadWriteSpinLock::ScopedWriteLock inner (lock);
    }

    // The inner lock ended, but the outer one still holds the write side.
    EXPECT_TRUE (lock.isWriteLockedByCurrentThread());
    EXPECT_EQ (lock.getNumReaders(), 0);
}

TEST (ReadWriteSpinLock, TryReadOnAnotherThreadFailsOnlyWhileWriteIsHeld)
{
    ReadWriteSpinLock lock;
    auto tryReadElsewhere = [&lock]
    {
        bool locked = false;
        // The join orders the thread's write to this plain bool before the return reads it.
        std::thread t ([&] { ReadWriteSpinLock::ScopedTryReadLock tl (lock); locked = tl.isLocked(); });
        t.join();
        return locked;
    };

    {
        ReadWriteSpinLock::ScopedWriteLock sl (lock);
        EXPECT_FALSE (tryReadElsewhere());
    }

    EXPECT_TRUE (tryReadElsewhere());

    {
        // Readers do not shut out other readers.
        ReadWriteSpinLock::ScopedReadLock rl (lock);
        EXPECT_TRUE (tryReadElsewhere());
        EXPECT_EQ (lock.getNumReaders(), 1);
    }

    EXPECT_EQ (lock.getNumReaders(), 0);
}

TEST (ReadWriteSpinLock, ReadUnlessWritingFailsOnlyForAWriterOfAnotherThread)
{
    ReadWriteSpinLock lock;
    auto readElsewhere = [&lock]
    {
        bool locked = false;
        std::thread t ([&] { ReadWriteSpinLock::ScopedReadUnlessWritingLock rl (lock); locked = rl.isLocked(); });
        t.join();
        return locked;
    };

    {
        ReadWriteSpinLock::ScopedWriteLock sl (lock);
        EXPECT_FALSE (readElsewhere()) << "a writer is not waited for";
        EXPECT_EQ (lock.enterReadUnlessWriting(), ReadWriteSpinLock::ReadState::passedAsWriter);
    }

    EXPECT_TRUE (readElsewhere());

    {
        ReadWriteSpinLock::ScopedReadLock rl (lock);
        EXPECT_TRUE (readElsewhere()) << "readers share the lock";
    }

    EXPECT_EQ (lock.getNumReaders(), 0);
}

TEST (ReadWriteSpinLock, TryWriteFailsWhileReadersAreInside)
{
    ReadWriteSpinLock lock;

    {
        ReadWriteSpinLock::ScopedReadLock rl (lock);
        // The reader is this same thread, and the try still fails: a read lock is not turned into
        // a write lock.
        ReadWriteSpinLock::ScopedTryWriteLock tw (lock);
        EXPECT_FALSE (tw.isLocked());
    }

    ReadWriteSpinLock::ScopedTryWriteLock tw (lock);
    EXPECT_TRUE (tw.isLocked());
    EXPECT_TRUE (lock.isWriteLockedByCurrentThread());
}

TEST (ReadWriteSpinLock, WriterWaitsUntilTheLastReaderHasLeft)
{
    ReadWriteSpinLock lock;
    std::atomic<bool> readerInside { false }, readerLeaving { false }, writerSawReaderLeaving { false };

    std::thread reader ([&]
    {
        ReadWriteSpinLock::ScopedReadLock rl (lock);
        readerInside = true;

        // A moment for the writer to come to the lock: a writer that did not wait would see
        // the flag below unset. On a slow machine the check is weaker, never wrong.
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
        // Set while the read lock is still held, as rl is released only when the lambda ends. A
        // writer that gets in afterwards must therefore see true.
        readerLeaving = true;
    });

    // Without this wait the main thread could take the write side before the reader arrived, and
    // would then see the flag unset although the lock works.
    EXPECT_TRUE (kobu::test::waitUntil ("the reader to hold the lock", [&] { return readerInside.load(); }));

    {
        ReadWriteSpinLock::ScopedWriteLock sl (lock);
        writerSawReaderLeaving = readerLeaving.load();
    }

    reader.join();
    EXPECT_TRUE (writerSawReaderLeaving.load());
}

TEST (ReadWriteSpinLock, SwitchedOffLockLetsEverySidePass)
{
    ReadWriteSpinLock lock;
    lock.setEnabled (false);

    ReadWriteSpinLock::ScopedWriteLock sl (lock);
    EXPECT_FALSE (lock.isWriteLockedByCurrentThread());

    bool locked = false;
    // The write lock above is still in scope, so with the lock switched on this try would fail.
    // Switched off, it reports success.
    std::thread t ([&] { ReadWriteSpinLock::ScopedTryReadLock tl (lock); locked = tl.isLocked(); });
    t.join();

    EXPECT_TRUE (locked);
    EXPECT_EQ (lock.getNumReaders(), 0);
}
