// The modulation plotter draws one column per pixel: peak magnitudes while every value is
// positive, the value of larger magnitude against a range that only widens once a negative
// value was seen, or against a fixed range that clamps. Plain rings show it once it is registered.

#include "complexdata/ModPlotterPropertyObject.h"
#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/ui/ModPlotter.h"
#include "complexdata/ui/RingBufferDisplayFactory.h"
#include "update/PooledUIUpdater.h"

#include "support/ReferenceImage.h"

#include "DarkBackdrop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kobu
{

namespace
{
    /** The y of the curve's vertex at x (NaN when the curve has none there). */
    float modPlotterYAt (const juce::Path& p, float x)
    {
        for (juce::Path::Iterator it (p); it.next();)
            if (it.elementType == juce::Path::Iterator::lineTo && std::abs (it.x1 - x) < 0.01f)
                return it.y1;

        return std::numeric_limits<float>::quiet_NaN();
    }

    int modPlotterNumVertices (const juce::Path& p)
    {
        int n = 0;

        for (juce::Path::Iterator it (p); it.next();)
            n += it.elementType == juce::Path::Iterator::lineTo ? 1 : 0;

        return n;
    }
} // namespace

TEST (ModPlotter, ColumnsFollowTheValuesAndTheRange)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* name;
        std::vector<float> values;     // one value per column of a 260-pixel display
        bool fixedRange, bipolar;
        juce::Range<float> range;
        float y0, y1;                  // the curve at columns 0 and 1 (height 80: H = 76)
        bool bipolarAfter;
        juce::Range<float> rangeAfter;
    };

    const Case cases[] = {
        { "unipolar peaks",          { 0.5f, 1.0f },  false, false, { 0.0f, 1.0f },  40.0f, 2.0f,  false, { 0.0f, 1.0f } },
        { "a magnitude above 1",     { 3.0f, -0.0f }, false, false, { 0.0f, 1.0f },  2.0f,  78.0f, false, { 0.0f, 1.0f } },
        { "a negative value",        { -1.0f, 0.0f }, false, false, { 0.0f, 1.0f },  78.0f, 40.0f, true,  { -1.0f, 1.0f } },
        { "the range only widens",   { 0.25f, 0.0f }, false, true,  { -2.0f, 2.0f }, 35.25f, 40.0f, true,  { -2.0f, 2.0f } },
        { "a fixed range clamps",    { 2.0f, -5.0f }, true,  true,  { 0.0f, 1.0f },  2.0f,  78.0f, true,  { 0.0f, 1.0f } },
        { "fixed and unipolar",      { -0.5f, 0.0f }, true,  false, { 0.0f, 1.0f },  40.0f, 78.0f, false, { 0.0f, 1.0f } },
        { "not a number is 0",       { nan, 0.5f },   true,  true,  { -1.0f, 1.0f }, 40.0f, 21.0f, true,  { -1.0f, 1.0f } },
    };

    for (const auto& c : cases)
    {
        ModPlotter plotter;
        plotter.setSize (260, 80);
        plotter.fixedRange = c.fixedRange;
        plotter.bipolar = c.bipolar;
        plotter.range = c.range;

        std::vector<float> values (256, 0.0f);
        std::copy (c.values.begin(), c.values.end(), values.begin());
        plotter.buildCurve (values.data(), (int) values.size(), false);

        EXPECT_FLOAT_EQ (modPlotterYAt (plotter.getCurve(), 2.0f), c.y0) << c.name;
        EXPECT_FLOAT_EQ (modPlotterYAt (plotter.getCurve(), 3.0f), c.y1) << c.name;
        EXPECT_EQ (plotter.bipolar, c.bipolarAfter) << c.name;
        EXPECT_EQ (plotter.range, c.rangeAfter) << c.name;
    }
}

TEST (ModPlotter, ARangeWithoutWidthOrAClearRingPlacesNoValues)
{
    std::vector<float> values (1024, 0.7f);

    ModPlotter flat;
    flat.setSize (260, 80);
    flat.fixedRange = flat.bipolar = true;
    flat.range = { 0.5f, 0.5f };
    flat.buildCurve (values.data(), (int) values.size(), false);
    EXPECT_EQ (modPlotterNumVertices (flat.getCurve()), 1) << "only the closing corner";

    // A cleared ring reads as silence: every column sits on the bottom line.
    ModPlotter cleared;
    cleared.setSize (260, 80);
    cleared.buildCurve (values.data(), (int) values.size(), true);
    EXPECT_FLOAT_EQ (modPlotterYAt (cleared.getCurve(), 100.0f), 78.0f);

    // Four values a column: each column shows the peak of its four.
    values[8] = -0.9f;
    ModPlotter grouped;
    grouped.setSize (260, 80);
    grouped.fixedRange = true;
    grouped.buildCurve (values.data(), (int) values.size(), false);
    EXPECT_FLOAT_EQ (modPlotterYAt (grouped.getCurve(), 4.0f), 78.0f - 0.9f * 76.0f);
    EXPECT_FLOAT_EQ (modPlotterYAt (grouped.getCurve(), 5.0f), 78.0f - 0.7f * 76.0f);
}

