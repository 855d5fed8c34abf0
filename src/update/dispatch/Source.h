#pragma once

#include "update/dispatch/RootObject.h"
#include "update/dispatch/SlotSender.h"
#include "update/PooledUIUpdater.h"

#include <atomic>
#include <functional>

namespace kobu::dispatch
{

class Source;

//==============================================================================
/** A named group of sources that is flushed by the pooled UI updater.

    The manager is a timer of the root's PooledUIUpdater, started when it is built. At every
    tick it flushes, on the message thread, the priority queues and then the asynchronous
    queues of all its running sources (each sender first delivers its synchronous leftovers).

    An instance has one manager per kind of source ("modules", "automation", ...).
*/
class SourceManager : public Suspendable,
                      public PooledUIUpdater::SimpleTimer
{
public:
    SourceManager (RootObject& root, const HashedId& id);
    ~SourceManager() override;

    HashedId getDispatchId() const override           { return id; }

    /** True when the manager component of the path selects this manager. */
    bool matchesPath (const HashedPath& path) const override;

    /** If the path selects this manager, hands the state to every source. */
    void setState (const HashedPath& path, State newState) override;

    /** The tick: flushes the priority queues, then the asynchronous ones. */
    void timerCallback() override;

    /** Flushes every running source's senders with the type. */
    void flush (DispatchType type);

    void addSource (Source* source);
    void removeSource (Source* source);

    int getNumSources() const;

private:
    const HashedId id;
    juce::Array<Source*> sources;
    juce::ReadWriteLock sourceLock;

    JUCE_DECLARE_NON_COPYABLE (SourceManager)
};

//==============================================================================
/** Something that announces changes through slot senders: a module, an automation slot, ...

    A derived source owns its senders and reports them through getNumSlotSenders() and
    getSlotSender(). Because its manager flushes on the message thread while sources may be
    built and destroyed on other threads, a derived source joins its manager only once it is
    complete and leaves it before it starts to come apart:

    - call registerWithManager() at the end of the derived constructor;
    - call unregisterFromManager() at the start of the derived destructor, before the
      senders are shut down or destroyed.
*/
class Source : public Suspendable
{
public:
    Source (RootObject& root, SourceManager& manager, const HashedId& id);
    ~Source() override;

    HashedId getDispatchId() const override;

    /** True when the path selects the manager and this source. */
    bool matchesPath (const HashedPath& path) const override;

    /** If the path selects this source, takes the state and hands it to the queues of the
        senders that the path selects (only when the path's slot is the wildcard).
    */
    void setState (const HashedPath& path, State newState) override;

    virtual int getNumSlotSenders() const = 0;

    /** The sender with the index, or null when there is none. */
    virtual SlotSender* getSlotSender (uint8_t index) = 0;

    using QueueFunction = std::function<void (uint8_t senderIndex, DispatchType queueType, ListenerQueue* queue)>;

    /** Calls f for the queues of every sender, in index order: for dispatchDefault three times
        per sender (synchronous, asynchronous, priority), for any other type once with the
        queue that the type selects.
    */
    void forEachListenerQueue (DispatchType type, const QueueFunction& f);

    State getState() const noexcept                   { return (State) state.load (std::memory_order_acquire); }

    SourceManager& getManager() const noexcept        { return manager; }

protected:
    /** Makes the source known to its manager; call it at the end of the derived constructor. */
    void registerWithManager();

    /** Takes the source off its manager; call it at the start of the derived destructor. Once
        it returns, the manager's timer no longer reaches this source.
    */
    void unregisterFromManager();

    /** Replaces the source's id (for a renamed source). */
    void setDispatchId (const HashedId& newId);

private:
    std::atomic<int> state { running };
    SourceManager& manager;
    HashedId id;
    juce::SpinLock idLock;
    std::atomic<bool> registered { false };

    JUCE_DECLARE_NON_COPYABLE (Source)
};

} // namespace kobu::dispatch
