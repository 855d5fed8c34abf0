/*
 * Gives scripts a handle to a MIDI processor and access to its attributes by name. The constructor
 * registers the functions that module handles share; asMidiPlayer is the one with code of its own
 * here. Access by name takes two steps: getCachedIndex turns the name into an attribute index, and
 * assign or getAssignedValue then works with that index.
 */
#include "scripting/objects/ScriptingMidiProcessor.h"

#include "core/midi/MidiPlayer.h"
#include "core/modules/Processor.h"
#include "scripting/objects/ScriptedMidiPlayer.h"

namespace kobu::ScriptingObjects
{

ScriptingMidiProcessor::ScriptingMidiProcessor (ProcessorWithScriptingContent* processor, Processor* module)
    : ScriptingModuleHandle (processor, module, "Invalid MidiProcessor")
{
    using namespace ModuleHandleMethods;

    registerMethod2 ("setAttribute", setAttribute);
    registerMethod1 ("getAttribute", getAttribute);
    registerMethod1 ("setBypassed", setBypassed);
    registerMethod0 ("isBypassed", isBypassed);
    registerMethod0 ("exportState", exportState);
    registerMethod1 ("restoreState", restoreState);
    registerMethod0 ("getId", getId);
    registerMethod1 ("restoreScriptControls", restoreScriptControls);
    registerMethod0 ("exportScriptControls", exportScriptControls);
    registerMethod0 ("getNumAttributes", getNumAttributes);
    registerMethod1 ("getAttributeId", getAttributeId);
    registerMethod1 ("getAttributeIndex", getAttributeIndex);
    registerMethod0 ("asMidiPlayer", [] (ApiClass* o) -> juce::var
    {
        // A new player object for a MIDI player module; nothing for any other module.
        auto& h = static_cast<ScriptingMidiProcessor&> (*o);

        // The cast gives null for a null module as well as for one of another kind, so both cases
        // end in the empty value.
        if (auto* player = dynamic_cast<MidiPlayer*> (h.getModule()))
            return juce::var (new ScriptedMidiPlayer (h.getScriptProcessor(), player));

        return {};
    });
}

ScriptingMidiProcessor::~ScriptingMidiProcessor() = default;

juce::Identifier ScriptingMidiProcessor::getObjectName() const
{
    static const juce::Identifier name ("MidiProcessor");
    return name;
}

void ScriptingMidiProcessor::assign (int index, juce::var newValue)
{
    // The module can go away while a script keeps the handle, so a write is skipped then.
    if (ensureObjectExists())
        setModuleAttribute (index, (float) (double) newValue);
}

juce::var ScriptingMidiProcessor::getAssignedValue (int index) const
{
    return getModuleAttribute (index);
}

int ScriptingMidiProcessor::getCachedIndex (const juce::var& indexExpression) const
{
    // Answers -1 for a missing module, where ScriptingModulator throws a script error.
    if (! ensureObjectExists())
        return -1;

    return getModuleAttributeIndex (indexExpression.toString());
}

} // namespace kobu::ScriptingObjects
