// The read-write spin lock under threads: writers and readers, with re-entered and tried locks,
// never overlap. Runs again under ThreadSanitizer.

#include <gtest/gtest.h>

#include "update/ReadWriteSpinLock.h"

#include <atomic>
#include <thread>
#include <vector>

using kobu::ReadWriteSpinLock;

// Writers keep two plain counters equal; readers must never see them differ. Any hole in the
// lock shows as a torn pair here and as a data race under ThreadSanitizer.
TEST (ReadWriteSpinLockStress, ReadersAndWritersNeverOverlap)
{
    ReadWriteSpinLock lock;
    int first = 0, second = 0;
    std::vector<int> list;

    std::atomic<int> tornReads { 0 }, successfulTryReads { 0 };
    constexpr int numWriters = 3, numReaders = 4, iterations = 4000;

    std::vector<std::thread> threads;

    for (int w = 0; w < numWriters; ++w)
    {
        threads.emplace_back ([&]
        {
            for (int i = 0; i < iterations; ++i)
            {
                ReadWriteSpinLock::ScopedWriteLock sl (lock);
                ++first;

                {
                    // Re-entering the write side must not release it early.
                    ReadWriteSpinLock::ScopedWriteLock again (lock);
                    list.push_back (i);

                    if (list.size() > 64)
                        list.clear();
                }

                ++second;
            }
        });
    }

    for (int r = 0; r < numReaders; ++r)
    {
        threads.emplace_back ([&, r]
        {
            for (int i = 0; i < iterations; ++i)
            {
                if ((i + r) % 2 == 0)
                {
                    ReadWriteSpinLock::ScopedReadLock rl (lock);

                    if (first != second || list.size() > 64)
                        ++tornReads;
                }
                else
                {
                    ReadWriteSpinLock::ScopedTryReadLock tl (lock);

                    if (tl.isLocked())
                    {
                        ++successfulTryReads;

                        if (first != second || list.size() > 64)
                            ++tornReads;
                    }
                }
            }
        });
    }

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (tornReads.load(), 0);
    EXPECT_EQ (first, numWriters * iterations);
    EXPECT_EQ (second, numWriters * iterations);
    EXPECT_EQ (lock.getNumReaders(), 0);
    EXPECT_GT (successfulTryReads.load(), 0);
}
