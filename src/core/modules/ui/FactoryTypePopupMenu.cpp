// The factory's menu of the types it allows: the interface side of FactoryType, kept out of
// the engine's files because it needs the GUI module.

#include "core/modules/FactoryType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace kobu
{

namespace factoryTypeMenuHelpers
{
    /** The name as the menu sorts it: a control character counts as a blank, so that a run of
        blanks and control characters compares as one blank.
    */
    static juce::String withControlCharactersAsBlanks (const juce::String& name)
    {
        juce::String result;
        result.preallocateBytes (name.getNumBytesAsUTF8());

        for (auto p = name.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            result += (c < 32 || c == 127) ? (juce::juce_wchar) ' ' : c;
        }

        return result;
    }
}

int FactoryType::fillPopupMenu (juce::PopupMenu& m, int startIndex)
{
    auto types = getAllowedTypes();

    for (int i = 0; i < types.size(); ++i)
        types.getReference (i).index = i;

    addSortedItems (m, types, startIndex);
    return startIndex + types.size();
}

void FactoryType::addSortedItems (juce::PopupMenu& m, juce::Array<ProcessorEntry> entries, int startIndex)
{
    using namespace factoryTypeMenuHelpers;

    std::stable_sort (entries.begin(), entries.end(), [] (const ProcessorEntry& a, const ProcessorEntry& b)
    {
        return withControlCharactersAsBlanks (a.name).compareNatural (withControlCharactersAsBlanks (b.name)) < 0;
    });

    for (const auto& e : entries)
        m.addItem (startIndex + e.index, e.name, true, false);
}

} // namespace kobu
