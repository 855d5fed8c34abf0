// The filter graph's bands: a new graph's look and class, bands that an owner adds and feeds
// (flat until fed, fed only with new coefficients, each at its own sample rate), bands that
// follow a filter data object, the axis, the tooltip and the bypass.

#include "ui/widgets/FilterGraph.h"
#include "ui/css/ComponentSelectors.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace filterGraphBandTestHelpers
{
    FilterDataObject::CoefficientData peak (double sampleRate, double frequency, double gainDecibels)
    {
        FilterDataObject::CoefficientData d;
        d.coefficients = juce::IIRCoefficients::makePeakFilter (sampleRate, frequency, 1.0, (float) juce::Decibels::decibelsToGain (gainDecibels));
        d.numStages = 1;
        return d;
    }

    /** A plain gain: b0 = gain, the other coefficients 0. */
    FilterDataObject::CoefficientData gainOf (float gain)
    {
        FilterDataObject::CoefficientData d;
        d.coefficients = juce::IIRCoefficients (gain, 0.0, 0.0, 1.0, 0.0, 0.0);
        d.numStages = 1;
        return d;
    }

    float decibelsAt (const FilterGraph& g, float frequency)
    {
        return juce::Decibels::gainToDecibels (g.getMagnitudeAt (frequency), -200.0f);
    }

    /** The highest point the curve's lines reach (the bounds also hold two lone points). */
    float highestLinePoint (const juce::Path& p)
    {
        float top = 1.0e9f;

        for (juce::Path::Iterator it (p); it.next();)
            if (it.elementType == juce::Path::Iterator::lineTo)
                top = juce::jmin (top, it.y1);

        return top;
    }

    struct FixedFilter : public FilterDataObject::Broadcaster
    {
        explicit FixedFilter (FilterDataObject::CoefficientData d) : data (d) {}

        bool fillCoefficientData (FilterDataObject::CoefficientData& d) const override
        {
            d = data;
            return true;
        }

        FilterDataObject::CoefficientData data;
    };

    void deliver (FilterDataObject& d)
    {
        d.sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0, juce::sendNotificationSync, true);
    }
} // namespace filterGraphBandTestHelpers

using namespace filterGraphBandTestHelpers;

TEST (FilterGraphBands, ANewGraphIsAFilterGraphOfFiveHundredByThreeHundredInItsColours)
{
    FilterGraph g;
    EXPECT_EQ (g.getWidth(), 500);
    EXPECT_EQ (g.getHeight(), 300);
    EXPECT_TRUE (g.isOpaque());

    const std::pair<int, juce::uint32> colours[] = { { 1024, 0xff333333 }, { 1025, 0xffffffff }, { 1026, 0x80ffffff },
                                                     { 1027, 0x33ffffff }, { 1028, 0xffffffff } };

    for (const auto& [id, colour] : colours)
        EXPECT_EQ (g.findColour (id).getARGB(), colour) << id;

    const auto classes = simple_css::getClassSelectorsFromComponent (&g);
    ASSERT_EQ (classes.size(), 1);
    EXPECT_EQ (classes[0].toString(), ".filtergraph");

    // It draws through its own default look-and-feel until another is given.
    EXPECT_NE (dynamic_cast<FilterGraph::DefaultLookAndFeel*> (g.getEditorLookAndFeel()), nullptr);
}

TEST (FilterGraphBands, AnOwnersNewBandIsFlatAndTakesOnlyNewCoefficients)
{
    FilterGraph g (2);
    g.setSize (200, 100);
    g.pathType = FilterGraph::StrokedPath;
    g.minimalPath = false;

    g.addFilter();
    ASSERT_EQ (g.getNumBands(), 1);
    EXPECT_FLOAT_EQ (g.getMagnitudeAt (5000.0f), 1.0f) << "not fed yet: flat";
    g.refreshFilterPath();
    EXPECT_FLOAT_EQ (highestLinePoint (g.getFilterPath()), 50.0f);

    // The first set always applies, on the message loop.
    g.setCoefficients (0, 48000.0, peak (48000.0, 1000.0, 12.0));
    EXPECT_TRUE (g.isUpdatePending());
    EXPECT_FLOAT_EQ (highestLinePoint (g.getFilterPath()), 50.0f) << "not rebuilt at once";
    g.handleUpdateNowIfNeeded();
    EXPECT_LT (highestLinePoint (g.getFilterPath()), 40.0f) << "the peak rises above the middle";
    EXPECT_NEAR (decibelsAt (g, 1000.0f), 12.0f, 0.05f);

    // The same set again, even for another rate, changes nothing.
    g.setCoefficients (0, 96000.0, peak (48000.0, 1000.0, 12.0));
    EXPECT_FALSE (g.isUpdatePending());
    EXPECT_DOUBLE_EQ (g.getBand (0)->sampleRate, 48000.0);

    g.addFilter();
    g.setCoefficients (1, 48000.0, peak (48000.0, 1000.0, 6.0));
    g.handleUpdateNowIfNeeded();
    EXPECT_NEAR (decibelsAt (g, 1000.0f), 18.0f, 0.05f);

    g.setBandEnabled (1, false);
    EXPECT_NEAR (decibelsAt (g, 1000.0f), 12.0f, 0.05f);

    // An index that names no band changes nothing.
    g.setCoefficients (5, 48000.0, peak (48000.0, 100.0, -12.0));
    g.setBandEnabled (-1, false);
    EXPECT_FALSE (g.isUpdatePending());
    EXPECT_NEAR (decibelsAt (g, 1000.0f), 12.0f, 0.05f);
    EXPECT_TRUE (g.getBandCoefficients (5).isOff());
}

