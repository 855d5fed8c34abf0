/*
 * Makes the MIDI processor that a type name stands for. The name must match exactly, an unknown
 * one gives null, and the caller owns the result.
 */
#include "core/midi/MidiProcessorFactoryType.h"

#include "core/midi/MidiPlayer.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

namespace kobu
{

MidiProcessor* MidiProcessorTypes::create (const juce::Identifier& type, MainController* mc, const juce::String& id)
{
    const auto is = [&type] (const char* name) { return type.toString() == name; };

    if (is ("ScriptProcessor"))
        return new JavascriptMidiProcessor (mc, id);

    if (is ("MidiPlayer"))
        return new MidiPlayer (mc, id);

    return nullptr;
}

} // namespace kobu
