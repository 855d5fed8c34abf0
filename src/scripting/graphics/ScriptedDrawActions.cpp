#include "scripting/graphics/ScriptedDrawActions.h"

#include "complexdata/SpectrumImageDrawing.h"
#include "scripting/graphics/SVGObject.h"

#include <cmath>

namespace kobu::ScriptedDrawActions
{

void fillAll::perform (juce::Graphics& g)
{
    if (colour.getAlpha() == 0)
        return;

    // Filling with a colour of its own leaves the current fill as it was.
    const juce::Graphics::ScopedSaveState ss (g);
    g.setColour (colour);
    g.fillRect (g.getClipBounds());
}

namespace
{
    juce::Path roundedRectanglePath (juce::Rectangle<float> area, float cornerSize, const CornerFlags& c)
    {
        juce::Path p;
        p.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), cornerSize, cornerSize,
                               c.topLeft, c.topRight, c.bottomLeft, c.bottomRight);
        return p;
    }
}

void drawRoundedRectangle::perform (juce::Graphics& g)
{
    // The outlines through the thread's stroke cache: the same shapes as JUCE's
    // drawRoundedRectangle() and strokePath() stroke, made once for all the edges of one size.
    if (corners.allRounded)
    {
        juce::Path p;
        p.addRoundedRectangle (area, cornerSize);
        StrokedPathCache::strokePath (g, p, juce::PathStrokeType (borderWidth));
    }
    else if (corners.any())
    {
        StrokedPathCache::strokePath (g, roundedRectanglePath (area, cornerSize, corners),
                                      juce::PathStrokeType (borderWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    else
        g.drawRect (area, borderWidth);
}

void fillRoundedRect::perform (juce::Graphics& g)
{
    if (corners.allRounded)
        g.fillRoundedRectangle (area, cornerSize);
    else if (corners.any())
        g.fillPath (roundedRectanglePath (area, cornerSize, corners));
    else
        g.fillRect (area);
}

void drawHorizontalLine::perform (juce::Graphics& g)
{
    if (right > left)
        g.fillRect (juce::Rectangle<float> (left, (float) y, right - left, 1.0f));
}

void drawVerticalLine::perform (juce::Graphics& g)
{
    if (bottom > top)
        g.fillRect (juce::Rectangle<float> ((float) x, top, 1.0f, bottom - top));
}

//==============================================================================
namespace
{
    /** The path filled white into a single-channel image that covers the area, moved by the
        offset and, for a spread other than 0, grown (above 0) or shrunk (below 0) by an outline
        of twice the spread's width. Area and offset in the context's coordinates.
    */
    juce::Image makeSpreadShape (const juce::Path& path, juce::Rectangle<int> area, juce::Point<int> offset, int spread)
    {
        const auto place = juce::AffineTransform::translation ((float) (offset.x - area.getX()), (float) (offset.y - area.getY()));
        const juce::PathStrokeType outline ((float) (2 * std::abs (spread)), juce::PathStrokeType::mitered);

        juce::Image shape (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);

        {
            juce::Graphics g (shape);
            g.setColour (juce::Colours::white);
            g.fillPath (path, place);

            if (spread > 0)
                g.strokePath (path, outline, place);
        }

        if (spread < 0)
        {
            // What the outline covers is taken away from the shape.
            juce::Image border (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);

            {
                juce::Graphics g (border);
                g.setColour (juce::Colours::white);
                g.strokePath (path, outline, place);
            }

            const juce::Image::BitmapData s (shape, juce::Image::BitmapData::readWrite);
            const juce::Image::BitmapData b (border, juce::Image::BitmapData::readOnly);

            for (int y = 0; y < s.height; ++y)
                for (int x = 0; x < s.width; ++x)
                    *s.getPixelPointer (x, y) = (juce::uint8) juce::jmax (0, (int) *s.getPixelPointer (x, y) - (int) *b.getPixelPointer (x, y));
        }

        return shape;
    }

    /** 255 - every pixel of a single-channel image. */
    void invertShape (juce::Image& image)
    {
        const juce::Image::BitmapData d (image, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x)
                *d.getPixelPointer (x, y) = (juce::uint8) (255 - *d.getPixelPointer (x, y));
    }
} // namespace

void ShadowParameters::render (juce::Graphics& g, const juce::Path& path) const
{
    const auto bounds = path.getBounds();

    if (! (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f) || colour.getAlpha() == 0)
        return;

    const auto blur = juce::jmax (1, radius);
    const auto shapeArea = bounds.getSmallestIntegerContainer();

    if (! inner)
    {
        // The shape grown or shrunk by the spread and moved by the offset, blurred.
        const auto area = (shapeArea + offset).expanded (blur + juce::jmax (0, spread) + 2)
                              .getIntersection (g.getClipBounds().expanded (blur + 2));

        if (area.getWidth() < 2 || area.getHeight() < 2)
            return;

        const juce::Graphics::ScopedSaveState ss (g);
        g.setOrigin (area.getPosition());
        juce::DropShadow (colour, blur, {}).drawForImage (g, makeSpreadShape (path, area, offset, spread));
        return;
    }

    // An inner shadow is the blurred outside of the hole (the shape moved by the offset and
    // shrunk by the spread), seen through the shape. The margin keeps the blur's edge away.
    const auto area = shapeArea.expanded (2 * blur + std::abs (offset.x) + std::abs (offset.y) + juce::jmax (0, -spread) + 2);
    auto outside = makeSpreadShape (path, area, offset, -spread);
    invertShape (outside);

    const juce::Graphics::ScopedSaveState ss (g);
    g.reduceClipRegion (path);
    g.setOrigin (area.getPosition());
    juce::DropShadow (colour, blur, {}).drawForImage (g, outside);
}

void drawTextShadow::perform (juce::Graphics& g)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (g.getCurrentFont(), text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          justification, 1);

    juce::Path p;
    glyphs.createPath (p);
    shadow.render (g, p);
}

void drawMultiLineText::perform (juce::Graphics& g)
{
    if (text.isEmpty() || startX >= g.getClipBounds().getRight())
        return;

    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (g.getCurrentFont(), text, (float) startX, (float) baseLineY, (float) maxLineWidth,
                             justification, leading);
    glyphs.draw (g);
}

void drawImage::perform (juce::Graphics& g)
{
    if (! image.isValid())
        return;

    const auto sourceHeight = (int) (area.getHeight() * scaleFactor);

    g.drawImage (image, (int) area.getX(), (int) area.getY(), (int) area.getWidth(), (int) area.getHeight(),
                 0, yOffset, image.getWidth(), sourceHeight);
}

void drawImageWithin::perform (juce::Graphics& g)
{
    if (! image.isValid())
        return;

    g.drawImageWithin (image, juce::roundToInt (area.getX()), juce::roundToInt (area.getY()),
                       juce::roundToInt (area.getWidth()), juce::roundToInt (area.getHeight()),
                       juce::RectanglePlacement (placement), false);
}

void addDropShadowFromAlpha::perform (juce::Graphics& g)
{
    if (! mainImage.isValid() || mainImage.getWidth() <= 0 || mainImage.getHeight() <= 0)
        return;

    const juce::Graphics::ScopedSaveState ss (g);
    g.addTransform (juce::AffineTransform::scale (1.0f / juce::jmax (0.01f, scaleFactor)));

    const auto scaledRadius = (int) ((float) radius * scaleFactor);

    if (scaledRadius > 0)
        juce::DropShadow (colour, scaledRadius, {}).drawForImage (g, mainImage);
}

void fillPath::perform (juce::Graphics& g)
{
    if (g.isClipEmpty())
        return;

    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType != juce::Path::Iterator::startNewSubPath)
        {
            g.fillPath (path);
            return;
        }
}

void drawRepaintMarker::perform (juce::Graphics& g)
{
    // Used on the message thread only.
    static juce::Random random = []
    {
        juce::Random r;
        r.setSeedRandomly();
        return r;
    }();

    const juce::Graphics::ScopedSaveState ss (g);
    g.setColour (juce::Colour::fromHSL (random.nextFloat(), 0.33f, 0.5f, 0.3f));
    g.fillRect (g.getClipBounds());
}

//==============================================================================
void drawSVG::perform (juce::Graphics& g)
{
    if (auto* svg = dynamic_cast<ScriptingObjects::SVGObject*> (svgObject.getObject()))
        svg->draw (g, area, opacity);
}

void drawFFTSpectrum::perform (juce::Graphics& g)
{
    if (! image.isValid())
        return;

    auto even = [] (float v) { return (int) std::nearbyint (v); };
    const juce::Rectangle<int> target (even (area.getX()), even (area.getY()), even (area.getWidth()), even (area.getHeight()));

    if (target.isEmpty())
        return;

    const auto q = quality == 2 ? juce::Graphics::highResamplingQuality
                 : quality == 1 ? juce::Graphics::mediumResamplingQuality
                                : juce::Graphics::lowResamplingQuality;

    // Upright, as every spectrogram of the interface: time from left to right, the lowest
    // frequency at the bottom.
    drawSpectrumImage (g, image, target, q);
}

} // namespace kobu::ScriptedDrawActions
