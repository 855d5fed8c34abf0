/*
 * Blends, blurs and recolours images by reading and writing their premultiplied ARGB bytes in
 * place. A blend mode travels as an index: a name is looked up in one table, and the per-channel
 * function switches on the same index for each pixel of the overlapping area. The colour effects
 * hand a small function to a shared pixel walker, while sharpening and softening hand a kernel to
 * a walker that reads from a copy. The blur and the vignette open the pixels themselves. Nothing
 * is kept between calls except the constant name table.
 */
#include "scripting/graphics/ImageEffects.h"

#include <cmath>
#include <vector>

namespace kobu::ImageEffects
{

const juce::Array<juce::Identifier>& getBlendModeNames()
{
    // The position in this list is the mode index that blendChannel() switches on, so the two must
    // change together: a name inserted in the middle would shift each mode after it. The static is
    // built at the first call and lives on, which keeps the returned reference valid.
    static const juce::Array<juce::Identifier> names {
        "Normal", "Lighten", "Darken", "Multiply", "Average", "Add", "Subtract", "Difference",
        "Negation", "Screen", "Exclusion", "Overlay", "SoftLight", "HardLight", "ColorDodge",
        "ColorBurn", "LinearDodge", "LinearBurn", "LinearLight", "VividLight", "PinLight",
        "HardMix", "Reflect", "Glow", "Phoenix"
    };

    return names;
}

// An unknown name gives -1, which blendChannel() sends to its default case, so it blends like
// "Normal".
int getBlendModeIndex (const juce::Identifier& name)
{
    return getBlendModeNames().indexOf (name);
}

namespace
{
    int clampByte (int v) noexcept          { return juce::jlimit (0, 255, v); }

    int lighten (int a, int b) noexcept     { return b > a ? b : a; }
    int darken (int a, int b) noexcept      { return b > a ? a : b; }
    int add (int a, int b) noexcept         { return juce::jmin (255, a + b); }
    // The sum less 255, stopped at 0: 200 and 100 give 45, while 100 and 100 give 0.
    int subtract (int a, int b) noexcept    { return a + b < 255 ? 0 : a + b - 255; }

    // The lower colour b picks the half: dark values multiply, light ones screen. With a = 100, b
    // = 64 gives 12800 / 255 = 50, and b = 200 gives 255 - 17050 / 255 = 189.
    int overlay (int a, int b) noexcept
    {
        return b < 128 ? (2 * a * b) / 255 : 255 - (2 * (255 - a) * (255 - b)) / 255;
    }

    int colorDodge (int a, int b) noexcept
    {
        // The test for 255 comes first because the divisor would be zero there. Otherwise a is
        // scaled up as b rises: a = 60, b = 127 gives 15360 / 128 = 120.
        return b == 255 ? b : juce::jmin (255, (a << 8) / (255 - b));
    }

    int colorBurn (int a, int b) noexcept
    {
        // Here b = 0 would divide by zero, so it returns early. For a = 200, b = 128 the result is
        // 255 - 14080 / 128 = 145; a small b drives the term below zero, which the limit catches.
        return b == 0 ? b : juce::jmax (0, 255 - ((255 - a) << 8) / b);
    }

    int vividLight (int a, int b) noexcept
    {
        // Each half of b is stretched to the even values 0 ... 254 before it is passed on, so b =
        // 127 burns with 254 and b = 128 dodges with 0, which leaves a nearly unchanged.
        return b < 128 ? colorBurn (a, 2 * b) : colorDodge (a, 2 * (b - 128));
    }

