#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace kobu
{

/** Raises the overlay states that keep the plug-in from working normally (missing samples,
    an unusable buffer size, a critical error) and tells its listeners on the message thread.

    It is a base of the front-end processor, which is the main controller; services reach it
    from the main controller by its dynamic type. The current state and its text can be sent
    from any thread. Every state sent reaches the listeners, in the order in which it was
    first sent since the last delivery; several sends of one state before a delivery arrive
    once, with the last text. A critical error (CriticalCustomErrorMessage) is final: later
    sends are ignored.
*/
class OverlayMessageBroadcaster
{
public:
    /** The overlay states. Values 1 to 7 are not used. */
    enum State
    {
        AppDataDirectoryNotFound = 0,
        CriticalCustomErrorMessage = 8,
        SamplesNotInstalled = 9,
        SamplesNotFound = 10,
        IllegalBufferSize = 11,
        CustomErrorMessage = 12,
        CustomInformation = 13
    };

    /** Told about the current overlay state, on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener();

        virtual void overlayMessageSent (int state, const juce::String& message) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    OverlayMessageBroadcaster();
    virtual ~OverlayMessageBroadcaster();

    /** Stores the state and its text and notifies the listeners asynchronously; does nothing
        while the critical state is current. Any thread.
    */
    void sendOverlayMessage (int newState, const juce::String& newMessage);

    /** Adds a listener unless it is there already. Any thread. */
    void addOverlayListener (Listener* l);

    /** Removes every entry of the listener; with null, every entry whose listener is gone. */
    void removeOverlayListener (Listener* l);

    int getCurrentOverlayState() const noexcept      { return currentState.load(); }

    /** True once a state was sent and not taken back with clearSentMessage(): an overlay
        made later shows it at once.
    */
    bool wasMessageSent() const noexcept             { return messageSent.load(); }

    /** Takes back the state when it is the current one (a user dismissed it), so that an
        overlay made later does not show it again. A critical error is never taken back.
    */
    void clearSentMessage (int state);
    juce::String getCurrentOverlayMessage() const;

    /** The fixed text of a state (empty for the states that show the sent text). */
    static juce::String getOverlayTextMessage (int state);

private:
    struct InternalAsyncUpdater : public juce::AsyncUpdater
    {
        explicit InternalAsyncUpdater (OverlayMessageBroadcaster& b) : parent (b) {}
        ~InternalAsyncUpdater() override { cancelPendingUpdate(); }

        void handleAsyncUpdate() override { parent.deliver(); }

        OverlayMessageBroadcaster& parent;
    };

    void deliver();

    std::atomic<int> currentState { AppDataDirectoryNotFound };
    std::atomic<bool> messageSent { false };

    juce::CriticalSection messageLock;
    juce::String currentMessage;

    /** The states sent since the last delivery, each with its last text (under messageLock). */
    struct PendingMessage
    {
        int state;
        juce::String message;
    };

    juce::Array<PendingMessage> pendingMessages;

    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;

    InternalAsyncUpdater updater { *this };

    JUCE_DECLARE_NON_COPYABLE (OverlayMessageBroadcaster)
};

} // namespace kobu
