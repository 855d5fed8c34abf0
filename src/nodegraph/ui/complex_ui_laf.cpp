/*
 * Paints the tables, slider packs, waveforms, filters, analysers and envelopes of a node's
 * editors. The coloured parts take the node colour found by walking up from the painted component,
 * then change its brightness or alpha to show hover, press or an inactive state. Helpers for pixel
 * size, snapping and transform scale keep thin lines thin under zoom. Backgrounds have to be
 * painted before the paths on top of them, and the table grid even uses the colour its background
 * leaves behind. Some methods narrow the clip region, so the order of their steps matters.
 */
#include "nodegraph/ui/complex_ui_laf.h"

#include "complexdata/Table.h"
#include "identifiers/StaticTypefaces.h"
#include "nodegraph/ui/VantraExtraComponentBase.h"

#include <cmath>

namespace vantra
{

namespace
{
    // The clamp comes before the cast because a byte would wrap round: 256 would become 0 and turn
    // full white invisible.
    juce::Colour whiteWith (int alpha)  { return juce::Colours::white.withAlpha ((juce::uint8) juce::jlimit (0, 255, alpha)); }
    juce::Colour blackWith (int alpha)  { return juce::Colours::black.withAlpha ((juce::uint8) juce::jlimit (0, 255, alpha)); }

    /** One pixel in the graphics context's units (1 when the scale is unknown). */
    float getOnePixel (juce::Graphics& g)
    {
        // A factor of 2 gives 0.5, so a line of this width still covers one device pixel.
        const auto p = g.getInternalContext().getPhysicalPixelScaleFactor();
        return p > 0.0f ? 1.0f / p : 1.0f;
    }

    // The true argument includes children, so an editor still counts as hovered while the mouse is
    // over a component inside it.
    bool isMouseOverOrChild (const juce::Component& c)  { return c.isMouseOver (true); }
    bool isMouseDownOn (const juce::Component& c)       { return c.isMouseButtonDown (true); }
} // namespace

//==============================================================================
juce::Colour complex_ui_laf::getNodeColour (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        if (p->isColourSpecified (VantraExtraComponentBase::nodeColourId))
        {
            const auto colour = p->findColour (VantraExtraComponentBase::nodeColourId);
            // The search ends at the nearest component with the colour set. If that colour is
            // fully transparent, the default is used and no further parent is asked.
            return colour.isTransparent() ? juce::Colour (defaultNodeColour) : colour;
        }
    }

    return juce::Colour (defaultNodeColour);
}

juce::Colour complex_ui_laf::withBrightness (juce::Colour c, float brightness)
{
    // Hue, saturation and alpha stay as they are, so dark and light node colours reach the same
    // brightness. Black has no saturation and becomes a grey.
    return juce::Colour::fromHSV (c.getHue(), c.getSaturation(), juce::jlimit (0.0f, 1.0f, brightness), c.getFloatAlpha());
}

float complex_ui_laf::getApproximateScale (const juce::Component& c)
{
    float scale = 1.0f;

    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        if (p->isTransformed())
        {
            const auto t = p->getTransform();
            // The factors of nested transforms multiply, so a zoom of 2 inside one of 0.5 gives 1.
            // Each factor is the mean of the horizontal and vertical scale, which is exact just
            // for even scaling without rotation.
            scale *= (std::abs (t.mat00) + std::abs (t.mat11)) * 0.5f;
        }
    }

    return scale;
}

juce::Point<float> complex_ui_laf::snapToPhysicalPixels (juce::Graphics& g, const juce::Component& c, juce::Point<float> p)
{
    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The context's factor holds the transforms as well as the display scale. Dividing the
    // transform scale by it leaves the size of a device pixel in top-level units: 1.5 / 3 = 0.5
    // for a zoom of 1.5 on a display with scale 2.
    const float grid = getApproximateScale (c) / (physical > 0.0f ? physical : 1.0f);

    // A grid of 0 would divide by zero below. The negated comparison also catches NaN, and in
    // these cases the point is returned unchanged.
    if (! (grid > 0.0f) || ! std::isfinite (grid))
        return p;

    auto* top = c.getTopLevelComponent();
    // Rounding is done in top-level coordinates, because the component's own origin may lie
    // between device pixels. On a grid of 0.5 a global x of 10.3 becomes round (20.6) * 0.5 =
    // 10.5, which is then converted back. For the top-level component itself both conversions drop
    // out.
    auto global = top != nullptr && top != &c ? top->getLocalPoint (&c, p) : p;
    global = { std::round (global.x / grid) * grid, std::round (global.y / grid) * grid };
    return top != nullptr && top != &c ? c.getLocalPoint (top, global) : global;
}

