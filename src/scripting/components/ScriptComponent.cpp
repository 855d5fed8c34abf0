#include "scripting/components/ScriptComponent.h"

#include "core/json/JSONWriter.h"
#include "core/modulation/Modulation.h"
#include "core/modules/Chain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/CustomAutomationData.h"
#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/MainController.h"
#include "frontend/controller/threading/LockHelpers.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/pools/PoolReference.h"
#include "scripting/api/engine/ScriptedLookAndFeel.h"
#include "scripting/components/UndoableControlEvent.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/engine/InlineFunctionObject.h"
#include "scripting/engine/ScriptNameCache.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <algorithm>
#include <cmath>

namespace kobu::ScriptingApi
{

// The names of the methods and properties, made once.
namespace componentLiterals
{
    const juce::Identifier text ("text");
    const juce::Identifier visible ("visible");
    const juce::Identifier enabled ("enabled");
    const juce::Identifier locked ("locked");
    const juce::Identifier min ("min");
    const juce::Identifier max ("max");
    const juce::Identifier tooltip ("tooltip");
    const juce::Identifier bgColour ("bgColour");
    const juce::Identifier itemColour ("itemColour");
    const juce::Identifier itemColour2 ("itemColour2");
    const juce::Identifier textColour ("textColour");
    const juce::Identifier macroControl ("macroControl");
    const juce::Identifier saveInPreset ("saveInPreset");
    const juce::Identifier defaultValue ("defaultValue");
    const juce::Identifier isPluginParameter ("isPluginParameter");
    const juce::Identifier pluginParameterName ("pluginParameterName");
    const juce::Identifier pluginParameterGroup ("pluginParameterGroup");
    const juce::Identifier deferControlCallback ("deferControlCallback");
    const juce::Identifier isMetaParameter ("isMetaParameter");
    const juce::Identifier automationID ("automationID");
    const juce::Identifier linkedTo ("linkedTo");
    const juce::Identifier useUndoManager ("useUndoManager");
    const juce::Identifier parentComponent ("parentComponent");
    const juce::Identifier processorId ("processorId");
    const juce::Identifier parameterId ("parameterId");
    const juce::Identifier set ("set");
    const juce::Identifier get ("get");
    const juce::Identifier getId ("getId");
    const juce::Identifier getValue ("getValue");
    const juce::Identifier setValue ("setValue");
    const juce::Identifier setValueNormalized ("setValueNormalized");
    const juce::Identifier setValueWithUndo ("setValueWithUndo");
    const juce::Identifier getValueNormalized ("getValueNormalized");
    const juce::Identifier setColour ("setColour");
    const juce::Identifier setPosition ("setPosition");
    const juce::Identifier setTooltip ("setTooltip");
    const juce::Identifier showControl ("showControl");
    const juce::Identifier addToMacroControl ("addToMacroControl");
    const juce::Identifier getWidth ("getWidth");
    const juce::Identifier getHeight ("getHeight");
    const juce::Identifier getLocalBounds ("getLocalBounds");
    const juce::Identifier getChildComponents ("getChildComponents");
    const juce::Identifier changed ("changed");
    const juce::Identifier getGlobalPositionX ("getGlobalPositionX");
    const juce::Identifier getGlobalPositionY ("getGlobalPositionY");
    const juce::Identifier setControlCallback ("setControlCallback");
    const juce::Identifier getAllProperties ("getAllProperties");
    const juce::Identifier setZLevel ("setZLevel");
    const juce::Identifier setKeyPressCallback ("setKeyPressCallback");
    const juce::Identifier setConsumedKeyPresses ("setConsumedKeyPresses");
    const juce::Identifier loseFocus ("loseFocus");
    const juce::Identifier grabFocus ("grabFocus");
    const juce::Identifier setLocalLookAndFeel ("setLocalLookAndFeel");
    const juce::Identifier sendRepaintMessage ("sendRepaintMessage");
    const juce::Identifier fadeComponent ("fadeComponent");
    const juce::Identifier updateValueFromProcessorConnection ("updateValueFromProcessorConnection");
    const juce::Identifier setStyleSheetProperty ("setStyleSheetProperty");
    const juce::Identifier setStyleSheetClass ("setStyleSheetClass");
    const juce::Identifier setStyleSheetPseudoState ("setStyleSheetPseudoState");
} // namespace componentLiterals

using ScriptComponent = Content::ScriptComponent;
using Cable = vantra::routing::GlobalRoutingManager::Cable;

namespace
{
    namespace ids
    {
        const juce::Identifier Control ("Control"), type ("type"), id ("id"), value ("value");
        const juce::Identifier Component ("Component"), klass ("class");
        const juce::Identifier ComponentStyleSheetProperties ("ComponentStyleSheetProperties");
    }

    const juce::Identifier& baseId (int index)
    {
        static const juce::Identifier list[] = {
            "text", "visible", "enabled", "locked", "x", "y", "width", "height", "min", "max",
            "defaultValue", "tooltip", "bgColour", "itemColour", "itemColour2", "textColour",
            "macroControl", "saveInPreset", "isPluginParameter", "pluginParameterName",
            "pluginParameterGroup", "deferControlCallback", "isMetaParameter", "linkedTo",
            "automationID", "useUndoManager", "parentComponent", "processorId", "parameterId"
        };

        static_assert (std::size (list) == (size_t) ScriptComponent::numProperties);
        return list[index];
    }

    /** A number through a float: zero, subnormal, infinite and NaN values become 0. */
    float sanitise (double v) noexcept
    {
        const auto f = (float) v;
        return std::fpclassify (f) == FP_NORMAL ? f : 0.0f;
    }

    bool isNumber (const juce::var& v) noexcept
    {
        return v.isDouble() || v.isInt() || v.isInt64() || v.isBool();
    }

    /** The content of the processor, found while the base classes are built. */
    Content* findContent (ProcessorWithScriptingContent* p)
    {
        return p != nullptr ? p->getScriptingContent() : nullptr;
    }

    UpdateDispatcher* findDispatcher (ProcessorWithScriptingContent* p)
    {
        auto* c = findContent (p);
        return c != nullptr ? c->getUpdateDispatcher() : nullptr;
    }

    /** The first node below the root (depth first, a node before its children) whose "id" is
        the name.
    */
    juce::ValueTree findNodeWithId (const juce::ValueTree& root, const juce::var& name)
    {
        for (const auto& child : root)
        {
            if (auto* id = child.getPropertyPointer (ids::id); id != nullptr && *id == name)
                return child;

            if (auto found = findNodeWithId (child, name); found.isValid())
                return found;
        }

        return {};
    }

