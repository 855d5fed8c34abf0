// The MIDI processor factory's menu: its own types first, then the built-in scripts in a
// submenu. Kept out of the engine's files because it needs the GUI module.

#include "core/midi/MidiProcessorFactoryType.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

int MidiProcessorFactoryType::fillPopupMenu (juce::PopupMenu& m, int startIndex)
{
    auto allowed = getAllowedTypes();
    juce::Array<ProcessorEntry> ownTypes, scriptTypes;

    for (int i = 0; i < allowed.size(); ++i)
    {
        auto entry = allowed.getReference (i);
        entry.index = i;

        if (getProcessorTypeIndex (entry.type) < HardcodedScriptFactoryType::firstOuterIndex)
            ownTypes.add (entry);
        else
            scriptTypes.add (entry);
    }

    for (const auto& e : ownTypes)
        m.addItem (startIndex + e.index, e.name, true, false);

    juce::PopupMenu scripts;
    addSortedItems (scripts, scriptTypes, startIndex);
    m.addSubMenu (getHardcodedScriptsMenuTitle(), scripts, true);

    return startIndex + allowed.size();
}

} // namespace kobu
