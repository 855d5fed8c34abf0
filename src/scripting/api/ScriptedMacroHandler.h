#pragma once

#include "core/presets/MacroControlBroadcaster.h"
#include "scripting/api/ConstScriptingObject.h"
#include "scripting/api/WeakCallbackHolder.h"

#include <juce_events/juce_events.h>

namespace kobu::ScriptingObjects
{

/** The script object "MacroHandler" ("Engine.createMacroHandler()"): the connections of the
    eight macro controls as one array of plain objects.

    One object per connection, macro by macro and within a macro in connection order:
    "MacroIndex" (0 ... 7), "Processor" (the module's id) and "Attribute" (the parameter's
    name, or the custom automation slot's id with "CustomAutomation" true) while the module
    exists, the full range as "FullStart" / "FullEnd" and the swept range as "Start" / "End" /
    "Interval" / "Skew" / "Inverted".

    - "getMacroDataObject" () builds that array afresh;
    - "setMacroDataFromObject" (array) removes every connection and makes the ones of the
      array ("Attribute" may be a name or an index), then sends one change message for all
      macros; elements with a macro index outside 0 ... 7 or an unknown module are skipped;
      anything but an array changes nothing;
    - "setUpdateCallback" (f) calls f at once with the current array and again, queued, after
      the connections changed (several changes before the message thread runs make one call);
    - "setExclusiveMode" (bool) switches the controller's exclusive macro mode.
*/
class ScriptedMacroHandler : public ConstScriptingObject,
                             private juce::AsyncUpdater,
                             public MacroControlBroadcaster::MacroConnectionListener
{
public:
    explicit ScriptedMacroHandler (ProcessorWithScriptingContent* processor);
    ~ScriptedMacroHandler() override;

    juce::Identifier getObjectName() const override;

    juce::var getMacroDataObject() const;
    void setMacroDataFromObject (const juce::var& data);
    void setUpdateCallback (const juce::var& f);
    void setExclusiveMode (bool shouldBeExclusive);

    void macroConnectionChanged (int macroIndex, Processor* p, int parameterIndex, bool wasAdded) override;

private:
    void handleAsyncUpdate() override;

    MainController* getController() const;
    MacroControlBroadcaster* getBroadcaster() const;

    /** Adds the connection of one element; false when the element is skipped. */
    bool addConnection (const juce::var& element);

    WeakCallbackHolder updateCallback;

    JUCE_DECLARE_NON_COPYABLE (ScriptedMacroHandler)
};

} // namespace kobu::ScriptingObjects
