/*
 * Keeps a pool's listener list and passes on its changes. Only the latest change is kept, as one
 * type and one reference under messageLock. A synchronous change is delivered by the sender
 * itself, while others wake the notifier, which calls deliverMessage() later.
 */
#include "resources/pools/PoolBase.h"
#include "update/WeakListenerArray.h"

namespace kobu
{

PoolBase::Listener::~Listener()
{
    masterReference.clear();
}

//==============================================================================
PoolBase::ScopedNotificationHold::ScopedNotificationHold (PoolBase& p, EventType kind)
    : pool (p), type (kind)
{
    // A plain flag and not a count: the end of an inner hold would also release an outer one.
    pool.holdNotifications.store (true);
}

PoolBase::ScopedNotificationHold::~ScopedNotificationHold()
{
    pool.holdNotifications.store (false);
    // Stored directly, so the closing message goes out even when nothing was announced during the
    // hold.
    pool.storeMessage (type, {});
    pool.notifier.triggerAsyncUpdate();
}

//==============================================================================
PoolBase::PoolBase (MainController* mc, FileHandlerBase* handler)
    : ControlledObject (mc, false),
      parentHandler (handler)
{
    dataProvider = std::make_unique<DataProvider> (this);
}

PoolBase::~PoolBase()
{
    // A pending update would call deliverMessage() on a pool that is being taken apart, so it is
    // cancelled first.
    notifier.cancelPendingUpdate();
    dataProvider.reset();

    {
        const RecursivePriorityMutex::ScopedLockType sl (listenerLock);
        listeners.clear();
    }
}

void PoolBase::addListener (Listener* l)
{
    const RecursivePriorityMutex::ScopedLockType sl (listenerLock);
    weakListeners::addOnce (listeners, l);
}

void PoolBase::removeListener (Listener* l)
{
    const RecursivePriorityMutex::ScopedLockType sl (listenerLock);

    weakListeners::remove (listeners, l);
}

void PoolBase::storeMessage (EventType type, const PoolHelpers::Reference& r)
{
    const juce::ScopedLock sl (messageLock);
    lastType = type;
    lastReference = r;
}

void PoolBase::sendPoolChangeMessage (EventType type, juce::NotificationType n, const PoolHelpers::Reference& r)
{
    if (n == juce::sendNotificationSync)
    {
        storeMessage (type, r);
        deliverMessage();
        return;
    }

    // Synchronous messages have already returned above, so a hold never swallows them.
    if (holdNotifications.load())
        return;

    storeMessage (type, r);
    notifier.triggerAsyncUpdate();
}

void PoolBase::deliverMessage()
{
    // Held through all callbacks. A callback that adds or removes a listener takes this lock again
    // on the same thread, so it must be re-entrant.
    const RecursivePriorityMutex::ScopedLockType sl (listenerLock);

    // A listener may change the list from its callback: the delivery walks the elements that
    // were there when it began.
    auto elements = listeners;

    for (auto& element : elements)
    {
        auto* l = element.get();

        // An earlier callback may have deleted this listener; its weak reference in the copied
        // list is then null.
        if (l == nullptr)
            continue;

        EventType type;
        PoolHelpers::Reference r;

        {
            // Locked only for the copy, so a callback can announce a change itself. If it stores
            // Changed over Added, the remaining listeners get Changed.
            const juce::ScopedLock ml (messageLock);
            type = lastType;
            r = lastReference;
        }

        switch (type)
        {
            case Added:     l->poolEntryAdded(); break;
            case Removed:   l->poolEntryRemoved(); break;
            case Changed:   l->poolEntryChanged (r); break;
            case Reloaded:  l->poolEntryReloaded (r); break;
            case numEventTypes:
            default:        break;
        }
    }
}

} // namespace kobu
