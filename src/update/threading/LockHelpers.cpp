/*
 * Decides whether the calling thread may take a lock kind now, and takes and releases the kinds
 * through scoped objects. The checked lookup and both scoped classes share one set of order
 * checks, which reads the holder records in EngineLocks. The scoped classes also write those
 * records: after entering a mutex and before leaving it. Nested requests on the same thread rely
 * on this, since a record naming the thread is what turns them into re-entries.
 */
#include "update/threading/LockHelpers.h"
#include "update/threading/EngineLocks.h"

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
    return juce::String ("Error at acquiring ") + getLockName (type) + ": " + getReasonName (reason);
}

//==============================================================================
bool LockHelpers::isLockedBySameThread (const EngineLocks& locks, Type type) noexcept
{
    return locks.currentThreadHoldsLock (type);
}

// Writes the reason only when it returns true, so callers must not read it after false. The order
// of the checks decides which reason is reported when several apply.
bool LockHelpers::findRefusal (const EngineLocks& locks, Type type, bool checkMessageManager,
                               BadLockException::Reason& reason) noexcept
{
    using Reason = BadLockException::Reason;

    auto refuse = [&reason] (Reason r)
    {
        reason = r;
        return true;
    };

    if (isLockedBySameThread (locks, type))
        return refuse (Reason::LockedBySameThread);

    // Reached only by a thread that neither is the message thread nor holds its lock, as the check
    // above has answered for those.
    if (type == Type::MessageLock)
        return refuse (Reason::WhyULockMessageThread);

    if (checkMessageManager && EngineLocks::holdsMessageManagerLockOffMessageThread())
        return refuse (Reason::MessageThreadIsLocked);

    // Decided apart from the loop below, which would refuse the holder of the AudioLock (4 is
    // above 3).
    if (type == Type::IteratorLock)
    {
        // Open to a thread that holds the AudioLock, closed to the holder of the SampleLock.
        if (locks.currentThreadHoldsLock (Type::SampleLock))
            return refuse (Reason::SampleLockWhileIterating);

        return false;
    }

    // For the SampleLock (2) this asks about kinds 3 and 4; for the AudioLock (4) it starts at 5
    // and asks nothing.
    for (int higher = (int) type + 1; higher < numLockTypes; ++higher)
        if (locks.currentThreadHoldsLock ((Type) higher))
            return refuse (Reason::PossibleDeadlock);

    return false;
}

// Enters no mutex and records no holder. A thread that already holds the kind gets an exception
// here, where a ScopedLock would re-enter.
RecursivePriorityMutex* LockHelpers::getLockChecked (EngineLocks& locks, Type type)
{
    BadLockException::Reason reason;

    if (findRefusal (locks, type, true, reason))
        throw BadLockException (type, reason);

    return locks.getMutex (type);
}

//==============================================================================
LockHelpers::ScopedLock::ScopedLock (EngineLocks& l, Type t, bool enabled) noexcept
    : locks (l), type (t)
{
    if (! enabled)
        return;

    // Re-entry: the thread holds the kind already, and the outer lock keeps it.
    if (type != Type::MessageLock && locks.currentThreadHoldsLock (type))
        return;

    BadLockException::Reason reason;

    if (findRefusal (locks, type, true, reason))
    {
        refuse (reason);
        return;
    }

    mutex = locks.getMutex (type);

    // A kind without a mutex leaves the object neither holding nor refused, so isRefused() alone
    // does not prove that the lock was taken.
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
            {
                mutex = nullptr;
                refuse (BadLockException::Reason::PossibleDeadlock);
                return;
            }

            juce::Thread::yield();
        }
    }
    else if (type == Type::AudioLock && locks.currentThreadHoldsLock (Type::IteratorLock))
    {
        // Raised before the wait, so that an AudioLock holder spinning in the branch above sees it
        // and gives up. One flag is enough, because only the holder of the IteratorLock gets here.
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

void LockHelpers::ScopedLock::refuse (BadLockException::Reason reason) noexcept
{
    refused = true;
    refusalReason = reason;
}

LockHelpers::ScopedLock::~ScopedLock()
{
    if (! lockedHere)
        return;

    // The record is cleared while the mutex is still held; after exit() the next holder could have
    // entered its own record, and this would erase it.
    locks.clearHolder (type);
    mutex->exit();
}

//==============================================================================
LockHelpers::ScopedTryLock::ScopedTryLock (EngineLocks& l, Type t) noexcept
    : locks (l), type (t)
{
    // Fails even on the message thread, as it comes before the re-entry test.
    if (type == Type::MessageLock)
        return;

    // Re-entry: the thread holds the kind already, and the outer lock keeps it.
    if (locks.currentThreadHoldsLock (type))
    {
        // lockedHere stays false, so the destructor leaves the mutex and the record to the outer
        // lock.
        locked = true;
        return;
    }

    BadLockException::Reason reason;

    if (findRefusal (locks, type, false, reason))
        return;

    mutex = locks.getMutex (type);

    if (mutex == nullptr || ! mutex->tryEnter())
    {
        mutex = nullptr;
        return;
    }

    locks.setHolderToCurrentThread (type);
    locked = lockedHere = true;
}

LockHelpers::ScopedTryLock::~ScopedTryLock()
{
    if (! lockedHere)
        return;

    locks.clearHolder (type);
    mutex->exit();
}

} // namespace kobu
