/*
 * Draws the common look of the control displays from what the caller passes in, keeping nothing
 * between calls. A curve is fitted first with stretchInto() or scaleInto(), then dashed with
 * createDashedCurve(), since fitting afterwards would distort the dashes; paintCurves() draws the
 * result in the colour already set. The panel and box functions leave the outline colour on the
 * context, so callers set their own colour after them.
 */
#include "nodegraph/control/ui/NodeEditorPainter.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/ui/PixelSnapPainter.h"

namespace vantra::control
{

juce::Rectangle<float> NodeEditorPainter::reduced (juce::Rectangle<float> r, float d) noexcept
{
    // The size stops at 0 but the corner still moves: 8 wide less 5 a side gives width 0, not -2,
    // at x + 5.
    return { r.getX() + d, r.getY() + d, juce::jmax (0.0f, r.getWidth() - 2.0f * d), juce::jmax (0.0f, r.getHeight() - 2.0f * d) };
}

void NodeEditorPainter::fillPanel (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colour (panelColour));
    g.fillRect (area);
    g.setColour (juce::Colour (outlineColour));
    g.drawRect (area, 1.0f);
}

void NodeEditorPainter::fillRoundedBox (juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto corner = juce::jmin (box.getWidth(), box.getHeight()) * 0.5f;
    g.setColour (juce::Colour (panelColour));
    g.fillRoundedRectangle (box, corner);
    g.setColour (juce::Colour (outlineColour));
    // A stroke is centred on its path, so moving it in by 0.5 keeps the 1 unit line inside the
    // box.
    g.drawRoundedRectangle (reduced (box, 0.5f), corner, 1.0f);
}

void NodeEditorPainter::paintGrid (juce::Graphics& g, const juce::Component& c, juce::Rectangle<float> area)
{
    PixelSnapPainter sp (g, c);
    const auto inner = reduced (area, 5.0f);

    g.setColour (juce::Colour (0x1affffff));
    sp.drawHorizontalLine (area.getCentreY(), inner.getX(), inner.getRight());
    sp.drawVerticalLine (area.getCentreX(), inner.getY(), inner.getBottom());
    sp.drawRect (inner);
}

void NodeEditorPainter::createDashedCurve (juce::Path& dest, const juce::Path& fullPath, float p)
{
    // Emptied before fullPath is read, so the two must be different paths.
    dest.clear();
    const float dashes[] = { 4.0f * p, 4.0f * p };
    juce::PathStrokeType (2.0f * p, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createDashedStroke (dest, fullPath, dashes, 2);
}

void NodeEditorPainter::paintCurves (juce::Graphics& g, const juce::Path& dashedOutline, const juce::Path& valuePath)
{
    // Measured at each paint, whereas the dashes keep the pixel size they were built with and need
    // rebuilding when the scale changes.
    const auto p = PixelSnapPainter::getPhysicalPixelSize (g);

    if (! g.getClipBounds().isEmpty() && ! dashedOutline.isEmpty())
        g.fillPath (dashedOutline);

    g.strokePath (valuePath, juce::PathStrokeType (4.0f * p, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void NodeEditorPainter::stretchInto (juce::Path& p, juce::Rectangle<float> target)
{
    const auto b = p.getBounds();

    // Prevents a division by zero; a flat line is therefore not even moved.
    if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
        return;

    // Bounds (10, 20, 50, 10) into (5, 5, 100, 40): corner (60, 30) goes to (50, 10), scaled by 2
    // and 4 to (100, 40), then to (105, 45).
    p.applyTransform (juce::AffineTransform::translation (-b.getX(), -b.getY())
                          .scaled (target.getWidth() / b.getWidth(), target.getHeight() / b.getHeight())
                          .translated (target.getX(), target.getY()));
}

void NodeEditorPainter::scaleInto (juce::Path& p, juce::Rectangle<float> target)
{
    const auto b = p.getBounds();
    const auto finite = [] (juce::Rectangle<float> r)
    {
        return std::isfinite (r.getX()) && std::isfinite (r.getY()) && std::isfinite (r.getWidth()) && std::isfinite (r.getHeight());
    };

    if (! finite (b) || ! finite (target) || b.isEmpty())
        return;

    p.applyTransform (p.getTransformToScaleToFit (target, true, juce::Justification::centred));
}

void NodeEditorPainter::paintInputPair (juce::Graphics& g, const juce::Array<juce::Rectangle<float>>& cells, const juce::String& symbol)
{
    if (cells.size() < 3)
        return;

    const auto inputs = cells[0].getUnion (cells[1]);
    fillRoundedBox (g, inputs.expanded (6.0f));

    // Set after the box, which leaves the dark outline colour behind.
    g.setColour (juce::Colour (0xe6ffffff));

    for (const auto& c : cells)
        g.drawEllipse (c, 2.0f);

    g.setFont (getCodeFont (cells[0].getHeight() - 1.0f));
    g.drawText (symbol, inputs, juce::Justification::centred, true);
}

juce::Font NodeEditorPainter::getCodeFont (float height)
{
    return juce::Font (kobu::StaticTypefaces::findByFamilyName ("Menlo", false)).withHeight (height);
}

} // namespace vantra::control