    int reflect (int a, int b) noexcept
    {
        // The square of a grows against what b leaves free: a = 100, b = 155 gives 10000 / 100 =
        // 100. As b = 255 leaves a zero divisor, it is answered first.
        return b == 255 ? b : juce::jmin (255, a * a / (255 - b));
    }
}

int blendChannel (int modeIndex, int a, int b) noexcept
{
    // The case numbers are positions in getBlendModeNames(). The arithmetic is on ints, since
    // products such as 2 x 255 x 255 do not fit a byte, and the divisions drop the fraction.
    switch (modeIndex)
    {
        case 0:  return a;                                                          // Normal
        case 1:  return lighten (a, b);
        case 2:  return darken (a, b);
        case 3:  return (a * b) / 255;                                              // Multiply
        case 4:  return (a + b) / 2;                                                // Average
        case 5:  return add (a, b);
        case 6:  return subtract (a, b);
        case 7:  return std::abs (a - b);                                           // Difference
        case 8:  return 255 - std::abs (255 - a - b);                               // Negation
        case 9:  return 255 - (((255 - a) * (255 - b)) >> 8);                       // Screen
        case 10: return a + b - (2 * a * b) / 255;                                  // Exclusion
        case 11: return overlay (a, b);
        // The top colour is first squeezed into 64 ... 191, which keeps the effect mild at both
        // ends. With a = b = 100 it becomes 114, and 228 x 100 / 255 gives 89.
        case 12: return b < 128 ? (2 * ((a >> 1) + 64)) * b / 255                   // SoftLight
                                : 255 - (2 * (255 - ((a >> 1) + 64)) * (255 - b)) / 255;
        // Overlay with the arguments swapped, so the top colour now decides between multiplying
        // and screening.
        case 13: return overlay (b, a);                                             // HardLight
        case 14: return colorDodge (a, b);
        case 15: return colorBurn (a, b);
        case 16: return add (a, b);                                                 // LinearDodge
        case 17: return subtract (a, b);                                            // LinearBurn
        // The lower colour is stretched as in vividLight(): a = 200 with b = 64 gives subtract
        // (200, 128) = 73, and with b = 192 add (200, 128) stops at 255.
        case 18: return b < 128 ? subtract (a, 2 * b) : add (a, 2 * (b - 128));     // LinearLight
        case 19: return vividLight (a, b);
        case 20: return b < 128 ? darken (a, 2 * b) : lighten (a, 2 * (b - 128));   // PinLight
        case 21: return vividLight (a, b) < 128 ? 0 : 255;                          // HardMix
        case 22: return reflect (a, b);
        case 23: return reflect (b, a);                                             // Glow
        // Equal to 255 minus the distance between the two, so it needs no limiting.
        case 24: return juce::jmin (a, b) - juce::jmax (a, b) + 255;                // Phoenix
        default: return a;
    }
}

void applyBlend (juce::Image& dst, const juce::Image& src, int modeIndex, float alpha, juce::Point<int> position)
{
    if (! dst.isValid() || ! src.isValid() || dst.getFormat() != juce::Image::ARGB || src.getFormat() != juce::Image::ARGB)
        return;

    // Only the overlap is opened, so a position that is negative or beyond dst cannot lead outside
    // either image. A 50 x 50 src at (-10, 5) on a 100 x 100 dst gives the area (0, 5, 40, 50).
    const auto area = dst.getBounds().getIntersection (src.getBounds() + position);

    if (area.isEmpty())
        return;

    const juce::Image::BitmapData d (dst, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Image::BitmapData::readWrite);
    // The same area in src's own coordinates; in that example reading starts at (10, 0). From here
    // on one x and y address matching pixels in both.
    const juce::Image::BitmapData s (src, area.getX() - position.x, area.getY() - position.y,
                                     area.getWidth(), area.getHeight());

    // The division by 255 is folded in, so that multiplying by a src alpha byte gives a weight of
    // 0 ... 1: byte 128 at alpha 0.5 gives about 0.25.
    const auto weightScale = juce::jlimit (0.0f, 1.0f, alpha) / 255.0f;

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto* sp = reinterpret_cast<const juce::PixelARGB*> (s.getPixelPointer (x, y));
            auto* dp = reinterpret_cast<juce::PixelARGB*> (d.getPixelPointer (x, y));

            const auto weight = (float) sp->getAlpha() * weightScale;

            // A pixel without weight is left out entirely, so its bytes are not put through the
            // rounding below.
            if (weight <= 0.0f)
                continue;

            if (dp->getAlpha() < 255)
            {
                // Over a backdrop that is not opaque the blend counts only as far as the backdrop
                // covers the pixel; where it is clear the picture itself shows (the usual rule of
                // separable blend modes). Colours are premultiplied in the image.
                const auto backdropAlpha = (float) dp->getAlpha() / 255.0f;
                // Copies, because unpremultiply() changes the pixel it is called on and dst is
                // still needed as stored.
                auto srcPixel = *sp;
                srcPixel.unpremultiply();
                auto dstPixel = *dp;
                dstPixel.unpremultiply();

                // The result is already multiplied by its coverage, which is the form setARGB()
                // stores. Over a clear backdrop it shrinks to weight x sc, whatever the mode.
                auto channel = [&] (int sc, int dc)
                {
                    const auto blended = (float) clampByte (blendChannel (modeIndex, sc, dc));
                    const auto source = (1.0f - backdropAlpha) * (float) sc + backdropAlpha * blended;
                    return weight * source + backdropAlpha * (1.0f - weight) * (float) dc;
                };

                // The coverage of one layer over another: a weight of 0.5 over a backdrop of 0.5
                // gives 0.75, stored as 191.
                const auto outAlpha = weight + backdropAlpha * (1.0f - weight);
                auto toByte = [] (float v) { return (juce::uint8) clampByte (juce::roundToInt (v)); };

                dp->setARGB (toByte (outAlpha * 255.0f),
                             toByte (channel (srcPixel.getRed(), dstPixel.getRed())),
                             toByte (channel (srcPixel.getGreen(), dstPixel.getGreen())),
                             toByte (channel (srcPixel.getBlue(), dstPixel.getBlue())));
                continue;
            }

            // For an opaque backdrop a straight step from the old value towards the blended one is
            // enough: dc = 100, f = 200 and a weight of 0.25 give 125.
            auto mix = [&] (int sc, int dc)
            {
                const auto f = clampByte (blendChannel (modeIndex, sc, dc));
                return (juce::uint8) clampByte (juce::roundToInt ((float) dc + (float) (f - dc) * weight));
            };

            dp->setARGB (dp->getAlpha(),
                         mix (sp->getRed(), dp->getRed()),
                         mix (sp->getGreen(), dp->getGreen()),
                         mix (sp->getBlue(), dp->getBlue()));
        }
    }
}

