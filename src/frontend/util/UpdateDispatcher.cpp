#include "frontend/util/UpdateDispatcher.h"

#include "frontend/controller/MainController.h"

namespace kobu
{

//==============================================================================
UpdateDispatcher::Listener::Listener (UpdateDispatcher* d)
    : dispatcher (d)
{
    // Creates the weak-reference master now, so that a request from a real-time thread does
    // not allocate it.
    const juce::WeakReference<Listener> self (this);
}

UpdateDispatcher::Listener::~Listener()
{
    masterReference.clear();
}

void UpdateDispatcher::Listener::requestAsyncUpdate()
{
    // Two threads that ask at the same instant may both queue the listener; it is then called
    // twice, which is harmless.
    if (pending.load())
        return;

    pending.store (true);

    // Without a dispatcher the flag stays set: the listener asks for nothing more. A request
    // that found no room is dropped, and the listener may ask again.
    if (auto* d = dispatcher.get())
        if (! d->queueListener (this))
            pending.store (false);
}

//==============================================================================
UpdateDispatcher::UpdateDispatcher (MainController* mc)
    : mainController (mc)
{
    startDispatching (30);
}

UpdateDispatcher::~UpdateDispatcher()
{
    stopDispatching();

    juce::WeakReference<Listener> dropped;

    while (pendingListeners.pop (dropped))
        dropped = nullptr;

    masterReference.clear();
}

void UpdateDispatcher::startDispatching (int intervalMilliseconds)
{
    dispatching.store (true);
    startTimer (intervalMilliseconds);
}

void UpdateDispatcher::stopDispatching()
{
    stopTimer();
    dispatching.store (false);
}

bool UpdateDispatcher::queueListener (Listener* listener)
{
    if (listener == nullptr)
        return false;

    juce::WeakReference<Listener> ref (listener);

    // The queue's ready room first; a thread that may allocate grows it itself when that is
    // gone, an audio thread never does.
    if (pendingListeners.push (std::move (ref)))
        return true;

    const bool onAudioThread = mainController != nullptr
                               && mainController->getEngineLocks().classifyCurrentThread() == TargetThread::AudioThread;

    return ! onAudioThread && pendingListeners.pushAllowingAllocation (std::move (ref));
}

void UpdateDispatcher::timerCallback()
{
    // Only what waits now: a listener that asks again from inside its call is delivered at
    // the next tick.
    auto numWaiting = pendingListeners.size();
    juce::WeakReference<Listener> ref;

    while (numWaiting-- > 0 && pendingListeners.pop (ref))
    {
        if (auto* l = ref.get())
        {
            // Cleared before the call, so that the listener may ask again from inside it.
            l->pending.store (false);
            l->handleDispatchedUpdate();
        }

        ref = nullptr;
    }

    // Room for the requests to come, made here rather than on the threads that make them.
    pendingListeners.reserve();
}

//==============================================================================
AsyncValueTreePropertyListener::AsyncValueTreePropertyListener (juce::ValueTree stateToFollow, UpdateDispatcher* d)
    : state (stateToFollow),
      dispatcher (d),
      handler (std::make_unique<AsyncHandler> (*this, d))
{
    pendingChanges.ensureStorageAllocated (initialPendingCapacity);
    state.addListener (this);
}

AsyncValueTreePropertyListener::~AsyncValueTreePropertyListener()
{
    state.removeListener (this);

    // A request of the handler that still waits is skipped: the queue holds it weakly.
    handler.reset();

    const juce::ScopedLock sl (pendingLock);
    pendingChanges.clear();
}

void AsyncValueTreePropertyListener::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    {
        const juce::ScopedLock sl (pendingLock);

        bool alreadyPending = false;

        for (const auto& c : pendingChanges)
            alreadyPending = alreadyPending || (c.property == property && c.tree == tree);

        if (! alreadyPending)
            pendingChanges.add ({ tree, property });
    }

    handler->requestAsyncUpdate();
}

void AsyncValueTreePropertyListener::deliverPendingChanges()
{
    for (;;)
    {
        PendingChange next;

        {
            const juce::ScopedLock sl (pendingLock);

            if (pendingChanges.isEmpty())
            {
                // Removals shrink the storage; recording from a real-time thread should find
                // it reserved again.
                pendingChanges.ensureStorageAllocated (initialPendingCapacity);
                return;
            }

            next = pendingChanges.getReference (0);
            pendingChanges.remove (0);
        }

        handlePropertyChangeAsync (next.tree, next.property);
    }
}

int AsyncValueTreePropertyListener::getNumPendingChanges() const
{
    const juce::ScopedLock sl (pendingLock);
    return pendingChanges.size();
}

} // namespace kobu
