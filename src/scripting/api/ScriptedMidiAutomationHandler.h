#pragma once

#include "core/presets/MidiControllerAutomationHandler.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "update/SafeChangeBroadcaster.h"

namespace kobu::ScriptingObjects
{

/** The script object "MidiAutomationHandler" ("Engine.createMidiAutomationHandler()"): the
    MIDI controller mappings as one array of plain objects, one per "Controller" child of the
    handler's "MidiAutomation" tree, each with exactly that child's properties.

    - "getAutomationDataObject" () and "setAutomationDataFromObject" (array) read and replace
      every mapping (anything but an array restores an empty tree: no mappings);
    - "setControllerNumbersInPopup" (numbers): the controllers that the learn menu offers;
    - "setControllerNumberNames" (label, names): the menu's heading and controller names;
    - "setExclusiveMode" (bool): one mapping per controller; "setConsumeAutomatedControllers"
      (bool): mapped controllers do not reach the scripts;
    - "setUpdateCallback" (f) calls f at once with the current array and again, queued, after
      every change of the mappings.
*/
class ScriptedMidiAutomationHandler : public ConstScriptingObject,
                                      public SafeChangeListener
{
public:
    explicit ScriptedMidiAutomationHandler (ProcessorWithScriptingContent* processor);
    ~ScriptedMidiAutomationHandler() override;

    juce::Identifier getObjectName() const override;

    juce::var getAutomationDataObject() const;
    void setAutomationDataFromObject (const juce::var& data);
    void setControllerNumbersInPopup (const juce::var& numbers);
    void setControllerNumberNames (const juce::String& label, const juce::var& names);
    void setExclusiveMode (bool shouldBeExclusive);
    void setConsumeAutomatedControllers (bool shouldConsume);
    void setUpdateCallback (const juce::var& f);

    void changeListenerCallback (SafeChangeBroadcaster* source) override;

private:
    MidiControllerAutomationHandler* handler = nullptr;
    WeakCallbackHolder updateCallback;

    JUCE_DECLARE_NON_COPYABLE (ScriptedMidiAutomationHandler)
};

} // namespace kobu::ScriptingObjects