void complex_ui_laf::drawHairline (juce::Graphics& g, const juce::Component& c, juce::Point<float> start, juce::Point<float> end)
{
    const float onePixel = getOnePixel (g);
    const auto a = snapToPhysicalPixels (g, c, start);
    const auto b = snapToPhysicalPixels (g, c, end);

    // The longer distance decides between a vertical and a horizontal bar, so a slanted line comes
    // out straight. A filled rectangle from snapped corners avoids the soft edges of a stroked
    // line. Two equal points take the second branch, where the minimum length leaves a dot of one
    // pixel.
    if (std::abs (a.x - b.x) < std::abs (a.y - b.y))
        g.fillRect (juce::Rectangle<float> (a.x, juce::jmin (a.y, b.y), onePixel, std::abs (b.y - a.y)));
    else
        g.fillRect (juce::Rectangle<float> (juce::jmin (a.x, b.x), a.y, juce::jmax (onePixel, std::abs (b.x - a.x)), onePixel));
}

void complex_ui_laf::drawPanel (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colour (panelColour));
    g.fillRect (area);
    // This must stay the last colour set here, since drawTablePath() draws its grid without
    // choosing a colour.
    g.setColour (juce::Colour (outlineColour));
    g.drawRect (area, 1.0f);
}

void complex_ui_laf::excludeFrame (juce::Graphics& g, const juce::Component& c)
{
    // The rectangle is grown by 2 before strips of 4 are cut off, so each strip reaches 2 pixels
    // into the component. At 100 x 50, drawing is left to x 2 to 98 and y 2 to 48. The clip is not
    // restored here and applies to what the caller draws next.
    auto b = c.getLocalBounds().expanded (2);
    g.excludeClipRegion (b.removeFromLeft (4));
    g.excludeClipRegion (b.removeFromRight (4));
    g.excludeClipRegion (b.removeFromTop (4));
    g.excludeClipRegion (b.removeFromBottom (4));
}

float complex_ui_laf::getLayerAlpha (int layerIndex)
{
    static constexpr float alphas[] = { 1.0f, 0.5f, 0.25f, 0.125f, 0.075f, 0.03f };
    // Each step back in the history is fainter. An index above 5 stays at 0.03 and a negative one
    // counts as 0.
    return alphas[juce::jlimit (0, 5, layerIndex)];
}

void complex_ui_laf::fillDashed (juce::Graphics& g, const juce::Path& p, float thickness)
{
    juce::Path dashed;
    const float dashes[] = { 4.0f, 4.0f };
    // The result is the outline of the dashes, so it is filled and not stroked. The 2 counts the
    // entries of the pattern, one dash and one gap.
    juce::PathStrokeType (thickness).createDashedStroke (dashed, p, dashes, 2);
    g.fillPath (dashed);
}

//==============================================================================
void complex_ui_laf::drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool, bool isDown)
{
    const auto colour = withBrightness (getNodeColour (b), isDown ? 1.0f : 0.6f);
    // The area keeps 3 pixels free on each side, and the lower limit of 0 prevents negative sizes
    // for a button under 6 pixels.
    const auto area = b.getLocalBounds().toFloat().reduced (3.0f).withSizeKeepingCentre (
        juce::jmax (0.0f, (float) b.getWidth() - 6.0f), juce::jmax (0.0f, (float) b.getHeight() - 6.0f));
    const float corner = area.getHeight() * 0.5f;
    auto textColour = colour;

    if (b.getToggleState())
    {
        g.setColour (colour);
        g.fillRoundedRectangle (area, corner);

        const float r = colour.getFloatRed(), gr = colour.getFloatGreen(), bl = colour.getFloatBlue();
        // Green weighs most and blue least, as in human vision, so the text contrasts with the
        // fill. A pure green at brightness 0.6 gives about 0.499 and white text; held down, at
        // brightness 1, it gives 0.83 and black text.
        const float perceived = std::sqrt (0.241f * r * r + 0.691f * gr * gr + 0.068f * bl * bl);
        textColour = perceived >= 0.5f ? juce::Colours::black : juce::Colours::white;
    }
    else
    {
        g.setColour (colour);
        g.drawRoundedRectangle (area, corner, 2.0f);
    }

    g.setColour (textColour);
    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (b.getButtonText(), area, juce::Justification::centred, true);
}

