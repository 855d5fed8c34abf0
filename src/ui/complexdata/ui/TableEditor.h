#pragma once

#include "ui/complexdata/ui/ComplexDataEditorComponent.h"

namespace kobu
{

class Table;

/** Shows a table: its curve as the look-up values give it, filled below, with its points.

    The curve is read from the table's look-up values on every paint, so it is what the audio
    side reads; the editor repaints on every event of the table. Editing with the mouse comes
    with the full editor.
*/
class TableEditor : public ComplexDataEditorComponent
{
public:
    /** The editor starts at this size; owners lay it out as they need. */
    static constexpr int defaultWidth = 256;
    static constexpr int defaultHeight = 128;

    TableEditor();
    ~TableEditor() override;

    void paint (juce::Graphics& g) override;

    /** The curve through the table's look-up values over the area (y up), one point per
        pixel column; empty without a table.
    */
    juce::Path createCurve (juce::Rectangle<float> area) const;

private:
    JUCE_DECLARE_NON_COPYABLE (TableEditor)
};

} // namespace kobu
