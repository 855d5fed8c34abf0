#pragma once

#include "scripting/components/ScriptComponentHelpers.h"

namespace kobu::ScriptingApi
{

/** Runs the control callback path of changed(): at once on the script thread, else queued on
    the content's update dispatcher for the message thread.
*/
class ScriptComponent::AsyncControlCallbackSender : public UpdateDispatcher::Listener
{
public:
    AsyncControlCallbackSender (ScriptComponent& c, UpdateDispatcher* d)
        : Listener (d), component (c)
    {
    }

    void handleDispatchedUpdate() override
    {
        // A send that the content cancelled before a compile does not run.
        if (cancelled.exchange (false))
            return;

        run();
    }

    void queue()
    {
        cancelled.store (false);
        requestAsyncUpdate();
    }

    void cancel() noexcept
    {
        if (isUpdatePending())
            cancelled.store (true);

        changePending.store (false);
    }

    void run()
    {
        const ScriptComponent::Ptr keepAlive (&component);
        auto v = component.getValue();
        auto* processor = component.getScriptProcessor();

        if (isNumber (v))
        {
            const auto f = sanitise ((double) v);

            if (componentIndex < 0)
                componentIndex = component.findIndexInContent();

            // The attribute of the component's index sets the value again and routes it; a
            // component that its content does not list changes nothing there.
            if (processor != nullptr)
                processor->applyControlValue (componentIndex, f);

            // The module's listeners hear of it when its attribute of that index is this one.
            if (auto* module = component.getOwnerProcessor();
                module != nullptr && ! module->areAttributeMessagesSuppressed()
                    && juce::isPositiveAndBelow (componentIndex, module->getNumAttributes())
                    && module->getAttributeId (componentIndex) == component.getName())
                module->getDispatcher().sendAttributeChange ((uint16_t) componentIndex, dispatch::dispatchAsync);
        }
        else if (processor != nullptr)
        {
            processor->controlCallback (&component, v);
        }

        component.repaintIfPanel();
        changePending.store (false);
    }

    std::atomic<bool> changePending { false };
    std::atomic<bool> cancelled { false };
    int componentIndex = -1;

private:
    ScriptComponent& component;
};

} // namespace kobu::ScriptingApi