juce::Font complex_ui_laf::getComboBoxFont (juce::ComboBox&)
{
    return kobu::StaticTypefaces::getDefaultFont (14.0f);
}

void complex_ui_laf::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                       juce::Slider::SliderStyle style, juce::Slider& s)
{
    // Other slider styles get no drawing at all.
    if (style != juce::Slider::LinearBarVertical)
        return;

    const double length = s.getMaximum() - s.getMinimum();
    // An empty range would divide by zero, so its handle rests at the minimum. The power below
    // applies the slider's skew: with a skew of 0.5, a value a quarter of the way up stands at
    // half the height.
    const double normalised = length > 0.0 ? juce::jlimit (0.0, 1.0, (s.getValue() - s.getMinimum()) / length) : 0.0;
    const float proportion = (float) std::pow (normalised, s.getSkewFactor());
    // The handle is six device pixels thick at any zoom. With a height of 100 and t at 6, a
    // proportion of 0.5 puts its top at 47.
    const float t = 6.0f * getOnePixel (g);
    const float w = (float) width, h = (float) height, fullHeight = (float) s.getHeight();
    // The handle's top runs from h - t at the minimum to 0 at the maximum.
    const float y = juce::jmin ((h - t) * (1.0f - proportion), fullHeight - t);
    const auto colour = getBrightNodeColour (s).withAlpha (1.0f);

    g.setColour (colour);
    g.fillRoundedRectangle ({ 3.0f, y, juce::jmax (0.0f, w + 1.0f - 6.0f), t }, t * 0.5f);
    g.setColour (colour.withAlpha ((juce::uint8) 0x0d));
    g.fillRect (juce::Rectangle<float> (t, y + t, juce::jmax (0.0f, w + 1.0f - 2.0f * t), juce::jmax (0.0f, fullHeight - y - t)));
}

//==============================================================================
void complex_ui_laf::drawTableBackground (juce::Graphics& g, kobu::TableEditor&, juce::Rectangle<float> area, double)
{
    drawPanel (g, area);
}

void complex_ui_laf::drawTablePath (juce::Graphics& g, kobu::TableEditor& te, juce::Path& p, juce::Rectangle<float> area, float)
{
    // The grid in the outline colour the background left.
    for (int k = 1; k <= 4; ++k)
    {
        // The loop runs to 4, so the last pair of lines lies on the right and bottom edges of the
        // area.
        const float x = area.getX() + (float) k * area.getWidth() / 4.0f;
        const float y = area.getY() + (float) k * area.getHeight() / 4.0f;
        drawHairline (g, te, { x, area.getY() }, { x, area.getBottom() });
        drawHairline (g, te, { area.getX(), y }, { area.getRight(), y });
    }

    const float alpha = (isMouseOverOrChild (te) ? 0.9f : 0.8f) + (isMouseDownOn (te) ? 0.1f : 0.0f);
    const auto bright = getBrightNodeColour (te);

    g.setColour (bright.withAlpha (alpha));
    fillDashed (g, p, 2.0f);
    // The alpha above depends on hover and press, so the editor has to repaint when the mouse
    // enters, leaves or clicks.
    te.setRepaintsOnMouseActivity (true);

    // A table with a playback position draws the part played so far thicker.
    if (dynamic_cast<kobu::SampleLookupTable*> (te.getEditedTable()) != nullptr)
    {
        const float r = juce::jlimit (0.0f, 1.0f, te.getRulerPosition());
        const float split = area.getX() + r * area.getWidth();

        g.setColour (bright.withAlpha ((juce::uint8) 0xe6));
        // The clip has to be undone at the end of this block, or the hovered segment below would
        // be cut off at the playback position. With the area at x 10 and 200 wide, a position of
        // 0.25 splits at 60.
        juce::Graphics::ScopedSaveState ss (g);
        g.excludeClipRegion (juce::Rectangle<float> (split, area.getY(), juce::jmax (0.0f, area.getRight() - split), area.getHeight())
                                 .getSmallestIntegerContainer());
        g.strokePath (p, juce::PathStrokeType (3.0f));
    }

    // The segment under the mouse: the area below its stretch of the curve, faintly lit.
    if (const auto span = te.getHoveredSegment(); ! span.isEmpty())
    {
        // A copy is closed through the bottom right corner, which leaves the caller's curve
        // unchanged.
        juce::Path shape (p);
        shape.lineTo ((float) te.getWidth(), (float) te.getHeight());
        shape.closeSubPath();

        g.setColour (whiteWith (0x08));
        juce::Graphics::ScopedSaveState ss (g);
        // Together the two exclusions leave just the hovered columns: a span of 40 to 80 on a
        // width of 200 removes 0 to 40 and 80 to 200.
        g.excludeClipRegion ({ 0, 0, juce::jmax (0, span.getStart()), te.getHeight() });
        g.excludeClipRegion ({ span.getEnd(), 0, juce::jmax (0, te.getWidth() - span.getEnd()), te.getHeight() });
        g.fillPath (shape);
    }
}

