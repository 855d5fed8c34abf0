/*
 * Keeps the root's child count, its list of source managers and its global state. State changes
 * enter through setState, which passes them to each registered manager. The global suspender
 * builds on that: it suspends the whole tree for the outermost scope, then puts the earlier state
 * back.
 */
#include "update/dispatch/RootObject.h"
#include "update/dispatch/Source.h"

namespace kobu::dispatch
{

//==============================================================================
RootObject::Child::Child (RootObject& r)
    : root (r)
{
    root.numChildren.fetch_add (1);
}

RootObject::Child::~Child()
{
    root.numChildren.fetch_sub (1);
}

bool RootObject::Child::matchesPath (const HashedPath&) const
{
    return false;
}

//==============================================================================
RootObject::RootObject (PooledUIUpdater* u)
    : updater (u)
{
}

RootObject::~RootObject()
{
    // Every manager, source and listener must be destroyed before their root.
    jassert (numChildren.load() == 0);

    state.store (shutdown);

    const juce::ScopedWriteLock sl (managerLock);
    managers.clear();
}

void RootObject::addChild (Child* child)
{
    // The cast also yields null for a null child, so that is ignored too.
    if (dynamic_cast<SourceManager*> (child) == nullptr)
        return;

    const juce::ScopedWriteLock sl (managerLock);
    managers.add (child);
}

void RootObject::removeChild (Child* child)
{
    // The cast succeeds only while the SourceManager part still exists, so a manager has to be
    // removed no later than in that class's destructor body.
    if (dynamic_cast<SourceManager*> (child) == nullptr)
        return;

    const juce::ScopedWriteLock sl (managerLock);
    managers.removeFirstMatchingValue (child);
}

int RootObject::getNumSourceManagers() const
{
    const juce::ScopedReadLock sl (managerLock);
    return managers.size();
}

void RootObject::setState (const HashedPath& path, State newState)
{
    // Other states are not recorded here, so the suspender stores them in the root itself.
    if (newState == shutdown)
        state.store (shutdown);

    // Held during the calls, so adding or removing managers on another thread waits until the
    // state is handed out.
    const juce::ScopedReadLock sl (managerLock);

    for (auto* c : managers)
        if (auto* m = dynamic_cast<SourceManager*> (c))
            m->setState (path, newState);
}

//==============================================================================
RootObject::ScopedGlobalSuspender::ScopedGlobalSuspender (RootObject& r, const char* reasonText)
    : root (r),
      reason (reasonText)
{
    const std::lock_guard<std::recursive_mutex> sl (root.suspensionLock);

    // With two nested scopes the count goes 0, 1, 2 and back; only the steps 0 to 1 and 1 to 0
    // touch the state.
    if (root.numSuspenders++ > 0)
        return;

    const auto previous = root.getState();

    // Leaves suspendedByScope false, so the matching destructor restores nothing.
    if (previous == suspended)
        return;

    root.stateBeforeSuspension = previous;
    root.suspendedByScope = true;
    root.setState (HashedPath::all(), suspended);
    root.state.store (suspended);
}

RootObject::ScopedGlobalSuspender::~ScopedGlobalSuspender()
{
    // Stays locked while resuming, so a suspender created by a listener on this thread needs the
    // mutex to be recursive.
    const std::lock_guard<std::recursive_mutex> sl (root.suspensionLock);

    if (--root.numSuspenders > 0 || ! root.suspendedByScope)
        return;

    root.suspendedByScope = false;

    // A shutdown that arrived meanwhile stays.
    if (root.getState() == shutdown)
        return;

    // Resuming delivers the synchronous queues at once; a listener that suspends again from
    // there finds the root still suspended and leaves it alone.
    const auto previous = root.stateBeforeSuspension;
    root.setState (HashedPath::all(), previous);
    root.state.store (previous);
}

//==============================================================================
Suspendable::Suspendable (RootObject& r, Suspendable* p)
    : Queueable (r),
      parent (p)
{
}

// Climbs the parents until an override answers or the chain ends.
State Suspendable::getStateFromParent() const
{
    return parent != nullptr ? parent->getStateFromParent() : running;
}

} // namespace kobu::dispatch
