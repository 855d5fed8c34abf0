/*
 * Draws the ruler through the editor's drawing methods, at the proportion of the drawing area held
 * in value, and nothing while there is no table.
 */
#include "complexdata/ui/TableEditorRuler.h"

namespace kobu
{

TableEditor::Ruler::Ruler (TableEditor& owner)
    : editor (owner)
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

void TableEditor::Ruler::paint (juce::Graphics& g)
{
    if (editor.getEditedTable() == nullptr)
        return;

    editor.getMethods().drawTableRuler (g, editor, editor.getDrawingArea(), editor.lineThickness, (double) value);
}

} // namespace kobu
