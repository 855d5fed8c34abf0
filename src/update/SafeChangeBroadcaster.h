#pragma once

#include "update/PooledUIUpdater.h"

namespace kobu
{

class SafeChangeBroadcaster;

//==============================================================================
/** Receives the changes of SafeChangeBroadcasters, always on the message thread (or on a
    thread that holds the message-manager lock).

    A listener may be destroyed at any time on the message thread: the broadcasters only hold
    weak references to it, so it is simply no longer called.
*/
class SafeChangeListener : public PooledUIUpdater::Listener
{
public:
    SafeChangeListener();
    ~SafeChangeListener() override;

    /** Called with the broadcaster that changed. */
    virtual void changeListenerCallback (SafeChangeBroadcaster* source) = 0;

    /** Forwards a pooled change to changeListenerCallback(); the argument is null when the
        sender is not a SafeChangeBroadcaster.
    */
    void handlePooledMessage (PooledUIUpdater::Broadcaster* broadcaster) override;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SafeChangeListener)
    JUCE_DECLARE_NON_COPYABLE (SafeChangeListener)
};

//==============================================================================
/** A change broadcaster that any thread may use and that never calls a destroyed listener.

    A change reaches the listeners in one of three ways:
    - sendSynchronousChangeMessage(): at once when called on the message thread (or with the
      message-manager lock held), otherwise deferred to the message thread;
    - sendAsynchronousChangeMessage(): always deferred to the message thread through a posted
      message; any number of deferred sends before it runs give one delivery;
    - sendPooledChangeMessage() (inherited): coalesced and delivered at the next tick of the
      PooledUIUpdater given to setHandler(). This one takes no lock and does not allocate, so
      the audio thread may use it.

    Every listener that registers takes part in all of them. Listeners are called in the order
    in which they were added.
*/
class SafeChangeBroadcaster : public PooledUIUpdater::Broadcaster
{
public:
    explicit SafeChangeBroadcaster (const juce::String& name = {});
    ~SafeChangeBroadcaster() override;

    /** Registers a listener for every kind of send, unless it is registered already. Any
        thread.
    */
    void addChangeListener (SafeChangeListener* listener);

    /** Removes every registration of the listener. With null, removes every registration
        whose listener is gone. Any thread.
    */
    void removeChangeListener (SafeChangeListener* listener);

    /** Calls every live listener now when on the message thread (or holding the
        message-manager lock); from any other thread the call is deferred to the message
        thread, and several deferred calls before it runs give one delivery.
    */
    void sendSynchronousChangeMessage();

    /** Defers the delivery to the message thread, from any thread. */
    void sendAsynchronousChangeMessage();

    /** Sends by notification type: nothing for dontSendNotification, the synchronous send for
        sendNotification and sendNotificationSync, the asynchronous send for
        sendNotificationAsync.
    */
    void sendChangeMessage (juce::NotificationType notification);

    /** The name given to the constructor. */
    const juce::String& getBroadcasterName() const noexcept { return name; }

    /** The number of registrations for the synchronous and asynchronous sends (registrations
        of destroyed listeners count until a send or removeChangeListener (nullptr) drops them).
    */
    int getNumChangeListeners() const;

private:
    /** The deferred half: a posted message that runs the synchronous send on the message
        thread.
    */
    struct AsyncBroadcaster : public juce::AsyncUpdater
    {
        explicit AsyncBroadcaster (SafeChangeBroadcaster& o) : owner (o) {}
        void handleAsyncUpdate() override     { owner.sendSynchronousChangeMessage(); }

        SafeChangeBroadcaster& owner;
    };

    juce::String name;
    AsyncBroadcaster dispatcher;
    SharedCriticalSection::Ptr listenerLock { new SharedCriticalSection() };
    juce::Array<juce::WeakReference<SafeChangeListener>> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SafeChangeBroadcaster)
    JUCE_DECLARE_NON_COPYABLE (SafeChangeBroadcaster)
};

} // namespace kobu