    /** The default properties every component starts with, made once per process (a
        component's "text" is then set to its name).
    */
    const juce::NamedValueSet& getBaseDefaultValues()
    {
        static const juce::NamedValueSet defaults = []
        {
            namespace L = componentLiterals;
            juce::NamedValueSet d;
            d.set (L::text, juce::String());
            d.set (L::visible, true);
            d.set (L::enabled, true);
            d.set (L::locked, false);
            d.set (L::min, 0.0);
            d.set (L::max, 1.0);
            d.set (L::tooltip, juce::String());
            d.set (L::bgColour, (juce::int64) 0x55FFFFFF);
            d.set (L::itemColour, (juce::int64) 0x66333333);
            d.set (L::itemColour2, (juce::int64) 0xFB111111);
            d.set (L::textColour, (juce::int64) 0xFFFFFFFF);
            d.set (L::macroControl, -1);
            d.set (L::saveInPreset, true);
            d.set (L::defaultValue, 0);
            d.set (L::isPluginParameter, false);
            d.set (L::pluginParameterName, juce::String());
            d.set (L::pluginParameterGroup, juce::String());
            d.set (L::deferControlCallback, false);
            d.set (L::isMetaParameter, false);
            d.set (L::automationID, juce::String());
            d.set (L::linkedTo, juce::String());
            d.set (L::useUndoManager, false);
            d.set (L::parentComponent, juce::String());
            d.set (L::processorId, juce::String (" "));
            d.set (L::parameterId, juce::String());
            return d;
        }();

        return defaults;
    }

    bool isOnThread (MainController* mc, TargetThread t)
    {
        return mc != nullptr && mc->getEngineLocks().classifyCurrentThread() == t;
    }

    bool isOnAudioThread (MainController* mc)
    {
        if (mc == nullptr)
            return false;

        const auto t = mc->getEngineLocks().classifyCurrentThread();
        return t == TargetThread::AudioThread || t == TargetThread::AudioExportThread;
    }

    /** Calls the function with the object as a component; void for any other object. */
    template <typename Fn>
    juce::var onComponent (ApiClass* o, Fn&& fn)
    {
        if (auto* c = dynamic_cast<ScriptComponent*> (o))
            return fn (*c);

        return {};
    }

    /** The index of the property that scripts name by the text (get() and set()), or -1 (also
        for an empty text). The name's identifier comes from the scripts' name cache: the same
        identifier as one made from the text, without a look-up in JUCE's string pool per call.
    */
    int findPropertyIndexByName (const ScriptComponent& c, const juce::String& text)
    {
        if (text.isEmpty())
            return -1;

        return c.getIndexFor (ScriptNameCache::get ({ text.toRawUTF8(), text.getNumBytesAsUTF8() }));
    }

    /** Holds the read side of a spin lock, or tries once for it. */
    struct ScopedRead
    {
        ScopedRead (ReadWriteSpinLock& l, bool mayWait) noexcept
            : lock (l), state (mayWait ? l.enterRead() : l.tryEnterRead()) {}

        ~ScopedRead() noexcept
        {
            if (state == ReadWriteSpinLock::ReadState::counted)
                lock.exitRead();
        }

        bool isLocked() const noexcept      { return state != ReadWriteSpinLock::ReadState::failed; }

        ReadWriteSpinLock& lock;
        const ReadWriteSpinLock::ReadState state;
    };
} // namespace

//==============================================================================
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

        changePending.store (false);
    }

    std::atomic<bool> changePending { false };
    std::atomic<bool> cancelled { false };
    int componentIndex = -1;

private:
    ScriptComponent& component;
};

//==============================================================================
/** Tells the value listener on the message thread about a value set on an audio thread. */
class ScriptComponent::AsyncValueUpdater : public LockfreeAsyncUpdater
{
public:
    explicit AsyncValueUpdater (ScriptComponent& c) : component (c) {}
    ~AsyncValueUpdater() override                   { cancelPendingUpdate(); }

    void handleAsyncUpdate() override               { component.notifyValueListener(); }

private:
    ScriptComponent& component;
};

//==============================================================================
/** The component's end of a global cable. The component sends through it; a cable never
    drives the component.
*/
class ScriptComponent::GlobalCableConnection : public vantra::routing::GlobalRoutingManager::CableTargetBase
{
public:
    explicit GlobalCableConnection (ScriptComponent& c) : owner (c) {}

    ~GlobalCableConnection() override
    {
        setCable (nullptr);
    }

    void setCable (Cable* newCable)
    {
        if (cable != nullptr)
            cable->removeTarget (this);

        cable = newCable;

        if (cable != nullptr)
            cable->addTarget (this);
    }

    juce::String getTargetId() const override
    {
        juce::String moduleId;

        if (auto* m = owner.getOwnerProcessor())
            moduleId = m->getId();

        return "Control: " + moduleId + "." + owner.getName().toString();
    }

    void sendValue (double) override                {}

    Cable::Ptr cable;

private:
    ScriptComponent& owner;
};

//==============================================================================
/** Carries added and removed sub-components to the sub-component listeners on the message
    thread.
*/
class ScriptComponent::SubComponentNotifier : public juce::AsyncUpdater
{
public:
    explicit SubComponentNotifier (ScriptComponent& c) : owner (c) {}
    ~SubComponentNotifier() override                { cancelPendingUpdate(); }

