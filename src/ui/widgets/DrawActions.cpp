/*
 * Records paint steps on one thread and replays them on another. Actions gather in nextActions,
 * directly or inside the innermost layer on layerStack, until flush() swaps them into
 * currentActions and triggers the listeners' message. An Iterator copies the published list under
 * the same lock.
 */
#include "ui/widgets/DrawActions.h"

namespace kobu::DrawActions
{

void ActionLayer::perform (juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState ss (g);

    for (auto* a : internalActions)
        a->perform (g);
}

//==============================================================================
Handler::Iterator::Iterator (Handler* handler)
{
    if (handler == nullptr)
        return;

    const juce::SpinLock::ScopedLockType sl (handler->lock);
    // The copy holds a reference to each action, so they survive a flush() that drops the
    // handler's list during painting.
    actions.addArray (handler->currentActions);
}

ActionBase* Handler::Iterator::getNextAction() noexcept
{
    return index < actions.size() ? actions.getObjectPointerUnchecked (index++) : nullptr;
}

//==============================================================================
Handler::~Handler()
{
    cancelPendingUpdate();
    masterReference.clear();

    const juce::SpinLock::ScopedLockType sl (lock);
    layerStack.clear();
    nextActions.clear();
    currentActions.clear();
}

void Handler::addDrawAction (ActionBase* newAction)
{
    if (newAction == nullptr)
        return;

    if (auto* layer = layerStack.getLast().get())
        layer->addDrawAction (newAction);
    else
        nextActions.add (newAction);
}

void Handler::beginLayer (ActionLayer* layer)
{
    // Recorded before it is pushed: in the other order the layer would be added to itself.
    addDrawAction (layer);
    layerStack.add (layer);
}

void Handler::endLayer()
{
    layerStack.removeLast();
}

void Handler::flush()
{
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        currentActions.swapWith (nextActions);
        nextActions.clear();
        layerStack.clear();
    }

    triggerAsyncUpdate();
}

void Handler::addDrawActionListener (Listener* l)
{
    for (auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void Handler::removeDrawActionListener (Listener* l)
{
    // Backwards, so that a removal does not shift the entries still to be visited.
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);
}

void Handler::handleAsyncUpdate()
{
    // A deleted listener reads as null through its weak reference and is passed over.
    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners.getReference (i).get())
            l->newPaintActionsAvailable();
}

} // namespace kobu::DrawActions
