#include "update/PooledUIUpdater.h"

namespace kobu
{

namespace PooledUIUpdaterHelpers
{
    /** True on the message thread and on a thread that holds the message-manager lock. */
    static bool isMessageThreadOrLocked() noexcept
    {
        return juce::MessageManager::existsAndIsLockedByCurrentThread();
    }
}

//==============================================================================
PooledUIUpdater::PooledUIUpdater() = default;

PooledUIUpdater::~PooledUIUpdater()
{
    // From here on every weak reference to the updater reads null, so sends and start
    // requests that race with the destruction find no updater.
    masterReference.clear();

    stopTimer();
    pendingBroadcasters.clear();

    const juce::ScopedLock sl (timerLock);
    simpleTimers.clear();
}

void PooledUIUpdater::timerCallback()
{
    {
        // Held across the callbacks; it is recursive, so a timer may start or stop itself or
        // others from inside its callback.
        const juce::ScopedLock sl (timerLock);

        for (int i = 0; i < simpleTimers.size();)
        {
            auto* timer = simpleTimers.getReference (i).get();

            if (timer == nullptr)
            {
                simpleTimers.remove (i);
                continue;
            }

            timer->timerCallback();

            // A timer that stopped or deleted itself has left (or will leave) its slot to the
            // next one, which must still be visited in this tick.
            if (i < simpleTimers.size() && simpleTimers.getReference (i).get() == timer)
                ++i;
        }
    }

    // Drained until empty, so that a change sent from inside a listener is delivered in this
    // tick too; the count only stops listeners that keep re-sending from looping forever.
    juce::WeakReference<Broadcaster> entry;
    int numDelivered = 0;

    while (numDelivered++ < queueCapacity && pendingBroadcasters.pop (entry))
    {
        if (auto* broadcaster = entry.get())
            broadcaster->deliverPooledChange();

        entry = nullptr;
    }
}

int PooledUIUpdater::getNumSimpleTimers() const
{
    const juce::ScopedLock sl (timerLock);
    return simpleTimers.size();
}

void PooledUIUpdater::addTimer (SimpleTimer* timer)
{
    const juce::ScopedLock sl (timerLock);

    for (auto& existing : simpleTimers)
        if (existing.get() == timer)
            return;

    simpleTimers.add (timer);
}

void PooledUIUpdater::removeTimer (SimpleTimer* timer)
{
    const juce::ScopedLock sl (timerLock);

    for (int i = simpleTimers.size(); --i >= 0;)
        if (simpleTimers.getReference (i).get() == timer)
            simpleTimers.remove (i);
}

bool PooledUIUpdater::enqueue (Broadcaster* broadcaster)
{
    return pendingBroadcasters.push (juce::WeakReference<Broadcaster> (broadcaster));
}

//==============================================================================
PooledUIUpdater::SimpleTimer::SimpleTimer (PooledUIUpdater* updaterToUse, bool shouldStart)
    : updater (updaterToUse)
{
    // Creates the weak-reference record now, so that requests built on other threads only
    // copy it.
    masterReference.getSharedPointer (this);

    if (updaterToUse != nullptr && shouldStart)
        startOrStop (true);
}

PooledUIUpdater::SimpleTimer::~SimpleTimer()
{
    startOrStop (false);
    masterReference.clear();
}

void PooledUIUpdater::SimpleTimer::startOrStop (bool shouldStart)
{
    if (updater.get() == nullptr)
        return;

    // The last request wins: a request that repeats the previous one changes nothing, and a
    // posted request applies whatever was asked for last when it runs.
    if (requested.exchange (shouldStart) == shouldStart)
        return;

    if (PooledUIUpdaterHelpers::isMessageThreadOrLocked())
    {
        applyRequestedState();
        return;
    }

    // One posted request is enough: it applies whatever was asked for last when it runs.
    if (requestPosted.exchange (true))
        return;

    juce::WeakReference<SimpleTimer> weakThis (this);

    juce::MessageManager::callAsync ([weakThis]
    {
        if (auto* timer = weakThis.get())
        {
            timer->requestPosted.store (false);
            timer->applyRequestedState();
        }
    });
}

void PooledUIUpdater::SimpleTimer::applyRequestedState()
{
    auto* pool = updater.get();

    if (pool == nullptr)
        return;

    const auto shouldRun = requested.load();
    running.store (shouldRun);

    if (shouldRun)
        pool->addTimer (this);
    else
        pool->removeTimer (this);
}

//==============================================================================
PooledUIUpdater::Listener::Listener()
{
    masterReference.getSharedPointer (this);
}

PooledUIUpdater::Listener::~Listener()
{
    masterReference.clear();
}

//==============================================================================
PooledUIUpdater::Broadcaster::Broadcaster()
{
    // Creates the weak-reference record now, so that a send from the audio thread only copies
    // it and never allocates.
    masterReference.getSharedPointer (this);
}

PooledUIUpdater::Broadcaster::~Broadcaster()
{
    masterReference.clear();
    handler = nullptr;

    const juce::ScopedLock sl (pooledListenerLock->lock);
    pooledListeners.clear();
}

void PooledUIUpdater::Broadcaster::setHandler (PooledUIUpdater* updater)
{
    handler = updater;
}

void PooledUIUpdater::Broadcaster::addPooledChangeListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (pooledListenerLock->lock);

    for (auto& existing : pooledListeners)
        if (existing.get() == listener)
            return;

    pooledListeners.add (listener);
}

void PooledUIUpdater::Broadcaster::removePooledChangeListener (Listener* listener)
{
    const juce::ScopedLock sl (pooledListenerLock->lock);

    for (int i = pooledListeners.size(); --i >= 0;)
        if (pooledListeners.getReference (i).get() == listener)
            pooledListeners.remove (i);
}

bool PooledUIUpdater::Broadcaster::sendPooledChangeMessage()
{
    auto* updater = handler.get();

    if (updater == nullptr)
        return false;

    if (pending.exchange (true))
        return true;

    if (updater->enqueue (this))
        return true;

    // The queue is full and this change is lost; a later send may try again.
    pending.store (false);
    return false;
}

int PooledUIUpdater::Broadcaster::getNumPooledChangeListeners() const
{
    const juce::ScopedLock sl (pooledListenerLock->lock);
    return pooledListeners.size();
}

void PooledUIUpdater::Broadcaster::deliverPooledChange()
{
    pending.store (false);

    // A listener may delete this broadcaster from inside its callback: the walk then ends at
    // once (the extra reference keeps the lock alive until it is released). Listeners may also
    // change the list, which is read again at every step.
    juce::WeakReference<Broadcaster> weakThis (this);
    const SharedCriticalSection::Ptr heldLock (pooledListenerLock);
    const juce::ScopedLock sl (heldLock->lock);

    for (int i = 0; i < pooledListeners.size();)
    {
        auto* listener = pooledListeners.getReference (i).get();

        // Dead references stay in the list until removePooledChangeListener (nullptr).
        if (listener == nullptr)
        {
            ++i;
            continue;
        }

        listener->handlePooledMessage (this);

        if (weakThis.get() == nullptr)
            return;

        // A listener that removed itself has left its slot to the next one.
        if (i < pooledListeners.size() && pooledListeners.getReference (i).get() == listener)
            ++i;
    }
}

} // namespace kobu
