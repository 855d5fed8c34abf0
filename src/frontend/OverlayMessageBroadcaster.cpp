/*
 * Takes overlay states from any thread and hands them to the listeners on the message thread.
 * sendOverlayMessage() records the state under messageLock and triggers the updater, whose
 * callback runs deliver(). That takes the whole pending list and calls the listeners under
 * listenerLock, a separate lock, so senders do not wait for callbacks.
 */
#include "frontend/OverlayMessageBroadcaster.h"
#include "update/WeakListenerArray.h"

namespace kobu
{

OverlayMessageBroadcaster::Listener::~Listener()
{
    // Nulls the weak references to this listener; deliver() drops such entries when it meets them.
    masterReference.clear();
}

OverlayMessageBroadcaster::OverlayMessageBroadcaster() = default;

OverlayMessageBroadcaster::~OverlayMessageBroadcaster()
{
    updater.cancelPendingUpdate();
}

void OverlayMessageBroadcaster::sendOverlayMessage (int newState, const juce::String& newMessage)
{
    {
        const juce::ScopedLock sl (messageLock);

        // A critical error stays until the instance is closed.
        if (currentState.load() == CriticalCustomErrorMessage)
            return;

        currentState.store (newState);
        currentMessage = newMessage;
        messageSent.store (true);

        // A state sent just before another one still reaches the listeners: they collect the
        // states that are active (missing samples and an unusable buffer size at once).
        bool known = false;

        // Sending 10 "a", 11 "b", 10 "c" before a delivery leaves 10 "c", 11 "b": the text is
        // replaced, the place in the order stays.
        for (auto& p : pendingMessages)
        {
            if (p.state == newState)
            {
                p.message = newMessage;
                known = true;
                break;
            }
        }

        if (! known)
            pendingMessages.add ({ newState, newMessage });
    }

    // Triggers that arrive before the callback runs merge into one, which is why the states are
    // queued rather than passed along.
    updater.triggerAsyncUpdate();
}

void OverlayMessageBroadcaster::clearSentMessage (int state)
{
    const juce::ScopedLock sl (messageLock);

    // Only the flag is reset. The state, its text and a delivery still pending stay as they are.
    if (currentState.load() == state && state != CriticalCustomErrorMessage)
        messageSent.store (false);
}

juce::String OverlayMessageBroadcaster::getCurrentOverlayMessage() const
{
    const juce::ScopedLock sl (messageLock);
    return currentMessage;
}

void OverlayMessageBroadcaster::addOverlayListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    weakListeners::addOnce (listeners, l);
}

void OverlayMessageBroadcaster::removeOverlayListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);

    weakListeners::remove (listeners, l);
}

void OverlayMessageBroadcaster::deliver()
{
    juce::Array<PendingMessage> toDeliver;

    {
        const juce::ScopedLock sl (messageLock);
        // Swapping empties the shared list, so a state sent from a callback goes into the next
        // delivery and does not change the array being looped over.
        toDeliver.swapWith (pendingMessages);
    }

    // The lock is recursive, so a listener may add or remove listeners from its callback.
    const juce::ScopedLock sl (listenerLock);

    for (const auto& m : toDeliver)
    {
        for (int i = 0; i < listeners.size();)
        {
            if (auto* l = listeners.getReference (i).get())
            {
                l->overlayMessageSent (m.state, m.message);
                ++i;
            }
            else
            {
                // The next entry moves into index i, so i is not advanced here.
                listeners.remove (i);
            }
        }
    }
}

juce::String OverlayMessageBroadcaster::getOverlayTextMessage (int state)
{
    switch (state)
    {
        case AppDataDirectoryNotFound:
            return "The application directory is not found. (The installation seems to be broken. Please reinstall this software.)";
        case SamplesNotInstalled:
            return "Please click below to install the samples from the downloaded archive.";
        case SamplesNotFound:
            return "The sample directory could not be located. \nClick below to choose the sample folder.";
        case IllegalBufferSize:
            return "The audio buffer size should be a multiple of " + juce::String (8) + ". Please adjust your audio settings";
        default:
            return {};
    }
}

} // namespace kobu
