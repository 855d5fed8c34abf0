// Custom automation: its slots, their values and the script functions that follow them, and
// the automation values set together (undoably) or read as one object.

#include "scripting/api/ScriptUserPresetHandler.h"

#include "core/presets/CustomAutomationData.h"
#include "scripting/api/ScriptUserPresetHandlerAttachedCallback.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <algorithm>

namespace kobu
{

void ScriptUserPresetHandler::setCustomAutomation (const juce::var& slotDescriptions)
{
    auto* h = getHandler();

    if (h == nullptr || ! slotDescriptions.isArray())
        return;

    using Slot = MainController::UserPresetHandler::CustomAutomationData;
    Slot::List list;

    for (const auto& description : *slotDescriptions.getArray())
    {
        Slot::Ptr slot;

        try
        {
            slot = new Slot (list, getMainController(), list.size(), description);
        }
        catch (const juce::String& error)
        {
            // A connection that cannot be made spoils the whole list: none is installed, and
            // the slots that the handler holds stay as they are. The script hears why, as an
            // error at its call: a list that silently stayed out would leave the host and the
            // script without their automation and nobody would know.
            const auto message = description["ID"].toString() + " - " + error;
            reportError (message);
            throw message;
        }

        if (slot->errorText.isNotEmpty())
            reportError (slot->id + " - " + slot->errorText);

        list.add (slot);
    }

    if (! h->isUsingCustomDataModel())
    {
        reportError ("you need to enable setUseCustomDataModel() before calling this method");
        return;
    }

    h->setCustomAutomationData (std::move (list));
}

int ScriptUserPresetHandler::getAutomationIndex (const juce::String& id) const
{
    auto* h = getHandler();
    return h != nullptr && h->isUsingCustomDataModel() ? h->getCustomAutomationIndex (id) : -1;
}

bool ScriptUserPresetHandler::setAutomationValue (const juce::var& indexOrId, float value)
{
    auto* h = getHandler();

    if (h == nullptr || ! h->isUsingCustomDataModel())
        return false;

    const int index = indexOrId.isString() ? h->getCustomAutomationIndex (indexOrId.toString()) : (int) indexOrId;
    return h->setCustomAutomationValue (index, value, dispatch::dispatchSync);
}

int ScriptUserPresetHandler::decodeCallbackDispatchType (const juce::var& type)
{
    switch ((int) type)
    {
        case 911:   return dispatch::dispatchSync;
        case 912:   return dispatch::dispatchAsync;
        case 913:   return dispatch::dispatchAsyncPriority;
        default:    return (bool) type ? dispatch::dispatchSync : dispatch::dispatchAsync;
    }
}

void ScriptUserPresetHandler::attachAutomationCallback (const juce::String& id, const juce::var& f, int dispatchType)
{
    auto* h = getHandler();
    auto* mc = getMainController();

    if (h == nullptr || mc == nullptr)
        return;

    auto slot = h->getCustomAutomationData (id);

    if (slot == nullptr)
    {
        reportError (id + " not found");
        return;
    }

    for (int i = 0; i < attachedCallbacks.size(); ++i)
    {
        auto* attached = attachedCallbacks.getObjectPointerUnchecked (i);
        auto* followed = attached != nullptr ? attached->slot.get() : nullptr;

        if (followed != nullptr && followed->id == id)
        {
            attachedCallbacks.remove (i);
            break;
        }
    }

    if (WeakCallbackHolder (getScriptProcessor(), nullptr, f, 2).isValid())
        attachedCallbacks.add (new AttachedCallback (*this, *mc, slot, f, dispatchType));
}

void ScriptUserPresetHandler::clearAttachedCallbacks()
{
    attachedCallbacks.clear();
}

/** A change of slot values that the controller's undo manager can take back. */
struct ScriptUserPresetHandler::AutomationValueUndoAction : public juce::UndoableAction
{
    AutomationValueUndoAction (ScriptUserPresetHandler& h, const juce::var& oldData, const juce::var& newData, int type)
        : handler (&h), oldValues (oldData), newValues (newData), dispatchType (type)
    {
    }

    bool perform() override     { return apply (newValues); }
    bool undo() override        { return apply (oldValues); }

    bool apply (const juce::var& values)
    {
        if (auto* h = handler.get())
        {
            h->updateAutomationValues (values, dispatchType, false);
            return true;
        }

        return false;
    }

    juce::WeakReference<ScriptUserPresetHandler> handler;
    const juce::var oldValues, newValues;
    const int dispatchType;
};

int ScriptUserPresetHandler::decodeValueDispatchType (const juce::var& type)
{
    switch ((int) type)
    {
        case 911:   return dispatch::dispatchSync;
        case 912:   return dispatch::dispatchAsync;
        case 913:   return dispatch::dispatchAsyncPriority;
        default:    return (bool) type ? dispatch::dispatchSync : dispatch::dontDispatch;
    }
}

void ScriptUserPresetHandler::updateAutomationValues (const juce::var& data, int dispatchType, bool useUndo)
{
    auto* h = getHandler();

    if (h == nullptr)
        return;

    // A number: every slot takes its value from that connection again.
    if (data.isInt() || data.isInt64())
    {
        for (int i = 0; i < h->getNumCustomAutomationData(); ++i)
            if (auto slot = h->getCustomAutomationData (i))
                slot->updateFromConnectionValue ((int) data);

        return;
    }

    if (useUndo)
    {
        if (auto* mc = getMainController())
        {
            juce::Array<juce::var> oldValues;

            if (auto* a = data.getArray())
            {
                for (const auto& element : *a)
                {
                    if (auto slot = h->getCustomAutomationData (element["id"].toString()))
                    {
                        auto* entry = new juce::DynamicObject();
                        entry->setProperty ("id", slot->id);
                        entry->setProperty ("value", (double) slot->getLastValue());
                        oldValues.add (juce::var (entry));
                    }
                }
            }

            mc->getControlUndoManager()->perform (new AutomationValueUndoAction (*this, oldValues, data, dispatchType));
        }

        return;
    }

    if (data.isObject() && ! data.isArray())
    {
        reportError ("data must be a list of JSON objects with the structure {\"id\": \"My ID\", \"value\": 0.5}");
        return;
    }

    auto* elements = data.getArray();

    if (elements == nullptr)
        return;

    // In slot order, so that a slot that drives another one is set before it. The script's
    // own list is sorted; the values are set from a copy, which a callback that changes the
    // list cannot move under the loop.
    std::sort (elements->begin(), elements->end(), [h] (const juce::var& a, const juce::var& b)
    {
        return juce::jmax (0, h->getCustomAutomationIndex (a["id"].toString()))
             < juce::jmax (0, h->getCustomAutomationIndex (b["id"].toString()));
    });

    const auto sorted = *elements;

    for (const auto& element : sorted)
    {
        if (auto slot = h->getCustomAutomationData (element["id"].toString()))
        {
            auto value = (float) (double) element["value"];

            if (! std::isnormal (value))
                value = 0.0f;

            slot->setValue (value, (dispatch::DispatchType) dispatchType);
        }
    }
}

juce::var ScriptUserPresetHandler::createObjectForAutomationValues() const
{
    juce::Array<juce::var> values;

    if (auto* h = getHandler())
    {
        for (int i = 0; i < h->getNumCustomAutomationData(); ++i)
        {
            if (auto slot = h->getCustomAutomationData (i))
            {
                auto* entry = new juce::DynamicObject();
                entry->setProperty ("id", slot->id);
                entry->setProperty ("value", (double) slot->getLastValue());
                values.add (juce::var (entry));
            }
        }
    }

    return values;
}

} // namespace kobu
