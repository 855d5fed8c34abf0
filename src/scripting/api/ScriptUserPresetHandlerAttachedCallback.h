/*
 * Ties one script function to one custom automation slot: the constructor attaches a listener to
 * the slot's value source, each change runs the function with index and value, and the destructor
 * detaches it. The dispatch type chosen at construction governs both the listener and the way the
 * function is called.
 */
#pragma once

#include "scripting/api/ScriptUserPresetHandler.h"

#include "core/presets/CustomAutomationData.h"
#include "update/dispatch/SingleValueSource.h"

namespace kobu
{

/** A script function that follows one custom automation slot. */
class ScriptUserPresetHandler::AttachedCallback : public dispatch::ListenerOwner,
                                                  public juce::ReferenceCountedObject
{
public:
    AttachedCallback (ScriptUserPresetHandler& parent, MainController& mc,
                      MainController::UserPresetHandler::CustomAutomationPtr slotToFollow,
                      const juce::var& f, int type)
        : slot (std::move (slotToFollow)),
          callback (parent.getScriptProcessor(), &parent, f, 2),
          dispatchType (type)
    {
        // The callback is made ready before the listener is attached, because a change may arrive
        // from then on.
        callback.holdFunctionStrongly();
        callback.registerAsCallbackSource (&parent, "automationCallback");

        listener = std::make_unique<dispatch::SingleValueSource<float>::Listener> (
            mc.getRootDispatcher(), *this, [this] (int index, float value) { onSlotValueChanged (index, value); });
        listener->attachToSource (slot->getValueSource(), (dispatch::DispatchType) dispatchType);
    }

    ~AttachedCallback() override
    {
        // Needs the type used for attaching, which is why dispatchType is const.
        listener->removeListener (slot->getValueSource(), (dispatch::DispatchType) dispatchType);
        listener.reset();
    }

    void onSlotValueChanged (int index, float value)
    {
        if (! callback.isValid())
            return;

        const juce::var args[] = { index, (double) value };

        // Only the plain asynchronous type queues the function; the synchronous and the priority
        // type run it directly within the notification.
        if (dispatchType == dispatch::dispatchAsync)
            callback.call (args, 2);
        else
            callback.callSync (args, 2);
    }

    MainController::UserPresetHandler::CustomAutomationPtr slot;

private:
    WeakCallbackHolder callback;
    const int dispatchType;
    std::unique_ptr<dispatch::SingleValueSource<float>::Listener> listener;

    JUCE_DECLARE_NON_COPYABLE (AttachedCallback)
};

} // namespace kobu
