/*
 * Blurs an image in place, running one line filter over the rows and then over the columns of each
 * channel. The caller's radius is capped first, and a byte step (pixelStride along a row,
 * lineStride down a column) lets the same loop serve both directions. The columns read what the
 * rows wrote, and all lines share one scratch buffer.
 */
#include "ui/css/StackBlur.h"

#include <cmath>
#include <vector>

namespace kobu::simple_css
{

int StackBlur::radiusForStandardDeviation (double sigma) noexcept
{
    // The negated test also catches NaN, which sigma <= 0.0 would let through.
    if (! (sigma > 0.0))
        return 0;

    // Sigma 2 gives 4.899 - 1 = 3.899, so radius 4.
    return juce::jlimit (0, maxRadius, (int) std::lround (sigma * std::sqrt (6.0) - 1.0));
}

void StackBlur::blurLine (juce::uint8* start, int length, int step, int radius, juce::uint8* scratch) noexcept
{
    // sum is the weighted sum around x; leaving holds the values that lose weight when the
    // window moves one pixel on (x - r ... x), arriving those that gain (x + 1 ... x + r + 1).
    const auto r = radius;
    // The weights add up to this: for r = 2, 1 + 2 + 3 + 2 + 1 = 9.
    const auto divisor = (juce::uint32) ((r + 1) * (r + 1));

    auto value = [start, length, step] (int x) -> juce::uint32
    {
        return (x >= 0 && x < length) ? start[(size_t) x * (size_t) step] : 0u;
    };

    juce::uint32 sum = 0, leaving = 0, arriving = 0;

    for (int d = -r; d <= r; ++d)
        sum += (juce::uint32) (r + 1 - std::abs (d)) * value (d);

    for (int d = -r; d <= 0; ++d)
        leaving += value (d);

    for (int d = 1; d <= r + 1; ++d)
        arriving += value (d);

    for (int x = 0; x < length; ++x)
    {
        scratch[x] = (juce::uint8) ((sum + divisor / 2) / divisor);

        // Must come before the two updates below, as it needs the sums for the old x.
        sum = sum - leaving + arriving;

        const auto next = value (x + 1);
        leaving = leaving - value (x - r) + next;
        arriving = arriving - next + value (x + r + 2);
    }

    // Written back only now, because the window still reads original values behind x.
    for (int x = 0; x < length; ++x)
        start[(size_t) x * (size_t) step] = scratch[x];
}

void StackBlur::apply (juce::Image& image, int radius)
{
    radius = juce::jmin (radius, maxRadius);

    if (radius < 1 || ! image.isValid())
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto w = data.width, h = data.height;
    std::vector<juce::uint8> scratch ((size_t) juce::jmax (w, h));

    for (int channel = 0; channel < data.pixelStride; ++channel)
    {
        for (int y = 0; y < h; ++y)
            blurLine (data.getLinePointer (y) + channel, w, data.pixelStride, radius, scratch.data());

        for (int x = 0; x < w; ++x)
            blurLine (data.getPixelPointer (x, 0) + channel, h, data.lineStride, radius, scratch.data());
    }
}

} // namespace kobu::simple_css
