/*
 * Turns shadow layers into blurred one-channel masks and fills those masks with the layers'
 * colours. render() and renderText() put what all layers share into a key, and paintLayer()
 * completes it with one layer's geometry and compares it with the key of the mask kept under the
 * same index. Only a difference leads to makeShapeMask() or makeTextMask(). Masks and their
 * origins are in physical pixels, while shapes, offsets and spreads arrive in logical units, so
 * the scale is applied when a mask is made and taken out again when it is drawn.
 */
#include "ui/css/ShadowRenderer.h"

#include "ui/css/StackBlur.h"

#include <cmath>

namespace kobu::simple_css
{

namespace shadowRendererHelpers
{
    /** A cleared single-channel image that covers the area, given in physical pixels. */
    juce::Image makeMaskImage (juce::Rectangle<int> area)
    {
        // At least one pixel each way, and cleared, so that whatever is not drawn later counts as
        // no coverage.
        return juce::Image (juce::Image::SingleChannel, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true);
    }

    /** The shape filled (and, for a spread other than 0, grown or shrunk by it) into a mask. */
    juce::Image drawShape (const juce::Path& shape, juce::Rectangle<int> area, const juce::AffineTransform& t, int spread)
    {
        auto mask = makeMaskImage (area);

        {
            juce::Graphics g (mask);
            g.setColour (juce::Colours::white);
            g.fillPath (shape, t);

            // A stroke is centred on the outline, so it needs twice the spread: a spread of 3
            // gives a stroke 6 wide, of which 3 lie outside the fill. The mitred joints keep
            // square corners square.
            if (spread > 0)
                g.strokePath (shape, juce::PathStrokeType ((float) (2 * spread), juce::PathStrokeType::mitered), t);
        }

        if (spread < 0)
        {
            // Painting white can only add coverage, so shrinking draws the stroke into a mask of
            // its own and subtracts it. A spread of -3 again strokes 6 wide, and the inner half
            // takes 3 off the shape.
            auto stroke = makeMaskImage (area);

            {
                juce::Graphics g (stroke);
                g.setColour (juce::Colours::white);
                g.strokePath (shape, juce::PathStrokeType ((float) (-2 * spread), juce::PathStrokeType::mitered), t);
            }

            // Both Graphics objects have gone out of scope by now, so their drawing is finished
            // before the pixels are read. The masks have equal sizes because both come from the
            // same area.
            const juce::Image::BitmapData m (mask, juce::Image::BitmapData::readWrite);
            const juce::Image::BitmapData s (stroke, juce::Image::BitmapData::readOnly);

            for (int y = 0; y < m.height; ++y)
            {
                auto* a = m.getLinePointer (y);
                const auto* b = s.getLinePointer (y);

                for (int x = 0; x < m.width; ++x)
                    a[x] = (juce::uint8) juce::jmax (0, (int) a[x] - (int) b[x]);
            }
        }

        return mask;
    }

    /** a = a * b / 255 (b inverted first when invertB is set). */
    void multiply (juce::Image& a, const juce::Image& b, bool invertB)
    {
        // The loops run over the size of a, so b must be at least as large; the callers build both
        // from one area.
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < da.height; ++y)
        {
            auto* pa = da.getLinePointer (y);
            const auto* pb = db.getLinePointer (y);

            for (int x = 0; x < da.width; ++x)
            {
                const auto f = invertB ? 255 - (int) pb[x] : (int) pb[x];
                // Adding 127 rounds to nearest instead of down: 100 * 254 = 25400 would give 99,
                // but 25527 / 255 gives 100.
                pa[x] = (juce::uint8) (((int) pa[x] * f + 127) / 255);
            }
        }
    }

    void invert (juce::Image& image)
    {
        const juce::Image::BitmapData d (image, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < d.height; ++y)
        {
            auto* p = d.getLinePointer (y);

            for (int x = 0; x < d.width; ++x)
                p[x] = (juce::uint8) (255 - p[x]);
        }
    }

    /** The smallest whole-pixel rectangle around the area. */
    juce::Rectangle<int> enclosing (juce::Rectangle<float> area)
    {
        return area.getSmallestIntegerContainer();
    }
} // namespace shadowRendererHelpers

