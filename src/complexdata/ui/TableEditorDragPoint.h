#pragma once

#include "complexdata/ui/TableEditor.h"

namespace kobu
{

/** One point of the table as a child of its editor: a square centred on the point's pixel
    position, its side the editor's end-point size for the first and last point and its
    drag-point size for the others. It keeps the drawing area it was made for (the editor
    makes its points again when it is resized).

    The editor listens to its mouse events and edits with them; the point itself only notes
    whether the mouse is over it, and draws itself with the editor's methods.
*/
class TableEditor::DragPoint : public juce::Component
{
public:
    DragPoint (TableEditor& owner, juce::Rectangle<float> drawingArea, bool first, bool last, float x, float y, float curveValue);

    /** The point's position in editor pixels (truncated), in the area it was made for. */
    juce::Point<int> getPixelCentre() const noexcept;

    /** Takes the side its flags give and centres itself on its pixel position. */
    void updatePosition();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** The editor hears the wheel as the point's mouse listener; passed on to the editor as
        well, it would bend the curve twice.
    */
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

    void paint (juce::Graphics& g) override;
    void resized() override {}

    juce::Rectangle<float> area;     ///< the editor's drawing area when the point was made
    bool isOver = false;             ///< the mouse is over the point
    bool isStart = false;
    bool isEnd = false;
    float normalisedX = 0.0f;
    float normalisedY = 0.0f;
    float curve = 0.5f;              ///< of the segment that ends here

private:
    TableEditor& editor;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DragPoint)
    JUCE_DECLARE_NON_COPYABLE (DragPoint)
};

} // namespace kobu
