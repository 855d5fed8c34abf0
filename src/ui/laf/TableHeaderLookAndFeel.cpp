/*
 * Paints a table's column header as a flat cell with a left-aligned title.
 */
#include "ui/laf/TableHeaderLookAndFeel.h"

#include "identifiers/StaticTypefaces.h"

namespace kobu
{

TableHeaderLookAndFeel::TableHeaderLookAndFeel()
    : headerFont (StaticTypefaces::getDefaultFont (14.0f))
{
}

void TableHeaderLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& columnName,
                                                    int, int width, int height, bool, bool, int)
{
    if (width <= 0)
        return;

    g.setColour (headerBgColour);
    // Stops one pixel short of the right edge, so a gap separates neighbouring columns: a width of
    // 100 fills 0 to 99.
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, (float) (width - 1), (float) height));

    g.setFont (headerFont);
    g.setColour (headerTextColour);
    // The title starts 3 pixels in and is shortened with an ellipsis when too long.
    g.drawText (columnName, juce::Rectangle<float> (3.0f, 0.0f, (float) (width - 3), (float) height),
                juce::Justification::centredLeft, true);
}

} // namespace kobu
