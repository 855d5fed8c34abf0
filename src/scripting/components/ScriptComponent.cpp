// The component's construction, its properties, its place among the other components and
// the options its properties offer. The rest of the class lives in the other
// ScriptComponent*.cpp files.

#include "scripting/components/ScriptComponent.h"

#include "core/modulation/Modulation.h"
#include "core/modules/Chain.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/CustomAutomationData.h"
#include "core/synth/ModulatorSynth.h"
#include "scripting/components/ScriptComponentAsyncControlCallbackSender.h"
#include "scripting/components/ScriptComponentAsyncValueUpdater.h"
#include "scripting/components/ScriptComponentGlobalCableConnection.h"
#include "scripting/components/ScriptComponentHelpers.h"
#include "scripting/components/ScriptComponentSubComponentNotifier.h"

namespace kobu::ScriptingApi
{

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
        // With a content this is the lock that its components share, so no other thread can move
        // or remove nodes between the two lookups; without one it is a lock of the component's
        // own.
        const juce::ScopedLock sl (*propertyLock);

        // An unnamed component gets a detached tree and can store properties at once. A named one
        // whose node is not found keeps an invalid tree: its reads give the defaults and
        // setPropertyValueByIndex() drops its writes.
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

    // An id's place in propertyIds is its property index, so the base ids go in first and in enum
    // order; the first id that a kind adds afterwards gets index 29.
    for (int i = 0; i < numProperties; ++i)
        propertyIds.add (baseId (i));

    // While the base is being constructed a virtual call does not reach a derived class, so a
    // kind's override, such as the combo box's, takes no part here.
    ScriptComponent::deactivateDefaultProperties();

    if (defaultValues.isEmpty())
        defaultValues = getBaseDefaultValues();
    else
        for (const auto& d : getBaseDefaultValues())
            setDefaultValue (d.name, d.value);

    // Replaces the base default of the text, so it has to come after the base defaults. A
    // component "Knob1" whose text is "Knob1" thus stores no text in its node.
    setDefaultValue (componentLiterals::text, name.toString());

    registerBaseMethods();
}

ScriptComponent::~ScriptComponent()
{
    // The source is told while this object is still whole, so that it stops passing its value on
    // to a component that is going away.
    if (auto* source = getLinkedSource())
        source->removeLinkedTarget (this);

    // The listener leaves the slot's value source while automationData still keeps the slot alive;
    // after that it can be destroyed.
    if (automationListener != nullptr && automationData != nullptr)
        automationListener->removeListener (automationData->getValueSource());

    automationListener.reset();
    // From here on every weak reference to this component reads null, before the helper objects
    // below are taken apart.
    masterReference.clear();

    std::unique_ptr<GlobalCableConnection> connection;

    {
        // Only the pointer is moved under the spin lock. The connection is destroyed after the
        // lock is released, so a reader of the control targets, possibly the audio thread, does
        // not spin while its destructor runs.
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
    // The -1 that getIndexFor() gives for an unknown id ends here as the null identifier, which
    // makes reads of such a property void and writes do nothing.
    return juce::isPositiveAndBelow (index, propertyIds.size()) ? propertyIds.getUnchecked (index) : juce::Identifier();
}

int ScriptComponent::getIndexFor (const juce::Identifier& id) const
{
    // Finds deactivated properties too, unlike getPropertyIndexForName(): C++ code can still read
    // and write what is hidden from scripts.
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

    // The lock is held until the value is copied, since the pointer below leads into the tree, and
    // it also guards the slot table that findDefaultValueLocked() changes.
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
        // A remembered slot is only a hint. The range and the name are checked before it is used,
        // so a default set that has changed since leads to a new search and not to another
        // property's value.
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
                // The table grows to all known ids at once: with 29 ids, a first read of index 7
                // makes 29 entries. If a kind has 36 ids by the time index 33 is read, size is 36
                // and 7 more are added.
                const auto size = juce::jmax (index + 1, propertyIds.size());
                defaultValueSlots.ensureStorageAllocated (size);
                // The first -1 is the insert position and means the end; the second is the value
                // that marks an index as not looked for yet.
                defaultValueSlots.insertMultiple (-1, -1, size - defaultValueSlots.size());
            }

            defaultValueSlots.getReference (index) = slot;
            return first[slot].value;
        }
    }

    // A property without a default is not remembered, so each read of it searches the whole set
    // again.
    return {};
}

