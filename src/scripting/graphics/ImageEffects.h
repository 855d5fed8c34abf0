#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kobu
{

/**
    The pixel operations of script layers and image components: the blend modes, the stack
    blur and the colour effects.

    Every operation works in place on an ARGB image (premultiplied, as JUCE stores it) on the
    calling thread, and on the values as stored. Images of another format are left unchanged.
*/
namespace ImageEffects
{

/** The names of the blend modes, in index order ("Normal", "Lighten", ... "Phoenix"). */
const juce::Array<juce::Identifier>& getBlendModeNames();

/** The index of a blend mode name (compared exactly), or -1. */
int getBlendModeIndex (const juce::Identifier& name);

/** The blend function of a mode: a (the colour laid on top) and b (the colour below), each
    0 ... 255, give the blended channel. An index outside the list gives a.
*/
int blendChannel (int modeIndex, int a, int b) noexcept;

/** Blends src onto dst, src's top-left corner at the position: per pixel and channel the
    mode's function of (src, dst) is mixed into dst with the weight src alpha x alpha; where
    dst is opaque its alpha stays as it was. Where dst is not opaque the blend counts only as
    far as dst covers the pixel and src shows through the rest, composited over dst: blended
    into a cleared image, src comes out unchanged in every mode.
*/
void applyBlend (juce::Image& dst, const juce::Image& src, int modeIndex, float alpha, juce::Point<int> position);

/** The stack blur with the radius limited to 2 ... 254. */
void applyStackBlur (juce::Image& image, int radius);

/** Every colour byte becomes blue / 3 + green / 3 + red / 3 (each divided before the sum). */
void desaturate (juce::Image::BitmapData& pixels);

/** Hue in degrees (added), saturation in percent (100 leaves it; above 100 acts three times
    as strongly), lightness in percent (towards white above 0, towards black below).
*/
void applyHueSaturationLightness (juce::Image& image, float hue, float saturation, float lightness);

/** Each colour byte c becomes 255 x (c / 255) ^ gamma. */
void applyGamma (juce::Image& image, float gamma);

/** Each pixel takes the gradient's colour at its luminance, keeping its alpha. */
void applyGradientMap (juce::Image& image, const juce::ColourGradient& gradient);

/** Five times the centre minus its four neighbours, per colour channel. */
void applySharpen (juce::Image& image);

/** A 3 x 3 smoothing kernel. */
void applySoften (juce::Image& image);

/** The sepia matrix, each channel limited to 255. */
void applySepia (juce::Image& image);

/** Darkens the image towards its edges. With d a pixel's distance from the centre as a share
    of half the diagonal (0 at the centre, 1 in the corners), pixels with d up to the radius
    keep their colour; beyond it the darkening rises smoothly over the fall-off's share of the
    diagonal to the amount (0 nothing, 1 black). Amount and radius are limited to 0 ... 1, the
    fall-off to 0 ... 1 (0 gives a hard edge); alpha is kept. Non-finite values change nothing.
*/
void applyVignette (juce::Image& image, float amount, float radius, float falloff);

} // namespace ImageEffects
} // namespace kobu
