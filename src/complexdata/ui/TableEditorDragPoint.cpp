#include "complexdata/ui/TableEditorDragPoint.h"

namespace kobu
{

TableEditor::DragPoint::DragPoint (TableEditor& owner, juce::Rectangle<float> drawingArea, bool first, bool last,
                                   float x, float y, float curveValue)
    : area (drawingArea), isStart (first), isEnd (last), normalisedX (x), normalisedY (y), curve (curveValue), editor (owner)
{
    updatePosition();
}

juce::Point<int> TableEditor::DragPoint::getPixelCentre() const noexcept
{
    return { (int) (normalisedX * area.getWidth() + area.getX()), (int) ((1.0f - normalisedY) * area.getHeight() + area.getY()) };
}

void TableEditor::DragPoint::updatePosition()
{
    const int side = (isStart || isEnd) ? editor.settings.endPointSize : editor.settings.dragPointSize;
    setSize (juce::jmax (0, side), juce::jmax (0, side));
    setCentrePosition (getPixelCentre());
}

void TableEditor::DragPoint::mouseEnter (const juce::MouseEvent&)
{
    isOver = true;
    repaint();
}

void TableEditor::DragPoint::mouseExit (const juce::MouseEvent&)
{
    isOver = false;
    repaint();
}

void TableEditor::DragPoint::paint (juce::Graphics& g)
{
    // An editor whose table has gone shows "No table" and nothing else; a point that the
    // editor has taken out (and keeps only until the mouse lets go of it) is gone from view.
    if (editor.getEditedTable() == nullptr || ! editor.dragPoints.contains (this))
        return;

    // A point never draws itself as dragged, also while it is (scripts and style sheets see
    // the same point whether it is held or not).
    editor.getMethods().drawTablePoint (g, editor, getLocalBounds().toFloat(), isStart || isEnd, isOver, false);
}

} // namespace kobu