TEST (FilterGraphBands, EachBandIsDrawnAtItsOwnRateAcrossTheWholeAxis)
{
    FilterGraph g;
    g.addFilter();
    g.addFilter();
    g.setCoefficients (0, 96000.0, peak (96000.0, 2000.0, 12.0));
    g.setCoefficients (1, 48000.0, peak (48000.0, 8000.0, 6.0));

    // Each peaks at its own frequency: evaluated at the other band's rate it would not.
    auto bandDecibels = [&g] (int band, double frequency)
    {
        return juce::Decibels::gainToDecibels ((float) g.getBand (band)->getMagnitude (frequency));
    };

    EXPECT_NEAR (bandDecibels (0, 2000.0), 12.0f, 0.01f);
    EXPECT_NEAR (bandDecibels (1, 8000.0), 6.0f, 0.01f);
    EXPECT_NEAR (decibelsAt (g, 2000.0f), 12.0f + bandDecibels (1, 2000.0), 0.01f);

    // The axis runs from 20 Hz to 20 kHz whatever the bands' rates.
    for (const auto rate : { 22050.0, 44100.0, 96000.0 })
    {
        FilterDataObject::Ptr data (new FilterDataObject());
        data->setSampleRate (rate);
        FilterGraph shown;
        shown.setComplexDataUIBase (data.get());

        EXPECT_FLOAT_EQ (shown.freqToX (20.0f), 2.5f) << rate;
        EXPECT_NEAR (shown.freqToX (20000.0f), 497.5f, 1.0e-3f) << rate;
        EXPECT_NEAR (shown.xToFreq (497.5f), 20000.0f, 0.05f) << rate;
    }
}