TEST (ModPlotter, PlainRingsShowItOnceRegisteredAndFollowTheirWrites)
{
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ModPlotterPropertyObject::install (*ring);
    EXPECT_EQ (RingBufferDisplayFactory::createDisplay (ring.get()), nullptr) << "the editor's own display until registered";

    ModPlotter::registerAsDefaultDisplay();
    auto display = RingBufferDisplayFactory::createDisplay (ring.get());
    EXPECT_EQ (RingBufferDisplayFactory::createDisplay (ring.get(), RingBufferDisplayFactory::LookUp::kindDisplaysOnly), nullptr)
        << "an editor with a display of its own keeps it";
    RingBufferDisplayFactory::registerDefaultDisplay (ModPlotterPropertyObject::propertyType, nullptr);
    EXPECT_EQ (RingBufferDisplayFactory::createDisplay (ring.get()), nullptr);

    auto* plotter = dynamic_cast<ModPlotter*> (display.get());
    ASSERT_NE (plotter, nullptr);
    EXPECT_EQ (plotter->getFixedBounds(), juce::Rectangle<int> (0, 0, 256, 80));

    plotter->setSize (260, 80);
    plotter->setComplexDataUIBase (ring.get());
    ring->writeConstant (0.5, ModPlotterPropertyObject::defaultLength);
    plotter->refresh();
    EXPECT_FLOAT_EQ (modPlotterYAt (plotter->getCurve(), 130.0f), 40.0f);

    plotter->setComplexDataUIBase (nullptr);
}

/** On the pooled timer the ring reads itself at each display tick: the plotter draws that read
    buffer, so what the audio side wrote after the tick waits for the next one, and the ring's
    transform runs once a tick, not again for the plotter.
*/
TEST (ModPlotter, OnThePooledTimerItDrawsTheLastDisplayTick)
{
    PooledUIUpdater updater;
    SimpleRingBuffer::Ptr ring (new SimpleRingBuffer());
    ModPlotterPropertyObject::install (*ring);
    ring->setGlobalUIUpdater (&updater);

    int numTransforms = 0;
    auto* properties = dynamic_cast<ModPlotterPropertyObject*> (ring->getPropertyObject());
    ASSERT_NE (properties, nullptr);
    properties->setTransformFunction ([&numTransforms] (float*, int) { ++numTransforms; });

    ModPlotter plotter;
    plotter.setSize (260, 80);
    plotter.setComplexDataUIBase (ring.get());

    const auto tick = [&ring]
    {
        ring->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.0, juce::sendNotificationSync, true);
    };

    ring->writeConstant (0.5, ModPlotterPropertyObject::defaultLength);
    tick();
    numTransforms = 0;
    plotter.refresh();
    EXPECT_FLOAT_EQ (modPlotterYAt (plotter.getCurve(), 130.0f), 40.0f) << "the tick's 0.5";
    EXPECT_EQ (numTransforms, 0) << "the plotter copies what the ring's own read transformed";

    ring->writeConstant (0.25, ModPlotterPropertyObject::defaultLength);
    plotter.refresh();
    EXPECT_FLOAT_EQ (modPlotterYAt (plotter.getCurve(), 130.0f), 40.0f) << "the audio side's write shows at the next tick";

    tick();
    plotter.refresh();
    EXPECT_FLOAT_EQ (modPlotterYAt (plotter.getCurve(), 130.0f), 59.0f) << "the tick's 0.25";

    plotter.setComplexDataUIBase (nullptr);
}

TEST (ModPlotterLook, ARisingEnvelopeWithItsRelease)
{
    ModPlotter plotter;
    plotter.setSize (256, 80);
    std::vector<float> values (252 * 16);

    for (size_t i = 0; i < values.size(); ++i)
    {
        const float t = (float) i / (float) values.size();
        values[i] = t < 0.2f ? t * 5.0f : (t < 0.7f ? 1.0f - (t - 0.2f) * 0.8f : 0.6f * std::exp (-(t - 0.7f) * 12.0f));
    }

    plotter.buildCurve (values.data(), (int) values.size(), false);
    test::DarkBackdrop backdrop (plotter);
    EXPECT_MATCHES_REFERENCE_IMAGES (backdrop, "mod-plotter-envelope");
}

} // namespace kobu
