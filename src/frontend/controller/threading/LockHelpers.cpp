/*
 * Checks each request for an engine lock against the locks the thread already holds, and takes the
 * mutex only if the order allows it. The scoped lock handles re-entry itself, asks getLockChecked
 * for the mutex, waits for it and then records the thread as holder; later checks read that
 * record. A forbidden request throws before anything is locked, so a failed constructor leaves
 * nothing to undo.
 */
#include "frontend/controller/threading/LockHelpers.h"
#include "frontend/controller/threading/EngineLocks.h"

namespace kobu
{

const char* LockHelpers::getLockName (Type type) noexcept
{
    switch (type)
    {
        case Type::MessageLock:   return "MessageLock";
        case Type::ScriptLock:    return "ScriptLock";
        case Type::SampleLock:    return "SampleLock";
        case Type::IteratorLock:  return "IteratorLock";
        case Type::AudioLock:     return "AudioLock";
        case Type::numLockTypes:
        default:                  return "Unknown";
    }
}

const char* LockHelpers::BadLockException::getReasonName (Reason r) noexcept
{
    switch (r)
    {
        case Reason::LockedBySameThread:        return "LockedBySameThread";
        case Reason::WhyULockMessageThread:     return "WhyULockMessageThread";
        case Reason::MessageThreadIsLocked:     return "MessageThreadIsLocked";
        case Reason::PossibleDeadlock:          return "PossibleDeadlock";
        case Reason::SampleLockWhileIterating:  return "SampleLockWhileIterating";
        case Reason::numReasons:
        default:                                return "Unknown";
    }
}

juce::String LockHelpers::BadLockException::getErrorMessage() const
{
    // Reads, for example, "Error at acquiring AudioLock: PossibleDeadlock".
    return juce::String ("Error at acquiring ") + getLockName (type) + ": " + getReasonName (reason);
}

//==============================================================================
bool LockHelpers::isLockedBySameThread (const EngineLocks& locks, Type type) noexcept
{
    return locks.currentThreadHoldsLock (type);
}

// Only checks and returns the mutex; locking it and recording the holder are left to the caller.
// Unlike the scoped lock, it treats a kind that the thread already holds as an error.
RecursivePriorityMutex* LockHelpers::getLockChecked (EngineLocks& locks, Type type)
{
    using Reason = BadLockException::Reason;

    if (isLockedBySameThread (locks, type))
        throw BadLockException (type, Reason::LockedBySameThread);

    if (type == Type::MessageLock)
        throw BadLockException (type, Reason::WhyULockMessageThread);

    if (EngineLocks::holdsMessageManagerLockOffMessageThread())
        throw BadLockException (type, Reason::MessageThreadIsLocked);

    if (type == Type::IteratorLock)
    {
        // Open to a thread that holds the AudioLock, closed to the holder of the SampleLock.
        if (locks.currentThreadHoldsLock (Type::SampleLock))
            throw BadLockException (type, Reason::SampleLockWhileIterating);

        return locks.getMutex (type);
    }

    // Locks are taken in rising order of their enum value: holding any higher kind refuses the
    // request, since two threads that nest the same locks in opposite orders could wait for each
    // other forever. The IteratorLock has left above, with its own rule.
    for (int higher = (int) type + 1; higher < numLockTypes; ++higher)
        if (locks.currentThreadHoldsLock ((Type) higher))
            throw BadLockException (type, Reason::PossibleDeadlock);

    return locks.getMutex (type);
}

//==============================================================================
LockHelpers::ScopedLock::ScopedLock (EngineLocks& l, Type t, bool enabled)
    : locks (l), type (t)
{
    if (! enabled)
        return;

    // Re-entry: the thread holds the kind already, and the outer lock keeps it.
    if (type != Type::MessageLock && locks.currentThreadHoldsLock (type))
        return;

    mutex = getLockChecked (locks, type);

    if (mutex == nullptr)
        return;

    if (type == Type::IteratorLock && locks.currentThreadHoldsLock (Type::AudioLock))
    {
        // The order lets this thread take the IteratorLock inside the AudioLock, and others
        // take the AudioLock inside the IteratorLock. When the iterator lock's holder is
        // waiting for the audio lock that this thread holds, waiting here would deadlock:
        // the request is refused instead.
        while (! mutex->tryEnter())
        {
            if (locks.iteratorHolderWaitsForAudioLock.load())
                throw BadLockException (type, BadLockException::Reason::PossibleDeadlock);

            juce::Thread::yield();
        }
    }
    else if (type == Type::AudioLock && locks.currentThreadHoldsLock (Type::IteratorLock))
    {
        // Set before the wait begins, because a thread that holds the AudioLock and spins for the
        // IteratorLock gives up only when it sees this flag.
        locks.iteratorHolderWaitsForAudioLock.store (true);
        mutex->enter();
        locks.iteratorHolderWaitsForAudioLock.store (false);
    }
    else
    {
        mutex->enter();
    }

    locks.setHolderToCurrentThread (type);
    lockedHere = true;
}

LockHelpers::ScopedLock::~ScopedLock()
{
    // A disabled or re-entrant lock took nothing, so it must not release the outer one's lock.
    if (! lockedHere)
        return;

    // The record is cleared while the mutex is still held; after the exit, this could wipe out the
    // entry of the next holder.
    locks.clearHolder (type);
    mutex->exit();
}

} // namespace kobu