bool ShadowRenderer::CacheKey::operator== (const CacheKey& other) const
{
    // The plain numbers are compared first, so a changed one settles the result before the text,
    // font and path are looked at.
    return scale == other.scale && radius == other.radius && spread == other.spread && offset == other.offset
        && inner == other.inner && justification == other.justification && area == other.area
        && text == other.text && font == other.font && shape == other.shape;
}

ShadowRenderer::ShadowRenderer (bool inner)
{
    ShadowParameters first;
    first.inner = inner;
    shadows.push_back (first);
}

void ShadowRenderer::setShadow (int index, const ShadowParameters& parameters)
{
    if (index < 0 || index > (int) shadows.size())
        return;

    if (index == (int) shadows.size())
        shadows.push_back (parameters);
    else
        shadows[(size_t) index] = parameters;
}

void ShadowRenderer::setNumShadows (int numShadows)
{
    // This only shortens the list; a larger number changes nothing. The masks of removed layers
    // stay in their slots and serve again if a layer with an equal key returns there.
    if (numShadows >= 0 && numShadows < (int) shadows.size())
        shadows.resize ((size_t) numShadows);
}

void ShadowRenderer::setShadows (const std::vector<ShadowParameters>& list)
{
    // Indices rise from 0, so each one is at most the current size and setShadow() ignores none of
    // them.
    for (size_t i = 0; i < list.size(); ++i)
        setShadow ((int) i, list[i]);

    setNumShadows ((int) list.size());
}

int ShadowRenderer::getBlurRadius (int cssRadius, float scale) noexcept
{
    // A CSS blur radius is twice the standard deviation of the Gaussian it stands for.
    return StackBlur::radiusForStandardDeviation (juce::jmax (0, cssRadius) * (double) scale * 0.5);
}

void ShadowRenderer::render (juce::Graphics& g, const juce::Path& shape)
{
    if (shape.isEmpty())
        return;

    // The text stays empty here, which is how paintLayer() tells a shape from a text.
    CacheKey key;
    key.shape = shape;
    key.scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // The index is unsigned, so it is tested before it is decremented; the last pass runs with i =
    // 0.
    for (auto i = shadows.size(); i-- > 0;)
        paintLayer (g, i, key);
}

void ShadowRenderer::renderText (juce::Graphics& g, const juce::String& text, const juce::Font& font,
                                 juce::Justification justification, juce::Rectangle<float> area)
{
    if (text.isEmpty() || area.isEmpty())
        return;

    CacheKey key;
    key.text = text;
    key.font = font;
    key.justification = justification.getFlags();
    key.area = area;
    key.scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    for (auto i = shadows.size(); i-- > 0;)
        if (! shadows[i].inner)
            paintLayer (g, i, key);
}

void ShadowRenderer::paintLayer (juce::Graphics& g, size_t index, const CacheKey& common)
{
    const auto& p = shadows[index];

    // Written as a negated comparison so that a NaN scale is turned away along with 0 and negative
    // ones; the drawing below divides by the scale.
    if (p.colour.getAlpha() == 0 || ! (common.scale > 0.0f))
        return;

    auto key = common;
    key.radius = p.radius;
    key.spread = p.spread;
    key.offset = p.offset;
    key.inner = p.inner;

    // Resizing may move the masks, so it must come before the reference into the vector is taken.
    if (masks.size() < shadows.size())
        masks.resize (shadows.size());

    auto& mask = masks[index];

    if (! mask.valid || ! (mask.key == key))
    {
        // The makers return a mask with a default key, so the key is stored after the assignment.
        // It is moved from there, and later lines read mask.key instead.
        mask = key.text.isNotEmpty() ? makeTextMask (key) : makeShapeMask (key);
        mask.key = std::move (key);
        ++numMasksMade;
    }

    // A mask can be valid and yet have no image, when its area was empty or too large. It then
    // paints nothing, and an unchanged key does not try again.
    if (! mask.image.isValid())
        return;

    const auto s = mask.key.scale;
    g.setColour (p.colour);
    // The final argument fills the mask's alpha with the current colour. At scale 2 an origin of
    // (-10, 6) is drawn at (-5, 3) and at half size.
    g.drawImageTransformed (mask.image,
                            juce::AffineTransform::scale (1.0f / s)
                                .translated ((float) mask.origin.x / s, (float) mask.origin.y / s),
                            true);
}

