#include "scripting/engine/ScopedLocker.h"

#include "frontend/controller/JavascriptThreadPool.h"
#include "frontend/controller/MainController.h"
#include "scripting/engine/Scope.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::ScopedLocker::ScopedLocker (const ScriptLocation& l, int lockKind)
    : ScopedBlockStatement (l),
      kind (lockKind)
{
    jassert (juce::isPositiveAndBelow (kind, LockHelpers::numLockTypes));
}

RootObject::ScopedLocker::~ScopedLocker() = default;

RootObject::Statement::PerformResult RootObject::ScopedLocker::perform (const Scope& s, juce::var*) const
{
    // Counted first: the block runs the exit also when this entry fails.
    const auto run = ++numEnteredRuns;

    // A run that finds the kind held (by an outer run of this block, say) leaves `locked` to
    // the run that took it.
    mainController = getMainController (s);

    if (mainController == nullptr)
        return ok;

    const auto type = (LockHelpers::Type) kind;
    auto& locks = mainController->getEngineLocks();

    if (locks.currentThreadHoldsLock (type))
        return ok;

    if (type == LockHelpers::Type::MessageLock)
    {
        // Without a message manager there is no message thread to hold.
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return ok;

        messageLock.reset();
        auto lock = std::make_unique<juce::MessageManagerLock>();

        while (! lock->lockWasGained())
            lock = std::make_unique<juce::MessageManagerLock>();

        messageLock = std::move (lock);
    }
    else
    {
        engineLock.emplace (locks, type);

        if (engineLock->isRefused())
        {
            const auto refusal = engineLock->getRefusal();
            engineLock.reset();
            location.raiseError (refusal.getErrorMessage());
        }

        if (! engineLock->holdsLock())
        {
            // The kind's owner has not provided its mutex: there is nothing to hold.
            engineLock.reset();
            return ok;
        }
    }

    locked = true;
    lockingRun = run;
    return ok;
}

void RootObject::ScopedLocker::performExit (const Scope&) const
{
    const auto run = numEnteredRuns--;

    if (! locked || run != lockingRun)
        return;

    locked = false;
    lockingRun = 0;

    if (kind == (int) LockHelpers::Type::MessageLock)
    {
        messageLock.reset();
        return;
    }

    engineLock.reset();

    // The scripting thread may have waited for the lock: let it look at its queues again.
    if (kind == (int) LockHelpers::Type::ScriptLock && mainController != nullptr)
        if (auto* pool = mainController->getJavascriptThreadPoolIfExists())
            pool->wakeUp();
}

} // namespace kobu
