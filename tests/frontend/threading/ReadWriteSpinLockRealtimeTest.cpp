// The spin lock's waiting write side spins with processor pauses, which RealtimeSanitizer cannot
// see by itself: it is marked, so that the build with the sanitizer stops an audio path that
// reaches it as it stops one that locks a mutex. The sides that never wait for another thread
// pass in a real-time context.

#include <gtest/gtest.h>

#include "update/ReadWriteSpinLock.h"
#include "update/RealtimeContext.h"
#include "support/RealtimeDeathTest.h"

namespace read_write_spin_lock_realtime
{

/** Takes each side that never waits for a writer, in a real-time context. */
int tryEverySideThatNeverWaits (kobu::ReadWriteSpinLock& lock)
{
    kobu::ScopedRealtimeContext realtime;
    int numLocked = 0;

    {
        kobu::ReadWriteSpinLock::ScopedTryReadLock sl (lock);
        numLocked += sl.isLocked() ? 1 : 0;
    }

    {
        kobu::ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (lock);
        numLocked += sl.isLocked() ? 1 : 0;
    }

    {
        kobu::ReadWriteSpinLock::ScopedTryWriteLock sl (lock);
        numLocked += sl.isLocked() ? 1 : 0;
    }

    return numLocked;
}

} // namespace read_write_spin_lock_realtime

TEST (ReadWriteSpinLockRealtime, TheSidesThatNeverWaitPassOnTheAudioThread)
{
    kobu::ReadWriteSpinLock lock;
    EXPECT_EQ (read_write_spin_lock_realtime::tryEverySideThatNeverWaits (lock), 3);
    EXPECT_EQ (lock.getNumReaders(), 0);
}

#if KOBU_REALTIME_SANITIZER

namespace read_write_spin_lock_realtime
{

void writeOnTheAudioThread (kobu::ReadWriteSpinLock& lock)
{
    kobu::ScopedRealtimeContext realtime;
    const kobu::ReadWriteSpinLock::ScopedWriteLock sl (lock);
}

} // namespace read_write_spin_lock_realtime

// The lock is free: nothing waits here, but the audio thread asked for the side that would.
TEST (ReadWriteSpinLockRealtime, TheWaitingWriteSideOnTheAudioThreadStopsTheSanitizedBuildWithItsStack)
{
    using namespace read_write_spin_lock_realtime;
    kobu::test::stopAtTheFirstRealtimeReport();

    kobu::ReadWriteSpinLock lock;

    EXPECT_DEATH (writeOnTheAudioThread (lock),
                  "blocking function `kobu::ReadWriteSpinLock::enterWrite\\(\\)` in real-time context.*writeOnTheAudioThread");
}

#endif
