#include "update/dispatch/Source.h"

namespace kobu::dispatch
{

//==============================================================================
SourceManager::SourceManager (RootObject& root, const HashedId& managerId)
    : Suspendable (root, nullptr),
      SimpleTimer (root.getUpdater(), false),
      id (managerId)
{
    root.addChild (this);

    // Started once the manager is complete: a manager built off the message thread could
    // otherwise be ticked before its constructor has ended.
    start();
}

SourceManager::~SourceManager()
{
    // On the message thread, or under its lock, this leaves the updater at once, so no tick
    // reaches the manager while it comes apart.
    stop();

    getRootObject().removeChild (this);

    const juce::ScopedWriteLock sl (sourceLock);

    // Sources must be destroyed before their manager.
    jassert (sources.isEmpty());
    sources.clear();
}

bool SourceManager::matchesPath (const HashedPath& path) const
{
    return HashedId::matches (path.manager, id);
}

void SourceManager::setState (const HashedPath& path, State newState)
{
    if (! matchesPath (path))
        return;

    const juce::ScopedReadLock sl (sourceLock);

    for (int i = 0; i < sources.size(); ++i)
        sources.getUnchecked (i)->setState (path, newState);
}

void SourceManager::timerCallback()
{
    flush (dispatchAsyncPriority);
    flush (dispatchAsync);
}

void SourceManager::flush (DispatchType type)
{
    if (getStateFromParent() != State::running)
        return;

    const juce::ScopedReadLock sl (sourceLock);

    // The size is read at every step: a listener may remove a source from inside a delivery.
    for (int i = 0; i < sources.size(); ++i)
    {
        auto* source = sources.getUnchecked (i);

        if (source->getState() != State::running)
            continue;

        const auto numSenders = source->getNumSlotSenders();

        for (int s = 0; s < numSenders; ++s)
            if (auto* sender = source->getSlotSender ((uint8_t) s))
                sender->flush (type);
    }
}

void SourceManager::addSource (Source* source)
{
    const juce::ScopedWriteLock sl (sourceLock);
    sources.add (source);
}

void SourceManager::removeSource (Source* source)
{
    const juce::ScopedWriteLock sl (sourceLock);
    sources.removeFirstMatchingValue (source);
}

int SourceManager::getNumSources() const
{
    const juce::ScopedReadLock sl (sourceLock);
    return sources.size();
}

//==============================================================================
Source::Source (RootObject& root, SourceManager& m, const HashedId& sourceId)
    : Suspendable (root, &m),
      manager (m),
      id (sourceId)
{
    root.addChild (this);
}

Source::~Source()
{
    getRootObject().removeChild (this);
    unregisterFromManager();
}

void Source::registerWithManager()
{
    if (! registered.exchange (true))
        manager.addSource (this);
}

void Source::unregisterFromManager()
{
    if (registered.exchange (false))
        manager.removeSource (this);
}

HashedId Source::getDispatchId() const
{
    const juce::SpinLock::ScopedLockType sl (idLock);
    return id;
}

void Source::setDispatchId (const HashedId& newId)
{
    const juce::SpinLock::ScopedLockType sl (idLock);
    id = newId;
}

bool Source::matchesPath (const HashedPath& path) const
{
    return manager.matchesPath (path) && HashedId::matches (path.source, getDispatchId());
}

void Source::setState (const HashedPath& path, State newState)
{
    if (! matchesPath (path))
        return;

    state.store (newState, std::memory_order_release);

    if (! path.slot.isWildcard())
        return;

    forEachListenerQueue (dispatchDefault, [&] (uint8_t senderIndex, DispatchType queueType, ListenerQueue* queue)
    {
        auto* sender = getSlotSender (senderIndex);

        if (sender == nullptr || ! HashedId::matches (path.slotSender, sender->getId()))
            return;

        queue->setState (newState);

        if (queueType == dispatchSync && queue->getState() == running)
            sender->flush (dispatchSync);
    });
}

void Source::forEachListenerQueue (DispatchType type, const QueueFunction& f)
{
    const auto numSenders = getNumSlotSenders();

    for (int i = 0; i < numSenders; ++i)
    {
        auto* sender = getSlotSender ((uint8_t) i);

        if (sender == nullptr)
            continue;

        if (type == dispatchDefault)
        {
            f ((uint8_t) i, dispatchSync, &sender->getListenerQueue (QueueIndex::synchronous));
            f ((uint8_t) i, dispatchAsync, &sender->getListenerQueue (QueueIndex::asynchronous));
            f ((uint8_t) i, dispatchAsyncPriority, &sender->getListenerQueue (QueueIndex::priority));
        }
        else
        {
            f ((uint8_t) i, type, &sender->getListenerQueue (type));
        }
    }
}

} // namespace kobu::dispatch