void complex_ui_laf::drawTablePoint (juce::Graphics& g, kobu::TableEditor& te, juce::Rectangle<float> point, bool isEdge, bool isHover, bool isDragged)
{
    // A point brightens for the mouse over it and again for a button held on it. The points
    // do not say that they are held; the mouse holds the one it is over while a button is
    // down on the editor (a point under a held button hears no mouse entering it).
    const bool isHeld = isDragged || (isHover && isMouseDownOn (te));
    // The factors multiply to 0.81 at rest, 0.9 under the mouse and 1.0 when also held.
    const float brightness = (isHover ? 1.0f : 0.9f) * (isHeld ? 1.0f : 0.9f);
    const auto colour = withBrightness (getNodeColour (te), brightness);
    // Edge points are larger, but the given box limits both kinds: in a box 12 wide an edge point
    // is 12 and an inner one 10.
    const float side = juce::jmin (isEdge ? 15.0f : 10.0f, point.getWidth());
    const auto square = point.withSizeKeepingCentre (side, side);
    const float onePixel = getOnePixel (g);

    g.setColour (colour);
    g.drawRoundedRectangle (square, 3.0f * onePixel, onePixel);

    if (isHover || isHeld)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0xb2));
        g.fillRoundedRectangle (square, 3.0f * onePixel);
    }
}

void complex_ui_laf::drawTableMidPoint (juce::Graphics& g, kobu::TableEditor& te, juce::Rectangle<float> handle, bool isHover, bool isDragged)
{
    // The curve handles are no components of their own: their brightness follows the mouse
    // over the editor and a button held on it.
    const float brightness = (isMouseOverOrChild (te) ? 1.0f : 0.9f) * (isMouseDownOn (te) ? 1.0f : 0.9f);
    const auto colour = withBrightness (getNodeColour (te), brightness);
    const float d = juce::jmin (10.0f, handle.getWidth());
    const auto circle = handle.withSizeKeepingCentre (d, d);

    g.setColour (colour);
    g.drawEllipse (circle, getOnePixel (g));

    if (isHover || isDragged)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0xb2));
        g.fillEllipse (circle);
    }
}

void complex_ui_laf::drawTableRuler (juce::Graphics& g, kobu::TableEditor& te, juce::Rectangle<float>, float, double rulerPosition)
{
    const float x = (float) te.getWidth() * (float) rulerPosition;
    const float h = (float) te.getHeight();

    g.setColour (whiteWith (0x05));
    // The shade reaches 10 pixels to each side. getTableRulerRepaintArea() allows 11, so a wider
    // shade needs a wider repaint area too.
    g.fillRect (juce::Rectangle<float> (x - 10.0f, 0.0f, 20.0f, h));
    g.setColour (whiteWith (0xb2));
    drawHairline (g, te, { x, 0.0f }, { x, h });
}

