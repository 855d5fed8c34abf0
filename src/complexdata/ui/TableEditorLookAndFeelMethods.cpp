/*
 * Paints the parts of the table editor in one of two styles, chosen by te.customColours: colours
 * looked up through the editor's colour ids, or a fixed default look. The value label is the
 * exception and takes its colours from the ids in both styles. drawTableRuler() and
 * getTableRulerRepaintArea() work out the line's x with the same formula, so a change to one has
 * to be made in the other.
 */
#include "complexdata/ui/TableEditor.h"

#include "complexdata/ui/DefaultCurvePath.h"

namespace kobu
{

// The editor's own drawing: two styles, the fixed colours of the framework's look or the
// editor's colour ids (customColours).

void TableEditor::LookAndFeelMethods::drawTableBackground (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> area, double)
{
    if (te.customColours)
    {
        // The custom style fills all that is being redrawn, also outside the drawing area; the
        // default style only outlines the area.
        g.setColour (te.findColour (backgroundColourId));
        g.fillRect (g.getClipBounds());
        return;
    }

    g.setColour (juce::Colour (0x1ad3d3d3));
    g.drawRect (area, 1.0f);
}

void TableEditor::LookAndFeelMethods::drawTablePath (juce::Graphics& g, TableEditor& te, juce::Path& p, juce::Rectangle<float>, float lineThickness)
{
    if (te.customColours)
    {
        // Filled before it is stroked, so that the line lies on top of its own fill.
        g.setColour (te.findColour (fillColourId));
        g.fillPath (p);
        g.setColour (te.findColour (lineColourId));
        g.strokePath (p, juce::PathStrokeType (lineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        return;
    }

    // The default look doesn't use lineThickness; only the custom style strokes with it.
    drawDefaultCurvePath (g, p);
}

void TableEditor::LookAndFeelMethods::drawTablePoint (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> point, bool, bool isHover, bool)
{
    // The inset is 3 pixels a side but at most half the size, so a tiny point shrinks to nothing
    // rather than to a negative size: a width of 4 is inset by 2 and leaves 0.
    const auto r = point.reduced (juce::jmin (3.0f, point.getWidth() * 0.5f), juce::jmin (3.0f, point.getHeight() * 0.5f));
    // A fifth of the width left after the 3 pixel inset: a point 16 wide is drawn 10 wide with a
    // radius of 2. Below a width of 6 the radius stays at 0.
    const float radius = juce::jmax (0.0f, 0.2f * (point.getWidth() - 6.0f));

    if (te.customColours)
    {
        g.setColour (te.findColour (lineColourId));
        g.fillRoundedRectangle (r, radius);
        return;
    }

    g.setColour (juce::Colour (0x4cffffff));
    g.drawRoundedRectangle (r, radius, isHover ? 2.0f : 1.0f);
    g.setColour (juce::Colour (0x33ffffff));
    g.fillRoundedRectangle (r, radius);
}

void TableEditor::LookAndFeelMethods::drawTableMidPoint (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> handle, bool isHover, bool)
{
    const auto r = handle.reduced (juce::jmin (3.0f, handle.getWidth() * 0.5f), juce::jmin (3.0f, handle.getHeight() * 0.5f));

    if (te.customColours)
    {
        g.setColour (te.findColour (lineColourId));
        g.fillEllipse (r);
        return;
    }

    g.setColour (juce::Colour (0x4cffffff));
    g.drawEllipse (r, isHover ? 2.0f : 1.0f);
    g.setColour (juce::Colour (0x33ffffff));
    g.fillEllipse (r);
}

void TableEditor::LookAndFeelMethods::drawTableRuler (juce::Graphics& g, TableEditor& te, juce::Rectangle<float> area, float lineThickness, double position)
{
    const float x = area.getX() + (float) position * area.getWidth();

    if (te.customColours)
    {
        g.setColour (te.findColour (rulerColourId));
        g.drawLine (x, area.getY(), x, area.getBottom(), lineThickness);
        return;
    }

    g.setColour (juce::Colour (0x0dd3d3d3));
    g.fillRect (juce::jmax (0.0f, x - 5.0f), area.getY(), 10.0f, area.getHeight());
    g.setColour (juce::Colour (0x99ffffff));
    g.drawLine (x, area.getY(), x, area.getBottom(), 0.5f);
}

juce::RectangleList<int> TableEditor::LookAndFeelMethods::getTableRulerRepaintArea (TableEditor&, juce::Rectangle<float> area, float lineThickness,
                                                                                   double oldPosition, double newPosition)
{
    // The line (as thick as the editor's lines in the custom style) or the shade of 10 pixels
    // around it, and a pixel on every side for the smoothing.
    const float half = juce::jmax (5.0f, lineThickness * 0.5f) + 1.0f;
    juce::RectangleList<int> pixels;

    // The old position is included so that the line drawn there is erased, the new one so that the
    // line appears. With a line thickness of 2 each strip is 12 pixels wide (half = 5 + 1); with
    // 14 it is 16 (half = 7 + 1).
    for (const double position : { oldPosition, newPosition })
    {
        const float x = area.getX() + (float) position * area.getWidth();
        pixels.add (juce::Rectangle<float> (x - half, area.getY() - 1.0f, 2.0f * half, area.getHeight() + 2.0f).getSmallestIntegerContainer());
    }

    return pixels;
}

void TableEditor::LookAndFeelMethods::drawTableValueLabel (juce::Graphics& g, TableEditor& te, juce::Font f, const juce::String& text, juce::Rectangle<int> box)
{
    if (! te.showValueLabel)
        return;

    g.setFont (f);
    g.setColour (te.findColour (labelBackgroundColourId));
    g.fillRect (box);
    g.setColour (te.findColour (labelTextColourId));
    g.drawRect (box, 1);
    g.drawText (text, box, juce::Justification::centred, false);
}

} // namespace kobu
