/*
 * Keeps a list of weakly held listeners and calls each in turn when a change is sent. A
 * synchronous send runs the callbacks in place if the calling thread holds the message manager
 * lock, and otherwise falls back to the dispatcher, as an asynchronous send does. Listeners are
 * also registered for pooled messages, which end in the same callback. The list is read and
 * changed under the shared listener lock.
 */
#include "update/SafeChangeBroadcaster.h"

namespace kobu
{

//==============================================================================
SafeChangeListener::SafeChangeListener()
{
    // Creates the shared weak-reference record during construction, so that later weak references
    // only copy it.
    masterReference.getSharedPointer (this);
}

SafeChangeListener::~SafeChangeListener()
{
    // Turns the weak references to this listener null, so a pass drops its slot instead of calling
    // it.
    masterReference.clear();
}

void SafeChangeListener::handlePooledMessage (PooledUIUpdater::Broadcaster* broadcaster)
{
    // The callback receives null when the pooled sender is not a SafeChangeBroadcaster.
    changeListenerCallback (dynamic_cast<SafeChangeBroadcaster*> (broadcaster));
}

//==============================================================================
SafeChangeBroadcaster::SafeChangeBroadcaster (const juce::String& nameToUse)
    : name (nameToUse),
      dispatcher (*this)
{
    masterReference.getSharedPointer (this);
}

SafeChangeBroadcaster::~SafeChangeBroadcaster()
{
    dispatcher.cancelPendingUpdate();
    masterReference.clear();

    const juce::ScopedLock sl (listenerLock->lock);
    listeners.clear();
}

void SafeChangeBroadcaster::addChangeListener (SafeChangeListener* listener)
{
    if (listener == nullptr)
        return;

    {
        const juce::ScopedLock sl (listenerLock->lock);

        auto alreadyThere = false;

        for (auto& existing : listeners)
            alreadyThere = alreadyThere || existing.get() == listener;

        if (! alreadyThere)
            listeners.add (listener);
    }

    addPooledChangeListener (listener);
}

void SafeChangeBroadcaster::removeChangeListener (SafeChangeListener* listener)
{
    {
        const juce::ScopedLock sl (listenerLock->lock);

        // Runs backwards so that a removal shifts only slots already checked.
        for (int i = listeners.size(); --i >= 0;)
            if (listeners.getReference (i).get() == listener)
                listeners.remove (i);
    }

    removePooledChangeListener (listener);
}

int SafeChangeBroadcaster::getNumChangeListeners() const
{
    const juce::ScopedLock sl (listenerLock->lock);
    // Deleted listeners still count until a synchronous pass drops their slots.
    return listeners.size();
}

void SafeChangeBroadcaster::sendSynchronousChangeMessage()
{
    if (! juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        dispatcher.triggerAsyncUpdate();
        return;
    }

    // Held for the whole pass; it is recursive, so a listener may add or remove listeners from
    // inside its callback. A listener may also delete this broadcaster: the pass then ends at
    // once (the extra reference keeps the lock alive until it is released).
    juce::WeakReference<SafeChangeBroadcaster> weakThis (this);
    const SharedCriticalSection::Ptr heldLock (listenerLock);
    const juce::ScopedLock sl (heldLock->lock);

    // The index moves on only if the slot still holds the listener just called. With A, B, C, if B
    // removes itself at index 1, C slides into slot 1 and is called next.
    for (int i = 0; i < listeners.size();)
    {
        if (auto* listener = listeners.getReference (i).get())
        {
            listener->changeListenerCallback (this);

            if (weakThis.get() == nullptr)
                return;

            // A listener that removed or deleted itself has left its slot to the next one.
            if (i < listeners.size() && listeners.getReference (i).get() == listener)
                ++i;
        }
        else
        {
            listeners.remove (i);
        }
    }
}

void SafeChangeBroadcaster::sendAsynchronousChangeMessage()
{
    dispatcher.triggerAsyncUpdate();
}

void SafeChangeBroadcaster::sendChangeMessage (juce::NotificationType notification)
{
    switch (notification)
    {
        case juce::sendNotification:
        case juce::sendNotificationSync:  sendSynchronousChangeMessage(); break;
        case juce::sendNotificationAsync: sendAsynchronousChangeMessage(); break;
        case juce::dontSendNotification:
        default: break;
    }
}

} // namespace kobu
