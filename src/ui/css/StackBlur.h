#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kobu::simple_css
{

/** A fast approximation of a Gaussian blur for masks: every row and then every column is
    convolved with a triangular kernel of the given radius (weights 1, 2, ... r + 1, ... 2, 1),
    kept as running sums so that the cost per pixel does not grow with the radius.

    Pixels outside the image count as 0, so a mask drawn with a free border of the radius
    fades out evenly. Two passes of the triangle give a curve close to a Gaussian whose
    standard deviation is about (r + 1) / sqrt (6); radiusForStandardDeviation() goes the
    other way.

    Used by the CSS shadows; any single-channel or ARGB image can be blurred (all channels of
    an ARGB image are blurred alike).
*/
class StackBlur
{
public:
    /** Blurs the image in place; a radius below 1 or an invalid image leaves it unchanged. */
    static void apply (juce::Image& image, int radius);

    /** The radius whose kernel has (about) the given standard deviation; 0 for none. */
    static int radiusForStandardDeviation (double sigma) noexcept;

    /** Blurs one line of values (every step-th byte from the start) in place. scratch must
        hold at least the line's length.
    */
    static void blurLine (juce::uint8* start, int length, int step, int radius, juce::uint8* scratch) noexcept;

    /** The largest radius applied; larger ones are limited to it (the sums stay in 32 bits). */
    static constexpr int maxRadius = 254;
};

} // namespace kobu::simple_css