void ScriptComponent::setPropertyValueByIndex (int index, const juce::var& newValue, int notify)
{
    const auto id = getIdFor (index);

    if (id.isNull())
        return;

    const auto defaultValue = getDefaultValue (id);
    // juce::var compares across number types: a double 1.0 equals an integer default of 1 and is
    // treated as the default.
    const auto isDefault = newValue == defaultValue;
    const auto isGeometry = index == x || index == y || index == width || index == height;

    {
        const juce::ScopedLock sl (*propertyLock);

        // Leaves the whole method, so propertyStored() is not called for a write that had no tree
        // to go to.
        if (! propertyTree.isValid())
            return;

        if (removePropertyIfDefault && isDefault && ! isGeometry)
        {
            if (propertyTree.hasProperty (id))
                propertyTree.removeProperty (id, nullptr);

            // When the property was not in the tree, nothing was removed and the tree stayed
            // silent; this message is what tells its listeners of the write.
            if (notify != 0)
                propertyTree.sendPropertyChangeMessage (id);
        }
        else if (notify != 0 || ! propertyTree.hasProperty (id))
        {
            // A property that the tree lacks has to enter this way even when notify is 0, because
            // there is no stored value to overwrite.
            propertyTree.setProperty (id, newValue, nullptr);
        }
        else if (auto* stored = propertyTree.getPropertyPointer (id))
        {
            // Replaced in place: a write without notification tells no listener.
            *const_cast<juce::var*> (stored) = newValue;
        }
    }

    // Runs after the property lock is released, so an override does not hold it unless the caller
    // does. For a property that left the tree it gets the default itself, in the default's own
    // type.
    propertyStored (id, removePropertyIfDefault && isDefault && ! isGeometry ? defaultValue : newValue);
}

void ScriptComponent::removeDefaultsFromStoredNode (juce::ValueTree& storedNode) const
{
    if (! removePropertyIfDefault)
        return;

    // Runs backwards because removing a property moves the later ones down by one; counting up
    // would skip the next one.
    for (int i = storedNode.getNumProperties(); --i >= 0;)
    {
        const auto id = storedNode.getPropertyName (i);
        // An id that is no property of this component gives -1 and is kept, so the entries that
        // describe the node itself survive.
        const auto index = getIndexFor (id);
        const auto kept = index < 0 || index == x || index == y || index == width || index == height
                           || index == parentComponent;

        if (! kept && storedNode.getProperty (id) == getDefaultValue (id))
            storedNode.removeProperty (id, nullptr);
    }
}

void ScriptComponent::sendPropertyChangeMessage (const juce::Identifier& id)
{
    // The tree calls its listeners inside this call, with the lock held. The lock is re-entrant,
    // so they may read properties on the same thread, but they should not wait for another thread
    // that needs it.
    const juce::ScopedLock sl (*propertyLock);

    if (propertyTree.isValid())
        propertyTree.sendPropertyChangeMessage (id);
}

int ScriptComponent::getPropertyIndexForName (const juce::var& propertyName) const
{
    const auto text = propertyName.toString();

    // A juce::Identifier must not be made from an empty text, so this check comes first. A number
    // is looked up as a name: component[3] searches for "3" and not for index 3.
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
    // Hiding only affects the lookups by name and the name list; the property keeps its index, its
    // default and any stored value.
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

    // Going through the virtual setter makes the special properties take effect, such as the macro
    // slot or the link, even if the value is only a default. Such a default does not enter the
    // tree through this, as the default rule applies again.
    setScriptObjectPropertyWithChangeMessage (id, getPropertyValueByIndex (index), juce::dontSendNotification);
}

