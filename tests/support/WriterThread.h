#pragma once

// A thread that holds the write side of a lock until the object goes, so that a test can show
// what the audio paths do while a change (a network's, a sequence's, a list's) is under way.
// The thread that holds the write side may read through it, so the test's own thread cannot
// stand for the writer.

#include "update/ReadWriteSpinLock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace kobu::test
{

/** Takes the write side of the lock on its own thread and keeps it until destroyed; wait for
    holding before relying on it.
*/
class WriterThread
{
public:
    explicit WriterThread (ReadWriteSpinLock& l) : lock (l)
    {
        thread = std::thread ([this]
        {
            ReadWriteSpinLock::ScopedWriteLock sl (lock);
            holding = true;

            while (! release.load())
                std::this_thread::yield();
        });
    }

    /** Waits until the thread holds the lock; false when it has not taken it by the time-out. */
    bool waitUntilHolding (std::chrono::milliseconds timeout = std::chrono::seconds (10)) const
    {
        const auto giveUp = std::chrono::steady_clock::now() + timeout;

        while (! holding.load())
        {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;

            std::this_thread::yield();
        }

        return true;
    }

    ~WriterThread()
    {
        release = true;
        thread.join();
    }

    ReadWriteSpinLock& lock;
    std::atomic<bool> holding { false }, release { false };
    std::thread thread;
};

} // namespace kobu::test
