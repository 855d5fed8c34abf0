// The factory's menu of the types it allows: the interface side of FactoryType, kept out of
// the engine's files because it needs the GUI module.

#include "core/modules/FactoryType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace kobu
{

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
    std::stable_sort (entries.begin(), entries.end(), [] (const ProcessorEntry& a, const ProcessorEntry& b)
    {
        return a.name.compareNatural (b.name) < 0;
    });

    for (const auto& e : entries)
        m.addItem (startIndex + e.index, e.name, true, false);
}

} // namespace kobu