juce::RectangleList<int> complex_ui_laf::getTableRulerRepaintArea (kobu::TableEditor& te, juce::Rectangle<float> area, float,
                                                                   double oldPosition, double newPosition)
{
    // The shade of 20 pixels over the whole height at both positions, and the stretch of the
    // curve between them, which is stroked thicker once it is played.
    juce::RectangleList<int> pixels;
    // The thick stretch is measured over the table area but the ruler over the whole editor, so
    // the two positions are computed separately.
    const auto split = [&area] (double p) { return area.getX() + juce::jlimit (0.0f, 1.0f, (float) p) * area.getWidth(); };

    for (const double p : { oldPosition, newPosition })
        pixels.add (juce::Rectangle<float> ((float) te.getWidth() * (float) p - 11.0f, 0.0f, 22.0f, (float) te.getHeight())
                        .getSmallestIntegerContainer());

    // Sorting the positions makes a jump backwards repaint the same stretch as a move forwards.
    // The margin of 3 leaves room for the stroke, which reaches 1.5 pixels to each side of the
    // curve.
    const float from = juce::jmin (split (oldPosition), split (newPosition));
    const float to = juce::jmax (split (oldPosition), split (newPosition));
    pixels.add (juce::Rectangle<float> (from - 3.0f, area.getY() - 3.0f, to - from + 6.0f, area.getHeight() + 6.0f)
                    .getSmallestIntegerContainer());
    return pixels;
}

void complex_ui_laf::drawTableValueLabel (juce::Graphics& g, kobu::TableEditor& te, juce::Font f, const juce::String& text, juce::Rectangle<int> box)
{
    g.setColour (blackWith (0x66));
    g.fillRoundedRectangle (box.toFloat(), (float) (box.getHeight() / 2));
    g.setColour (getNodeColour (te));
    g.setFont (f);
    g.drawText (text, box, juce::Justification::centred, true);
}

//==============================================================================
void complex_ui_laf::drawSliderPackBackground (juce::Graphics& g, kobu::SliderPack& pack)
{
    drawPanel (g, pack.getLocalBounds().toFloat());

    auto* data = pack.getDataAs<kobu::SliderPackData>();
    const int numSliders = data != nullptr ? data->getNumSliders() : 0;

    // Without data or sliders just the panel is drawn, and the division below needs at least one
    // slider.
    if (pack.getWidth() < 2 || numSliders < 1)
        return;

    const float width = (float) pack.getWidth();
    const float step = width / (float) numSliders;
    g.setColour (juce::Colour (outlineColour));

    // The lines stand one pixel before each slider's left edge: a width of 200 with 4 sliders
    // gives -1, 49, 99 and 149. The limit of width - 2 leaves out 199, next to the outline.
    for (float x = -1.0f; x < width - 2.0f; x += step)
        drawHairline (g, pack, { x, 0.0f }, { x, (float) pack.getHeight() });
}

void complex_ui_laf::drawSliderPackFlashOverlay (juce::Graphics& g, kobu::SliderPack& pack, int, juce::Rectangle<int> area, float intensity)
{
    // Full intensity gives an alpha of about 26 out of 255, and whiteWith() clamps values outside
    // the byte range.
    g.setColour (whiteWith (juce::roundToInt (255.0f * 0.1f * intensity)));
    g.fillRect (juce::Rectangle<int> (area.getX(), 0, juce::jmax (0, area.getWidth()), juce::jmax (0, pack.getHeight())));
}

//==============================================================================
void complex_ui_laf::drawThumbnailBackground (juce::Graphics& g, kobu::KobuAudioThumbnail& th, bool, juce::Rectangle<int> lane)
{
    const auto area = lane.toFloat();
    // Both corners are snapped on their own, so the fill gets sharp edges, though its size may
    // differ slightly from the lane's.
    const auto a = snapToPhysicalPixels (g, th, area.getTopLeft());
    const auto b = snapToPhysicalPixels (g, th, area.getBottomRight());

    g.setColour (blackWith (0x4c));
    g.fillRect (juce::Rectangle<float> (a, b));
    g.drawRect (area, 2.0f);
}

void complex_ui_laf::drawThumbnailPath (juce::Graphics& g, kobu::KobuAudioThumbnail& th, bool areaIsEnabled, const juce::Path& p)
{
    const auto c = getBrightNodeColour (th);
    const bool enabled = areaIsEnabled;

    g.setColour (c.withAlpha ((juce::uint8) (enabled ? 0x4c : 0x1a)));
    g.fillPath (p);

    if (enabled)
    {
        g.setColour (c.withAlpha (1.0f));
        g.strokePath (p, juce::PathStrokeType (getOnePixel (g)));
    }
    else
    {
        g.setColour (c.withAlpha ((juce::uint8) 0x66));
        fillDashed (g, p, 2.0f);
    }
}

