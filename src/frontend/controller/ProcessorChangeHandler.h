#pragma once

#include <juce_events/juce_events.h>

#include "update/dispatch/Listener.h"

#include <atomic>

namespace kobu
{

class MainController;
class Processor;

/**
    Tells interested panels that the module tree was rebuilt or cleared, on the message thread,
    while every dispatch source of the main controller is suspended.

    A sender stores the changed module and the kind of change; the delivery consumes them.
    Only the last change before a delivery reaches the listeners. Sends may come from any
    thread: on the message thread the delivery can run at once, otherwise it is posted.
*/
class ProcessorChangeHandler : private juce::AsyncUpdater
{
public:
    /** The kinds of change; the values are part of the engine's interface. */
    enum ChangeKind : int
    {
        TreeRebuilt = 2,    ///< a module tree was built (the changed module is its root)
        TreeCleared = 3,    ///< the module tree was cleared
        NoChange = 4        ///< nothing is pending
    };

    /** A panel that follows changes of the module tree. Held by weak reference. */
    class Listener : public dispatch::ListenerOwner
    {
    public:
        ~Listener() override;

        /** Called on the message thread with the changed module and the kind of change. */
        virtual void processorTreeChanged (Processor* changedProcessor, ChangeKind kind) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    explicit ProcessorChangeHandler (MainController& mc);
    ~ProcessorChangeHandler() override;

    /** Stores the change and delivers it: at once when asked for and called on the message
        thread, otherwise through a posted message.
    */
    void sendProcessorChangeMessage (Processor* changedProcessor, ChangeKind kind, bool deliverSynchronously);

    /** Adds a listener unless it is registered already. */
    void addProcessorChangeListener (Listener* listener);

    /** Removes every entry of the listener; with null, every entry whose listener is gone. */
    void removeProcessorChangeListener (Listener* listener);

    int getNumProcessorChangeListeners() const;

    /** The change that waits for its delivery (NoChange while none does). */
    ChangeKind getPendingChange() const noexcept    { return (ChangeKind) pendingKind.load(); }

    /** Delivers the stored change to every live listener (message thread). */
    void handleAsyncUpdate() override;

private:
    MainController& mc;

    std::atomic<Processor*> changedProcessor { nullptr };
    std::atomic<int> pendingKind { NoChange };

    mutable juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<Listener>> listeners;

    JUCE_DECLARE_NON_COPYABLE (ProcessorChangeHandler)
};

} // namespace kobu
