#pragma once

#include "complexdata/ValueToTextConverter.h"
#include "core/presets/UserPresetHandler.h"
#include "resources/pools/SharedPool.h"
#include "scripting/api/AssignableObject.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/components/ScriptingApiContent.h"
#include "update/SafeChangeBroadcaster.h"
#include "update/dispatch/SingleValueSource.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    The script-side model of one interface widget: named properties, a value, callbacks and
    the connections that the value drives. It owns no widget; the interface that shows it
    follows its property tree and its change messages.

    Properties. Every component has the 29 base properties at the indexes 0 to 28 (see
    Properties); each kind appends its own from 29 on. A property is read from the component's
    property tree (its node of the content's description), else from its default, else void.
    A property written with its default value leaves the tree (position and size excepted), so
    the tree holds what differs from the defaults. Scripts set properties by name ("set",
    `component[name]`, a JSON object); some of them do more than store a value:

    | property                  | effect                                                    |
    |---------------------------|-----------------------------------------------------------|
    | "macroControl"            | "Macro 1" ... "Macro 8" drive that macro slot             |
    | "processorId", "parameterId" | a module's attribute, "Intensity", "Bypass", "Enabled", or a global cable ("GlobalCable") |
    | "automationID"            | a custom automation slot drives the value and is driven   |
    | "linkedTo"                | the component follows another one's value and range       |
    | "parentComponent"         | the node moves below the named component's node           |
    | "deferControlCallback"    | the own control callback always runs as a script task      |

    Value. setValue() stores the value (any thread; object values are swapped in under the
    value lock, so a reader never copies a value that is being freed), passes it to the linked
    components, queues the change message to the interface and tells the value listener.
    changed() runs the control callback path: at once on the script thread, else through the
    content's update dispatcher on the message thread; a content whose dispatcher does not run
    (one that is not the front interface) runs it at once on any thread, where the route hands
    script code on to the script thread as an audio or message thread's change would. Where
    the value goes is the script
    processor's decision (ProcessorWithScriptingContent::controlCallback()), from the targets
    the component keeps (getControlTargets()).

    Saved state. A "Control" tree with "type", "id" and "value"; an object or array value is
    stored as "JSON" followed by its JSON text on one line.

    Threads: properties are read and written on the script thread and the message thread
    (under the content's property lock); the value and the control targets may be read on the
    audio thread as well (under spin locks that the audio thread never holds for long).
*/
class Content::ScriptComponent : public RestorableObject,
                                 public ConstScriptingObject,
                                 public AssignableObject,
                                 public SafeChangeBroadcaster,
                                 public dispatch::ListenerOwner,
                                 public UpdateDispatcher::Listener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptComponent>;

    /** The base properties, by index. */
    enum Properties
    {
        text = 0,
        visible,
        enabled,
        locked,
        x,
        y,
        width,
        height,
        min,
        max,
        defaultValue,
        tooltip,
        bgColour,
        itemColour,
        itemColour2,
        textColour,
        macroControl,
        saveInPreset,
        isPluginParameter,
        pluginParameterName,
        pluginParameterGroup,
        deferControlCallback,
        isMetaParameter,
        linkedTo,
        automationID,
        useUndoManager,
        parentComponent,
        processorId,
        parameterId,
        numProperties
    };

    /** The pseudo-state flags of the style sheets. */
    enum PseudoState
    {
        firstChild = 1,
        lastChild = 2,
        root = 4,
        hover = 8,
        active = 16,
        focus = 32,
        disabled = 64,
        hidden = 128,
        checked = 256
    };

    //==============================================================================
    /** The interface object that shows a component: it moves its widget to a z level and
        gives up or takes the keyboard focus when asked.
    */
    class ZLevelListener
    {
    public:
        enum class ZLevel : int
        {
            Back = 0,
            Default,
            Front,
            AlwaysOnTop
        };

        virtual ~ZLevelListener()                               { masterReference.clear(); }

        /** The new level; an unknown level name gives -1. */
        virtual void zLevelChanged (ZLevel newLevel) = 0;

        virtual void loseFocusRequested()                         {}
        virtual void wantsToGrabFocus()                         {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (ZLevelListener)
    };

    /** Hears about sub-components that a component adds and removes (panels do). */
    class SubComponentListener
    {
    public:
        virtual ~SubComponentListener()                         { masterReference.clear(); }

        virtual void subComponentAdded (ScriptComponent* newComponent) = 0;
        virtual void subComponentRemoved (ScriptComponent* componentAboutToBeRemoved) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (SubComponentListener)
    };

    //==============================================================================
    /** One callable that the widget of the component forwards mouse events to, at a callback
        level (the panels' level names, "No Callbacks" 0 ... "All Callbacks" 5; -1 forwards
        nothing). At the level "Context Menu" the widget shows a popup of the items hook's
        entries, with the states of the three item hooks, when a press carries exactly the
        button flags (16 left, 32 right), after the delay in milliseconds, and forwards the
        chosen item's index.
    */
    struct MouseListenerData
    {
        using StateFunction = std::function<juce::var (int)>;
        using ItemFunction = std::function<juce::StringArray()>;

        juce::WeakReference<WeakCallbackHolder::CallableObject> listener;
        int level = 0;
        StateFunction activeFunction, enabledFunction, textFunction;
        ItemFunction itemFunction;
        int buttonFlags = 32;
        int delay = 0;
    };

    //==============================================================================
    /** Where a value of the component goes, besides its script callbacks: read in one go
        under the target lock by the script processor's control callback.
    */
    struct ControlTargets
    {
        int macroIndex = -1;
        Processor* processor = nullptr;
        int parameterIndex = -1;
        MainController::UserPresetHandler::CustomAutomationPtr automation;
        bool hasControlCallback = false;
        juce::var controlCallback;
        bool deferControlCallback = false;
        juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> cable;
        void* cableSource = nullptr;
    };

    //==============================================================================
    /** Finds its property tree in the content of the processor (the node whose "id" is the
        name, searched depth first; a new "Component" tree for an empty name), enters the base
        properties with their defaults and registers the 34 base methods.
    */
    ScriptComponent (ProcessorWithScriptingContent* processor, const juce::Identifier& name, int numConstants = 0);

    ~ScriptComponent() override;

    //==============================================================================
    juce::Identifier getObjectName() const override = 0;
    juce::Identifier getInstanceName() const override              { return name; }

    /** The component's name (its "id"); it never changes. */
    const juce::Identifier& getName() const noexcept               { return name; }
    juce::String getObjectNameAsString() const                     { return getObjectName().toString(); }

    /** The content that holds the component, or null. */
    Content* getContent() const noexcept                           { return parent.get(); }

    //==============================================================================
    /** The identifier of the property at that index (the null identifier outside). */
    juce::Identifier getIdFor (int index) const;

    /** The index of a property, or -1. */
    int getIndexFor (const juce::Identifier& id) const;

    int getNumIds() const noexcept                                  { return propertyIds.size(); }

    /** The stored value of the property, else its default, else void. */
    juce::var getPropertyValueByIndex (int index) const;
    juce::var getPropertyValue (const juce::Identifier& id) const   { return getPropertyValueByIndex (getIndexFor (id)); }

    /** The one writer of the property tree (see the .cpp for the default rule); notify 0
        tells nobody, any other value sends the tree's change message.
    */
    void setPropertyValueByIndex (int index, const juce::var& newValue, int notify = 0);

    /** Applies one property as scripts set it: the special properties of the table above
        (and those of the kind) do their part, then the value is stored.
    */
    virtual void setScriptObjectPropertyWithChangeMessage (const juce::Identifier& id, juce::var newValue,
                                                           juce::NotificationType notify = juce::sendNotification);

    /** Applies every property that the object holds: the priority properties first, in their
        order, then the others in index order. Keys that name no property are ignored.
    */
    void setPropertiesFromObject (const juce::var& object);

    /** The index of a property that is not deactivated, or -1 (what `component[name]` uses). */
    int getPropertyIndexForName (const juce::var& propertyName) const;

    /** Marks the property as initialised and, unless only marking, applies its stored value
        (else its default) through the property setter, without notification.
    */
    void initPropertyFromTreeOrDefault (int index, bool onlyMark = false);

    /** While recording is on, adds the id (once) to the properties set by script. */
    void rememberScriptChangedProperty (const juce::Identifier& id);
    void setScriptChangedPropertyRecording (bool shouldRecord) noexcept { recordScriptChangedProperties = shouldRecord; }
    const juce::Array<juce::Identifier>& getScriptChangedProperties() const noexcept { return scriptChangedProperties; }
    void clearScriptChangedProperties()                             { scriptChangedProperties.clearQuick(); }

    /** Tells the listeners of the property tree that the property changed (its value stays). */
    void sendPropertyChangeMessage (const juce::Identifier& id);

    /** The property tree (invalid when the content's description has no node of the name). */
    juce::ValueTree getPropertyValueTree() const                   { return propertyTree; }

    /** The default of a property, or void. */
    juce::var getDefaultValue (const juce::Identifier& id) const;

    /** Removes from a stored copy of the component's node the properties that hold their
        defaults, as the default rule keeps the tree: position, size and "parentComponent"
        stay, and so does every property while the component keeps its defaults in the tree.
    */
    void removeDefaultsFromStoredNode (juce::ValueTree& storedNode) const;

    /** The choices of a property (see the .cpp). */
    virtual juce::StringArray getOptionsForProperty (const juce::Identifier& id) const;

    /** The properties hidden from getAllProperties() and `component[name]`. */
    bool isPropertyDeactivated (const juce::Identifier& id) const;

    /** Every property id as text, in index order, without the deactivated ones. */
    juce::StringArray getAllPropertyNames() const;

    //==============================================================================
    /** The value (a copy, taken under the value lock). */
    virtual juce::var getValue() const;

    /** Stores the value, passes it to the linked components, queues the change message to the
        interface and tells the value listener. Runs no callback.

        A number never waits for the value lock (the audio thread sets numbers, as a host's
        automation or a MIDI controller does): while another thread holds the lock, it is the
        value at once for every reader, until the next value that gets the lock replaces it.
    */
    virtual void setValue (juce::var newValue);

    /** The host's set whose consequences gave the component its value (a number of
        HostSetOrder, the thread's current cause when the value was set), 0 when no host's set
        did: the interface, a script of its own accord, a preset or a restored state.
    */
    uint64_t getValueCause() const noexcept                         { return valueCause.load(); }

    virtual void setValueNormalized (double normalizedValue)        { setValue (normalizedValue); }
    virtual double getValueNormalized() const                       { return (double) getValue(); }

    /** The base sets the integer 0. */
    virtual void resetValueToDefault()                              { setValue (0); }

    /** The control callback path (see the class description); nothing before the content is
        initialised.
    */
    virtual void changed();

    /** Sets the value from a custom automation slot (no callback runs). */
    void setValueFromAutomation (int slotIndex, float newValue);

    /** Reads the connected module parameter into the value (no callback runs). */
    void updateValueFromProcessorConnection();

    /** Sets the value through the main controller's control undo manager. */
    void setValueWithUndo (double newValue);

    /** Calls the value listener with (component, value): later from an audio thread, at once
        from any other.
    */
    void notifyValueListener();

    /** A script function (a broadcaster, say) told about every value change; null for none. */
    void setValueListener (WeakCallbackHolder::CallableObject* listener);

    /** Drops the entries whose callable is gone, then appends one (see MouseListenerData). */
    void addMouseListenerEntry (WeakCallbackHolder::CallableObject* callable, int level,
                                MouseListenerData::StateFunction activeFunction,
                                MouseListenerData::StateFunction enabledFunction,
                                MouseListenerData::StateFunction textFunction,
                                MouseListenerData::ItemFunction itemFunction,
                                int buttonFlags, int delay);

    /** Removes every entry of the callable (null: every entry whose callable is gone). */
    void removeMouseListenerEntries (WeakCallbackHolder::CallableObject* callable);

    /** A copy of the entries, in the order they were added. */
    std::vector<MouseListenerData> getMouseListenerEntries() const;

    /** The value as stored in a preset: "JSON" and the JSON text for objects and arrays. */
    virtual juce::String getValueAsString() const;

    /** A stored value turned back into a value: a text starting with "JSON" is parsed as JSON
        after the first "JSON" (void when that fails); another text stays a text when asked to
        keep texts; anything else becomes a number through a float, zero, subnormal, infinite
        and NaN values 0.
    */
    static juce::var restoreValueFromState (const juce::var& storedValue, bool keepStrings = false);

    //==============================================================================
    /** The "Control" tree of the component. */
    juce::ValueTree exportAsValueTree() const override;

    /** The value of a "Control" tree (no callback runs). */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    //==============================================================================
    /** The control callback: an inline function of two parameters (the component and the
        value). Another inline function changes nothing; void or undefined clears it.
    */
    void setControlCallback (const juce::var& function);
    juce::var getControlCallback() const;

    /** The values that the script processor's control callback routes by. False when told not
        to wait and another thread is changing the targets (readers do not stand in the way).
    */
    bool getControlTargets (ControlTargets& targets, bool mayWait) const;

    /** True while the component drives its macro slot (so that the slot does not drive it
        back).
    */
    std::atomic<bool> macroRecursionGuard { false };

    /** Called by the content's processor, under the ScriptLock, before the control callback
        of a change runs: the change's stamp (a running count of the changes, taken when the
        change was made) against the latest one that has run. False for a change older than
        one that has run already: a run that waited in a queue of another thread must not
        bring back an earlier value after a later one took effect.
    */
    bool claimControlRun (uint64_t changeStamp) noexcept
    {
        if (changeStamp < lastControlRunStamp.load())
            return false;

        lastControlRunStamp.store (changeStamp);
        return true;
    }

    /** The macro slot that the component drives (-1 none; -2 an unknown "macroControl"). */
    int getConnectedMacroIndex() const noexcept                     { return connectedMacroIndex.load(); }
    void addToMacroControl (int macroIndex);

    Processor* getConnectedProcessor() const;
    int getConnectedParameterIndex() const noexcept                 { return connectedParameterIndex.load(); }

    /** The matrix target whose connections the widget's automation menu offers (the
        "Modulation for" items of the first global modulator container): a slider aimed at a
        matrix target, or one that shows a module parameter's modulation, sets it; empty for
        none. The wrapper hands the widget the menu data when it sets the widget up.
    */
    void setModulationPopupTarget (const juce::String& targetId)    { modulationPopupTarget = targetId; }
    const juce::String& getModulationPopupTarget() const noexcept   { return modulationPopupTarget; }

    /** Sends the value (limited to 0 ... 1) through the global cable to its other targets;
        false without a cable.
    */
    bool sendToCable (double value);

    /** The component whose value this one follows ("linkedTo"), or null. */
    ScriptComponent* getLinkedSource() const;

    virtual void addLinkedTarget (ScriptComponent* target);
    virtual void removeLinkedTarget (ScriptComponent* target);

    /** The properties that a link takes from its source (undefined: the source's value) or
        sets (any other value).
    */
    virtual juce::Array<std::pair<juce::Identifier, juce::var>> getLinkProperties() const;

    /** Whether the component can be a host parameter's target. */
    virtual bool isAutomatable() const                              { return false; }

    /** "visible", and the parent's visibility when asked. */
    virtual bool isShowing (bool checkParents = true) const;

    virtual bool isClickable() const                                { return (bool) getPropertyValueByIndex (enabled); }

    /** The component whose node holds this one's node, or null. */
    ScriptComponent* getParentComponentFromTree() const;

    /** The components whose nodes lie below this one's, in content order. */
    juce::Array<Ptr> getChildComponents() const;

    juce::Rectangle<int> getBoundsFromProperties() const;
    int getGlobalPositionX() const;
    int getGlobalPositionY() const;

    //==============================================================================
    /** The level of setZLevel() (0 "Back" ... 3 "AlwaysOnTop", -1 after an unknown name). */
    int getZLevel() const noexcept                                  { return zLevel; }
    void setZLevel (const juce::String& levelName);

    void addZLevelListener (ZLevelListener* l);
    void removeZLevelListener (ZLevelListener* l);
    void loseFocus();
    void grabFocus();

    void addSubComponentListener (SubComponentListener* l);
    void removeSubComponentListener (SubComponentListener* l);

    /** Tells the sub-component listeners later, on the message thread. */
    void sendSubComponentChangeMessage (ScriptComponent* subComponent, bool wasAdded);

    //==============================================================================
    /** The keys that the key-press callback consumes: "all" (mode 1), "all_nonexclusive"
        (mode 2), one key or an array of keys (mode 0).
    */
    void setConsumedKeyPresses (const juce::var& keys);
    void setKeyPressCallback (const juce::var& function);

    bool areConsumedKeyPressesDefined() const noexcept              { return consumedKeyPressesDefined; }
    int getConsumedKeyMode() const noexcept                         { return consumedKeyMode; }
    const juce::Array<ScriptKeyPress>& getConsumedKeyPresses() const noexcept { return consumedKeyPresses; }
    WeakCallbackHolder& getKeyboardCallback() noexcept              { return keyboardCallback; }

    //==============================================================================
    /** A scripted look-and-feel object for this component and the ones below it; any other
        value removes it from this one.
    */
    void setLocalLookAndFeel (const juce::var& lookAndFeelObject);
    juce::var getLocalLookAndFeel() const                           { return localLookAndFeel; }

    void setStyleSheetProperty (const juce::String& variableId, const juce::var& value, const juce::String& type);
    void setStyleSheetClass (const juce::String& classNames);
    void setStyleSheetPseudoState (const juce::String& states);

    juce::ValueTree getStyleSheetProperties() const                 { return styleSheetProperties; }

    /** Readies the component for a style-sheet look-and-feel: makes the
        "ComponentStyleSheetProperties" tree when it has none, stores the default of each of
        "bgColour", "itemColour", "itemColour2" and "textColour" that the property tree lacks
        (and keeps properties at their default value in the tree from then on, so that the
        colours stay visible to the sheets), and sets "class" to "." and the lower-case type
        when no class is set. Message thread.
    */
    void prepareForStyleSheets();
    int getStyleSheetPseudoState() const noexcept                   { return pseudoState; }

    /** Asks the interface to repaint the component. */
    virtual void sendRepaintMessage();

    /** Asks every panel of the content whose property tree is this component's or lies
        inside it to run its paint routine (a panel made on another thread queues it). Showing
        or hiding a component does this: a panel skips the requests that come while it is
        hidden. A panel adds its own child panels.
    */
    virtual void repaintWithChildPanels();

    /** Makes the widget fade in or out over the time (nothing when "visible" is as asked). */
    void fadeComponent (bool shouldBeVisible, int milliseconds);

    LambdaBroadcaster<bool>& getRepaintBroadcaster() noexcept       { return repaintBroadcaster; }
    LambdaBroadcaster<bool, int>& getFadeBroadcaster() noexcept     { return fadeBroadcaster; }

    //==============================================================================
    /** Cancels a pending control callback run and drops the local look-and-feel (called when
        the script engine that ran the script ends).
    */
    virtual void preRecompileCallback();

    /** Cancels a pending control callback run (the content does it before a compile). */
    void cancelChangedControlCallback();

    /** Whether a control callback run is pending (changed() was called and has not run). */
    bool isControlCallbackPending() const noexcept;

    /** A panel draws its value: after a change has been handed on, it paints again (at once
        on the message or the script thread, else through the script thread pool). Other
        components do nothing.
    */
    void repaintIfPanel();

    /** The image of a filmstrip reference: loaded from the image pool of the expansion that
        the reference names, or of the project; an empty handle for an empty reference, or
        without a main controller.
    */
    PooledImage loadFilmstripImage (const juce::String& reference) const;

    /** The reference texts of every picture that the project's image pool holds now, loaded
        or embedded, for the choices of an image property.
    */
    juce::StringArray getImagePoolReferences() const;

    /** The choices of a "filmstripImage" property: "Load new File", "Use default skin", then
        the pictures of the project's image pool.
    */
    juce::StringArray getFilmstripImageOptions() const;

    /** The converter of the value's text (an inactive one in the base). */
    virtual ValueToTextConverter getValueToTextConverter() const   { return {}; }

    //==============================================================================
    void assign (int index, juce::var newValue) override             { setPropertyValueByIndex (index, newValue, 0); }
    juce::var getAssignedValue (int index) const override            { return getPropertyValueByIndex (index); }
    int getCachedIndex (const juce::var& indexExpression) const override { return getPropertyIndexForName (indexExpression); }
    bool namesElementsByText() const override                        { return true; }

    juce::String getValueText() const override                       { return getValue().toString(); }

    void handleDispatchedUpdate() override                           { sendSynchronousChangeMessage(); }

    /** Turns any script value into a property value: colours and other integers as 64-bit
        integers.
    */
    static juce::var getColourValue (const juce::var& colour);

protected:
    /** Adds a property id of the kind (indexes from 29 on, in call order). */
    void addPropertyId (const juce::Identifier& id)                 { propertyIds.add (id); }

    /** Enters the default of a property. */
    void setDefaultValue (const juce::Identifier& id, const juce::var& value) { defaultValues.set (id, value); }

    /** All the defaults at once (a kind's table, made once per process from the defaults a
        component of the kind enters); for a constructor, before any property is read.
    */
    void setDefaultValues (const juce::NamedValueSet& newDefaults)  { defaultValues = newDefaults; defaultValueSlots.clearQuick(); }
    const juce::NamedValueSet& getDefaultValues() const noexcept    { return defaultValues; }

    void addPriorityProperty (const juce::Identifier& id)           { priorityProperties.addIfNotAlreadyThere (id); }

    /** The kind's deactivation hook: the base hides "isPluginParameter". */
    virtual void deactivateDefaultProperties();

    void addDeactivatedProperty (const juce::Identifier& id)        { deactivatedProperties.addIfNotAlreadyThere (id); }
    void removeDeactivatedProperty (const juce::Identifier& id)     { deactivatedProperties.removeAllInstancesOf (id); }

    /** Called after every write of a property into the tree, with the stored value (void when
        it left the tree for its default). Any thread that writes properties.
    */
    virtual void propertyStored (const juce::Identifier& id, const juce::var& newValue) { juce::ignoreUnused (id, newValue); }

    /** The switch of the default rule (see setPropertyValueByIndex()). */
    bool removePropertyIfDefault = true;

    /** The main controller of the processor, or null. */
    MainController* getMainControllerOfComponent() const;

    /** True while the content lets the add methods work (onInit runs). */
    bool isContentInOnInit() const;

private:
    class AsyncControlCallbackSender;
    class AsyncValueUpdater;
    class GlobalCableConnection;
    class SubComponentNotifier;

    void registerBaseMethods();
    void setParentComponentFromName (const juce::String& parentName, bool& stored);
    void updateLinkedSource (const juce::String& sourceName);
    void updateAutomationConnection (const juce::String& automationId);
    void connectToAutomationSlot (const juce::String& automationId, bool mayDefer);
    void updateProcessorConnection (const juce::Identifier& id, const juce::var& newValue);
    int findIndexInContent() const;

    //==============================================================================
    juce::var value;
    mutable ReadWriteSpinLock valueLock;

    // A number set while another thread held the value lock: while the flag is up, it is the
    // value. A value stored under the lock lowers the flag.
    std::atomic<double> valueSetWithoutLock { 0.0 };
    std::atomic<bool> hasValueSetWithoutLock { false };
    std::atomic<uint64_t> valueCause { 0 };
    const juce::Identifier name;
    juce::WeakReference<Content> parent;
    const std::shared_ptr<juce::CriticalSection> propertyLock;

    juce::ValueTree styleSheetProperties;
    juce::WeakReference<WeakCallbackHolder::CallableObject> valueListener;
    std::vector<MouseListenerData> mouseListeners;
    LambdaBroadcaster<bool> repaintBroadcaster;
    LambdaBroadcaster<bool, int> fadeBroadcaster;

    juce::Array<juce::Identifier> propertyIds, deactivatedProperties, priorityProperties;
    juce::Array<juce::Identifier> scriptChangedProperties, initialisedProperties;
    bool recordScriptChangedProperties = true;

    int pseudoState = 0;
    juce::var localLookAndFeel;
    bool consumedKeyPressesDefined = false;
    int consumedKeyMode = 1;
    juce::Array<ScriptKeyPress> consumedKeyPresses;
    WeakCallbackHolder keyboardCallback;

    std::unique_ptr<AsyncControlCallbackSender> controlCallbackSender;
    std::unique_ptr<AsyncValueUpdater> valueUpdater;
    juce::ValueTree propertyTree;
    juce::String modulationPopupTarget;
    std::unique_ptr<dispatch::SingleValueSource<float>::Listener> automationListener;
    std::unique_ptr<SubComponentNotifier> subComponentNotifier;
    juce::Array<juce::WeakReference<SubComponentListener>> subComponentListeners;
    juce::Array<juce::WeakReference<ZLevelListener>> zLevelListeners;
    int zLevel = 1;

    // The values that the control callback routes by; the audio thread reads them.
    mutable ReadWriteSpinLock targetLock;
    std::atomic<bool> deferControlCallbackFlag { false };
    juce::WeakReference<ScriptComponent> linkedSource;
    juce::Array<juce::WeakReference<ScriptComponent>> linkedTargets;
    juce::var controlCallback;
    juce::NamedValueSet defaultValues;

    /** For each property index, the place of its default in defaultValues where it was last
        found (-1: not looked for yet). Read and written under the property lock; a place is
        used only while the name there is still the property's.
    */
    mutable juce::Array<int> defaultValueSlots;

    /** The default of the property at the index (its id given); the property lock is held. */
    juce::var findDefaultValueLocked (int index, const juce::Identifier& id) const;

    juce::WeakReference<Processor> connectedProcessor;
    std::atomic<int> connectedParameterIndex { -1 };
    std::unique_ptr<GlobalCableConnection> globalCableConnection;
    std::atomic<int> connectedMacroIndex { -1 };
    std::atomic<uint64_t> lastControlRunStamp { 0 };
    MainController::UserPresetHandler::CustomAutomationPtr automationData;
    juce::String pendingAutomationId;

    friend class Content;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptComponent)
    JUCE_DECLARE_NON_COPYABLE (ScriptComponent)
};

//==============================================================================
template <typename T>
T* Content::addComponentOfType (const juce::Identifier& componentName, int x, int y)
{
    if (! isAllowedToAddComponents() || componentName.isNull())
        return nullptr;

    if (auto* existing = getComponent (componentName))
    {
        existing->rememberScriptChangedProperty ("x");
        existing->rememberScriptChangedProperty ("y");
        existing->setPropertyValueByIndex (ScriptComponent::Properties::x, x, 0);
        existing->setPropertyValueByIndex (ScriptComponent::Properties::y, y, 0);
        return dynamic_cast<T*> (existing);
    }

    {
        const juce::ScopedLock sl (*propertyLock);

        if (propertyTree.isValid())
        {
            juce::ValueTree node ("Component");
            node.setProperty ("type", T::getStaticObjectName().toString(), nullptr);
            node.setProperty ("id", componentName.toString(), nullptr);
            node.setProperty ("x", x, nullptr);
            node.setProperty ("y", y, nullptr);
            propertyTree.appendChild (node, nullptr);
        }
    }

    juce::ReferenceCountedObjectPtr<T> c (new T (getScriptProcessor(), componentName, x, y));
    appendComponent (c.get());
    updateNumAttributes();
    applySavedComponentValue (*c);
    return c.get();
}


} // namespace kobu::ScriptingApi
