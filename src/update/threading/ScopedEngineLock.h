#pragma once

#include "update/threading/EngineLocks.h"

#include <optional>

namespace kobu
{

/** Takes one lock kind for its lifetime, for the controller's own host-facing work
    (preparation, tear-down, listener lists).

    It is a LockHelpers::ScopedLock (it never throws; a refused kind holds nothing, see
    isRefused()), with one difference: some plug-in wrappers call the host's
    functions from a thread of their own while holding the message manager's lock, so that the
    message thread is stopped meanwhile. Such a thread stands in for the message thread, but the
    lock rules refuse it every kind. Here it takes the kind's mutex directly instead; the
    caller keeps the lock order as it would on the message thread.
*/
class ScopedEngineLock
{
public:
    ScopedEngineLock (EngineLocks& locks, LockHelpers::Type type)
    {
        if (EngineLocks::holdsMessageManagerLockOffMessageThread())
        {
            mutex = locks.getMutex (type);

            if (mutex != nullptr)
                mutex->enter();

            return;
        }

        scopedLock.emplace (locks, type);
    }

    ~ScopedEngineLock()
    {
        if (mutex != nullptr)
            mutex->exit();
    }

    /** True when the lock order refused the kind (the scoped lock holds nothing). */
    bool isRefused() const noexcept     { return scopedLock.has_value() && scopedLock->isRefused(); }

    /** The refusal, as LockHelpers::ScopedLock::getRefusal() gives it. */
    LockHelpers::BadLockException getRefusal() const noexcept
    {
        return scopedLock.has_value() ? scopedLock->getRefusal()
                                      : LockHelpers::BadLockException (LockHelpers::Type::MessageLock, LockHelpers::BadLockException::Reason::LockedBySameThread);
    }

private:
    std::optional<LockHelpers::ScopedLock> scopedLock;
    RecursivePriorityMutex* mutex = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScopedEngineLock)
};

} // namespace kobu