//==============================================================================
namespace
{
    /** One line of the stack blur: n values of one channel, read and written with a stride. */
    void stackBlurLine (juce::uint8* data, int n, int stride, int radius, std::vector<int>& stack, std::vector<int>& line)
    {
        // The window spans the radius on both sides of the centre, with weights that rise to
        // radius + 1 in the middle. For radius 2 they are 1, 2, 3, 2, 1, whose sum is 9 = 3 x 3,
        // hence the square.
        const int div = 2 * radius + 1;
        const int divSum = (radius + 1) * (radius + 1);

        stack.assign ((size_t) div, 0);
        line.resize ((size_t) n);

        // The window reads from this copy, so it sees the unblurred values while the results
        // overwrite the data. The caller lends both vectors so that their memory is reused from
        // line to line.
        for (int i = 0; i < n; ++i)
            line[(size_t) i] = data[i * stride];

        // Beyond the ends of the line the first or last value repeats, so edges do not darken.
        // This needs n to be at least 1.
        auto at = [&] (int i) { return line[(size_t) juce::jlimit (0, n - 1, i)]; };

        // The running totals make the cost per pixel independent of the radius: sum holds the
        // weighted window, sumOut the plain values from the left end to the centre, and sumIn
        // those right of the centre.
        int sum = 0, sumIn = 0, sumOut = 0;

        for (int i = -radius; i <= radius; ++i)
        {
            const int p = at (i);
            stack[(size_t) (i + radius)] = p;
            sum += p * (radius + 1 - std::abs (i));

            if (i > 0)
                sumIn += p;
            else
                sumOut += p;
        }

        // The stack is a ring, and this is the slot of the window's centre.
        int stackPointer = radius;

        for (int x = 0; x < n; ++x)
        {
            // The largest sum is 255 x divSum, about 16.6 million at radius 254, so it fits an int
            // and the quotient fits a byte.
            data[x * stride] = (juce::uint8) (sum / divSum);

            // Moving one step right lowers the weight of each value up to the centre by one, which
            // a single subtraction of sumOut does. The oldest value had weight 1 and so leaves the
            // sum here; it must still be part of sumOut at this point.
            sum -= sumOut;

            const int oldest = (stackPointer - radius + div) % div;
            sumOut -= stack[(size_t) oldest];

            // The entering value takes the freed slot. It joins sumIn before sumIn is added, so it
            // starts with weight 1 and the others on the right gain one.
            const int p = at (x + radius + 1);
            stack[(size_t) oldest] = p;
            sumIn += p;
            sum += sumIn;

            // The next slot becomes the centre and its value changes sides. On a flat line of
            // value v with radius 2, sum goes 9v, 6v, 9v, while sumOut is back at 3v and sumIn at
            // 2v.
            stackPointer = (stackPointer + 1) % div;
            const int centre = stack[(size_t) stackPointer];
            sumOut += centre;
            sumIn -= centre;
        }
    }

