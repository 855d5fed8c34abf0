#include "update/threading/RecursivePriorityMutex.h"
#include "update/ReadWriteSpinLock.h"

namespace kobu
{

RecursivePriorityMutex::RecursivePriorityMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init (&attributes);

    priorityInheritance = pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT) == 0
                       && pthread_mutex_init (&queue, &attributes) == 0;

    if (! priorityInheritance)
    {
        // The system refused the protocol: a plain mutex still keeps the waiters in line, only
        // without the priority boost.
        pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_NONE);
        const auto result = pthread_mutex_init (&queue, &attributes);
        jassertquiet (result == 0);
    }

    pthread_mutexattr_destroy (&attributes);
}

RecursivePriorityMutex::~RecursivePriorityMutex()
{
    pthread_mutex_destroy (&queue);
}

bool RecursivePriorityMutex::tryToOwn (ThreadID self) const noexcept
{
    ThreadID expected = nullptr;

    if (! owner.compare_exchange_strong (expected, self, std::memory_order_acquire, std::memory_order_relaxed))
        return false;

    depth = 1;
    ownerCameThroughQueue = false;
    return true;
}

void RecursivePriorityMutex::enter() const noexcept
{
    const auto self = juce::Thread::getCurrentThreadId();

    if (owner.load (std::memory_order_relaxed) == self)
    {
        ++depth;
        return;
    }

    const auto result = pthread_mutex_lock (&queue);
    jassertquiet (result == 0);

    numWaiting.fetch_add (1, std::memory_order_seq_cst);

    // Only one waiter gets this far; the holder is the audio thread (one block at most) or a
    // thread that took the lock with tryEnter().
    for (int attempt = 0; ! tryToOwn (self); ++attempt)
    {
        if (attempt < 64)
            ReadWriteSpinLock::pause();
        else if (attempt < 128)
            juce::Thread::yield();
        else
            juce::Thread::sleep (1);
    }

    numWaiting.fetch_sub (1, std::memory_order_relaxed);
    ownerCameThroughQueue = true;
}

bool RecursivePriorityMutex::tryEnter() const noexcept
{
    const auto self = juce::Thread::getCurrentThreadId();

    if (owner.load (std::memory_order_relaxed) == self)
    {
        ++depth;
        return true;
    }

    // A thread waits in enter(): it goes first.
    if (numWaiting.load (std::memory_order_seq_cst) > 0)
        return false;

    return tryToOwn (self);
}

void RecursivePriorityMutex::exit() const noexcept
{
    jassert (owner.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId());

    if (--depth > 0)
        return;

    const auto leaveQueue = ownerCameThroughQueue;
    ownerCameThroughQueue = false;
    owner.store (nullptr, std::memory_order_release);

    if (leaveQueue)
    {
        const auto result = pthread_mutex_unlock (&queue);
        jassertquiet (result == 0);
    }
}

} // namespace kobu
