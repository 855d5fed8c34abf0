#include "scripting/graphics/ScriptedDrawActions.h"

#include "scripting/graphics/SVGObject.h"

#include <cmath>

namespace kobu::ScriptedDrawActions
{

void fillAll::draw (juce::Graphics& g)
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

void drawRoundedRectangle::draw (juce::Graphics& g)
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

void fillRoundedRect::draw (juce::Graphics& g)
{
    if (corners.allRounded)
        g.fillRoundedRectangle (area, cornerSize);
    else if (corners.any())
        g.fillPath (roundedRectanglePath (area, cornerSize, corners));
    else
        g.fillRect (area);
}

void drawHorizontalLine::draw (juce::Graphics& g)
{
    if (right > left)
        g.fillRect (juce::Rectangle<float> (left, (float) y, right - left, 1.0f));
}

void drawVerticalLine::draw (juce::Graphics& g)
{
    if (bottom > top)
        g.fillRect (juce::Rectangle<float> ((float) x, top, 1.0f, bottom - top));
}

//==============================================================================
void ShadowParameters::render (juce::Graphics& g, const juce::Path& path) const
{
    const auto bounds = path.getBounds();

    if (! (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f) || colour.getAlpha() == 0)
        return;

    auto shape = path;

    if (spread != 0)
    {
        // A spread grows (or, negative, shrinks) the shape by its outline of twice the width.
        juce::Path outline;
        juce::PathStrokeType (2.0f * (float) std::abs (spread)).createStrokedPath (outline, path);

        if (spread > 0)
        {
            shape.setUsingNonZeroWinding (true);
            shape.addPath (outline);
        }
    }

    const juce::DropShadow shadow (colour, juce::jmax (1, radius), offset);

    if (! inner)
    {
        shadow.drawForPath (g, shape);
        return;
    }

    // An inner shadow is the drop shadow of everything outside the shape, seen through it.
    const auto margin = (float) (2 * juce::jmax (1, radius) + std::abs (offset.x) + std::abs (offset.y) + 2);
    juce::Path outside;
    outside.addRectangle (bounds.expanded (margin));
    outside.addPath (path);
    outside.setUsingNonZeroWinding (false);

    const juce::Graphics::ScopedSaveState ss (g);
    g.reduceClipRegion (path);
    shadow.drawForPath (g, outside);
}

void drawTextShadow::draw (juce::Graphics& g)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (g.getCurrentFont(), text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          justification, 1);

    juce::Path p;
    glyphs.createPath (p);
    shadow.render (g, p);
}

void drawMultiLineText::draw (juce::Graphics& g)
{
    if (text.isEmpty() || startX >= g.getClipBounds().getRight())
        return;

    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (g.getCurrentFont(), text, (float) startX, (float) baseLineY, (float) maxLineWidth,
                             justification, leading);
    glyphs.draw (g);
}

void drawImage::draw (juce::Graphics& g)
{
    if (! image.isValid())
        return;

    const auto sourceHeight = (int) (area.getHeight() * scaleFactor);

    g.drawImage (image, (int) area.getX(), (int) area.getY(), (int) area.getWidth(), (int) area.getHeight(),
                 0, yOffset, image.getWidth(), sourceHeight);
}

void addDropShadowFromAlpha::draw (juce::Graphics& g)
{
    if (! mainImage.isValid() || mainImage.getWidth() <= 0 || mainImage.getHeight() <= 0)
        return;

    const juce::Graphics::ScopedSaveState ss (g);
    g.addTransform (juce::AffineTransform::scale (1.0f / juce::jmax (0.01f, scaleFactor)));

    const auto scaledRadius = (int) ((float) radius * scaleFactor);

    if (scaledRadius > 0)
        juce::DropShadow (colour, scaledRadius, {}).drawForImage (g, mainImage);
}

void fillPath::draw (juce::Graphics& g)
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

void drawRepaintMarker::draw (juce::Graphics& g)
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
void drawSVG::draw (juce::Graphics& g)
{
    if (auto* svg = dynamic_cast<ScriptingObjects::SVGObject*> (svgObject.getObject()))
        svg->draw (g, area, opacity);
}

void drawFFTSpectrum::draw (juce::Graphics& g)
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

    g.saveState();
    g.setImageResamplingQuality (q);
    g.drawImage (image, target.toFloat(), juce::RectanglePlacement::stretchToFit);
    g.restoreState();
}

} // namespace kobu::ScriptedDrawActions
