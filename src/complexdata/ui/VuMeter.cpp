/*
 * Turns incoming levels into bars. setPeak() or setLevels() stores them in left and right, paint()
 * scales them to proportions and hands them to the look-and-feel's methods or the built-in ones.
 * The unit of the stored values depends on type: linear for a single meter, decibels for a
 * two-level one, so changing type leaves values behind that are read in the other unit.
 */
#include "complexdata/ui/VuMeter.h"

#include <cmath>

namespace kobu
{

VuMeter::VuMeter (int meterType)
    : type (meterType)
{
    // JUCE doesn't paint what lies behind an opaque component, so the background has to cover it
    // all: a translucent backgroundColour would break that promise.
    setOpaque (true);
}

VuMeter::~VuMeter() = default;

float VuMeter::toDecibels (float v) const noexcept
{
    // A linear input is mapped as it is (a level below -100 still falls by 3 dB a call); a
    // gain is limited below at -100 dB.
    if (linearStereoInput)
        return std::isnan (v) ? -100.0f : 100.0f * v - 100.0f;

    // The test keeps zero and negative gains away from the logarithm; NaN fails it too and ends at
    // -100. A gain of 1 gives 0 dB, 0.5 about -6 dB. With linear input, 0.5 would give -50.
    const float d = v > 0.0f ? 20.0f * std::log10 (v) : -100.0f;
    return std::isnan (d) ? -100.0f : juce::jmax (-100.0f, d);
}

void VuMeter::setPeak (float first, float second)
{
    if (! isTwoLevel())
    {
        const float level = juce::jmax (first, 0.0f);

        if (first != left)
        {
            left = level;
            repaint();
        }

        return;
    }

    // A rise is taken at once, a fall in steps: at -6 dB, silence (-100) gives max (-100, -9) =
    // -9. From 0 dB it takes 34 calls of silence to come down to -100.
    left = juce::jmax (toDecibels (first), left - 3.0f);
    right = juce::jmax (toDecibels (second), right - 3.0f);
    repaint();
}

void VuMeter::setLevels (float first, float second)
{
    left = first;
    right = second;
    repaint();
}

void VuMeter::paint (juce::Graphics& g)
{
    // Looked up on each paint, so a look-and-feel set later takes effect without further setup.
    auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());

    if (methods == nullptr)
        methods = &defaultMethods;

    if (type == SingleLevel || type == SingleLevelVertical)
        methods->drawVuMeter (juce::jlimit (0.0f, 1.0f, left), g, *this, type);
    else if (isTwoLevel())
        methods->drawStereoMeter (juce::jmin (1.0f, (left + 100.0f) / 100.0f),
                                  juce::jmin (1.0f, (right + 100.0f) / 100.0f), g, *this, type);
}

juce::Rectangle<float> VuMeter::getSingleBar (int type, float value, int width, int height, bool reversed)
{
    const float w = (float) width;
    const float h = (float) height;
    value = juce::jlimit (0.0f, 1.0f, value);

    if (type == SingleLevelVertical)
    {
        // Cut to whole pixels and measured up from the bottom: in a meter 200 high, 0.5 gives a
        // bar 100 high that starts at y 100.
        const float barHeight = (float) (int) (value * h);
        return { 2.0f, h - barHeight, (float) (int) (w - 4.0f), barHeight };
    }

    if (type == SingleLevel)
    {
        // Full scale is the width less 2 pixels a side. At a width of 104, 0.25 gives a bar of 25
        // that starts at x 2, or at x 77 when reversed, so that it ends 2 pixels before the right
        // edge.
        const float bw = (w - 4.0f) * value;
        return { reversed ? w - bw - 2.0f : 2.0f, 2.0f, bw, h - 4.0f };
    }

    return {};
}

//==============================================================================
namespace
{
    void drawMeterBackground (juce::Graphics& g, VuMeter& meter)
    {
        g.setColour (meter.backgroundColour);
        g.fillRect (g.getClipBounds());
        g.setColour (meter.outlineColour);
        g.drawRect (meter.getLocalBounds().toFloat(), 1.0f);
    }

    juce::Colour withAlphaScaled (juce::Colour c, float factor)
    {
        // Limited to 255 because the cast to 8 bits would otherwise wrap round: 256 would become
        // 0.
        return c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) c.getAlpha() * factor)));
    }
} // namespace