    void add (ScriptComponent* sub, bool wasAdded)
    {
        {
            const juce::SpinLock::ScopedLockType sl (lock);
            pending.add ({ sub, wasAdded });
        }

        triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override
    {
        juce::Array<Entry> entries;

        {
            const juce::SpinLock::ScopedLockType sl (lock);
            entries.swapWith (pending);
        }

        for (auto& l : owner.subComponentListeners)
        {
            if (auto* listener = l.get())
            {
                for (auto& e : entries)
                {
                    if (auto* sub = e.component.get())
                    {
                        if (e.wasAdded)
                            listener->subComponentAdded (sub);
                        else
                            listener->subComponentRemoved (sub);
                    }
                }
            }
        }
    }

private:
    struct Entry
    {
        juce::WeakReference<ScriptComponent> component;
        bool wasAdded = false;
    };

    juce::SpinLock lock;
    juce::Array<Entry> pending;
    ScriptComponent& owner;
};

//==============================================================================
ScriptComponent::ScriptComponent (ProcessorWithScriptingContent* processor, const juce::Identifier& componentName, int numConstants)
    : ConstScriptingObject (processor, numConstants),
      SafeChangeBroadcaster (juce::String()),
      UpdateDispatcher::Listener (findDispatcher (processor)),
      value (0.0),
      name (componentName),
      parent (findContent (processor)),
      propertyLock (parent != nullptr ? parent->getSharedPropertyLock() : std::make_shared<juce::CriticalSection>()),
      keyboardCallback (processor, nullptr, juce::var(), 1)
{
    // Made now, so that a weak reference taken on the audio thread does not allocate it.
    const juce::WeakReference<ScriptComponent> self (this);

    controlCallbackSender = std::make_unique<AsyncControlCallbackSender> (*this, findDispatcher (processor));

    {
        const juce::ScopedLock sl (*propertyLock);

        if (name.isNull())
            propertyTree = juce::ValueTree (ids::Component);
        else if (parent != nullptr)
        {
            // Made from the stored description: the node is known without a search.
            propertyTree = parent->getNodeBeingMade (name);

            if (! propertyTree.isValid())
                propertyTree = findNodeWithId (parent->getPropertyTree(), juce::var (name.toString()));
        }
    }

    if (auto* mc = getMainControllerOfComponent())
        automationListener = std::make_unique<dispatch::SingleValueSource<float>::Listener> (
            mc->getRootDispatcher(), *this, [this] (int index, float v) { setValueFromAutomation (index, v); });

    for (int i = 0; i < numProperties; ++i)
        propertyIds.add (baseId (i));

    ScriptComponent::deactivateDefaultProperties();

    if (defaultValues.isEmpty())
        defaultValues = getBaseDefaultValues();
    else
        for (const auto& d : getBaseDefaultValues())
            setDefaultValue (d.name, d.value);

    setDefaultValue (componentLiterals::text, name.toString());

    registerBaseMethods();
}

ScriptComponent::~ScriptComponent()
{
    if (auto* source = getLinkedSource())
        source->removeLinkedTarget (this);

    if (automationListener != nullptr && automationData != nullptr)
        automationListener->removeListener (automationData->getValueSource());

    automationListener.reset();
    masterReference.clear();

    std::unique_ptr<GlobalCableConnection> connection;

    {
        const ReadWriteSpinLock::ScopedWriteLock sl (targetLock);
        connection = std::move (globalCableConnection);
    }

    connection.reset();
    subComponentNotifier.reset();
    valueUpdater.reset();
    controlCallbackSender.reset();
}

//==============================================================================
MainController* ScriptComponent::getMainControllerOfComponent() const
{
    if (auto* p = getScriptProcessor())
        return p->getMainControllerOfContent();

    return nullptr;
}

bool ScriptComponent::isContentInOnInit() const
{
    auto* c = getContent();
    return c != nullptr && c->isAllowedToAddComponents();
}

juce::Identifier ScriptComponent::getIdFor (int index) const
{
    return juce::isPositiveAndBelow (index, propertyIds.size()) ? propertyIds.getUnchecked (index) : juce::Identifier();
}

int ScriptComponent::getIndexFor (const juce::Identifier& id) const
{
    return propertyIds.indexOf (id);
}

juce::var ScriptComponent::getDefaultValue (const juce::Identifier& id) const
{
    if (auto* v = defaultValues.getVarPointer (id))
        return *v;

    return {};
}

juce::var ScriptComponent::getPropertyValueByIndex (int index) const
{
    const auto id = getIdFor (index);

    if (id.isNull())
        return {};

    const juce::ScopedLock sl (*propertyLock);

    if (auto* stored = propertyTree.getPropertyPointer (id))
        return *stored;

    return findDefaultValueLocked (index, id);
}

juce::var ScriptComponent::findDefaultValueLocked (int index, const juce::Identifier& id) const
{
    // The widgets read every property of their component, most of them at their defaults, and
    // many more than once: the place of a default is remembered per index.
    const auto* first = defaultValues.begin();
    const auto numDefaults = (int) (defaultValues.end() - first);

    if (juce::isPositiveAndBelow (index, defaultValueSlots.size()))
    {
        const auto slot = defaultValueSlots.getUnchecked (index);

        if (juce::isPositiveAndBelow (slot, numDefaults) && first[slot].name == id)
            return first[slot].value;
    }

    for (int slot = 0; slot < numDefaults; ++slot)
    {
        if (first[slot].name == id)
        {
            if (defaultValueSlots.size() <= index)
            {
                const auto size = juce::jmax (index + 1, propertyIds.size());
                defaultValueSlots.ensureStorageAllocated (size);
                defaultValueSlots.insertMultiple (-1, -1, size - defaultValueSlots.size());
            }

            defaultValueSlots.getReference (index) = slot;
            return first[slot].value;
        }
    }

    return {};
}

void ScriptComponent::setPropertyValueByIndex (int index, const juce::var& newValue, int notify)
{
    const auto id = getIdFor (index);

    if (id.isNull())
        return;

    const auto defaultValue = getDefaultValue (id);
    const auto isDefault = newValue == defaultValue;
    const auto isGeometry = index == x || index == y || index == width || index == height;

    {
        const juce::ScopedLock sl (*propertyLock);

        if (! propertyTree.isValid())
            return;

        if (removePropertyIfDefault && isDefault && ! isGeometry)
        {
            if (propertyTree.hasProperty (id))
                propertyTree.removeProperty (id, nullptr);

            if (notify != 0)
                propertyTree.sendPropertyChangeMessage (id);
        }
        else if (notify != 0 || ! propertyTree.hasProperty (id))
        {
            propertyTree.setProperty (id, newValue, nullptr);
        }
        else if (auto* stored = propertyTree.getPropertyPointer (id))
        {
            // Replaced in place: a write without notification tells no listener.
            *const_cast<juce::var*> (stored) = newValue;
        }
    }

    propertyStored (id, removePropertyIfDefault && isDefault && ! isGeometry ? defaultValue : newValue);
}

void ScriptComponent::sendPropertyChangeMessage (const juce::Identifier& id)
{
    const juce::ScopedLock sl (*propertyLock);

    if (propertyTree.isValid())
        propertyTree.sendPropertyChangeMessage (id);
}

int ScriptComponent::getPropertyIndexForName (const juce::var& propertyName) const
{
    const auto text = propertyName.toString();

    if (text.isEmpty())
        return -1;

    const juce::Identifier id (text);

    if (isPropertyDeactivated (id))
        return -1;

    return propertyIds.indexOf (id);
}

bool ScriptComponent::isPropertyDeactivated (const juce::Identifier& id) const
{
    return deactivatedProperties.contains (id);
}

juce::StringArray ScriptComponent::getAllPropertyNames() const
{
    juce::StringArray names;

    for (auto& id : propertyIds)
        if (! isPropertyDeactivated (id))
            names.add (id.toString());

    return names;
}

void ScriptComponent::deactivateDefaultProperties()
{
    addDeactivatedProperty (baseId (isPluginParameter));
}

void ScriptComponent::rememberScriptChangedProperty (const juce::Identifier& id)
{
    if (recordScriptChangedProperties)
        scriptChangedProperties.addIfNotAlreadyThere (id);
}

void ScriptComponent::initPropertyFromTreeOrDefault (int index, bool onlyMark)
{
    const auto id = getIdFor (index);
    initialisedProperties.addIfNotAlreadyThere (id);

    if (onlyMark || id.isNull())
        return;

    setScriptObjectPropertyWithChangeMessage (id, getPropertyValueByIndex (index), juce::dontSendNotification);
}

void ScriptComponent::setPropertiesFromObject (const juce::var& object)
{
    auto* o = object.getDynamicObject();

    if (o == nullptr)
        return;

    const juce::DynamicObject::Ptr keepAlive (o);

    auto apply = [this, o] (const juce::Identifier& id)
    {
        if (auto* v = o->getProperties().getVarPointer (id))
        {
            rememberScriptChangedProperty (id);
            setScriptObjectPropertyWithChangeMessage (id, *v, juce::sendNotification);
        }
    };

    for (auto& id : juce::Array<juce::Identifier> (priorityProperties))
        apply (id);

    for (auto& id : juce::Array<juce::Identifier> (propertyIds))
        if (! priorityProperties.contains (id))
            apply (id);
}

void ScriptComponent::setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                                juce::NotificationType notify)
{
    const auto index = getIndexFor (id);
    const auto notifyFlag = notify == juce::dontSendNotification ? 0 : 1;

    if (id == baseId (macroControl))
    {
        const auto options = getOptionsForProperty (id);
        const auto position = options.indexOf (newValue.toString());
        connectedMacroIndex.store (position >= 0 ? position - 1 : -2);
    }
    else if (id == baseId (automationID))
    {
        updateAutomationConnection (newValue.toString());
    }
    else if (id == baseId (deferControlCallback))
    {
        deferControlCallbackFlag.store ((bool) newValue);
    }
    else if (id == baseId (linkedTo))
    {
        // Stored first, so that a source found by name sees the link.
        setPropertyValueByIndex (index, newValue, notifyFlag);
        updateLinkedSource (newValue.toString());
        return;
    }
    else if (id == baseId (parentComponent))
    {
        bool stored = false;
        setParentComponentFromName (newValue.toString(), stored);

        if (! stored)
            return;
    }
    else if (id == baseId (visible))
    {
        // Panels below a component that shows or hides repaint themselves; until panels are
        // made, no other component draws what it holds.
        setPropertyValueByIndex (visible, newValue, notifyFlag);
        return;
    }
    else if (id == baseId (processorId) || id == baseId (parameterId))
    {
        updateProcessorConnection (id, newValue);
    }

    setPropertyValueByIndex (index, newValue, notifyFlag);
}