void ScriptComponent::setPropertiesFromObject (const juce::var& object)
{
    auto* o = object.getDynamicObject();

    if (o == nullptr)
        return;

    // Listeners run during the setters and may drop the last outside reference to the object,
    // whose properties are still being read.
    const juce::DynamicObject::Ptr keepAlive (o);

    auto apply = [this, o] (const juce::Identifier& id)
    {
        if (auto* v = o->getProperties().getVarPointer (id))
        {
            rememberScriptChangedProperty (id);
            setScriptObjectPropertyWithChangeMessage (id, *v, juce::sendNotification);
        }
    };

    // Both loops run over copies of the lists, so a setter that changes a list does not disturb
    // them.
    for (auto& id : juce::Array<juce::Identifier> (priorityProperties))
        apply (id);

    // Index order holds whatever order the object lists its keys in: x (4) is applied before
    // linkedTo (23), unless a priority entry puts it earlier.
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
        // The first option stands for no macro, so a slot is its position less one: "Macro 3" is
        // at position 3 and gives slot 2, "No MacroControl" gives -1, and a text not in the list
        // gives -2.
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

        // When the node was not moved the name is not stored either, so the property and the
        // node's place in the tree stay in step.
        if (! stored)
            return;
    }
    else if (id == baseId (visible))
    {
        // A panel skips the repaints asked for while it is hidden: the panels in the tree of
        // a component that shows or hides paint again.
        const bool wasVisible = (bool) getPropertyValueByIndex (visible);
        setPropertyValueByIndex (visible, newValue, notifyFlag);

        if (wasVisible != (bool) newValue)
            repaintWithChildPanels();

        return;
    }
    else if (id == baseId (processorId) || id == baseId (parameterId))
    {
        // Runs before the value is stored: the tree still holds the old value of this property,
        // which is why the new one is passed along.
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
        // The search covers the description, not the finished components. If B lies below A,
        // asking A to go below B finds B as a child of A and returns with stored still false.
        target = findNodeWithId (contentTree, juce::var (parentName));

        // No node of that name, or one that this node holds: a node never moves below itself.
        if (! target.isValid() || target == propertyTree || target.isAChildOf (propertyTree))
            return;
    }

    if (! target.isValid())
        return;

    // The node goes to the end of its parent, also of the one it has already: the order of
    // the children in the description is the order in which they were last given a parent.
    auto oldParent = propertyTree.getParent();

    // ValueTree does not add a node again to the parent it already has; without the removal,
    // naming the same parent again would leave the node where it was.
    if (oldParent.isValid())
        oldParent.removeChild (propertyTree, nullptr);

    target.appendChild (propertyTree, nullptr);

    stored = true;
}

ScriptComponent* ScriptComponent::getParentComponentFromTree() const
{
    auto* content = getContent();

    if (content == nullptr)
        return nullptr;

    juce::String parentName;

    {
        // Only the name is read under the lock; the content is asked for the component after it is
        // released.
        const juce::ScopedLock sl (*propertyLock);
        const auto parentTree = propertyTree.getParent();

        if (! parentTree.hasType (ids::Component))
            return nullptr;

        parentName = parentTree[ids::id].toString();
    }

    auto* p = content->getComponent (parentName);
    // isShowing() and the global positions climb through this result, so a component that got
    // itself as its parent would recurse without end.
    return p != this ? p : nullptr;
}

juce::Array<ScriptComponent::Ptr> ScriptComponent::getChildComponents() const
{
    juce::Array<Ptr> children;

    if (auto* content = getContent())
    {
        const auto list = content->getComponentsSnapshot();
        const juce::ScopedLock sl (*propertyLock);

        // isAChildOf() holds at any depth, so grandchildren are included as well as direct
        // children.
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

    // Each parent checks its own flag and then asks its parent, so one hidden ancestor at any
    // depth makes the result false.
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
    // Adds up the offsets to the top: x 10 in a panel at 100, itself in a panel at 20, gives 130.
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
        // The setter turns the position in this list into a slot, so this entry has to stay first
        // and the macros in order.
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
                // Only components made earlier are offered: with A, B and C in the content, C can
                // choose A or B as its parent and A only the empty entry. A link is further
                // limited to components of the same type.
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

                // Plain chains are left out, but a sound generator that is also a chain stays in
                // the list.
                if (dynamic_cast<Chain*> (module) != nullptr && dynamic_cast<ModulatorSynth*> (module) == nullptr)
                    continue;

                options.add (module->getId());
            }
        }

        options.add ("GlobalCable");
    }
    else if (id == baseId (parameterId))
    {
        // The choices depend on the connection already made through the processor property; with
        // neither a module nor a cable the list stays empty.
        if (auto* p = getConnectedProcessor())
        {
            options.add ("Bypass");
            options.add ("Enabled");

            if (dynamic_cast<Modulation*> (p) != nullptr)
                options.add ("Intensity");

            // The attributes follow the fixed names, so a position here is not an attribute index:
            // attribute 0 is at position 2, or at 3 when "Intensity" is offered.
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

} // namespace kobu::ScriptingApi
