#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra
{

/** A plain stack of property rows: each visible row at the full width and its preferred
    height, from the top; hidden rows take no space. The panel owns its rows and deletes
    them from the last to the first.
*/
class MultiColumnPropertyPanel : public juce::Component
{
public:
    MultiColumnPropertyPanel();
    ~MultiColumnPropertyPanel() override;

    /** Takes the row, shows it and adds its preferred height to the total height. */
    void addProperty (juce::PropertyComponent* row);

    /** The sum of the preferred heights of every row added. */
    int getTotalHeight() const noexcept                     { return totalHeight; }

    int getNumRows() const noexcept                         { return rows.size(); }
    juce::PropertyComponent* getRow (int index) const       { return rows[index]; }

    /** The first row with the name, or null. */
    juce::PropertyComponent* findRow (const juce::String& name) const;

    void resized() override;

private:
    int totalHeight = 0;
    juce::OwnedArray<juce::PropertyComponent> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiColumnPropertyPanel)
};

} // namespace vantra