void VuMeter::LookAndFeelMethods::drawVuMeter (float value, juce::Graphics& g, VuMeter& meter, int meterType)
{
    drawMeterBackground (g, meter);

    const float h = (float) meter.getHeight();
    const auto bar = getSingleBar (meterType, value, meter.getWidth(), meter.getHeight(), meter.reversed);

    if (meterType == SingleLevelVertical)
    {
        // A bar of a meter of 16 pixels and more glows.
        if (meter.getWidth() >= 16)
            juce::DropShadow (juce::Colour (0x33ffffff), 5, {}).drawForRectangle (g, bar.toNearestInt());

        // The gradient spans the meter's height, not the bar's, so the colour at a given height
        // stays the same while the level moves.
        g.setGradientFill (juce::ColourGradient (meter.ledColour, 0.0f, 0.0f, withAlphaScaled (meter.ledColour, 0.5f), 0.0f, h, false));
        g.fillRect (bar);
    }
    else if (meterType == SingleLevel)
    {
        g.setGradientFill (juce::ColourGradient (withAlphaScaled (meter.ledColour, 0.5f), 0.0f, 0.0f,
                                                 withAlphaScaled (meter.ledColour, 0.2f), 0.0f, h, false));
        g.fillRect (bar);
    }
}

void VuMeter::LookAndFeelMethods::drawStereoMeter (float l, float r, juce::Graphics& g, VuMeter& meter, int meterType)
{
    drawMeterBackground (g, meter);

    const float w = (float) meter.getWidth();
    const float h = (float) meter.getHeight();
    const auto led = meter.ledColour;

    // The dim tracks are drawn at full length first and the lit segments over them. withAlpha()
    // replaces the LED colour's own alpha, so the two-level meter shows even with a transparent
    // LED colour, unlike the single bars, which scale that alpha.
    g.setGradientFill (juce::ColourGradient (led.withAlpha ((juce::uint8) 0x33), 0.0f, 0.0f, led.withAlpha ((juce::uint8) 0x0d), 0.0f, h, false));

    if (meterType == StereoHorizontal)
    {
        // Each track stops a pixel short of the middle: at a height of 20 they cover 2 ... 9 and
        // 11 ... 18.
        g.fillRect (2.0f, 2.0f, w - 4.0f, h / 2.0f - 3.0f);
        g.fillRect (2.0f, h / 2.0f + 1.0f, w - 4.0f, h / 2.0f - 3.0f);
    }
    else
    {
        g.fillRect (2.0f, 2.0f, w / 2.0f - 3.0f, h - 4.0f);
        g.fillRect (w / 2.0f + 1.0f, 2.0f, w / 2.0f - 3.0f, h - 4.0f);
    }

    g.setGradientFill (juce::ColourGradient (led.withAlpha (1.0f).withMultipliedBrightness (1.4f), 0.0f, 0.0f,
                                             led.withAlpha (1.0f).withMultipliedBrightness (0.7f), 0.0f, h, false));

    if (meterType == StereoHorizontal)
    {
        const float lw = juce::jmin (l * w, w);
        const float rw = juce::jmin (r * w, w);

        // One line every 3 pixels, up to but not at the level: a width of 100 at 0.5 gives lines
        // at 3, 6 ... 48.
        for (float x = 3.0f; x < lw; x += 3.0f)
            g.drawLine (x, 2.0f, x, h / 2.0f - 1.0f, 1.0f);

        for (float x = 3.0f; x < rw; x += 3.0f)
            g.drawLine (x, h / 2.0f + 1.0f, x, h - 2.0f, 1.0f);
    }
    else
    {
        // The y of the level, as segments are stacked from the bottom up: a height of 100 at 0.25
        // gives 75, and lines at 96, 93 ... 78.
        const float lh = juce::jmin (h - l * h, h);
        const float rh = juce::jmin (h - r * h, h);

        for (float y = h - 4.0f; y > lh; y -= 3.0f)
            g.drawLine (2.0f, y, w / 2.0f - 1.0f, y, 1.0f);

        for (float y = h - 4.0f; y > rh; y -= 3.0f)
            g.drawLine (w / 2.0f + 1.0f, y, w - 2.0f, y, 1.0f);
    }
}

} // namespace kobu