//==============================================================================
void ScriptComponent::setParentComponentFromName (const juce::String& parentName, bool& stored)
{
    stored = false;
    auto* content = getContent();

    const juce::ScopedLock sl (*propertyLock);

    if (! propertyTree.isValid() || content == nullptr)
        return;

    auto contentTree = content->getPropertyTree();
    juce::ValueTree target;

    if (parentName.isEmpty())
    {
        target = contentTree;
    }
    else
    {
        target = findNodeWithId (contentTree, juce::var (parentName));

        // No node of that name, or one that this node holds: a node never moves below itself.
        if (! target.isValid() || target == propertyTree || target.isAChildOf (propertyTree))
            return;
    }

    if (! target.isValid())
        return;

    // A node that is where it belongs stays in its place (moving it to the end would change
    // the order of the components made from the description).
    if (propertyTree.getParent() != target)
    {
        auto oldParent = propertyTree.getParent();

        if (oldParent.isValid())
            oldParent.removeChild (propertyTree, nullptr);

        target.appendChild (propertyTree, nullptr);
    }

    stored = true;
}

ScriptComponent* ScriptComponent::getParentComponentFromTree() const
{
    auto* content = getContent();

    if (content == nullptr)
        return nullptr;

    juce::String parentName;

    {
        const juce::ScopedLock sl (*propertyLock);
        const auto parentTree = propertyTree.getParent();

        if (! parentTree.hasType (ids::Component))
            return nullptr;

        parentName = parentTree[ids::id].toString();
    }

    auto* p = content->getComponent (parentName);
    return p != this ? p : nullptr;
}

juce::Array<ScriptComponent::Ptr> ScriptComponent::getChildComponents() const
{
    juce::Array<Ptr> children;

    if (auto* content = getContent())
    {
        const auto list = content->getComponentsSnapshot();
        const juce::ScopedLock sl (*propertyLock);

        for (auto* c : list)
            if (c != this && c->propertyTree.isValid() && propertyTree.isValid()
                && (c->propertyTree == propertyTree || c->propertyTree.isAChildOf (propertyTree)))
                children.add (c);
    }

    return children;
}

bool ScriptComponent::isShowing (bool checkParents) const
{
    if (! (bool) getPropertyValueByIndex (visible))
        return false;

    if (checkParents)
        if (auto* p = getParentComponentFromTree())
            return p->isShowing (true);

    return true;
}

juce::Rectangle<int> ScriptComponent::getBoundsFromProperties() const
{
    return { (int) getPropertyValueByIndex (x), (int) getPropertyValueByIndex (y),
             (int) getPropertyValueByIndex (width), (int) getPropertyValueByIndex (height) };
}

int ScriptComponent::getGlobalPositionX() const
{
    const auto own = (int) getPropertyValueByIndex (x);
    auto* p = getParentComponentFromTree();
    return p != nullptr ? own + p->getGlobalPositionX() : own;
}

int ScriptComponent::getGlobalPositionY() const
{
    const auto own = (int) getPropertyValueByIndex (y);
    auto* p = getParentComponentFromTree();
    return p != nullptr ? own + p->getGlobalPositionY() : own;
}

int ScriptComponent::findIndexInContent() const
{
    auto* content = getContent();
    return content != nullptr ? content->getComponentIndex (name) : -1;
}

