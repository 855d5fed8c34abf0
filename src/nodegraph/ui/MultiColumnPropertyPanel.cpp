/*
 * Stacks property rows from the top and owns them; rows get their positions in resized() alone.
 */
#include "nodegraph/ui/MultiColumnPropertyPanel.h"

namespace vantra
{

MultiColumnPropertyPanel::MultiColumnPropertyPanel() = default;

MultiColumnPropertyPanel::~MultiColumnPropertyPanel()
{
    for (int i = rows.size(); --i >= 0;)
        rows.remove (i);
}

// Nothing is laid out here: a row added after the last resized() keeps its old bounds until the
// next one.
void MultiColumnPropertyPanel::addProperty (juce::PropertyComponent* row)
{
    if (row == nullptr)
        return;

    addAndMakeVisible (row);
    rows.add (row);
    // Counted once, so hiding a row later leaves the total unchanged.
    totalHeight += row->getPreferredHeight();
}

juce::PropertyComponent* MultiColumnPropertyPanel::findRow (const juce::String& name) const
{
    for (auto* r : rows)
        if (r->getName() == name)
            return r;

    return nullptr;
}

void MultiColumnPropertyPanel::resized()
{
    int y = 0;

    for (auto* r : rows)
    {
        if (! r->isVisible())
            continue;

        r->setBounds (0, y, getWidth(), r->getPreferredHeight());
        y += r->getPreferredHeight();
    }
}

} // namespace vantra
