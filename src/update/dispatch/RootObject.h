#pragma once

#include "update/dispatch/DispatchTypes.h"
#include "update/dispatch/HashedId.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

namespace kobu
{
class PooledUIUpdater;
}

namespace kobu::dispatch
{

//==============================================================================
/** The root of one instance's dispatch system.

    Change notifications travel from sources (modules, automation slots, ...) to listeners
    (widgets, host parameters, script callbacks). A change only sets a bit in the pending maps
    of a slot sender; synchronous listeners are called at once on the sending thread, the
    others on the message thread when the source managers flush at the tick of the pooled UI
    updater (see SourceManager, Source, SlotSender and Listener).

    The root keeps the list of source managers and a global state, and hands state changes
    down the tree by path (setState). ScopedGlobalSuspender suspends every queue for a scope.

    Every object that refers to a root is a RootObject::Child; the root must outlive them all.
    Lock order of the dispatch system: the root's lock, then a manager's lock, then a signal's
    mutex.
*/
class RootObject
{
public:
    //==============================================================================
    /** Everything that belongs to a root: managers, sources and listeners. */
    class Child
    {
    public:
        explicit Child (RootObject& root);
        virtual ~Child();

        /** The object's name. */
        virtual HashedId getDispatchId() const = 0;

        /** True when the path selects this object; false by default. */
        virtual bool matchesPath (const HashedPath& path) const;

        RootObject& getRootObject() const noexcept    { return root; }

    private:
        RootObject& root;

        JUCE_DECLARE_NON_COPYABLE (Child)
    };

    //==============================================================================
    /** Suspends every queue of a root for its lifetime.

        Callers wrap changes of the module tree, script compilation and interface rebuilding
        in one. Suspenders nest, also across threads: the first one suspends, and the state
        from before it comes back when the last one ends, unless the tree was shut down
        meanwhile. While the root is suspended by other means, a suspender does nothing.
    */
    class ScopedGlobalSuspender
    {
    public:
        /** The reason is kept for diagnostics ("processor added / removed", "compile script",
            ...).
        */
        ScopedGlobalSuspender (RootObject& root, const char* reason);
        ~ScopedGlobalSuspender();

        const char* getReason() const noexcept    { return reason; }

    private:
        RootObject& root;
        const char* reason;

        JUCE_DECLARE_NON_COPYABLE (ScopedGlobalSuspender)
    };

    //==============================================================================
    /** A root whose source managers are timers of the given pooled UI updater. */
    explicit RootObject (PooledUIUpdater* updater);

    /** Sets the state to shutdown and forgets the managers. Every child must be gone. */
    ~RootObject();

    /** Registers a source manager; any other child is ignored. */
    void addChild (Child* child);

    /** Removes the first registration of a source manager; any other child is ignored. */
    void removeChild (Child* child);

    /** Hands a state to every manager (and so to every source and queue) that the path
        selects. The shutdown state is also kept as the root's own state.
    */
    void setState (const HashedPath& path, State newState);

    State getState() const noexcept                   { return (State) state.load(); }

    PooledUIUpdater* getUpdater() const noexcept      { return updater; }

    /** The number of objects that currently refer to this root. */
    int getNumChildren() const noexcept               { return numChildren.load(); }

    /** The number of registered source managers. */
    int getNumSourceManagers() const;

private:
    std::atomic<int> state { running };
    PooledUIUpdater* const updater;
    std::atomic<int> numChildren { 0 };
    juce::Array<Child*> managers;
    juce::ReadWriteLock managerLock;

    // Bookkeeping of ScopedGlobalSuspender, guarded by suspensionLock.
    std::recursive_mutex suspensionLock;
    int numSuspenders = 0;
    bool suspendedByScope = false;
    State stateBeforeSuspension = running;

    JUCE_DECLARE_NON_COPYABLE (RootObject)
};

//==============================================================================
/** A child that owns or is a listener queue. */
class Queueable : public RootObject::Child
{
public:
    using Child::Child;
};

//==============================================================================
/** A child that takes states by path: source managers and sources. */
class Suspendable : public Queueable
{
public:
    Suspendable (RootObject& root, Suspendable* parent);

    /** Takes the state if the path selects this object, and hands it on. */
    virtual void setState (const HashedPath& path, State newState) = 0;

    /** The parent's state, or running when there is no parent. */
    virtual State getStateFromParent() const;

    Suspendable* getParent() const noexcept       { return parent; }

private:
    Suspendable* const parent;
};

} // namespace kobu::dispatch