//==============================================================================
juce::StringArray ScriptComponent::getOptionsForProperty (const juce::Identifier& id) const
{
    juce::StringArray options;
    auto* mc = getMainControllerOfComponent();
    auto* content = getContent();

    if (id == baseId (macroControl))
    {
        options.add ("No MacroControl");

        for (int i = 1; i <= 8; ++i)
            options.add ("Macro " + juce::String (i));
    }
    else if (id == baseId (pluginParameterGroup))
    {
        if (mc != nullptr)
            options = mc->getUserPresetHandler().parameterGroupNames;
    }
    else if (id == baseId (parentComponent) || id == baseId (linkedTo))
    {
        options.add (juce::String());

        if (content != nullptr)
        {
            for (auto* c : content->getComponentsSnapshot())
            {
                if (c == this)
                    break;

                if (id == baseId (parentComponent) || c->getObjectName() == getObjectName())
                    options.add (c->getName().toString());
            }
        }
    }
    else if (id == baseId (automationID))
    {
        options.add (juce::String());

        if (mc != nullptr)
            for (int i = 0; i < mc->getUserPresetHandler().getNumCustomAutomationData(); ++i)
                if (auto slot = mc->getUserPresetHandler().getCustomAutomationData (i))
                    options.add (slot->id);
    }
    else if (id == baseId (processorId))
    {
        options.add (" ");

        if (mc != nullptr && mc->getMainSynthChain() != nullptr)
        {
            ProcessorHelpers::ProcessorList list;
            ProcessorHelpers::collectAllProcessors (list, mc->getMainSynthChain());

            for (auto& p : list)
            {
                auto* module = p.get();

                if (module == nullptr || module == getOwnerProcessor())
                    continue;

                if (dynamic_cast<Chain*> (module) != nullptr && dynamic_cast<ModulatorSynth*> (module) == nullptr)
                    continue;

                options.add (module->getId());
            }
        }

        options.add ("GlobalCable");
    }
    else if (id == baseId (parameterId))
    {
        if (auto* p = getConnectedProcessor())
        {
            options.add ("Bypass");
            options.add ("Enabled");

            if (dynamic_cast<Modulation*> (p) != nullptr)
                options.add ("Intensity");

            for (int i = 0; i < p->getNumAttributes(); ++i)
                options.add (p->getAttributeId (i).toString());
        }
        else if (globalCableConnection != nullptr && mc != nullptr)
        {
            auto manager = vantra::routing::GlobalRoutingManager::getOrCreate (*mc);
            options.addArray (manager->getIdList (vantra::routing::GlobalRoutingManager::SlotType::Cable));
        }
    }

    return options;
}

//==============================================================================
juce::var ScriptComponent::getValue() const
{
    const ScopedRead sl (valueLock, true);
    return value;
}

void ScriptComponent::setValue (juce::var newValue)
{
    {
        // One writer at a time; the value that goes is freed after the lock is left.
        const ReadWriteSpinLock::ScopedWriteLock sl (valueLock);
        std::swap (value, newValue);
    }

    {
        const ScopedRead sl (targetLock, true);

        for (auto& t : linkedTargets)
            if (auto* target = t.get())
                target->setValue (getValue());
    }

    requestAsyncUpdate();
    notifyValueListener();
}

juce::String ScriptComponent::getValueAsString() const
{
    const auto v = getValue();

    if (v.isObject() || v.isArray())
        return "JSON" + JSONWriter::toString (v, true, 15);

    return v.toString();
}

void ScriptComponent::setValueFromAutomation (int, float newValue)
{
    setValue ((double) newValue);
}

void ScriptComponent::setValueListener (WeakCallbackHolder::CallableObject* listener)
{
    if (listener != nullptr && valueUpdater == nullptr)
        valueUpdater = std::make_unique<AsyncValueUpdater> (*this);

    const ReadWriteSpinLock::ScopedWriteLock sl (targetLock);
    valueListener = listener;
}

void ScriptComponent::notifyValueListener()
{
    WeakCallbackHolder::CallableObject* listener = nullptr;

    {
        const ScopedRead sl (targetLock, true);
        listener = valueListener.get();
    }

    if (listener == nullptr)
        return;

    if (isOnAudioThread (getMainControllerOfComponent()))
    {
        if (valueUpdater != nullptr)
            valueUpdater->triggerAsyncUpdate();

        return;
    }

    auto* jp = getScriptProcessor() != nullptr ? dynamic_cast<JavascriptProcessor*> (getScriptProcessor()) : nullptr;
    const juce::var args[] = { juce::var (this), getValue() };
    listener->callSync (jp != nullptr ? jp->getScriptEngine() : nullptr, juce::var::NativeFunctionArgs ({}, args, 2), nullptr);
}

void ScriptComponent::addMouseListenerEntry (WeakCallbackHolder::CallableObject* callable, int level,
                                             MouseListenerData::StateFunction activeFunction,
                                             MouseListenerData::StateFunction enabledFunction,
                                             MouseListenerData::StateFunction textFunction,
                                             MouseListenerData::ItemFunction itemFunction,
                                             int buttonFlags, int delay)
{
    const juce::ScopedLock sl (*propertyLock);
    removeMouseListenerEntries (nullptr);

    MouseListenerData entry;
    entry.listener = callable;
    entry.level = level;
    entry.activeFunction = std::move (activeFunction);
    entry.enabledFunction = std::move (enabledFunction);
    entry.textFunction = std::move (textFunction);
    entry.itemFunction = std::move (itemFunction);
    entry.buttonFlags = buttonFlags;
    entry.delay = delay;
    mouseListeners.push_back (std::move (entry));
}

void ScriptComponent::removeMouseListenerEntries (WeakCallbackHolder::CallableObject* callable)
{
    const juce::ScopedLock sl (*propertyLock);

    mouseListeners.erase (std::remove_if (mouseListeners.begin(), mouseListeners.end(), [callable] (const MouseListenerData& e)
    {
        return e.listener.get() == callable;
    }), mouseListeners.end());
}

std::vector<ScriptComponent::MouseListenerData> ScriptComponent::getMouseListenerEntries() const
{
    const juce::ScopedLock sl (*propertyLock);
    return mouseListeners;
}

void ScriptComponent::changed()
{
    auto* content = getContent();

    if (content == nullptr || ! content->isInitialised())
    {
        reportSilently ("Skipping changed() callback during onInit for " + name.toString());
        return;
    }

    if (! controlCallbackSender->changePending.exchange (true))
    {
        if (isOnThread (getMainControllerOfComponent(), TargetThread::ScriptingThread) || getMainControllerOfComponent() == nullptr)
            controlCallbackSender->run();
        else
            controlCallbackSender->queue();
    }

    notifyValueListener();
}

void ScriptComponent::cancelChangedControlCallback()
{
    controlCallbackSender->cancel();
}

bool ScriptComponent::isControlCallbackPending() const noexcept
{
    return controlCallbackSender->changePending.load();
}