ShadowRenderer::Mask ShadowRenderer::makeShapeMask (const CacheKey& key) const
{
    using namespace shadowRendererHelpers;

    Mask mask;
    mask.valid = true;

    const auto s = key.scale;
    const auto blur = getBlurRadius (key.radius, s);
    const auto toPixels = juce::AffineTransform::scale (s);
    const auto shapeBounds = key.shape.getBoundsTransformed (toPixels);
    const juce::Point<float> offset ((float) key.offset.x * s, (float) key.offset.y * s);
    const auto spread = (float) key.spread * s;

    juce::Rectangle<int> area;

    // The inset image must hold both the shape and its moved hole, so it grows by the offset on
    // all sides. The drop image follows the moved shape, and only a positive spread enlarges it.
    if (key.inner)
        area = enclosing (shapeBounds.expanded ((float) blur + std::abs (offset.x) + std::abs (offset.y) + 2.0f));
    else
        area = enclosing ((shapeBounds + offset).expanded ((float) blur + juce::jmax (0.0f, spread) + 2.0f));

    // A one-channel image at this limit already takes 16384 * 16384 bytes, or 256 MiB.
    if (area.getWidth() > 16384 || area.getHeight() > 16384 || area.isEmpty())
        return mask;

    mask.origin = area.getPosition();
    // Scales to pixels, then shifts the area's corner to the image's pixel (0, 0): an area
    // starting at x = -12 moves everything right by 12.
    const auto atPixels = toPixels.translated (-(float) area.getX(), -(float) area.getY());
    const auto moved = atPixels.translated (offset.x, offset.y);

    if (key.inner)
    {
        // Blurs the hole (the moved, shrunk shape) where everything outside the image is no
        // hole, then inverts it: the shadow fills the rest of the shape.
        auto hole = drawShape (key.shape, area, moved, -key.spread);
        StackBlur::apply (hole, blur);
        invert (hole);
        // The limit is the shape at its own place, without offset or spread. A hole value of 200
        // has become 55 by now and stays 55 where the shape is 255.
        multiply (hole, drawShape (key.shape, area, atPixels, 0), false);
        mask.image = std::move (hole);
    }
    else
    {
        auto shadow = drawShape (key.shape, area, moved, key.spread);
        StackBlur::apply (shadow, blur);
        // The cut follows the blur, so its edge stays sharp. Full coverage multiplies by 0, and an
        // edge pixel of 128 keeps 127/255 of the shadow.
        multiply (shadow, drawShape (key.shape, area, atPixels, 0), true);
        mask.image = std::move (shadow);
    }

    return mask;
}

ShadowRenderer::Mask ShadowRenderer::makeTextMask (const CacheKey& key) const
{
    using namespace shadowRendererHelpers;

    Mask mask;
    mask.valid = true;

    const auto s = key.scale;
    const auto blur = getBlurRadius (key.radius, s);
    const juce::Point<float> offset ((float) key.offset.x * s, (float) key.offset.y * s);
    // The whole layout area is covered, not just the glyphs, and the spread plays no part for
    // text.
    const auto area = enclosing ((key.area.transformedBy (juce::AffineTransform::scale (s)) + offset)
                                     .expanded ((float) blur + 2.0f));

    if (area.getWidth() > 16384 || area.getHeight() > 16384 || area.isEmpty())
        return mask;

    mask.origin = area.getPosition();
    auto image = makeMaskImage (area);

    {
        juce::Graphics g (image);
        // The text is laid out in logical units and only then scaled, so the font and area apply
        // just as they were passed to renderText().
        g.addTransform (juce::AffineTransform::scale (s).translated (offset.x - (float) area.getX(), offset.y - (float) area.getY()));
        g.setColour (juce::Colours::white);
        g.setFont (key.font);
        g.drawText (key.text, key.area, juce::Justification (key.justification), true);
    }

    StackBlur::apply (image, blur);
    mask.image = std::move (image);
    return mask;
}

} // namespace kobu::simple_css
