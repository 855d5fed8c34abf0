#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "scripting/api/ConstScriptingObject.h"
#include "scripting/processors/ScriptEngineGuard.h"
#include "scripting/processors/ScriptParameterHandler.h"

#include <vector>

namespace kobu
{

class JavascriptProcessor;
class MainController;
class Processor;

/** The second base of every script module, beside JavascriptProcessor: it owns the
    interface content that the script builds, and it is the one place where a changed control
    value takes effect.

    controlCallback() decides where a value goes, the first rule that applies (see
    ScriptComponent::getTargets() for the properties that name the targets):
    - a control assigned to a macro slot sets the slot to its value (0 ... 127);
    - a control connected to a module ("processorId", "parameterId") sets the module's
      attribute, its bypass state ("Bypass": bypassed above 0.5; "Enabled": bypassed below
      0.5, so that 0.5 leaves it enabled either way) or its intensity; a value that is not
      a normal float arrives as 0;
    - a control connected to a custom automation slot sets the slot;
    - a control with a script function of its own ("setControlCallback") runs that function;
    - a control connected to a global cable sends its value (at most 1, at least 0) through
      the cable to the cable's other targets;
    - otherwise the processor's "onControl" callback runs, when it has code.

    Script code runs under the ScriptLock, and never at the same time as an event callback on
    the audio thread (see ScriptEngineGuard). Asked on the message thread (or, for a control
    function, when the control defers its callback) the run becomes a task of the script
    thread pool; asked on an audio thread it is queued for the script thread too, so that the
    audio thread never waits for the lock while a compile holds it; on the script thread (or a
    thread the pool runs tasks on at once) it runs at once.

    The controls are also the module's parameters for code that addresses them by index or
    identifier (getParameterHandler()).
*/
class ProcessorWithScriptingContent
{
public:
    class Content;
    class ScriptComponent;

    explicit ProcessorWithScriptingContent (MainController* mc);
    virtual ~ProcessorWithScriptingContent();

    /** Creates the content, replacing any earlier one (the module factories call it). */
    void createContent();

    Content* getScriptingContent() const noexcept                   { return content.get(); }

    /** The main controller of the module (where its script's tasks are queued). */
    MainController* getMainControllerOfContent() const noexcept     { return contentController; }

    /** The number of interface controls, which is the module's attribute count. */
    int getNumScriptParameters() const noexcept;

    //==============================================================================
    /** Routes a changed control value (see the class description). Any thread. */
    virtual void controlCallback (ScriptComponent* component, const juce::var& value);

    /** The index of the processor's "onControl" callback among its script callbacks. */
    virtual int getOnControlCallbackIndex() const = 0;

    /** Sets the value of control k (or of the control it is linked to) and routes it. A
        button of a radio group that is switched on switches the other buttons of its group
        off. Nothing for an index outside the controls.
    */
    void applyControlValue (int index, float value);

    /** Sets macro slot i of the main synth chain (0 ... 127; nothing without that slot) and
        sends the chain's macro change message.
    */
    void setMacroSlotValue (int macroIndex, float value);

    /** The name of control k; the null identifier outside the controls. */
    juce::Identifier getControlIdentifier (int index) const;

    /** Runs the control's own script function under the ScriptLock; the outcome goes to
        the result.
    */
    void runCustomControlCallback (ScriptComponent* component, const juce::var& value, juce::Result& result);

    /** Runs "onControl" with the control and the value under the ScriptLock; the outcome goes
        to the result.
    */
    void runOnControlCallback (ScriptComponent* component, const juce::var& value, juce::Result& result);

    /** True while script code of this processor runs on a thread other than the audio thread
        (a control callback, a deferred callback or a compile).
    */
    bool isRunningScriptCode() const noexcept                       { return engineGuard.isScriptRunning(); }

    /** Keeps the audio thread's event callbacks and the other threads' script runs apart. */
    ScriptEngineGuard& getEngineGuard() noexcept                    { return engineGuard; }

    /** The controls as parameters. */
    ScriptParameterHandler& getParameterHandler() noexcept          { return parameterHandler; }

    //==============================================================================
    /** The control values that the next compile restores (a "Content" tree). */
    juce::ValueTree getSavedValues() const                          { return savedValues; }
    void setSavedValues (const juce::ValueTree& v)                  { savedValues = v.isValid() ? v : juce::ValueTree ("Content"); }

    /** Restores the control values from a module tree's "Content" child. */
    void restoreContent (const juce::ValueTree& moduleTree);

    /** How many control runs reached "onControl" or a control function so far, and how many
        were queued for the script thread.
    */
    int getNumControlCallbackRuns() const noexcept                  { return numControlRuns.load(); }
    int getNumQueuedControlCallbacks() const noexcept               { return numQueuedControlRuns.load(); }

protected:
    /** The processor seen as the script processor (a cross-cast of this object). */
    JavascriptProcessor* getScriptProcessorBase() const;

    ScriptEngineGuard engineGuard;

private:
    enum class RunKind { onControl, customFunction };

    /** The controls as parameters: index k is control k. */
    struct ContentParameterHandler : public ScriptParameterHandler
    {
        explicit ContentParameterHandler (ProcessorWithScriptingContent& p) : processor (p) {}

