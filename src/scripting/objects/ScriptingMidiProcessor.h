#pragma once

#include "scripting/api/AssignableObject.h"
#include "scripting/objects/ScriptingModuleHandle.h"

namespace kobu::ScriptingObjects
{

/** The script object "MidiProcessor": a handle to a MIDI processor of the module tree.

    Beside the common frame (ScriptingModuleHandle) a script reads and writes the module's
    attributes by name with the index operator: `mp["Transpose"] = 12` sets the attribute of
    that id, `mp["Transpose"]` reads its value. A name the module does not have resolves to -1;
    every name does once the module is gone.
*/
class ScriptingMidiProcessor : public ScriptingModuleHandle,
                               public AssignableObject
{
public:
    ScriptingMidiProcessor (ProcessorWithScriptingContent* processor, Processor* module);
    ~ScriptingMidiProcessor() override;

    juce::Identifier getObjectName() const override;

    void assign (int index, juce::var newValue) override;
    juce::var getAssignedValue (int index) const override;
    int getCachedIndex (const juce::var& indexExpression) const override;
    bool namesElementsByText() const override                       { return true; }

private:
    JUCE_DECLARE_NON_COPYABLE (ScriptingMidiProcessor)
};

} // namespace kobu::ScriptingObjects
