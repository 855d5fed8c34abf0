#include "frontend/controller/ProcessorChangeHandler.h"
#include "update/WeakListenerArray.h"

#include "frontend/controller/MainController.h"

namespace kobu
{

ProcessorChangeHandler::Listener::~Listener()
{
    masterReference.clear();
}

ProcessorChangeHandler::ProcessorChangeHandler (MainController& owner)
    : mc (owner)
{
}

ProcessorChangeHandler::~ProcessorChangeHandler()
{
    cancelPendingUpdate();
}

void ProcessorChangeHandler::sendProcessorChangeMessage (Processor* p, ChangeKind kind, bool deliverSynchronously)
{
    changedProcessor.store (p);
    pendingKind.store (kind);

    if (deliverSynchronously && juce::MessageManager::getInstance()->isThisTheMessageThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void ProcessorChangeHandler::addProcessorChangeListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    weakListeners::addOnce (listeners, listener);
}

void ProcessorChangeHandler::removeProcessorChangeListener (Listener* listener)
{
    const juce::ScopedLock sl (listenerLock);

    weakListeners::remove (listeners, listener);
}

int ProcessorChangeHandler::getNumProcessorChangeListeners() const
{
    const juce::ScopedLock sl (listenerLock);
    return listeners.size();
}

void ProcessorChangeHandler::handleAsyncUpdate()
{
    // A delivery that runs at once consumes the change; a posted one then finds nothing.
    cancelPendingUpdate();

    const dispatch::RootObject::ScopedGlobalSuspender suspender (mc.getRootDispatcher(), "processor added / removed");

    auto* p = changedProcessor.exchange (nullptr);
    const auto kind = (ChangeKind) pendingKind.exchange (NoChange);

    if (p == nullptr)
        return;

    // The lock is recursive and the count is read at every step, so a listener may change
    // the list from its callback.
    const juce::ScopedLock sl (listenerLock);

    for (int i = 0; i < listeners.size();)
    {
        if (auto* l = listeners.getReference (i).get())
        {
            l->processorTreeChanged (p, kind);
            ++i;
        }
        else
        {
            listeners.remove (i);
        }
    }
}

} // namespace kobu
