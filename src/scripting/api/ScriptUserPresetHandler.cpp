#include "scripting/api/ScriptUserPresetHandler.h"

#include "core/presets/CustomAutomationData.h"
#include "core/presets/ModuleStateManager.h"
#include "frontend/controller/threading/LockHelpers.h"
#include "complexdata/ComplexDataBase64.h"
#include "resources/pools/ScriptObjectConversion.h"
#include "scripting/components/ScriptComponent.h"
#include "scripting/components/ScriptingApiContent.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"
#include "update/ValueTreeHelpers.h"
#include "update/dispatch/SingleValueSource.h"

#include <kobu_product_settings.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kobu
{

namespace
{
    using V = const juce::var&;

    ScriptUserPresetHandler& presetHandlerOf (ApiClass* o) noexcept  { return static_cast<ScriptUserPresetHandler&> (*o); }

    MainController* presetHandlerControllerOf (ProcessorWithScriptingContent* p) noexcept
    {
        return p != nullptr ? p->getMainControllerOfContent() : nullptr;
    }

    /** major, minor and patch of a version text (see ScriptUserPresetHandler::isOlderThan()). */
    std::array<int, 3> readPresetVersionParts (const juce::String& text)
    {
        auto parts = juce::StringArray::fromTokens (text.removeCharacters ("vV"), ".", "");

        if (parts.size() != 3)
            return { 0, 0, 0 };

        return { parts[0].trimStart().getIntValue(), parts[1].trimStart().getIntValue(), parts[2].trimStart().getIntValue() };
    }

    /** The tree of the interface values: under "InterfaceData" in a host state. */
    juce::ValueTree presetContentTree (const juce::ValueTree& preset)
    {
        if (preset.hasType ("ControlData"))
            return preset.getChildWithName ("InterfaceData").getChildWithName ("Content");

        return preset.getChildWithName ("Content");
    }

    const char* const presetObjectParts[] = { "Modules", "MidiAutomation", "MPEData" };

    /** The stored "data" of a complex-data control in its script form; the stored text when it
        does not decode.
    */
    juce::var unpackPresetData (const juce::String& componentType, const juce::var& stored)
    {
        const auto text = stored.toString();

        if (componentType == "ScriptAudioWaveform")
            return text.isEmpty() ? juce::var::undefined() : juce::var (text);

        if (componentType != "ScriptTable" && componentType != "ScriptSliderPack")
            return juce::var::undefined();

        if (text.isEmpty())
            return juce::var::undefined();

        juce::MemoryBlock mb;

        if (! ComplexDataBase64::decode (text, mb))
            return stored;

        const auto* floats = static_cast<const float*> (mb.getData());
        juce::Array<juce::var> result;

        if (componentType == "ScriptTable")
        {
            for (size_t i = 0; i + 3 <= mb.getSize() / sizeof (float); i += 3)
                result.add (juce::Array<juce::var> { (double) floats[i], (double) floats[i + 1], (double) floats[i + 2] });
        }
        else
        {
            for (size_t i = 0; i < mb.getSize() / sizeof (float); ++i)
                result.add ((double) floats[i]);
        }

        return result;
    }

    /** The script form of "data" back in its stored text form; a text stays as it is. */
    juce::var packPresetData (const juce::String& componentType, const juce::var& value)
    {
        if (componentType == "ScriptAudioWaveform")
            return value.toString();

        if (value.isString())
            return value;

        auto* elements = value.getArray();

        if (elements == nullptr || (componentType != "ScriptTable" && componentType != "ScriptSliderPack"))
            return juce::String();

        juce::Array<float> floats;

        for (const auto& e : *elements)
        {
            if (componentType == "ScriptSliderPack")
            {
                floats.add ((float) (double) e);
            }
            else if (auto* point = e.getArray())
            {
                for (int i = 0; i < 3; ++i)
                    floats.add (i < point->size() ? (float) (double) point->getReference (i) : 0.0f);
            }
        }

        return ComplexDataBase64::encode (juce::MemoryBlock (floats.begin(), (size_t) floats.size() * sizeof (float)));
    }

    namespace presetHandlerMethods
    {
        juce::var isOldVersion (ApiClass* o, V t)               { return presetHandlerOf (o).isOldVersion (t.toString()); }

        juce::var isInternalPresetLoad (ApiClass* o)
        {
            auto* mc = presetHandlerOf (o).getMainController();
            return mc != nullptr && mc->getUserPresetHandler().isInternalPresetLoad();
        }

        juce::var isCurrentlyLoadingPreset (ApiClass* o)
        {
            auto* mc = presetHandlerOf (o).getMainController();
            return mc != nullptr && mc->getUserPresetHandler().isCurrentlyLoadingThread();
        }

        juce::var setPostCallback (ApiClass* o, V f)            { presetHandlerOf (o).setPostCallback (f); return {}; }
        juce::var setPostSaveCallback (ApiClass* o, V f)        { presetHandlerOf (o).setPostSaveCallback (f); return {}; }
        juce::var setPreCallback (ApiClass* o, V f)             { presetHandlerOf (o).setPreCallback (f); return {}; }

        juce::var setEnableUserPresetPreprocessing (ApiClass* o, V process, V unpack)
        {
            presetHandlerOf (o).setEnableUserPresetPreprocessing ((bool) process, (bool) unpack);
            return {};
        }

        juce::var setCustomAutomation (ApiClass* o, V slots)    { presetHandlerOf (o).setCustomAutomation (slots); return {}; }

        juce::var setUseCustomUserPresetModel (ApiClass* o, V load, V save, V persistent)
        {
            presetHandlerOf (o).setUseCustomUserPresetModel (load, save, (bool) persistent);
            return {};
        }

        juce::var getAutomationIndex (ApiClass* o, V id)        { return presetHandlerOf (o).getAutomationIndex (id.toString()); }
        juce::var setAutomationValue (ApiClass* o, V i, V v)    { return presetHandlerOf (o).setAutomationValue (i, (float) v); }

        juce::var attachAutomationCallback (ApiClass* o, V id, V f, V type)
        {
            presetHandlerOf (o).attachAutomationCallback (id.toString(), f, ScriptUserPresetHandler::decodeCallbackDispatchType (type));
            return {};
        }

        juce::var clearAttachedCallbacks (ApiClass* o)  { presetHandlerOf (o).clearAttachedCallbacks(); return {}; }

        juce::var updateAutomationValues (ApiClass* o, V data, V type, V useUndo)
        {
            presetHandlerOf (o).updateAutomationValues (data, ScriptUserPresetHandler::decodeValueDispatchType (type), (bool) useUndo);
            return {};
        }

        juce::var setUseUndoForPresetLoading (ApiClass* o, V shouldUse)
        {
            if (auto* mc = presetHandlerOf (o).getMainController())
                mc->getUserPresetHandler().setUseUndoForPresetLoad ((bool) shouldUse);

            return {};
        }

        juce::var createObjectForAutomationValues (ApiClass* o) { return presetHandlerOf (o).createObjectForAutomationValues(); }

        juce::var getSecondsSinceLastPresetLoad (ApiClass* o)
        {
            auto* mc = presetHandlerOf (o).getMainController();
            return mc != nullptr ? mc->getUserPresetHandler().getSecondsSinceLastPresetLoad() : 0.0;
        }

        juce::var updateSaveInPresetComponents (ApiClass* o, V data)
        {
            presetHandlerOf (o).updateSaveInPresetComponents (data);
            return {};
        }

        juce::var updateConnectedComponentsFromModuleState (ApiClass* o)
        {
            presetHandlerOf (o).updateConnectedComponentsFromModuleState();
            return {};
        }

        juce::var createObjectForSaveInPresetComponents (ApiClass* o)
        {
            return presetHandlerOf (o).createObjectForSaveInPresetComponents();
        }

        juce::var runTest (ApiClass* o)
        {
            // A development aid: the report is composed and dropped, as console output is in
            // the plug-in.
            juce::ignoreUnused (presetHandlerOf (o).createTestReport());
            return {};
        }

        juce::var resetToDefaultUserPreset (ApiClass* o)        { presetHandlerOf (o).resetToDefaultUserPreset(); return {}; }
        juce::var setPluginParameterGroupNames (ApiClass* o, V n) { presetHandlerOf (o).setPluginParameterGroupNames (n); return {}; }
        juce::var setParameterGestureCallback (ApiClass* o, V f)  { presetHandlerOf (o).setParameterGestureCallback (f); return {}; }

        juce::var sendParameterGesture (ApiClass* o, V type, V index, V starts)
        {
            return presetHandlerOf (o).sendParameterGesture ((int) type, (int) index, (bool) starts);
        }

        juce::var setPluginParameterSortFunction (ApiClass* o, V f) { presetHandlerOf (o).setPluginParameterSortFunction (f); return {}; }
    } // namespace presetHandlerMethods
} // namespace

//==============================================================================
ScriptUserPresetHandler::ScriptUserPresetHandler (ProcessorWithScriptingContent* processor)
    : PlaceholderApiObject (processor, 0),
      ControlledObject (presetHandlerControllerOf (processor)),
      preCallback (processor, this, {}, 1),
      postCallback (processor, this, {}, 1),
      postSaveCallback (processor, this, {}, 1),
      customLoadCallback (processor, this, {}, 1),
      customSaveCallback (processor, this, {}, 1),
      parameterGestureCallback (processor, this, {}, 3)
{
    using namespace presetHandlerMethods;

    // The methods are the same for every object of the class: registered once per process.
    static ClassMethods classMethods;

    useClassMethods (classMethods, [this]
    {
        registerMethod1 ("isOldVersion", presetHandlerMethods::isOldVersion);
        registerMethod0 ("isInternalPresetLoad", presetHandlerMethods::isInternalPresetLoad);
        registerMethod0 ("isCurrentlyLoadingPreset", presetHandlerMethods::isCurrentlyLoadingPreset);
        registerMethod1 ("setPostCallback", presetHandlerMethods::setPostCallback);
        registerMethod1 ("setPostSaveCallback", presetHandlerMethods::setPostSaveCallback);
        registerMethod1 ("setPreCallback", presetHandlerMethods::setPreCallback);
        registerMethod2 ("setEnableUserPresetPreprocessing", presetHandlerMethods::setEnableUserPresetPreprocessing);
        registerMethod1 ("setCustomAutomation", presetHandlerMethods::setCustomAutomation);
        registerMethod3 ("setUseCustomUserPresetModel", presetHandlerMethods::setUseCustomUserPresetModel);
        registerMethod3 ("attachAutomationCallback", presetHandlerMethods::attachAutomationCallback);
        registerMethod0 ("clearAttachedCallbacks", presetHandlerMethods::clearAttachedCallbacks);
        registerMethod1 ("getAutomationIndex", presetHandlerMethods::getAutomationIndex);
        registerMethod2 ("setAutomationValue", presetHandlerMethods::setAutomationValue);
        registerMethod3 ("updateAutomationValues", presetHandlerMethods::updateAutomationValues);
        registerMethod1 ("updateSaveInPresetComponents", presetHandlerMethods::updateSaveInPresetComponents);
        registerMethod0 ("updateConnectedComponentsFromModuleState", presetHandlerMethods::updateConnectedComponentsFromModuleState);
        registerMethod1 ("setUseUndoForPresetLoading", presetHandlerMethods::setUseUndoForPresetLoading);
        registerMethod0 ("createObjectForSaveInPresetComponents", presetHandlerMethods::createObjectForSaveInPresetComponents);
        registerMethod0 ("createObjectForAutomationValues", presetHandlerMethods::createObjectForAutomationValues);
        registerMethod0 ("getSecondsSinceLastPresetLoad", presetHandlerMethods::getSecondsSinceLastPresetLoad);
        registerMethod0 ("resetToDefaultUserPreset", presetHandlerMethods::resetToDefaultUserPreset);
        registerMethod0 ("runTest", presetHandlerMethods::runTest);
        registerMethod1 ("setParameterGestureCallback", presetHandlerMethods::setParameterGestureCallback);
        registerMethod1 ("setPluginParameterGroupNames", presetHandlerMethods::setPluginParameterGroupNames);
        registerMethod3 ("sendParameterGesture", presetHandlerMethods::sendParameterGesture);
        registerMethod1 ("setPluginParameterSortFunction", presetHandlerMethods::setPluginParameterSortFunction);
    });

    if (auto* h = getHandler())
        h->addListener (this);
}

ScriptUserPresetHandler::~ScriptUserPresetHandler()
{
    masterReference.clear();
    clearAttachedCallbacks();

    if (auto* h = getHandler())
        h->removeListener (this);
}

juce::Identifier ScriptUserPresetHandler::getObjectName() const
{
    static const juce::Identifier name ("UserPresetHandler");
    return name;
}

MainController::UserPresetHandler* ScriptUserPresetHandler::getHandler() const
{
    auto* mc = const_cast<ScriptUserPresetHandler*> (this)->getMainController();
    return mc != nullptr ? &mc->getUserPresetHandler() : nullptr;
}

//==============================================================================
bool ScriptUserPresetHandler::isOlderThan (const juce::String& versionText, const juce::String& productVersion)
{
    const auto given = readPresetVersionParts (versionText);
    const auto product = readPresetVersionParts (productVersion);
    return std::lexicographical_compare (given.begin(), given.end(), product.begin(), product.end());
}

bool ScriptUserPresetHandler::isOldVersion (const juce::String& versionText) const
{
    return isOlderThan (versionText, KOBU_PRODUCT_VERSION);
}

void ScriptUserPresetHandler::setCallback (WeakCallbackHolder& holder, const juce::var& f, int numArguments,
                                           const juce::Identifier& name)
{
    holder = WeakCallbackHolder (getScriptProcessor(), this, f, numArguments);
    holder.keepCallableAlive();
    holder.registerAsCallbackSource (this, name);
}

void ScriptUserPresetHandler::setEnableUserPresetPreprocessing (bool shouldProcess, bool shouldUnpack)
{
    enablePreprocessing = shouldProcess;
    unpackComplexData = shouldUnpack;
}

void ScriptUserPresetHandler::setUseCustomUserPresetModel (const juce::var& loadFunction, const juce::var& saveFunction,
                                                           bool persistent)
{
    // Both functions, or nothing at all.
    if (! loadFunction.isObject() || ! saveFunction.isObject())
        return;

    WeakCallbackHolder load (getScriptProcessor(), this, loadFunction, 1);
    WeakCallbackHolder save (getScriptProcessor(), this, saveFunction, 1);

    if (! load.isValid() || ! save.isValid())
        return;

    setCallback (customLoadCallback, loadFunction, 1, "customLoadCallback");
    setCallback (customSaveCallback, saveFunction, 1, "customSaveCallback");

    if (auto* h = getHandler())
    {
        if (! h->isUsingCustomDataModel())
            h->setCustomDataModel (std::make_unique<MainController::UserPresetHandler::CustomStateManager> (*h));

        h->setPersistentCustomData (persistent);
    }
}

//==============================================================================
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
            // The slot is kept with the connections that could be made, and the problem
            // recorded as its error.
            slot = new Slot (list, getMainController(), list.size(), withResolvableConnections (list, description));
            slot->errorText = error;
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

juce::var ScriptUserPresetHandler::withResolvableConnections (const MainController::UserPresetHandler::CustomAutomationData::List& slotsBefore,
                                                              const juce::var& description) const
{
    using Slot = MainController::UserPresetHandler::CustomAutomationData;

    auto copy = juce::JSON::parse (juce::JSON::toString (description));
    auto* o = copy.getDynamicObject();

    if (o == nullptr)
        return copy;

    juce::Array<juce::var> resolvable;

    if (auto* connections = description["connections"].getArray())
    {
        for (const auto& c : *connections)
        {
            o->setProperty ("connections", juce::Array<juce::var> { c });

            try
            {
                Slot probe (slotsBefore, const_cast<ScriptUserPresetHandler*> (this)->getMainController(), slotsBefore.size(), copy);
                resolvable.add (c);
            }
            catch (const juce::String&) {}
        }
    }

    o->setProperty ("connections", resolvable);
    return copy;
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
        callback.keepCallableAlive();
        callback.registerAsCallbackSource (&parent, "automationCallback");

        listener = std::make_unique<dispatch::SingleValueSource<float>::Listener> (
            mc.getRootDispatcher(), *this, [this] (int index, float value) { onSlotValueChanged (index, value); });
        listener->attachToSource (slot->getValueSource(), (dispatch::DispatchType) dispatchType);
    }

    ~AttachedCallback() override
    {
        listener->removeListener (slot->getValueSource(), (dispatch::DispatchType) dispatchType);
        listener.reset();
    }

    void onSlotValueChanged (int index, float value)
    {
        if (! callback.isValid())
            return;

        const juce::var args[] = { index, (double) value };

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

    // In slot order, so that a slot that drives another one is set before it.
    auto sorted = *elements;
    std::sort (sorted.begin(), sorted.end(), [h] (const juce::var& a, const juce::var& b)
    {
        return juce::jmax (0, h->getCustomAutomationIndex (a["id"].toString()))
             < juce::jmax (0, h->getCustomAutomationIndex (b["id"].toString()));
    });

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

//==============================================================================
juce::var ScriptUserPresetHandler::createObjectForSaveInPresetComponents() const
{
    auto* processor = getScriptProcessor();
    auto* content = processor != nullptr ? processor->getScriptingContent() : nullptr;

    if (content == nullptr)
        return {};

    auto tree = content->exportAsValueTree();

    for (auto child : tree)
        child.removeProperty ("type", nullptr);

    juce::var result (new juce::DynamicObject());
    valueTreeToScriptObject (result, tree, false);
    return result;
}

void ScriptUserPresetHandler::updateSaveInPresetComponents (const juce::var& data)
{
    auto* processor = getScriptProcessor();
    auto* content = processor != nullptr ? processor->getScriptingContent() : nullptr;

    if (content == nullptr)
        return;

    auto tree = scriptObjectToValueTree (data, "Content");

    for (auto child : tree)
        if (auto* c = content->getComponent (child.getProperty ("id").toString()))
            child.setProperty ("type", c->getPropertyValue ("type"), nullptr);

    content->restoreControlValuesFromTree (tree);
}

void ScriptUserPresetHandler::updateConnectedComponentsFromModuleState()
{
    auto* processor = getScriptProcessor();
    auto* content = processor != nullptr ? processor->getScriptingContent() : nullptr;

    if (content == nullptr)
        return;

    for (int i = 0; i < content->getNumComponents(); ++i)
        if (auto* c = content->getComponent (i))
            c->updateValueFromProcessorConnection();
}

void ScriptUserPresetHandler::setPluginParameterGroupNames (const juce::var& names)
{
    auto* h = getHandler();

    if (h == nullptr)
        return;

    auto* a = names.getArray();

    if (a == nullptr)
    {
        reportError ("pluginParameterGroupNames must be an array of strings");
        return;
    }

    // Numbers name a group by their text.
    juce::StringArray groups;

    for (const auto& n : *a)
        groups.add (n.toString());

    h->parameterGroupNames = groups;
}

//==============================================================================
/** The comparison that "setPluginParameterSortFunction" installs: the script function gets
    two objects that describe the parameters (made once and refilled for every pair, so that
    their members always come in the same order) and answers below 0 when the first comes
    first. Without an answer the parameter indices decide.
*/
class ScriptUserPresetHandler::CustomSorter
{
public:
    CustomSorter (ScriptUserPresetHandler& h, const juce::var& f)
        : mc (h.getMainController()),
          processor (h.getScriptProcessor()),
          first (makeArgument()),
          second (makeArgument()),
          function (h.getScriptProcessor(), &h, f, 2)
    {
        function.keepCallableAlive();
    }

    CustomSorter (const CustomSorter&) = default;
    CustomSorter (CustomSorter&&) = default;

    int operator() (const HostParameterList::Description& a, const HostParameterList::Description& b)
    {
        if (processor == nullptr || ! function.isValid())
            return byParameterIndex (a, b);

        fill (first, a);
        fill (second, b);

        const juce::var arguments[] = { first, second };
        juce::var result;
        const auto r = callWithArguments (mc, processor, function, arguments, 2, &result, true);

        if (r.failed() || result.isVoid() || result.isUndefined())
            return byParameterIndex (a, b);

        return (int) result;
    }

    static int byParameterIndex (const HostParameterList::Description& a, const HostParameterList::Description& b)
    {
        return a.parameterIndex < b.parameterIndex ? -1 : (a.parameterIndex > b.parameterIndex ? 1 : 0);
    }

private:
    static juce::var makeArgument()
    {
        auto* o = new juce::DynamicObject();

        for (auto* name : { "type", "parameterIndex", "typeIndex", "name", "group" })
            o->setProperty (name, juce::var());

        return juce::var (o);
    }

    static void fill (const juce::var& argument, const HostParameterList::Description& d)
    {
        auto* o = argument.getDynamicObject();
        o->setProperty ("type", d.type);
        o->setProperty ("parameterIndex", d.parameterIndex);
        o->setProperty ("typeIndex", d.typeIndex);
        o->setProperty ("name", d.name);
        o->setProperty ("group", d.group);
    }

    MainController* mc;
    juce::WeakReference<ProcessorWithScriptingContent> processor;
    juce::var first, second;
    WeakCallbackHolder function;
};

void ScriptUserPresetHandler::setPluginParameterSortFunction (const juce::var& f)
{
    auto* h = getHandler();
    auto* list = h != nullptr ? h->getHostParameterList() : nullptr;

    if (list == nullptr)
        return;

    if (! WeakCallbackHolder (getScriptProcessor(), nullptr, f, 2).isValid())
    {
        list->setHostParameterComparator (nullptr);
        return;
    }

    // std::function needs a copyable target: the copies share the argument objects.
    auto sorter = std::make_shared<CustomSorter> (*this, f);

    list->setHostParameterComparator ([sorter] (const HostParameterList::Description& a, const HostParameterList::Description& b)
    {
        return (*sorter) (a, b);
    });
}

void ScriptUserPresetHandler::setParameterGestureCallback (const juce::var& f)
{
    if (WeakCallbackHolder (getScriptProcessor(), nullptr, f, 3).isValid())
        setCallback (parameterGestureCallback, f, 3, "parameterGestureCallback");
}

bool ScriptUserPresetHandler::sendParameterGesture (int type, int typeIndex, bool starts)
{
    auto* h = getHandler();
    auto* list = h != nullptr ? h->getHostParameterList() : nullptr;
    return list != nullptr && list->sendHostParameterGesture (type, typeIndex, starts);
}

void ScriptUserPresetHandler::hostParameterGesture (bool started, int parameterIndex)
{
    auto* h = getHandler();
    auto* list = h != nullptr ? h->getHostParameterList() : nullptr;
    HostParameterList::Description d;

    if (! parameterGestureCallback.isValid() || list == nullptr || ! list->getHostParameterDescription (parameterIndex, d))
        return;

    const juce::var arguments[] = { d.type, d.typeIndex, started };
    const auto r = callWithArguments (getMainController(), getScriptProcessor(), parameterGestureCallback, arguments, 3, nullptr, false);

    if (r.failed())
        reportError (r.getErrorMessage());
}

void ScriptUserPresetHandler::resetToDefaultUserPreset()
{
    auto* h = getHandler();

    if (h == nullptr)
        return;

    const auto& defaultPreset = h->getDefaultPresetManager().getDefaultPreset();

    if (! defaultPreset.isValid())
    {
        reportError ("You need to set a default user preset in order to user this method");
        return;
    }

    // Never through the undo manager, whatever the handler's undo switch says.
    h->loadUserPresetFromValueTree (defaultPreset, h->getCurrentlyLoadedFile(), {}, false);
}

//==============================================================================
juce::String ScriptUserPresetHandler::createTestReport()
{
    auto* h = getHandler();
    auto* mc = getMainController();
    auto* processor = getScriptProcessor();
    auto* content = processor != nullptr ? processor->getScriptingContent() : nullptr;

    if (h == nullptr || mc == nullptr || content == nullptr)
        return {};

    auto& states = mc->getModuleStateManager();
    const auto isCustom = h->isUsingCustomDataModel();
    int numSaved = 0;

    for (int i = 0; i < content->getNumComponents(); ++i)
        if (auto* c = content->getComponent (i); c != nullptr && (bool) c->getPropertyValue ("saveInPreset"))
            ++numSaved;

    juce::String report;
    report << "| ====================== USER PRESET TEST ================== |\n";
    report << "| Stats: isCustomModel: " << (isCustom ? "true" : "false") << "\n";
    report << "|        isCustomAutomation: " << (isCustom ? "true" : "false") << "\n";
    report << "|        numSaveInPreset: " << numSaved << "\n";
    report << "|        totalComponents: " << content->getNumComponents() << "\n";
    report << "|        automationSlots: " << h->getNumCustomAutomationData() << "\n";
    report << "|        moduleStates: " << states.getNumStoredModules() << "\n";
    report << "| ========================================================== |\n";
    report << "Testing persistency of connected components...\n";

    for (int i = 0; i < content->getNumComponents(); ++i)
    {
        auto* c = content->getComponent (i);
        auto* connected = c != nullptr ? c->getConnectedProcessor() : nullptr;

        if (connected == nullptr)
            continue;

        if (! (bool) c->getPropertyValue ("saveInPreset"))
            report << "WARNING: " << c->getName().toString() << " is connected to a processor but does not have saveInPreset enabled\n";

        for (int s = 0; s < states.getNumStoredModules(); ++s)
            if (auto* stored = states.getStoredModule (s); stored != nullptr && stored->module.get() == connected)
                report << "WARNING: " << c->getName().toString() << " is connected to a processor that is restored with a module state.\n";
    }

    report << "...OK\n";

    if (isCustom)
    {
        report << "Test custom data consistency...\n";

        const auto first = createCustomData ("test_save");
        restoreCustomData (first);
        const auto second = createCustomData ("test_save");

        if (juce::JSON::toString (first, false, 15) != juce::JSON::toString (second, false, 15))
            report << "WARNING: Data inconsistency detected\n";

        report << "...OK\n";
    }

    if (states.getNumStoredModules() > 0)
    {
        report << "| ============== Module State Information ================== |\n";
        const auto stored = states.exportAsValueTree();

        for (int s = 0; s < states.getNumStoredModules(); ++s)
        {
            if (auto* entry = states.getStoredModule (s))
            {
                report << "Module State for " << entry->moduleId << "\n";
                const auto state = stored.getChildWithProperty ("ID", entry->moduleId);
                report << state.toXmlString (juce::XmlElement::TextFormat()) << "\n";
            }
        }

        report << "| ========================================================== |\n";
    }

    return report;
}

//==============================================================================
juce::var ScriptUserPresetHandler::convertPresetToObject (const juce::ValueTree& preset, bool unpack)
{
    auto* o = new juce::DynamicObject();
    juce::var result (o);

    if (preset.hasType ("ControlData") && ! preset.hasProperty ("Version"))
        o->setProperty ("version", "0.0.0");
    else
        o->setProperty ("version", preset.getProperty ("Version").toString());

    juce::Array<juce::var> controls;

    for (const auto& child : presetContentTree (preset))
    {
        auto* control = new juce::DynamicObject();
        const auto type = child.getProperty ("type").toString();

        for (int i = 0; i < child.getNumProperties(); ++i)
        {
            const auto name = child.getPropertyName (i);
            auto value = child.getProperty (name);

            if (unpack && name.toString() == "value" && value.toString().startsWith ("JSON"))
                value = juce::JSON::parse (value.toString().substring (4));
            else if (unpack && name.toString() == "data")
                value = unpackPresetData (type, value);

            control->setProperty (name, value);
        }

        controls.add (juce::var (control));
    }

    o->setProperty ("Content", controls);

    for (auto* part : presetObjectParts)
    {
        const auto tree = preset.getChildWithName (part);
        o->setProperty (part, tree.isValid() ? valuetree::Helpers::toJSON (tree) : juce::var (new juce::DynamicObject()));
    }

    return result;
}

juce::ValueTree ScriptUserPresetHandler::applyPresetObject (const juce::ValueTree& preset, const juce::var& object, bool unpack)
{
    auto copy = preset.createCopy();
    auto content = presetContentTree (copy);

    content.removeAllChildren (nullptr);

    if (auto* elements = object["Content"].getArray())
    {
        for (const auto& element : *elements)
        {
            juce::ValueTree control ("Control");

            if (auto* members = element.getDynamicObject())
            {
                // The component type decides the form of "data", wherever it stands.
                const auto type = element["type"].toString();

                for (const auto& nv : members->getProperties())
                {
                    auto value = nv.value;

                    if (nv.name.toString() == "value" && (value.isArray() || value.isObject()))
                        value = "JSON" + juce::JSON::toString (value, false, 15);
                    else if (unpack && nv.name.toString() == "data")
                        value = packPresetData (type, value);

                    control.setProperty (nv.name, value, nullptr);
                }
            }

            if (content.isValid())
                content.appendChild (control, nullptr);
        }
    }

    for (auto* part : presetObjectParts)
    {
        const auto existing = copy.getChildWithName (part);

        if (existing.isValid())
            copy.removeChild (existing, nullptr);
    }

    for (auto* part : presetObjectParts)
    {
        const auto member = object[part];
        copy.appendChild (member.isObject() && ! member.isArray() ? valuetree::Helpers::fromJSON (member, part, false)
                                                                  : juce::ValueTree (part), nullptr);
    }

    return copy;
}

//==============================================================================
juce::ValueTree ScriptUserPresetHandler::prepareForLoad (const juce::ValueTree& preset, const juce::File& presetFile)
{
    fileBeingLoaded = presetFile.getFullPathName();

    if (! preCallback.isValid())
        return preset;

    if (enablePreprocessing)
    {
        auto object = convertPresetToObject (preset, unpackComplexData);
        callLocked (preCallback, object);

        // The callback changes the object it was given; anything else loads the tree as it is.
        return object.isObject() ? applyPresetObject (preset, object, unpackComplexData) : preset;
    }

    const juce::var argument (new ScriptingObjects::ScriptFile (getScriptProcessor(), presetFile));
    callLocked (preCallback, argument);
    return preset;
}

void ScriptUserPresetHandler::userPresetLoaded (const juce::File& presetFile)
{
    if (postCallback.isValid())
        postCallback.callWithOneArgument (fileArgument (presetFile));
}

void ScriptUserPresetHandler::userPresetSaved (const juce::File& presetFile, bool wasWritten)
{
    if (wasWritten && postSaveCallback.isValid())
        postSaveCallback.callWithOneArgument (fileArgument (presetFile));
}

void ScriptUserPresetHandler::restoreCustomData (const juce::var& data)
{
    if (customLoadCallback.isValid())
        callLocked (customLoadCallback, data);
}

juce::var ScriptUserPresetHandler::createCustomData (const juce::String& name)
{
    if (! customSaveCallback.isValid())
        return {};

    return callLocked (customSaveCallback, name);
}

juce::var ScriptUserPresetHandler::callLocked (WeakCallbackHolder& holder, const juce::var& argument)
{
    auto* mc = getMainController();
    auto* processor = getScriptProcessor();

    if (mc == nullptr || processor == nullptr)
        return {};

    const LockHelpers::ScopedLock sl (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);
    const ScriptEngineGuard::ScopedScriptRun running (processor->getEngineGuard());

    juce::var result;
    const auto r = holder.callSync (&argument, 1, &result);

    if (! r.wasOk())
        reportError (r.getErrorMessage());

    return result;
}

juce::Result ScriptUserPresetHandler::callWithArguments (MainController* mc, ProcessorWithScriptingContent* processor,
                                                         WeakCallbackHolder& holder, const juce::var* arguments, int numArguments,
                                                         juce::var* result, bool runWhenRefused)
{
    if (mc == nullptr || processor == nullptr)
        return juce::Result::ok();

    std::unique_ptr<LockHelpers::ScopedLock> sl;

    try
    {
        sl = std::make_unique<LockHelpers::ScopedLock> (mc->getEngineLocks(), LockHelpers::Type::ScriptLock);
    }
    catch (const LockHelpers::BadLockException&)
    {
        if (! runWhenRefused)
            return juce::Result::ok();
    }

    const ScriptEngineGuard::ScopedScriptRun running (processor->getEngineGuard());
    return holder.callSync (arguments, numArguments, result);
}

juce::var ScriptUserPresetHandler::fileArgument (const juce::File& f) const
{
    if (! f.existsAsFile())
        return juce::var::undefined();

    return juce::var (new ScriptingObjects::ScriptFile (getScriptProcessor(), f));
}

void ScriptUserPresetHandler::reportError (const juce::String& text) const
{
    if (auto* mc = const_cast<ScriptUserPresetHandler*> (this)->getMainController())
        mc->getConsoleHandler().addConsoleMessage (text, MainController::CodeHandler::Error, getOwnerProcessor());
}

} // namespace kobu