TEST (FilterGraphBands, TheCurveStartsAndEndsAsItsPathTypeAndVariantSay)
{
    // A graph of 200 x 100 with a margin of 2: the two lone points that widen the bounds, then
    // the curve (x 0 ... 199) and its ends: joined to the 0 dB line unless minimal, a minimal
    // fill closed towards the bottom (along it when every point lies below the bottom).
    struct Case { const char* name; int pathType; bool minimal; float gain; std::vector<juce::String> head, tail; };

    const juce::String lone1 ("M -2 -2"), lone2 ("M 204 104");

    const Case cases[] = {
        { "fill", FilterGraph::FilledPath, false, 1.0f, { lone1, lone2, "M -2 50", "L 0 50" }, { "L 199 50", "L 202 50", "Z" } },
        { "stroke", FilterGraph::StrokedPath, false, 1.0f, { lone1, lone2, "M -2 50", "L 0 50" }, { "L 199 50", "L 202 50", "L 202 50" } },
        { "minimal fill", FilterGraph::FilledPath, true, 1.0f, { lone1, lone2, "M 0 50", "L 1 50" }, { "L 199 50", "L 199 102", "L 0 102", "Z" } },
        { "minimal stroke", FilterGraph::StrokedPath, true, 1.0f, { lone1, lone2, "M 0 50", "L 1 50" }, { "L 198 50", "L 199 50" } },
        { "minimal fill below the bottom", FilterGraph::FilledPath, true, 0.001f, { lone1, lone2 }, { lone2, "L 0 102", "L -1 102", "Z" } },
        { "stroke at the bottom", FilterGraph::StrokedPath, false, 0.001f, { lone1, lone2, "M -2 50", "L 0 100" }, { "L 199 100", "L 202 100", "L 202 50" } },
    };

    for (const auto& c : cases)
    {
        FilterGraph g;
        g.setSize (200, 100);
        g.pathMargin = 2.0f;
        g.pathType = c.pathType;
        g.minimalPath = c.minimal;
        g.addFilter();
        g.setCoefficients (0, 44100.0, gainOf (c.gain));
        g.handleUpdateNowIfNeeded();

        std::vector<juce::String> elements;

        for (juce::Path::Iterator it (g.getFilterPath()); it.next();)
        {
            if (it.elementType == juce::Path::Iterator::closePath)
                elements.push_back ("Z");
            else
                elements.push_back (juce::String (it.elementType == juce::Path::Iterator::startNewSubPath ? "M " : "L ")
                                    + juce::String (juce::roundToInt (it.x1)) + " " + juce::String (juce::roundToInt (it.y1)));
        }

        ASSERT_GE (elements.size(), std::max (c.head.size(), c.tail.size())) << c.name;
        EXPECT_EQ (std::vector<juce::String> (elements.begin(), elements.begin() + (long) c.head.size()), c.head) << c.name;
        EXPECT_EQ (std::vector<juce::String> (elements.end() - (long) c.tail.size(), elements.end()), c.tail) << c.name;
    }

    // Without bands, a stroke is the 0 dB line from margin to margin.
    FilterGraph flat;
    flat.pathType = FilterGraph::StrokedPath;
    flat.pathMargin = 2.0f;
    flat.refreshFilterPath();
    juce::Path line;
    line.startNewSubPath (-2.0f, 150.0f);
    line.lineTo (502.0f, 150.0f);
    EXPECT_EQ (flat.getFilterPath(), line);
}

TEST (FilterGraphBands, BandsFollowTheDataObjectAndSourcesThatAreOffAreLeftOut)
{
    FilterDataObject::Ptr data (new FilterDataObject());
    data->setSampleRate (96000.0);
    FixedFilter loud (peak (96000.0, 2000.0, 12.0)), silent ({});

    FilterGraph g;
    g.setSize (300, 150);
    g.setComplexDataUIBase (data.get());
    EXPECT_EQ (g.getNumBands(), 0);

    loud.attachToData (data.get());
    silent.attachToData (data.get());
    deliver (*data);
    g.handleUpdateNowIfNeeded();

    ASSERT_EQ (g.getNumBands(), 2);
    EXPECT_TRUE (g.isBandEnabled (0));
    EXPECT_FALSE (g.isBandEnabled (1)) << "all coefficients +0.0";
    EXPECT_DOUBLE_EQ (g.getBand (0)->sampleRate, 96000.0);
    EXPECT_NEAR (decibelsAt (g, 2000.0f), 12.0f, 0.1f);

    // Bypassed, the curve is flat whatever the bands.
    g.setBypassed (true);
    g.handleUpdateNowIfNeeded();
    const std::vector<juce::Point<float>> flat { { -1.0f, 151.0f }, { -1.0f, 75.0f }, { 301.0f, 75.0f }, { 301.0f, 151.0f } };
    std::vector<juce::Point<float>> points;

    for (juce::Path::Iterator it (g.getFilterPath()); it.next();)
        if (it.elementType != juce::Path::Iterator::closePath)
            points.push_back ({ it.x1, it.y1 });

    EXPECT_EQ (points, flat);

    // Another kind of data leaves the graph without bands.
    g.setComplexDataUIBase (nullptr);
    EXPECT_EQ (g.getNumBands(), 0);
}

TEST (FilterGraphBands, TheTooltipNamesTheGainOfEveryBand)
{
    FilterGraph g;
    g.addFilter();
    g.addFilter();
    g.setCoefficients (0, 44100.0, gainOf (0.5f));
    g.setCoefficients (1, 44100.0, gainOf (0.5f));
    g.setBandEnabled (1, false);
    g.handleUpdateNowIfNeeded();

    const auto x = juce::roundToInt (g.freqToX (1000.0f));
    const juce::Point<float> p ((float) x, 100.0f);
    g.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                   &g, &g, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 0, false));

    // The curve leaves out the band that is off (-6 dB); the tooltip counts both.
    EXPECT_NEAR (decibelsAt (g, 1000.0f), -6.02f, 0.01f);
    EXPECT_EQ (g.getTooltip(), juce::String (g.xToFreq ((float) x), 1) + "Hz, -12.0dB");
}

} // namespace kobu::test