void complex_ui_laf::drawThumbnailText (juce::Graphics& g, kobu::KobuAudioThumbnail& th, const juce::String& text,
                                        juce::Rectangle<float> area)
{
    // The text box and font shrink as the zoom grows, which keeps their size on screen: at a scale
    // of 2 the font height is 7. Below 1 the limit applies and the text shrinks with the
    // component.
    const float s = juce::jmax (1.0f, getApproximateScale (th));
    const float bw = (float) area.getWidth() / s;
    const float bh = ((float) area.getHeight() + 5.0f) / s;
    juce::Rectangle<float> box;

    // The beginning of the text chooses the place: a text starting with "Drop" is centred in the
    // area, others sit 10 pixels from the right edge. Rewording such a text can therefore move it.
    if (text.startsWith ("Drop"))
        box = area.toFloat().withSizeKeepingCentre (bw, bh);
    else
        box = { (float) th.getWidth() - 10.0f - bw, (float) area.getY(), bw, bh };

    g.setColour (blackWith (0x4c));
    g.fillRoundedRectangle (box, box.getHeight() * 0.5f);
    g.setColour (getBrightNodeColour (th));
    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f / s));
    g.drawText (text, box, juce::Justification::centred, true);
}

//==============================================================================
void complex_ui_laf::drawFilterBackground (juce::Graphics& g, kobu::FilterGraph& graph)
{
    drawPanel (g, graph.getLocalBounds().toFloat());
}

void complex_ui_laf::drawFilterPath (juce::Graphics& g, kobu::FilterGraph& graph, const juce::Path& p)
{
    const auto c = getNodeColour (graph);
    // The clip must be set before the path is painted, or its fill and stroke would cover the
    // panel's outline.
    excludeFrame (g, graph);
    g.setColour (c.withAlpha ((juce::uint8) 0x1a));
    g.fillPath (p);
    g.setColour (c.withAlpha (1.0f));
    g.strokePath (p, juce::PathStrokeType (1.5f));
}

void complex_ui_laf::drawFilterGridLines (juce::Graphics& g, kobu::FilterGraph& graph, const juce::Path& p)
{
    g.setColour (whiteWith (0x0d));
    // Dividing by the scale keeps the grid equally thin under zoom: at a scale of 2 the stroke is
    // 0.5 wide.
    g.strokePath (p, juce::PathStrokeType (1.0f / getApproximateScale (graph)));
}

//==============================================================================
void complex_ui_laf::drawAnalyserBackground (juce::Graphics& g, RingDisplay&, juce::Rectangle<float> area)
{
    drawPanel (g, area);
}

void complex_ui_laf::drawAnalyserPath (juce::Graphics& g, RingDisplay& display, const juce::Path& p)
{
    auto* c = display.getComponent();

    // Without a component there is neither a node colour nor a frame to exclude.
    if (c == nullptr)
        return;

    const auto colour = getNodeColour (*c);
    excludeFrame (g, *c);
    g.setColour (colour.withAlpha ((juce::uint8) 0x1a));
    g.fillPath (p);
    g.setColour (colour);
    g.strokePath (p, juce::PathStrokeType (1.0f));
}

void complex_ui_laf::drawGonioMeterDots (juce::Graphics& g, RingDisplay& display, const juce::RectangleList<float>& dots,
                                         int historyIndex)
{
    if (auto* c = display.getComponent())
    {
        // The layer's alpha becomes a byte: a history index of 2 gives 0.25 and so 64.
        g.setColour (getNodeColour (*c).withAlpha ((juce::uint8) juce::roundToInt (255.0f * getLayerAlpha (historyIndex))));
        g.fillRectList (dots);
    }
}

void complex_ui_laf::drawAnalyserGrid (juce::Graphics& g, RingDisplay& display, const juce::Path& grid)
{
    if (auto* c = display.getComponent())
    {
        g.setColour (whiteWith (0x0d));
        g.strokePath (grid, juce::PathStrokeType (1.0f / getApproximateScale (*c)));
    }
}

