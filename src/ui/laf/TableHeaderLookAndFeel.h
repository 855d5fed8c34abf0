#pragma once

#include "ui/laf/PopupLookAndFeel.h"

namespace kobu
{

/** The column headers of the framework's tables: flat grey cells with bold, slightly
    transparent titles; hovering, pressing and sorting do not change them.
*/
class TableHeaderLookAndFeel : public PopupLookAndFeel
{
public:
    TableHeaderLookAndFeel();
    ~TableHeaderLookAndFeel() override = default;

    /** Draws nothing: the parent shows behind and between the cells. */
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override {}

    void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags) override;

    juce::Font headerFont;
    juce::Colour headerBgColour { 0xff474747 };
    juce::Colour headerTextColour { 0xa2ffffff };

private:
    JUCE_DECLARE_NON_COPYABLE (TableHeaderLookAndFeel)
};

} // namespace kobu