void ScriptComponent::updateValueFromProcessorConnection()
{
    auto* p = getConnectedProcessor();

    if (p == nullptr)
        return;

    double v = 0.0;

    switch (const auto index = connectedParameterIndex.load())
    {
        case ProcessorHelpers::NoParameter:         return;
        case ProcessorHelpers::EnabledParameter:    v = p->isBypassed() ? 0.0 : 1.0; break;
        case ProcessorHelpers::BypassParameter:     v = p->isBypassed() ? 1.0 : 0.0; break;
        case ProcessorHelpers::IntensityParameter:
            if (auto* m = dynamic_cast<Modulation*> (p))
                v = m->getIntensity();
            break;
        default:
            v = p->getAttribute (index);
            break;
    }

    setValue ((double) sanitise (v));
}

void ScriptComponent::setValueWithUndo (double newValue)
{
    auto* mc = getMainControllerOfComponent();

    if (mc == nullptr)
        return;

    const auto index = findIndexInContent();
    const auto oldValue = (float) (double) getValue();
    mc->getControlUndoManager()->perform (new UndoableControlEvent (getOwnerProcessor(), index, (float) newValue, oldValue));
}

juce::var ScriptComponent::restoreValueFromState (const juce::var& storedValue, bool keepStrings)
{
    if (storedValue.isString())
    {
        const auto text = storedValue.toString();

        if (text.startsWith ("JSON"))
        {
            juce::var parsed;

            if (juce::JSON::parse (text.fromFirstOccurrenceOf ("JSON", false, false), parsed).failed())
                return {};

            return parsed;
        }

        if (keepStrings)
            return text;
    }

    const auto f = (float) (double) storedValue;

    if (std::fpclassify (f) != FP_NORMAL)
        return 0.0;

    return (double) f;
}

juce::ValueTree ScriptComponent::exportAsValueTree() const
{
    juce::ValueTree v (ids::Control);
    v.setProperty (ids::type, getObjectName().toString(), nullptr);
    v.setProperty (ids::id, name.toString(), nullptr);

    const auto current = getValue();

    if (current.isObject() || current.isArray())
        v.setProperty (ids::value, getValueAsString(), nullptr);
    else
        v.setProperty (ids::value, current, nullptr);

    return v;
}

void ScriptComponent::restoreFromValueTree (const juce::ValueTree& v)
{
    setValue (restoreValueFromState (v.getProperty (ids::value, juce::var::undefined())));
}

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

        if (text != "GlobalCable" && mc != nullptr && mc->getMainSynthChain() != nullptr)
        {
            try
            {
                target = ProcessorHelpers::getFirstProcessorWithId (mc->getMainSynthChain(), text);
            }
            catch (const LockHelpers::BadLockException&)
            {
                // This thread may not take the iterator lock now: it walks the tree as it is.
                ProcessorHelpers::ProcessorList list;
                ProcessorHelpers::collectAllProcessors (list, mc->getMainSynthChain());

                for (auto& p : list)
                    if (target == nullptr && p != nullptr && p->getId() == text)
                        target = p.get();
            }
        }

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

//==============================================================================
void ScriptComponent::setZLevel (const juce::String& levelName)
{
    static const juce::StringArray names { "Back", "Default", "Front", "AlwaysOnTop" };
    const auto level = names.indexOf (levelName);

    if (level < 0)
        reportSilently ("Invalid z-Index: " + levelName);

    if (level == zLevel)
        return;

    zLevel = level;

    // The listeners (the widgets' wrappers) come and go on the message thread while scripts
    // call this: they are told under the property lock, under which they also leave.
    const juce::ScopedLock sl (*propertyLock);

    for (auto& l : juce::Array<juce::WeakReference<ZLevelListener>> (zLevelListeners))
        if (auto* listener = l.get())
            listener->zLevelChanged ((ZLevelListener::ZLevel) level);
}

void ScriptComponent::addZLevelListener (ZLevelListener* l)
{
    const juce::ScopedLock sl (*propertyLock);
    zLevelListeners.addIfNotAlreadyThere (l);
}

void ScriptComponent::removeZLevelListener (ZLevelListener* l)
{
    const juce::ScopedLock sl (*propertyLock);
    zLevelListeners.removeAllInstancesOf (l);
}

void ScriptComponent::loseFocus()
{
    const juce::ScopedLock sl (*propertyLock);

    for (auto& l : juce::Array<juce::WeakReference<ZLevelListener>> (zLevelListeners))
        if (auto* listener = l.get())
            listener->wantsToLoseFocus();
}

void ScriptComponent::grabFocus()
{
    const juce::ScopedLock sl (*propertyLock);

    for (auto& l : juce::Array<juce::WeakReference<ZLevelListener>> (zLevelListeners))
    {
        if (auto* listener = l.get())
        {
            listener->wantsToGrabFocus();
            return;
        }
    }
}

void ScriptComponent::addSubComponentListener (SubComponentListener* l)
{
    subComponentListeners.addIfNotAlreadyThere (l);
}

void ScriptComponent::removeSubComponentListener (SubComponentListener* l)
{
    subComponentListeners.removeAllInstancesOf (l);
}

void ScriptComponent::sendSubComponentChangeMessage (ScriptComponent* subComponent, bool wasAdded)
{
    // Made on first use: only components that hold others send these.
    if (subComponentNotifier == nullptr)
        subComponentNotifier = std::make_unique<SubComponentNotifier> (*this);

    subComponentNotifier->add (subComponent, wasAdded);
}

//==============================================================================
void ScriptComponent::setConsumedKeyPresses (const juce::var& keys)
{
    consumedKeyPressesDefined = true;
    consumedKeyPresses.clearQuick();

    if (auto* list = keys.getArray())
    {
        consumedKeyMode = 0;

        for (auto& element : *list)
        {
            juce::String error;
            const auto k = ScriptKeyPress::fromVar (element, &error);

            if (error.isEmpty())
                consumedKeyPresses.add (k);
        }

        return;
    }

    if (keys.isString() && keys.toString() == "all")
    {
        consumedKeyMode = 1;
        return;
    }

    if (keys.isString() && keys.toString() == "all_nonexclusive")
    {
        consumedKeyMode = 2;
        return;
    }

    juce::String error;
    const auto k = ScriptKeyPress::fromVar (keys, &error);

    if (error.isEmpty())
    {
        consumedKeyMode = 0;
        consumedKeyPresses.add (k);
    }
}

void ScriptComponent::setKeyPressCallback (const juce::var& function)
{
    if (! consumedKeyPressesDefined && function.getObject() != nullptr)
        reportSilently ("You need to call setConsumedKeyPresses() before calling this method.");

    keyboardCallback = WeakCallbackHolder (getScriptProcessor(), this, function, 1);
    keyboardCallback.keepCallableAlive();
    keyboardCallback.setThisObject (this);
}

