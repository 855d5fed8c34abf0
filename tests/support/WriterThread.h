#pragma once

// A thread that holds the write side of a network lock until the object goes, so that a test
// can show what the audio paths do while a network change is under way.

#include "update/ReadWriteSpinLock.h"

#include <atomic>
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
