#pragma once

#include "scripting/api/ConstScriptingObject.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <atomic>
#include <memory>

namespace kobu
{

/** One control of a script's interface: a knob ("ScriptSlider"), a button ("ScriptButton"), a
    label ("ScriptLabel"), a combo box ("ScriptComboBox") or a panel ("ScriptPanel").

    A control has a name, a value and its properties ("defaultValue", "min", "max",
    "saveInPreset", "radioGroup", "macroControl", "processorId", "parameterId",
    "automationID", "linkedTo", "deferControlCallback", ...).
    Scripts reach it through the methods "getValue", "setValue", "changed", "get", "set",
    "getId" and "setControlCallback". A changed value takes effect through its processor's
    controlCallback() (where it goes: see ProcessorWithScriptingContent).

    The value is read and written under the content's lock, so that the host may read a
    control's value while the message thread changes it.
*/
class ProcessorWithScriptingContent::ScriptComponent : public ConstScriptingObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptComponent>;

    ScriptComponent (ProcessorWithScriptingContent* processor, Content& owner,
                     const juce::Identifier& type, const juce::Identifier& name);
    ~ScriptComponent() override;

    juce::Identifier getObjectName() const override             { return type; }
    juce::Identifier getInstanceName() const override           { return name; }

    const juce::Identifier& getType() const noexcept            { return type; }
    const juce::Identifier& getName() const noexcept            { return name; }

    bool isLabel() const noexcept                               { return type == juce::Identifier ("ScriptLabel"); }
    bool isButton() const noexcept                              { return type == juce::Identifier ("ScriptButton"); }

    /** Changes the kind of control (a script that adds a control of the same name again). */
    void setType (const juce::Identifier& newType)              { type = newType; }

    //==============================================================================
    juce::var getValue() const;

    /** Stores the value without any callback. Texts stay texts for labels; numbers are
        stored as they come.
    */
    void setValue (const juce::var& newValue);

    /** Sets the value back to the "defaultValue" property. */
    void resetValueToDefault();

    juce::var getProperty (const juce::Identifier& id) const;
    void setProperty (const juce::Identifier& id, const juce::var& newValue);

    /** The stored value turned into what the control holds: a text starting with "JSON" is
        parsed as JSON after that prefix (a parse error gives void); another text stays a
        text for a label and becomes a number otherwise; a number goes through a float, and
        zero, subnormal, infinite and NaN values become 0.
    */
    static juce::var convertStoredValue (const juce::var& stored, bool isLabel);

    //==============================================================================
    /** The script function set by "setControlCallback" (void when none). */
    juce::var getCustomControlCallback() const                  { return customControlCallback; }
    void setCustomControlCallback (const juce::var& f)          { customControlCallback = f; }

    /** Drops every script value that the control holds (the compile does it). */
    void clearScriptReferences()                                { customControlCallback = juce::var(); }

    bool saveInPreset() const                                   { return (bool) getProperty ("saveInPreset"); }

    //==============================================================================
    /** Where the control's value goes besides its script callbacks, found from its properties
        (once, and again after one of them changed):

        - "macroControl": the name of a macro slot of the main synth chain (see
          getMacroOptions()); the macro index, -1 for none;
        - "processorId" and "parameterId": a module of the tree and one of its attributes, or
          "Intensity", "Bypass" or "Enabled" (see ProcessorHelpers);
        - "automationID": a custom automation slot of the user preset handler;
        - "processorId" "GlobalCable" and "parameterId": the global cable of that id, to which
          the control is connected as a target (a value sent through the cable by others
          becomes the control's value);
        - "linkedTo": another control of the same content, which takes the control's values.

        Not on an audio thread: there the control uses what an earlier look-up found.
    */
    struct Targets
    {
        int macroIndex = -1;
        juce::WeakReference<Processor> processor;
        int parameterIndex = -1;
        juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> automation;
        juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> cable;
        juce::WeakReference<ConstScriptingObject> linked;
    };

    Targets getTargets (MainController* mc, bool mayLookUp);

    /** The options of "macroControl": "No MacroControl", then the name of each macro slot. */
    static juce::StringArray getMacroOptions (MainController* mc);

    /** True while the control pushes its value into its macro slot (a change that flows back
        from the macro must not push it again).
    */
    std::atomic<bool> macroUpdateGuard { false };

    /** Sends the value through the control's global cable to its other targets; false when
        the control has no cable (see getTargets()).
    */
    bool sendToCable (double value);

private:
    Content& content;
    juce::Identifier type, name;
    juce::var value;
    juce::NamedValueSet properties;
    juce::var customControlCallback;
    Targets targets;
    bool targetsResolved = false;

    class GlobalCableConnection;
    std::unique_ptr<GlobalCableConnection> cableConnection;

    JUCE_DECLARE_NON_COPYABLE (ScriptComponent)
};

} // namespace kobu