//==============================================================================
void ScriptComponent::setLocalLookAndFeel (const juce::var& lookAndFeelObject)
{
    // A look-and-feel object styles this component and every component below it in the
    // property tree; any other value removes this component's own only.
    if (dynamic_cast<ScriptingObjects::ScriptedLookAndFeel*> (lookAndFeelObject.getObject()) == nullptr)
    {
        localLookAndFeel = juce::var::undefined();
        return;
    }

    localLookAndFeel = lookAndFeelObject;

    for (auto& child : getChildComponents())
        child->localLookAndFeel = lookAndFeelObject;
}

void ScriptComponent::setStyleSheetProperty (const juce::String& variableId, const juce::var& v, const juce::String& type)
{
    juce::var stored = v;

    if (type == "color")
        stored = "#" + juce::Colour (getColourValueFromVar (v)).toDisplayString (true);

    if (variableId.isEmpty())
        return;

    if (! styleSheetProperties.isValid())
        styleSheetProperties = juce::ValueTree (ids::ComponentStyleSheetProperties);

    styleSheetProperties.setProperty (juce::Identifier (variableId), stored, nullptr);
}

void ScriptComponent::setStyleSheetClass (const juce::String& classNames)
{
    juce::String type;

    {
        const juce::ScopedLock sl (*propertyLock);
        type = propertyTree[ids::type].toString();
    }

    const auto classList = "." + type.toLowerCase() + " " + classNames;

    if (! styleSheetProperties.isValid())
        styleSheetProperties = juce::ValueTree (ids::ComponentStyleSheetProperties);

    styleSheetProperties.setProperty (ids::klass, classList, nullptr);
}

void ScriptComponent::prepareForStyleSheets()
{
    if (! styleSheetProperties.isValid())
        styleSheetProperties = juce::ValueTree (ids::ComponentStyleSheetProperties);

    juce::String type;

    {
        const juce::ScopedLock sl (*propertyLock);

        for (const auto& id : { componentLiterals::bgColour, componentLiterals::itemColour,
                                componentLiterals::itemColour2, componentLiterals::textColour })
            if (propertyTree.isValid() && ! propertyTree.hasProperty (id))
                propertyTree.setProperty (id, getDefaultValue (id), nullptr);

        removePropertyIfDefault = false;
        type = propertyTree[ids::type].toString();
    }

    if (! styleSheetProperties.hasProperty (ids::klass))
        styleSheetProperties.setProperty (ids::klass, "." + type.trimCharactersAtStart (".").toLowerCase(), nullptr);
}

void ScriptComponent::setStyleSheetPseudoState (const juce::String& states)
{
    static const std::pair<const char*, int> flags[] = {
        { ":first-child", firstChild }, { ":last-child", lastChild }, { ":root", root },
        { ":hover", hover }, { ":active", active }, { ":focus", focus },
        { ":disabled", disabled }, { ":hidden", hidden }, { ":checked", checked }
    };

    int newState = 0;

    for (auto& [text, flag] : flags)
        if (states.contains (text))
            newState |= flag;

    pseudoState = newState;
    sendRepaintMessage();
}

void ScriptComponent::sendRepaintMessage()
{
    repaintBroadcaster.sendMessage (juce::sendNotificationAsync, true);
}

void ScriptComponent::fadeComponent (bool shouldBeVisible, int milliseconds)
{
    if ((bool) getPropertyValueByIndex (visible) == shouldBeVisible)
        return;

    setScriptObjectPropertyWithChangeMessage (baseId (visible), shouldBeVisible, juce::sendNotification);

    // Fades travel through the pooled interface timer, every request in order.
    if (! fadeBroadcaster.hasPooledTimer())
    {
        if (auto* mc = getMainControllerOfComponent())
        {
            fadeBroadcaster.usePooledTimer (mc->getGlobalUIUpdater());
            fadeBroadcaster.useValueQueue();
        }
    }

    fadeBroadcaster.sendMessage (juce::sendNotificationAsync, shouldBeVisible, milliseconds);
}

//==============================================================================
void ScriptComponent::preRecompileCallback()
{
    cancelChangedControlCallback();
    localLookAndFeel = juce::var::undefined();
}

PooledImage ScriptComponent::loadFilmstripImage (const juce::String& reference) const
{
    auto* mc = getMainControllerOfComponent();

    if (reference.isEmpty() || mc == nullptr || mc->getExpansionHandler() == nullptr)
        return {};

    return mc->getExpansionHandler()->loadImageReference (PoolHelpers::Reference (mc, reference, FileHandlerBase::Images));
}

juce::var ScriptComponent::getColourValue (const juce::var& colour)
{
    return (juce::int64) (juce::int32) getColourValueFromVar (colour);
}

