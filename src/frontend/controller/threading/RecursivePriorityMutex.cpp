/*
 * Wraps a recursive pthread mutex that is set up once in the constructor, with priority
 * inheritance if the system grants it. Locking and unlocking then pass straight to pthread, and
 * failures there are only asserted.
 */
#include "frontend/controller/threading/RecursivePriorityMutex.h"

namespace kobu
{

RecursivePriorityMutex::RecursivePriorityMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init (&attributes);
    pthread_mutexattr_settype (&attributes, PTHREAD_MUTEX_RECURSIVE);

    // The mutex is initialised only if the protocol was accepted; when either step fails, it is
    // still uninitialised and the branch below sets it up.
    priorityInheritance = pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT) == 0
                       && pthread_mutex_init (&mutex, &attributes) == 0;

    if (! priorityInheritance)
    {
        // The system refused the protocol: a plain recursive mutex still keeps the lock's
        // meaning, only without the priority boost.
        pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_NONE);
        const auto result = pthread_mutex_init (&mutex, &attributes);
        jassertquiet (result == 0);
    }

    pthread_mutexattr_destroy (&attributes);
}

RecursivePriorityMutex::~RecursivePriorityMutex()
{
    pthread_mutex_destroy (&mutex);
}

void RecursivePriorityMutex::enter() const noexcept
{
    const auto result = pthread_mutex_lock (&mutex);
    jassertquiet (result == 0);
}

bool RecursivePriorityMutex::tryEnter() const noexcept
{
    // Any error code counts as not locked.
    return pthread_mutex_trylock (&mutex) == 0;
}

void RecursivePriorityMutex::exit() const noexcept
{
    const auto result = pthread_mutex_unlock (&mutex);
    jassertquiet (result == 0);
}

} // namespace kobu