    bool isEditable (const juce::Image& image) noexcept
    {
        return image.isValid() && image.getFormat() == juce::Image::ARGB;
    }

    // Calls f with a reference to each stored pixel, so f must write its result back through it in
    // premultiplied form.
    template <typename Function>
    void forEachPixel (juce::Image& image, Function&& f)
    {
        if (! isEditable (image))
            return;

        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
                f (*reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y)));
    }
}

void applyStackBlur (juce::Image& image, int radius)
{
    if (! isEditable (image))
        return;

    // A radius of 0 or less still blurs, with radius 2; a caller who wants no blur has to leave
    // out the call.
    radius = juce::jlimit (2, 254, radius);

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    std::vector<int> stack, line;

    // Alpha is blurred like the colours. As each colour byte starts no larger than its alpha and
    // both get the same weights and division, that order survives and the pixels stay validly
    // premultiplied.
    for (int c = 0; c < 4; ++c)
    {
        for (int y = 0; y < data.height; ++y)
            stackBlurLine (data.getLinePointer (y) + c, data.width, data.pixelStride, radius, stack, line);

        // The columns run over the result of the rows, which makes the blur two-dimensional;
        // stepping by the line stride lets the same routine walk downwards.
        for (int x = 0; x < data.width; ++x)
            stackBlurLine (data.getPixelPointer (x, 0) + c, data.height, data.lineStride, radius, stack, line);
    }
}

void desaturate (juce::Image::BitmapData& pixels)
{
    if (pixels.pixelFormat != juce::Image::ARGB)
        return;

    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            auto* p = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            // Dividing first keeps the sum within a byte but loses remainders: a grey of 100
            // becomes 33 + 33 + 33 = 99, while 255 stays 255. The sum cannot exceed the alpha
            // either.
            const auto v = (juce::uint8) (p->getBlue() / 3 + p->getGreen() / 3 + p->getRed() / 3);
            p->setARGB (p->getAlpha(), v, v, v);
        }
    }
}

void applyHueSaturationLightness (juce::Image& image, float hue, float saturation, float lightness)
{
    // Only the part above 100 is tripled, so the curve has no jump at 100: 150 becomes 250, a
    // factor of 2.5.
    if (saturation > 100.0f)
        saturation = (saturation - 100.0f) * 3.0f + 100.0f;

    const auto hueShift = hue / 360.0f;
    const auto satFactor = juce::jmax (0.0f, saturation / 100.0f);
    const auto light = juce::jlimit (-100.0f, 100.0f, lightness) / 100.0f;

    forEachPixel (image, [&] (juce::PixelARGB& p)
    {
        const auto a = p.getAlpha();

        if (a == 0)
            return;

        auto c = juce::Colour (p.getRed(), p.getGreen(), p.getBlue());

        // Skipped when neither value changes anything, which spares the bytes the rounding of a
        // trip through HSL.
        if (hueShift != 0.0f || satFactor != 1.0f)
        {
            auto h = c.getHue() + hueShift;
            // Wraps the hue into one turn in both directions: 1.15 becomes 0.15 and -0.2 becomes
            // 0.8.
            h -= std::floor (h);
            c = juce::Colour::fromHSL (h, juce::jlimit (0.0f, 1.0f, c.getSaturationHSL() * satFactor), c.getLightness(), 1.0f);
        }

        // In a premultiplied pixel white is the alpha value, not 255, so lightening heads for a.
        // With a = 200 and a byte of 100, a lightness of 50 gives 150 and -50 gives 50.
        auto channel = [&] (juce::uint8 v)
        {
            auto f = (float) v;

            if (light > 0.0f)
                f += ((float) a - f) * light;
            else if (light < 0.0f)
                f *= 1.0f + light;

            // The HSL step can raise a channel above the alpha, so the limit is a rather than 255.
            return (juce::uint8) juce::jlimit (0, (int) a, juce::roundToInt (f));
        };

        p.setARGB (a, channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()));
    });
}

