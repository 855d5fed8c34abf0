/*
 * Changes a layer's finished pixels and draws noise. Most applyToLayer() methods pass the layer's
 * image or pixel data, with the values stored at construction, to an ImageEffects call. applyMask
 * instead multiplies the pixels itself, using a scratch image from the context, while addNoise
 * draws into a juce::Graphics and getFitTransform() just computes a matrix.
 */
#include "scripting/graphics/ScriptedPostDrawActions.h"

#include "scripting/graphics/ImageEffects.h"

namespace kobu::ScriptedPostDrawActions
{

void guassianBlur::applyToLayer (DrawActions::LayerEffectContext& c)
{
    if (blurAmount > 0)
        ImageEffects::applyStackBlur (c.image, blurAmount);
}

void boxBlur::applyToLayer (DrawActions::LayerEffectContext& c)
{
    if (blurAmount > 0)
        ImageEffects::applyStackBlur (c.image, blurAmount);
}

void desaturate::applyToLayer (DrawActions::LayerEffectContext& c)
{
    ImageEffects::desaturate (c.pixels);
}

void applyHSL::applyToLayer (DrawActions::LayerEffectContext& c)
{
    ImageEffects::applyHueSaturationLightness (c.image, hue, saturation, lightness);
}

void applyGamma::applyToLayer (DrawActions::LayerEffectContext& c)
{
    ImageEffects::applyGamma (c.image, gamma);
}

void applyGradientMap::applyToLayer (DrawActions::LayerEffectContext& c)
{
    ImageEffects::applyGradientMap (c.image, juce::ColourGradient (first, 0.0f, 0.0f, second, 1.0f, 0.0f, false));
}

void applySharpness::applyToLayer (DrawActions::LayerEffectContext& c)
{
    // The sign of delta picks the loop: 3 sharpens three times and the second loop's bound of -3
    // runs nothing, -2 softens twice, and 0 leaves the image alone.
    for (int i = 0; i < delta; ++i)
        ImageEffects::applySharpen (c.image);

    for (int i = 0; i < -delta; ++i)
        ImageEffects::applySoften (c.image);
}

void applySepia::applyToLayer (DrawActions::LayerEffectContext& c)
{
    ImageEffects::applySepia (c.image);
}

void applyVignette::applyToLayer (DrawActions::LayerEffectContext& c)
{
    ImageEffects::applyVignette (c.image, amount, radius, falloff);
}

void applyMask::applyToLayer (DrawActions::LayerEffectContext& c)
{
    auto& entry = c.getNextScratchImage();
    const auto w = c.pixels.width, h = c.pixels.height;

    // Scaled as a copy, so that the stored path stays in unscaled units and a later replay at
    // another scale factor starts from the same shape.
    auto p = path;

    if (c.scaleFactor != 1.0f)
        p.applyTransform (juce::AffineTransform::scale (c.scaleFactor));

    // A scratch image of the right size is reused, but must be emptied first: coverage left from
    // earlier use would let pixels outside the path through.
    if (entry.image.getWidth() == w && entry.image.getHeight() == h)
        entry.image.clear (entry.image.getBounds());
    else
        entry.image = juce::Image (juce::Image::SingleChannel, w, h, true);

    {
        // The scope ends the Graphics before the mask's pixels are read below.
        juce::Graphics g (entry.image);
        g.setColour (juce::Colours::white);
        g.fillPath (p);
    }

    const juce::Image::BitmapData mask (entry.image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            auto m = (float) *mask.getPixelPointer (x, y) / 255.0f;

            if (invert)
                m = 1.0f - m;

            auto* px = c.pixels.getPixelPointer (x, y);

            // All four bytes shrink by the same factor, so alpha fades with the colour. On an
            // antialiased edge, coverage 128 gives m = 0.502 and a byte of 200 becomes 100.
            for (int i = 0; i < 4; ++i)
                px[i] = (juce::uint8) juce::jlimit (0, 255, (int) ((float) px[i] * m));
        }
    }
}

void addNoise::perform (juce::Graphics& g)
{
    auto size = area;

    // The map is made at the scaled size and stretched back over the area: at scale 0.5, an area
    // of 100 x 50 at the origin takes a 50 x 25 map, so each noise pixel covers 2 x 2 units.
    if (noiseScale != 1.0f)
        size = area.toFloat().transformedBy (juce::AffineTransform::scale (noiseScale)).getSmallestIntegerContainer();

    if (size.getWidth() < 1 || size.getHeight() < 1)
        return;

    const auto image = noiseCache->getNoiseMap (size.getWidth(), size.getHeight(), monochromatic);

    const juce::Graphics::ScopedSaveState ss (g);
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    if (noiseScale == 1.0f)
        g.drawImageAt (image, area.getX(), area.getY());
    else
        g.drawImage (image, area.toFloat());
}

// Scales, then shifts so that the corners meet. Bounds from x = 10 with width 20 onto an area from
// x = 100 with width 40 give sx = 2 and a shift of 80: 10 goes to 100 and 30 to 140.
juce::AffineTransform getFitTransform (juce::Rectangle<float> bounds, juce::Rectangle<float> area)
{
    if (! (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f))
        return {};

    const auto sx = area.getWidth() / bounds.getWidth();
    const auto sy = area.getHeight() / bounds.getHeight();

    return juce::AffineTransform (sx, 0.0f, area.getX() - bounds.getX() * sx,
                                  0.0f, sy, area.getY() - bounds.getY() * sy);
}

} // namespace kobu::ScriptedPostDrawActions