//==============================================================================
void ScriptComponent::registerBaseMethods()
{
    registerMethod2 (componentLiterals::set, [] (ApiClass* o, const juce::var& propertyName, const juce::var& v)
    {
        return onComponent (o, [&] (ScriptComponent& c)
        {
            const auto index = findPropertyIndexByName (c, propertyName.toString());

            if (index < 0)
            {
                reportSilently ("the property doesn't exist");
                return juce::var::undefined();
            }

            const auto id = c.getIdFor (index);

            c.rememberScriptChangedProperty (id);
            c.setScriptObjectPropertyWithChangeMessage (id, v, c.isContentInOnInit() ? juce::dontSendNotification
                                                                                     : juce::sendNotification);
            return juce::var::undefined();
        });
    });

    registerMethod1 (componentLiterals::get, [] (ApiClass* o, const juce::var& propertyName)
    {
        return onComponent (o, [&] (ScriptComponent& c) -> juce::var
        {
            const auto text = propertyName.toString();
            const auto index = findPropertyIndexByName (c, text);

            if (index < 0)
            {
                reportSilently ("Property " + text + " not found.");
                return {};
            }

            return c.getPropertyValueByIndex (index);
        });
    });

    registerMethod0 (componentLiterals::getId, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { return juce::var (c.getName().toString()); });
    });

    registerMethod0 (componentLiterals::getValue, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { return c.getValue(); });
    });

    registerMethod1 (componentLiterals::setValue, [] (ApiClass* o, const juce::var& v)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setValue (v); return juce::var::undefined(); });
    });

    registerMethod1 (componentLiterals::setValueNormalized, [] (ApiClass* o, const juce::var& v)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setValueNormalized ((double) v); return juce::var::undefined(); });
    });

    registerMethod1 (componentLiterals::setValueWithUndo, [] (ApiClass* o, const juce::var& v)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setValueWithUndo ((double) v); return juce::var::undefined(); });
    });

    registerMethod0 (componentLiterals::getValueNormalized, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { return juce::var (c.getValueNormalized()); });
    });

    registerMethod2 (componentLiterals::setColour, [] (ApiClass* o, const juce::var& colourId, const juce::var& colour)
    {
        return onComponent (o, [&] (ScriptComponent& c)
        {
            static const int indexes[] = { bgColour, itemColour, itemColour2, textColour };
            const auto which = (int) colourId;

            if (! juce::isPositiveAndBelow (which, 4))
                return juce::var::undefined();

            const juce::ScopedLock sl (*c.propertyLock);

            if (c.propertyTree.isValid())
                c.propertyTree.setProperty (c.getIdFor (indexes[which]), (juce::int64) (int) colour, nullptr);

            return juce::var::undefined();
        });
    });

    registerMethod4 (componentLiterals::setPosition, [] (ApiClass* o, const juce::var& px, const juce::var& py, const juce::var& w, const juce::var& h)
    {
        return onComponent (o, [&] (ScriptComponent& c)
        {
            const juce::ScopedLock sl (*c.propertyLock);

            if (c.propertyTree.isValid())
            {
                c.propertyTree.setProperty (baseId (x), (int) px, nullptr);
                c.propertyTree.setProperty (baseId (y), (int) py, nullptr);
                c.propertyTree.setProperty (baseId (width), (int) w, nullptr);
                c.propertyTree.setProperty (baseId (height), (int) h, nullptr);
            }

            return juce::var::undefined();
        });
    });

    registerMethod1 (componentLiterals::setTooltip, [] (ApiClass* o, const juce::var& t)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setPropertyValueByIndex (tooltip, t.toString(), 0); return juce::var::undefined(); });
    });

    registerMethod1 (componentLiterals::showControl, [] (ApiClass* o, const juce::var& shouldBeVisible)
    {
        return onComponent (o, [&] (ScriptComponent& c)
        {
            c.setScriptObjectPropertyWithChangeMessage (baseId (visible), (bool) shouldBeVisible, juce::sendNotification);
            return juce::var::undefined();
        });
    });

    registerMethod1 (componentLiterals::addToMacroControl, [] (ApiClass* o, const juce::var& macroIndex)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.addToMacroControl ((int) macroIndex); return juce::var::undefined(); });
    });

    registerMethod0 (componentLiterals::getWidth, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { return juce::var ((int) c.getPropertyValueByIndex (width)); });
    });

    registerMethod0 (componentLiterals::getHeight, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { return juce::var ((int) c.getPropertyValueByIndex (height)); });
    });

    registerMethod1 (componentLiterals::getLocalBounds, [] (ApiClass* o, const juce::var& reduceAmount)
    {
        return onComponent (o, [&] (ScriptComponent& c)
        {
            const auto r = (float) (double) reduceAmount;
            const auto w = (float) (double) c.getPropertyValueByIndex (width);
            const auto h = (float) (double) c.getPropertyValueByIndex (height);

            return juce::var (juce::Array<juce::var> { (double) r, (double) r,
                                                       (double) juce::jmax (0.0f, w - 2.0f * r),
                                                       (double) juce::jmax (0.0f, h - 2.0f * r) });
        });
    });

    registerMethod0 (componentLiterals::getChildComponents, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c)
        {
            juce::Array<juce::var> list;

            for (auto& child : c.getChildComponents())
                list.add (juce::var (child.get()));

            return juce::var (list);
        });
    });

    registerMethod0 (componentLiterals::changed, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { c.changed(); return juce::var::undefined(); });
    });

    registerMethod0 (componentLiterals::getGlobalPositionX, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { return juce::var (c.getGlobalPositionX()); });
    });

    registerMethod0 (componentLiterals::getGlobalPositionY, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { return juce::var (c.getGlobalPositionY()); });
    });

    registerMethod1 (componentLiterals::setControlCallback, [] (ApiClass* o, const juce::var& f)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setControlCallback (f); return juce::var::undefined(); });
    });

    registerMethod0 (componentLiterals::getAllProperties, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c)
        {
            juce::Array<juce::var> names;

            for (auto& n : c.getAllPropertyNames())
                names.add (n);

            return juce::var (names);
        });
    });

    registerMethod1 (componentLiterals::setZLevel, [] (ApiClass* o, const juce::var& level)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setZLevel (level.toString()); return juce::var::undefined(); });
    });

    registerMethod1 (componentLiterals::setKeyPressCallback, [] (ApiClass* o, const juce::var& f)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setKeyPressCallback (f); return juce::var::undefined(); });
    });

    registerMethod1 (componentLiterals::setConsumedKeyPresses, [] (ApiClass* o, const juce::var& keys)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setConsumedKeyPresses (keys); return juce::var::undefined(); });
    });

    registerMethod0 (componentLiterals::loseFocus, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { c.loseFocus(); return juce::var::undefined(); });
    });

    registerMethod0 (componentLiterals::grabFocus, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { c.grabFocus(); return juce::var::undefined(); });
    });

    registerMethod1 (componentLiterals::setLocalLookAndFeel, [] (ApiClass* o, const juce::var& laf)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setLocalLookAndFeel (laf); return juce::var::undefined(); });
    });

    registerMethod0 (componentLiterals::sendRepaintMessage, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { c.sendRepaintMessage(); return juce::var::undefined(); });
    });

    registerMethod2 (componentLiterals::fadeComponent, [] (ApiClass* o, const juce::var& shouldBeVisible, const juce::var& ms)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.fadeComponent ((bool) shouldBeVisible, (int) ms); return juce::var::undefined(); });
    });

    registerMethod0 (componentLiterals::updateValueFromProcessorConnection, [] (ApiClass* o)
    {
        return onComponent (o, [] (ScriptComponent& c) { c.updateValueFromProcessorConnection(); return juce::var::undefined(); });
    });

    registerMethod3 (componentLiterals::setStyleSheetProperty, [] (ApiClass* o, const juce::var& variableId, const juce::var& v, const juce::var& type)
    {
        return onComponent (o, [&] (ScriptComponent& c)
        {
            c.setStyleSheetProperty (variableId.toString(), v, type.toString());
            return juce::var::undefined();
        });
    });

    registerMethod1 (componentLiterals::setStyleSheetClass, [] (ApiClass* o, const juce::var& classes)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setStyleSheetClass (classes.toString()); return juce::var::undefined(); });
    });

    registerMethod1 (componentLiterals::setStyleSheetPseudoState, [] (ApiClass* o, const juce::var& states)
    {
        return onComponent (o, [&] (ScriptComponent& c) { c.setStyleSheetPseudoState (states.toString()); return juce::var::undefined(); });
    });
}

} // namespace kobu::ScriptingApi