        juce::Identifier getParameterIdentifier (int index) const override;
        int findParameterIndex (const juce::Identifier& id) const override;
        int getParameterCount() const override;
        void setParameterValue (int index, float newValue) override;
        float getParameterValue (int index) const override;

        ProcessorWithScriptingContent& processor;
    };

    /** Runs the control callback at once, or hands it to the script thread pool. */
    void runOrQueue (RunKind kind, ScriptComponent* component, const juce::var& value, bool queue);

    MainController* contentController;
    juce::ValueTree savedValues { "Content" };
    juce::ReferenceCountedObjectPtr<Content> content;
    std::atomic<int> numControlRuns { 0 }, numQueuedControlRuns { 0 };
    ContentParameterHandler parameterHandler { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorWithScriptingContent)
    JUCE_DECLARE_NON_COPYABLE (ProcessorWithScriptingContent)
};

//==============================================================================
/** The interface of a script: its controls, in the order the script made them, and the
    object "Content" that scripts build it with.

    Scripts add controls with "addKnob", "addButton", "addLabel", "addComboBox" and
    "addPanel" (name, x, y) while their "onInit" runs ("Tried to add a component after
    onInit()" otherwise); a name that exists already gives the existing control back, so a
    recompiled script finds its controls with their values. "getComponent" (name) finds a
    control; "makeFrontInterface" (width, height) makes the processor the instrument's
    interface.
*/
class ProcessorWithScriptingContent::Content : public ConstScriptingObject
{
public:
    using ScriptComponent = ProcessorWithScriptingContent::ScriptComponent;
    using Ptr = juce::ReferenceCountedObjectPtr<Content>;

    explicit Content (ProcessorWithScriptingContent* processor);
    ~Content() override;

    juce::Identifier getObjectName() const override;

    //==============================================================================
    int getNumComponents() const;

    /** The control at that index (creation order), or null. */
    ScriptComponent* getComponent (int index) const;

    /** The control of that name, or null. */
    ScriptComponent* getComponent (const juce::String& name) const;

    /** The index of the control of that name, or -1. */
    int getComponentIndex (const juce::Identifier& name) const;

    /** Adds a control, or gives back the one of that name (turned into the type). Its first
        value is also its default value.
    */
    ScriptComponent* addComponent (const juce::Identifier& type, const juce::String& name,
                                   const juce::var& value = 0, bool saveInPreset = true);

    /** Sets the value of the control of that name without a callback; false when none. */
    bool setComponentValue (const juce::String& name, const juce::var& value);
    juce::var getComponentValue (const juce::String& name) const;

    /** The controls, in creation order, taken under the lock. */
    std::vector<juce::ReferenceCountedObjectPtr<ScriptComponent>> getComponentsSnapshot() const;

    /** Removes every control, last first. */
    void removeAllComponents();

    /** Drops the script functions that the controls hold. */
    void clearComponentScriptReferences();

    //==============================================================================
    /** Opens or closes the content for new controls (the compile does it around onInit). */
    void setAllowedToAddComponents (bool shouldBeAllowed) noexcept  { allowAdding = shouldBeAllowed; }
    bool isAllowedToAddComponents() const noexcept                  { return allowAdding; }

    /** Width and height set by "makeFrontInterface"; 0 before. */
    int getContentWidth() const noexcept                            { return width; }
    int getContentHeight() const noexcept                           { return height; }

    /** Sets the size and makes the processor the front interface (when it can be one). */
    void makeFrontInterface (int newWidth, int newHeight);

    //==============================================================================
    /** The interface data of the controls (a "ContentProperties" tree, whose "Component"
        nodes carry "type", "id" and the controls' other properties, nested ones included).
    */
    void setPropertyTree (const juce::ValueTree& newTree)           { propertyTree = newTree; }
    juce::ValueTree getPropertyTree() const                         { return propertyTree; }

    /** Makes a control for every "Component" node of the property tree (at any depth, in
        tree order) with its properties; a node without a valid "id" is skipped. Returns the
        number of "Component" nodes.
    */
    int rebuildComponentsFromPropertyTree();

    //==============================================================================
    /** The "Content" tree: one "Control" child ("type", "id", "value") per control that
        presets store, in the order of the controls.
    */
    juce::ValueTree exportAsValueTree() const;

    /** Restores the controls that presets store: a control with a "Control" child of its
        name gets the child's value (see ScriptComponent::convertStoredValue()); one without
        returns to its default. Each restored value is routed through the processor's control
        callback (a label and an object value directly, the other controls as attribute
        values), so that the script sees it.
    */
    void restoreControlValuesFromTree (const juce::ValueTree& contentTree);

    /** Guards the control list and the values. */
    juce::CriticalSection& getLock() const noexcept                 { return lock; }

private:
    mutable juce::CriticalSection lock;
    juce::ReferenceCountedArray<ScriptComponent> components;
    juce::ValueTree propertyTree;
    bool allowAdding = false;
    int width = 0, height = 0;

    JUCE_DECLARE_NON_COPYABLE (Content)
};

} // namespace kobu
