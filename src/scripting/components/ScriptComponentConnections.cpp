// Where the component's value goes: its control callback, a module's parameter, a global
// cable, an automation slot or a macro control, and the components linked to it.

#include "scripting/components/ScriptComponent.h"

#include "core/modules/Chain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/CustomAutomationData.h"
#include "update/threading/LockHelpers.h"
#include "scripting/components/ScriptComponentGlobalCableConnection.h"
#include "scripting/components/ScriptComponentHelpers.h"
#include "scripting/engine/InlineFunctionObject.h"

namespace kobu::ScriptingApi
{

//==============================================================================
void ScriptComponent::setControlCallback (const juce::var& function)
{
    if (auto* f = dynamic_cast<KobuJavascriptEngine::RootObject::InlineFunction::Object*> (function.getObject()))
    {
        if (f->getNumParameters() != 2)
            return;

        const ReadWriteSpinLock::ScopedWriteLock sl (targetLock);
        controlCallback = function;
        return;
    }

    if (function.isVoid() || function.isUndefined())
    {
        juce::var old;

        {
            const ReadWriteSpinLock::ScopedWriteLock sl (targetLock);
            std::swap (old, controlCallback);
        }
    }
}

juce::var ScriptComponent::getControlCallback() const
{
    const ScopedRead sl (targetLock, true);
    return controlCallback;
}

bool ScriptComponent::getControlTargets (ControlTargets& t, bool mayWait) const
{
    const ScopedRead sl (targetLock, mayWait);

    if (! sl.isLocked())
        return false;

    t.macroIndex = connectedMacroIndex.load();
    t.processor = connectedProcessor.get();
    t.parameterIndex = connectedParameterIndex.load();
    t.automation = automationData;
    t.hasControlCallback = controlCallback.getObject() != nullptr;
    t.deferControlCallback = deferControlCallbackFlag.load();

    if (mayWait)
        t.controlCallback = controlCallback;

    if (globalCableConnection != nullptr && globalCableConnection->cable != nullptr)
    {
        t.cable = globalCableConnection->cable.get();
        t.cableSource = globalCableConnection.get();
    }

    return true;
}

void ScriptComponent::addToMacroControl (int macroIndex)
{
    connectedMacroIndex.store (macroIndex);
}

Processor* ScriptComponent::getConnectedProcessor() const
{
    const ScopedRead sl (targetLock, true);
    return connectedProcessor.get();
}

bool ScriptComponent::sendToCable (double v)
{
    ControlTargets t;

    if (! getControlTargets (t, ! isOnAudioThread (getMainControllerOfComponent())) || t.cable == nullptr)
        return false;

    if (auto* cable = dynamic_cast<Cable*> (t.cable.get()))
    {
        cable->sendValue (static_cast<GlobalCableConnection*> (t.cableSource), juce::jlimit (0.0, 1.0, (double) sanitise (v)));
        return true;
    }

    return false;
}

void ScriptComponent::updateProcessorConnection (const juce::Identifier& id, const juce::var& newValue)
{
    auto* mc = getMainControllerOfComponent();
    const auto text = newValue.toString();

    if (id == baseId (processorId))
    {
        std::unique_ptr<GlobalCableConnection> removed;

        {
            const ReadWriteSpinLock::ScopedWriteLock sl (targetLock);

            if (text == "GlobalCable")
            {
                if (globalCableConnection == nullptr)
                    globalCableConnection = std::make_unique<GlobalCableConnection> (*this);
            }
            else
            {
                removed = std::move (globalCableConnection);
            }
        }

        removed.reset();

        if (text == " " || text.isEmpty())
        {
            {
                const ReadWriteSpinLock::ScopedWriteLock sl (targetLock);
                connectedProcessor = nullptr;
            }

            setScriptObjectPropertyWithChangeMessage (baseId (parameterId), juce::String(), juce::sendNotification);
            updateValueFromProcessorConnection();
            return;
        }

        Processor* target = nullptr;

        // A thread that may not take the iterator lock now walks the tree as it is.
        if (text != "GlobalCable" && mc != nullptr && mc->getMainSynthChain() != nullptr)
            target = ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), text);

        {
            const ReadWriteSpinLock::ScopedWriteLock sl (targetLock);
            connectedProcessor = target;
        }

        updateValueFromProcessorConnection();
        return;
    }

    // "parameterId"
    bool hasCableConnection = false;

    {
        const ScopedRead sl (targetLock, true);
        hasCableConnection = globalCableConnection != nullptr;
    }

    if (hasCableConnection)
    {
        Cable::Ptr cable;

        if (mc != nullptr && text.isNotEmpty())
        {
            auto manager = vantra::routing::GlobalRoutingManager::getOrCreate (*mc);
            cable = dynamic_cast<Cable*> (manager->getSlotBase (text, vantra::routing::GlobalRoutingManager::SlotType::Cable).get());
        }

        {
            const ReadWriteSpinLock::ScopedWriteLock sl (targetLock);

            if (globalCableConnection != nullptr)
                globalCableConnection->setCable (cable.get());

            connectedProcessor = nullptr;
            connectedParameterIndex.store (ProcessorHelpers::NoParameter);
        }

        updateValueFromProcessorConnection();
        return;
    }

    int index = ProcessorHelpers::NoParameter;

    if (text.isNotEmpty())
        index = ProcessorHelpers::getParameterIndexForId (getConnectedProcessor(), juce::Identifier (text));

    connectedParameterIndex.store (index);
    updateValueFromProcessorConnection();
}