void applyGamma (juce::Image& image, float gamma)
{
    juce::uint8 table[256];

    // A byte has only 256 values, so the power is worked out once for each instead of three times
    // per pixel. A gamma of 2 maps 128 to 64.
    for (int i = 0; i < 256; ++i)
        table[i] = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (255.0 * std::pow (i / 255.0, (double) gamma)));

    forEachPixel (image, [&] (juce::PixelARGB& p)
    {
        p.setARGB (p.getAlpha(), table[p.getRed()], table[p.getGreen()], table[p.getBlue()]);
    });
}

void applyGradientMap (juce::Image& image, const juce::ColourGradient& gradient)
{
    juce::PixelARGB lookup[256];

    // The gradient is sampled once per possible luminance, with 0 at its start and 255 at its end,
    // so no pixel has to search the colour stops.
    for (int i = 0; i < 256; ++i)
        lookup[i] = gradient.getColourAtPosition (i / 255.0).getPixelARGB();

    forEachPixel (image, [&] (juce::PixelARGB& p)
    {
        // A weighted sum of the stored bytes, each term rounded by itself: 100, 100, 100 gives 30
        // + 59 + 11 = 100.
        const auto lum = (juce::roundToInt (0.3 * p.getRed()) + juce::roundToInt (0.59 * p.getGreen())
                          + juce::roundToInt (0.11 * p.getBlue())) * 256 / 256;
        const auto c = lookup[juce::jlimit (0, 255, lum)];
        const auto a = p.getAlpha();
        // The pixel's own alpha replaces that of the table entry, and the colour is then
        // multiplied by it, since p is stored premultiplied.
        juce::PixelARGB mapped (a, c.getRed(), c.getGreen(), c.getBlue());
        mapped.premultiply();
        p = mapped;
    });
}

namespace
{
    // The kernel gets the centre, left, right, upper and lower value of one channel and must
    // return an int, because jlimit() takes three arguments of one type.
    template <typename Kernel>
    void applyKernel (juce::Image& image, Kernel&& kernel)
    {
        if (! isEditable (image))
            return;

        // The neighbours must be read as they were: without the copy, the left and upper ones
        // would already hold results.
        const auto copy = image.createCopy();
        const juce::Image::BitmapData src (copy, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData dst (image, juce::Image::BitmapData::readWrite);

        // Coordinates outside the image are moved to the nearest edge pixel, so borders need no
        // separate loop.
        auto px = [&] (int x, int y)
        {
            return *reinterpret_cast<const juce::PixelARGB*> (src.getPixelPointer (juce::jlimit (0, src.width - 1, x),
                                                                                  juce::jlimit (0, src.height - 1, y)));
        };

        for (int y = 0; y < dst.height; ++y)
        {
            for (int x = 0; x < dst.width; ++x)
            {
                const auto c = px (x, y), l = px (x - 1, y), r = px (x + 1, y), u = px (x, y - 1), d = px (x, y + 1);
                auto* out = reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (x, y));

                // A kernel may return less than zero or more than the alpha; the limits keep the
                // byte valid for the centre's alpha, which is itself not filtered.
                auto channel = [&] (auto get) { return (juce::uint8) juce::jlimit (0, (int) c.getAlpha(), kernel (get (c), get (l), get (r), get (u), get (d))); };

                out->setARGB (c.getAlpha(),
                              channel ([] (const juce::PixelARGB& p) { return (int) p.getRed(); }),
                              channel ([] (const juce::PixelARGB& p) { return (int) p.getGreen(); }),
                              channel ([] (const juce::PixelARGB& p) { return (int) p.getBlue(); }));
            }
        }
    }
}