//==============================================================================
void complex_ui_laf::drawAhdsrBackground (juce::Graphics& g, kobu::AhdsrGraph& graph)
{
    drawPanel (g, graph.getLocalBounds().toFloat());
}

void complex_ui_laf::drawAhdsrPath (juce::Graphics& g, kobu::AhdsrGraph& graph, const juce::Path& p, bool isActive)
{
    // The active part gets just a faint fill and no outline. Other paths are drawn like an
    // analyser curve, with the frame excluded.
    if (isActive)
    {
        g.setColour (getNodeColour (graph).withAlpha ((juce::uint8) 0x0d));
        g.fillPath (p);
        return;
    }

    drawAnalyserPath (g, graph, p);
}

void complex_ui_laf::drawAhdsrBall (juce::Graphics& g, kobu::AhdsrGraph& graph, juce::Point<float> p)
{
    g.setColour (getNodeColour (graph).withAlpha (1.0f));
    g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (p));
}

//==============================================================================
void complex_ui_laf::drawFlexAhdsrBackground (juce::Graphics& g, FlexGraph& graph)
{
    drawPanel (g, graph.getLocalBounds().toFloat());
    g.setColour (getNodeColour (graph).withAlpha (1.0f));
    // The thin envelope belongs to the background, so drawFlexAhdsrPosition() can later draw over
    // its left part with a thicker stroke.
    g.strokePath (graph.getEnvelopePath(), juce::PathStrokeType (1.0f));
}

void complex_ui_laf::drawFlexAhdsrSegment (juce::Graphics& g, FlexGraph& graph, int, const juce::Path& segment, bool isHover, bool)
{
    if (! isHover)
        return;

    g.setColour (getNodeColour (graph).withAlpha ((juce::uint8) 0x1a));
    g.fillPath (segment);
}

void complex_ui_laf::drawFlexAhdsrPosition (juce::Graphics& g, FlexGraph& graph, int, juce::Point<float> pointOnPath)
{
    // The envelope left of the position is drawn thicker.
    juce::Graphics::ScopedSaveState ss (g);
    // The cast cuts off the fraction, so a position of 60.7 excludes everything from column 60 to
    // the right.
    const int x = (int) pointOnPath.x;
    g.excludeClipRegion ({ x, 0, juce::jmax (0, graph.getWidth() - x), graph.getHeight() });
    g.setColour (getNodeColour (graph));
    g.strokePath (graph.getEnvelopePath(), juce::PathStrokeType (3.0f));
}

void complex_ui_laf::drawFlexAhdsrFullPath (juce::Graphics& g, FlexGraph& graph, const juce::Path&)
{
    // Guide lines: the right edge of each stage, and the levels of the peak and the sustain.
    const float w = (float) graph.getWidth(), h = (float) graph.getHeight();
    // The guides keep 10 pixels from the edges. In a graph 20 pixels high or less both ends fall
    // on 10, so the lines collapse instead of running backwards.
    const float top = 10.0f, bottom = h > 20.0f ? h - 10.0f : 10.0f;
    const float left = 10.0f, right = w > 20.0f ? w - 10.0f : 10.0f;
    juce::Path guides;

    for (const auto s : { FlexGraph::Attack, FlexGraph::Hold, FlexGraph::Decay, FlexGraph::Sustain, FlexGraph::Release })
    {
        const float x = graph.getSegmentArea (s).getRight();
        guides.startNewSubPath (x, top);
        guides.lineTo (x, bottom);
    }

    for (const auto level : { graph.getPeakLevel(), graph.getSustainLevel() })
    {
        const float y = graph.getLevelY (level);
        guides.startNewSubPath (left, y);
        guides.lineTo (right, y);
    }

    // The guides are stroked as one path, so their crossings are painted once and stay as faint as
    // the rest.
    g.setColour (whiteWith (0x0d));
    g.strokePath (guides, juce::PathStrokeType (1.0f / getApproximateScale (graph)));
}

void complex_ui_laf::drawFlexAhdsrCurvePoint (juce::Graphics& g, FlexGraph& graph, int, juce::Point<float> point, bool isHover, bool isDown)
{
    // The diameter comes from the graph's own rule for hover and press, so a change there also
    // applies here.
    const float d = FlexGraph::LookAndFeelMethods::getHandleSize (isHover, isDown);
    g.setColour (getNodeColour (graph));
    g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (point));
}

} // namespace vantra
