// The creation of the MIDI processor factory's own four types. It lives beside the transposer
// and the choke group processor, the one folder that sees all four classes (the module tree
// includes no scripting, the script processors no concrete module).

#include "core/midi/MidiProcessorFactoryType.h"

#include "core/midi/MidiPlayer.h"
#include "modules/modulators/midi/ChokeGroupProcessor.h"
#include "modules/modulators/midi/Transposer.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

namespace kobu
{

MidiProcessor* MidiProcessorTypes::create (const juce::Identifier& type, MainController* mc, const juce::String& id)
{
    const auto is = [&type] (const char* name) { return type.toString() == name; };

    if (is ("ScriptProcessor"))
        return new JavascriptMidiProcessor (mc, id);

    if (is ("Transposer"))
        return new Transposer (mc, id);

    if (is ("MidiPlayer"))
        return new MidiPlayer (mc, id);

    if (is ("ChokeGroupProcessor"))
        return new ChokeGroupProcessor (mc, id);

    return nullptr;
}

} // namespace kobu