void applySharpen (juce::Image& image)
{
    // The weights add up to 1, so flat areas stay as they are (500 - 400 = 100). If one neighbour
    // is 60 instead of 100, the centre rises to 140.
    applyKernel (image, [] (int c, int l, int r, int u, int d) { return 5 * c - l - r - u - d; });
}

void applySoften (juce::Image& image)
{
    // The centre counts as much as its four neighbours together and the diagonal ones do not
    // count: 200 among neighbours of 100 gives 1200 / 8 = 150.
    applyKernel (image, [] (int c, int l, int r, int u, int d) { return (4 * c + l + r + u + d) / 8; });
}

void applySepia (juce::Image& image)
{
    forEachPixel (image, [] (juce::PixelARGB& p)
    {
        const auto r = (float) p.getRed(), g = (float) p.getGreen(), b = (float) p.getBlue();
        // Limited to the alpha as well, so that the pixel stays a valid premultiplied one.
        const auto a = (int) p.getAlpha();
        // The first two rows of factors add up to more than 1, so bright pixels overshoot: opaque
        // white gives about 344 in red and is cut to 255. No lower limit is needed, as no term is
        // negative.
        auto limit = [a] (float v) { return (juce::uint8) juce::jmin (a, (int) v); };

        p.setARGB (p.getAlpha(),
                   limit (0.393f * r + 0.769f * g + 0.189f * b),
                   limit (0.349f * r + 0.686f * g + 0.168f * b),
                   limit (0.272f * r + 0.534f * g + 0.131f * b));
    });
}

void applyVignette (juce::Image& image, float amount, float radius, float falloff)
{
    // Checked before the limits below, because a NaN compares false with both bounds and would
    // pass through jlimit().
    if (! (std::isfinite (amount) && std::isfinite (radius) && std::isfinite (falloff)) || ! isEditable (image))
        return;

    amount = juce::jlimit (0.0f, 1.0f, amount);
    radius = juce::jlimit (0.0f, 1.0f, radius);
    falloff = juce::jlimit (0.0f, 1.0f, falloff);

    if (amount == 0.0f)
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto cx = (float) data.width * 0.5f, cy = (float) data.height * 0.5f;
    const auto halfDiagonal = juce::jmax (0.5f, std::hypot (cx, cy));

    for (int y = 0; y < data.height; ++y)
    {
        for (int x = 0; x < data.width; ++x)
        {
            // Measured from the middle of the pixel, hence the 0.5, which makes the result
            // symmetrical for even and odd sizes.
            const auto d = std::hypot ((float) x + 0.5f - cx, (float) y + 0.5f - cy) / halfDiagonal;

            if (d <= radius)
                continue;

            // A fall-off of 0 would divide by zero, so it goes straight to the full effect. With
            // radius 0.5 and fall-off 0.4, a distance of 0.6 gives t = 0.25.
            auto t = falloff > 0.0f ? juce::jmin (1.0f, (d - radius) / falloff) : 1.0f;
            // Eases in and out, with no visible edge where the darkening begins or ends: 0.25
            // becomes about 0.16, 0.5 stays 0.5.
            t = t * t * (3.0f - 2.0f * t);
            const auto keep = 1.0f - amount * t;

            // Premultiplied: scaling the colour bytes keeps them below the alpha.
            auto& p = *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            auto scaled = [keep] (juce::uint8 c) { return (juce::uint8) juce::roundToInt ((float) c * keep); };
            p.setARGB (p.getAlpha(), scaled (p.getRed()), scaled (p.getGreen()), scaled (p.getBlue()));
        }
    }
}

} // namespace kobu::ImageEffects
