/*
 * Turns the latest copy of a ring of samples into a closed path and paints it over a background.
 * refresh() copies the ring through the base class and passes the first channel to buildCurve(),
 * which stores the path that paint() draws later. The polarity and the range outlive a single
 * build, so what one refresh has seen shapes the scale of the next.
 */
#include "complexdata/ui/ModPlotter.h"

#include "complexdata/ModPlotterPropertyObject.h"
#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/ui/RingBufferDisplayFactory.h"

#include <cmath>

namespace kobu
{

namespace
{
    // isnormal() is false for NaN, infinity, denormals and zero, so each of these comes out as 0
    // and cannot reach the path's coordinates.
    float normalOrZero (float v) noexcept
    {
        return std::isnormal (v) ? v : 0.0f;
    }
} // namespace

ModPlotter::ModPlotter()
{
    setColour (backgroundColour, juce::Colour (0x4c000000));
    setColour (curveColour, juce::Colour (0xff999999));
    setColour (gridColour, juce::Colour (0x4c000000));
    setInterceptsMouseClicks (false, false);
    setSize (defaultWidth, defaultHeight);
}

ModPlotter::~ModPlotter()
{
    detachFromRingBuffer();
    setLookAndFeel (nullptr);
}

juce::Colour ModPlotter::getColourForAnalyserBase (int colourId) const
{
    switch (colourId)
    {
        case bgColour:      return findColour (backgroundColour);
        case itemColour1:   return findColour (curveColour);
        case itemColour2:   return findColour (gridColour);
        default:            return juce::Colour (0x00000000);
    }
}

void ModPlotter::registerAsDefaultDisplay()
{
    // Plain rings (kind 0) are shown as modulation plots too.
    for (const auto kind : { 0, ModPlotterPropertyObject::propertyType })
        RingBufferDisplayFactory::registerDefaultDisplay (kind, [] { return std::make_unique<ModPlotter>(); });
}

void ModPlotter::refresh()
{
    // The ring's read buffer as its last display tick left it (a ring without the pooled timer
    // is read here); a read that meets a resize copies nothing, its own event brings the ring.
    if (rb != nullptr && copyRingBuffer() && shownValues.getNumChannels() > 0)
        buildCurve (shownValues.getReadPointer (0), shownValues.getNumSamples(), rb->isCleared());

    repaint();
}

void ModPlotter::buildCurve (const float* values, int numValues, bool isClear)
{
    const float w = (float) getWidth() - 4.0f;
    const float h = (float) getHeight() - 4.0f;
    const int numColumns = (int) w;
    // Integer division: at the default width of 256 there are 252 columns, so 1260 values give 5
    // per column.
    const int perColumn = numValues / juce::jmax (1, numColumns);

    curve.clear();
    curve.startNewSubPath (2.0f, h + 2.0f);

    auto rangeOf = [&] (int offset, int count)
    {
        return isClear || values == nullptr || count <= 0 ? juce::Range<float>()
                                                          : juce::FloatVectorOperations::findMinAndMax (values + offset, count);
    };

    // Runs before a and b are read, so the first negative value already scales this curve. From
    // 0..1, values between -0.5 and 0.8 widen the range to -0.5..1, where 0 lands a third of the
    // way up.
    if (! fixedRange)
    {
        const auto whole = rangeOf (0, numValues);

        if (! bipolar && whole.getStart() < 0.0f)
            bipolar = true;

        if (bipolar)
            range = range.getUnionWith (whole);
    }

    const float a = normalOrZero (range.getStart()), b = normalOrZero (range.getEnd());

    for (int x = 0, offset = 0; x <= numColumns; ++x)
    {
        const int count = juce::jmin (perColumn, numValues - offset);

        if (count < 1)
            break;

        const auto r = rangeOf (offset, count);

        if (! bipolar)
        {
            const float peak = juce::jlimit (0.0f, 1.0f, normalOrZero (juce::jmax (std::abs (r.getStart()), std::abs (r.getEnd()))));
            // At height 80 h is 76, so a peak of 0.5 lands at y = 76 - 38 + 2 = 40.
            curve.lineTo ((float) x + 2.0f, h - peak * h + 2.0f);
            offset += perColumn;
            continue;
        }

        // A range without width places nothing.
        if (a == b)
            continue;

        float value = normalOrZero (std::abs (r.getStart()) > std::abs (r.getEnd()) ? r.getStart() : r.getEnd());

        // normalOrZero() can turn an infinite end into 0 and put b below a, so the bounds are
        // sorted before jlimit(), which needs them in order.
        if (fixedRange)
            value = juce::jlimit (juce::jmin (a, b), juce::jmax (a, b), value);

        const float height = juce::jlimit (0.0f, 1.0f, (value - a) / (b - a)) * h;
        curve.lineTo ((float) x + 2.0f, h - height + 2.0f);
        offset += perColumn;
    }

    curve.lineTo (w + 2.0f, h + 2.0f);
    curve.closeSubPath();
}

void ModPlotter::paint (juce::Graphics& g)
{
    auto& methods = getLookAndFeelMethods();
    methods.drawAnalyserBackground (g, *this, getLocalBounds().toFloat());
    methods.drawAnalyserPath (g, *this, curve);
}

} // namespace kobu