void ScriptComponent::updateAutomationConnection (const juce::String& automationId)
{
    auto* mc = getMainControllerOfComponent();
    MainController::UserPresetHandler::CustomAutomationPtr old;

    {
        const ReadWriteSpinLock::ScopedWriteLock sl (targetLock);
        std::swap (old, automationData);
        pendingAutomationId = {};
    }

    if (old != nullptr && automationListener != nullptr)
        automationListener->removeListener (old->getValueSource());

    old = nullptr;

    if (automationId.isEmpty() || mc == nullptr)
        return;

    connectToAutomationSlot (automationId, true);
}

void ScriptComponent::connectToAutomationSlot (const juce::String& automationId, bool mayDefer)
{
    auto* mc = getMainControllerOfComponent();

    if (mc == nullptr)
        return;

    auto& presets = mc->getUserPresetHandler();
    auto slot = presets.getCustomAutomationData (automationId);

    if (slot != nullptr)
    {
        {
            const ReadWriteSpinLock::ScopedWriteLock sl (targetLock);
            automationData = slot;
            pendingAutomationId = {};
        }

        if (automationListener != nullptr)
            automationListener->attachToSource (slot->getValueSource(), dispatch::dispatchSync);

        // The component takes the slot's value at once.
        setValueFromAutomation (slot->index, slot->getValueSource().getValue());
        return;
    }

    // Slots that a script defines later connect when they are defined; while slots exist, an
    // unknown id connects nothing.
    if (mayDefer && presets.getNumCustomAutomationData() == 0)
    {
        const auto firstDeferral = pendingAutomationId.isEmpty();
        pendingAutomationId = automationId;

        if (firstDeferral)
        {
            presets.customAutomationChanged.addListener (*this, [] (ScriptComponent& c, bool)
            {
                if (c.pendingAutomationId.isNotEmpty() && c.automationData == nullptr)
                    c.connectToAutomationSlot (c.pendingAutomationId, false);
            }, false);
        }
    }
}

//==============================================================================
ScriptComponent* ScriptComponent::getLinkedSource() const
{
    const ScopedRead sl (targetLock, true);
    return linkedSource.get();
}

void ScriptComponent::addLinkedTarget (ScriptComponent* target)
{
    const ReadWriteSpinLock::ScopedWriteLock sl (targetLock);

    for (auto& t : linkedTargets)
        if (t.get() == target)
            return;

    linkedTargets.add (target);
}

void ScriptComponent::removeLinkedTarget (ScriptComponent* target)
{
    const ReadWriteSpinLock::ScopedWriteLock sl (targetLock);

    for (int i = linkedTargets.size(); --i >= 0;)
    {
        auto* t = linkedTargets.getReference (i).get();

        if (t == target || (target == nullptr && t == nullptr))
            linkedTargets.remove (i);
    }
}

juce::Array<std::pair<juce::Identifier, juce::var>> ScriptComponent::getLinkProperties() const
{
    juce::Array<std::pair<juce::Identifier, juce::var>> list;
    list.add ({ baseId (min), juce::var::undefined() });
    list.add ({ baseId (max), juce::var::undefined() });
    list.add ({ baseId (saveInPreset), false });
    list.add ({ baseId (macroControl), -1 });
    list.add ({ baseId (isPluginParameter), false });
    list.add ({ baseId (pluginParameterName), juce::String() });
    list.add ({ baseId (isMetaParameter), false });
    list.add ({ baseId (processorId), juce::String() });
    list.add ({ baseId (parameterId), juce::String() });
    return list;
}

void ScriptComponent::updateLinkedSource (const juce::String& sourceName)
{
    auto* content = getContent();
    ScriptComponent* newSource = nullptr;

    if (sourceName.isNotEmpty() && content != nullptr)
    {
        newSource = content->getComponent (sourceName);

        // A link that would lead back to this component (itself, or a source that follows
        // it) would pass every value around for ever: it is refused like an unknown name.
        for (auto* s = newSource; s != nullptr; s = s->getLinkedSource())
        {
            if (s == this)
            {
                newSource = nullptr;
                break;
            }
        }
    }

    ScriptComponent* oldSource = nullptr;

    {
        const ReadWriteSpinLock::ScopedWriteLock sl (targetLock);
        oldSource = linkedSource.get();
        linkedSource = newSource;
    }

    if (oldSource != nullptr && oldSource != newSource)
        oldSource->removeLinkedTarget (this);

    const auto linkProperties = getLinkProperties();

    if (newSource != nullptr)
    {
        newSource->addLinkedTarget (this);

        juce::DynamicObject::Ptr object (new juce::DynamicObject());

        for (auto& [id, v] : linkProperties)
            object->setProperty (id, v.isUndefined() ? newSource->getPropertyValueByIndex (newSource->getIndexFor (id)) : v);

        setPropertiesFromObject (juce::var (object.get()));

        for (auto& [id, v] : linkProperties)
            addDeactivatedProperty (id);

        setValue (newSource->getValue());
        return;
    }

    for (auto& [id, v] : linkProperties)
        removeDeactivatedProperty (id);

    deactivateDefaultProperties();
}

} // namespace kobu::ScriptingApi
