// The level meter's bars by type and the filter graph's axes, flat curve, grid and look.

#include "complexdata/FilterDataObject.h"
#include "ui/widgets/FilterGraph.h"
#include "complexdata/ui/VuMeter.h"

#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu
{

TEST (LevelMeter, SingleBarsFollowTheirTypeAndAnUnknownTypePaintsNothing)
{
    // Bars keep a 2 pixel margin, but a vertical one only at its sides. Horizontal 0.5 in a width
    // of 104 gives 100 * 0.5 = 50 pixels from x = 2, or from 2 + 50 = 52 when reversed. Vertical
    // 0.25 in a height of 100 gives 25 pixels ending at the very bottom, so y is 75. Type 2 has no
    // single bar and yields the empty rectangle.
    struct Case { int type; float value; int w, h; bool reversed; juce::Rectangle<float> bar; };
    const Case cases[] = {
        { 0, 0.5f, 104, 20, false, { 2.0f, 2.0f, 50.0f, 16.0f } },
        { 0, 0.5f, 104, 20, true, { 52.0f, 2.0f, 50.0f, 16.0f } },
        { 1, 0.25f, 20, 100, false, { 2.0f, 75.0f, 16.0f, 25.0f } },
        { 0, 2.0f, 104, 20, false, { 2.0f, 2.0f, 100.0f, 16.0f } },     // limited to 1
        { 2, 0.5f, 104, 20, false, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VuMeter::getSingleBar (c.type, c.value, c.w, c.h, c.reversed), c.bar) << c.type << " " << c.value;

    for (int type : { -1, 4, 17 })
    {
        VuMeter meter (type);
        meter.setSize (40, 40);
        meter.setPeak (0.7f, 0.7f);
        EXPECT_FALSE (test::isPaintedIn (test::paintIntoImage (meter))) << type;
    }

    // Both channels start at 0 dB. Input 1.0 is 0 dB and holds the first there, while 0.1 is -20
    // dB and can pull the second down by just one step.
    VuMeter stereo (VuMeter::StereoVertical);
    stereo.setSize (20, 100);
    stereo.setPeak (1.0f, 0.1f);
    EXPECT_FLOAT_EQ (stereo.getFirstLevel(), 0.0f);
    EXPECT_FLOAT_EQ (stereo.getSecondLevel(), -3.0f) << "-20 dB, but from 0 dB a level falls 3 dB per call";
    EXPECT_TRUE (test::isPaintedIn (test::paintIntoImage (stereo)));
}

TEST (LevelMeter, StartsAtZeroDecibelsWithTheDefaultColoursAndFallsThreePerCall)
{
    VuMeter stereo (VuMeter::StereoHorizontal);
    EXPECT_FLOAT_EQ (stereo.getFirstLevel(), 0.0f) << "a stereo meter starts at 0 dB, not -100";
    EXPECT_FLOAT_EQ (stereo.getSecondLevel(), 0.0f);
    EXPECT_TRUE (stereo.isOpaque());
    EXPECT_EQ (stereo.outlineColour, juce::Colour (0x00000000u));
    EXPECT_EQ (stereo.ledColour, juce::Colour (0x0090bbb8u));
    EXPECT_EQ (stereo.backgroundColour, juce::Colour (0xff000000u));

    for (float expected : { -3.0f, -6.0f, -9.0f })
    {
        stereo.setPeak (0.0f, 0.0f);
        EXPECT_FLOAT_EQ (stereo.getFirstLevel(), expected);
        EXPECT_FLOAT_EQ (stereo.getSecondLevel(), expected);
    }

    VuMeter linear (VuMeter::StereoVertical);
    linear.linearStereoInput = true;

    // From 0 dB it takes 34 calls of 3 dB to reach -100, so 40 calls also show that the level
    // stops there for an input of 0.
    for (int i = 0; i < 40; ++i)
        linear.setPeak (0.0f, 0.0f);

    EXPECT_FLOAT_EQ (linear.getFirstLevel(), -100.0f);
    // Linear input maps 0 ... 1 onto -100 ... 0 dB, so 0.5 is -50. A rise is taken over at once,
    // in one call; falls alone are slowed.
    linear.setPeak (0.5f, 0.5f);
    EXPECT_FLOAT_EQ (linear.getFirstLevel(), -50.0f);
    EXPECT_FLOAT_EQ (linear.getSecondLevel(), -50.0f);

    // A linear input below 0 maps below -100 dB, so the level keeps falling by 3 dB a call.
    for (int i = 0; i < 20; ++i)
        linear.setPeak (-0.5f, 0.0f);

    // -0.5 maps to -150 dB, so 20 calls from -50 arrive at -50 - 60 = -110, still on the way down.
    // The second channel, fed 0, has stopped at -100 after 17 calls.
    EXPECT_FLOAT_EQ (linear.getFirstLevel(), -110.0f);
    EXPECT_FLOAT_EQ (linear.getSecondLevel(), -100.0f);

    // With the default (transparent) LED colour a single bar is invisible: black throughout
    // (in a meter too narrow for the bar's glow).
    VuMeter single (VuMeter::SingleLevelVertical);
    single.setSize (12, 100);
    single.setPeak (1.0f);
    const auto image = test::paintIntoImage (single);
    EXPECT_FLOAT_EQ (test::maxBrightness (image), 0.0f);
    // At peak 1.0 the bar covers the full height, so this centre pixel lies inside it and would
    // show any visible LED colour.
    EXPECT_EQ (image.getPixelAt (6, 50), juce::Colour (0xff000000u));
}

TEST (LevelMeter, AVerticalBarGlowsOnlyInMetersOfSixteenPixelsAndMore)
{
    // Value 0.25 in a meter 100 high: the bar spans y 75 ... 100; the glow shows above it.
    for (int width : { 15, 16, 30 })
    {
        VuMeter meter (VuMeter::SingleLevelVertical);
        meter.ledColour = juce::Colour (0xffff0000u);
        meter.setSize (width, 100);
        meter.setPeak (0.25f);
        const auto image = test::paintIntoImage (meter);

        // Row 80 is inside the bar. Equal green and blue mean that shading may lighten or darken
        // the red LED colour but not shift its hue.
        EXPECT_GT (image.getPixelAt (width / 2, 80).getRed(), 100) << width;
        EXPECT_EQ (image.getPixelAt (width / 2, 80).getBlue(), image.getPixelAt (width / 2, 80).getGreen()) << width;
        // Rows 70 to 73 lie just above the bar's top edge at 75, and the 2 pixel side margins are
        // left out, so brightness here can come from the glow alone.
        const bool glows = test::maxBrightness (image, { 2, 70, width - 4, 4 }) > 0.0f;
        EXPECT_EQ (glows, width >= 16) << width;
    }
}

TEST (FilterGraphAxes, FlatCurveFrequencyAndGainPositions)
{
    FilterGraph graph;
    graph.setSize (500, 300);

    // No filters: the filled flat path just outside the graph.
    juce::Path::Iterator it (graph.getFilterPath());
    std::vector<juce::Point<float>> points;

    // A closePath element carries no point of its own, so its coordinates must not be collected.
    while (it.next())
        if (it.elementType != juce::Path::Iterator::closePath)
            points.push_back ({ it.x1, it.y1 });

    // The sides and the bottom edge run 1 pixel outside the 500 x 300 component, which leaves just
    // the 0 dB line at y = 150 in view.
    const std::vector<juce::Point<float>> expected { { -1.0f, 301.0f }, { -1.0f, 150.0f }, { 501.0f, 150.0f }, { 501.0f, 301.0f } };
    EXPECT_EQ (points, expected);

    // The axes keep a 2.5 pixel margin: 20 Hz and 20 kHz land 2.5 pixels inside the edges. 18 dB
    // lies three quarters of the way from the middle to the top margin: 150 - 0.75 * 147.5 =
    // 39.375.
    EXPECT_FLOAT_EQ (graph.freqToX (20.0f), 2.5f);
    EXPECT_NEAR (graph.freqToX (20000.0f), 497.5f, 1.0e-3f);
    EXPECT_NEAR (graph.xToFreq (graph.freqToX (1000.0f)), 1000.0f, 0.05f);
    EXPECT_FLOAT_EQ (graph.gainToY (18.0f), 39.375f);
    EXPECT_FLOAT_EQ (graph.gainToY (0.0f), 150.0f);

    // 7 horizontal lines and the 26 frequencies from 30 Hz to 10 kHz.
    int numLines = 0;
    // The iterator refers to the path it walks, so the path needs a name and must outlive it.
    const auto gridPath = graph.createGridPath();
    juce::Path::Iterator grid (gridPath);

    // Each grid line is a sub-path of its own, so counting the starts counts the lines. The 26 are
    // 7 (30 to 90), 9 (100 to 900), 9 (1000 to 9000) and 10000.
    while (grid.next())
        numLines += grid.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;

    EXPECT_EQ (numLines, 7 + 26);
}

TEST (FilterGraphAxes, VerticalGridLinesStepThroughEachDecadeFromTheLowestFrequency)
{
    // From the first whole step of fMin's decade above fMin, each line one step of its own
    // decade further, up to (not including) fMax: an axis starting in the last step of a
    // decade goes on in the next decade's steps.
    struct Case { float fMin; std::vector<int> expected; };

    // Appends 1 to 9 times each decade from firstDecade to 1000, then 10000 alone, since 20000 is
    // fMax and gets no line. ({}, 1000) gives 1000, 2000 ... 9000, 10000.
    const auto decadesFrom = [] (std::vector<int> start, int firstDecade)
    {
        for (int decade = firstDecade; decade <= 1000; decade *= 10)
            for (int k = 1; k < 10; ++k)
                start.push_back (k * decade);

        start.push_back (10000);
        return start;
    };

    // 50 and 900 are themselves whole steps and get no line, as the first must lie above fMin. 95
    // is past the last step of its decade, so it goes on at 100.
    const Case cases[] = {
        { 20.0f, decadesFrom ({ 30, 40, 50, 60, 70, 80, 90 }, 100) },
        { 50.0f, decadesFrom ({ 60, 70, 80, 90 }, 100) },
        { 95.0f, decadesFrom ({}, 100) },
        { 900.0f, decadesFrom ({}, 1000) },
    };

    for (const auto& c : cases)
    {
        FilterGraph graph;
        graph.setSize (500, 300);
        graph.fMin = c.fMin;

        std::vector<int> frequencies;
        const auto gridPath = graph.createGridPath();
        juce::Path::Iterator it (gridPath);

        // Vertical lines start at the top margin, y = 2.5; horizontal ones start at other heights
        // and drop out. Rounding absorbs the float error of turning x back into a frequency.
        while (it.next())
            if (it.elementType == juce::Path::Iterator::startNewSubPath && it.y1 == 2.5f)
                frequencies.push_back (juce::roundToInt (graph.xToFreq (it.x1)));

        EXPECT_EQ (frequencies, c.expected) << "fMin " << c.fMin;
    }
}

namespace filtergraphtest
{
    // A one-stage filter with fixed coefficients, handed out whenever the data object asks.
    // Despite the name it takes any shape: the test below also gives it a high shelf.
    struct PeakFilter : public FilterDataObject::Broadcaster
    {
        explicit PeakFilter (juce::IIRCoefficients c) : coefficients (c) {}

        bool fillCoefficientData (FilterDataObject::CoefficientData& d) const override
        {
            d.coefficients = coefficients;
            d.numStages = 1;
            return true;
        }

        juce::IIRCoefficients coefficients;
    };
} // namespace filtergraphtest

using namespace filtergraphtest;

TEST (FilterGraphLook, ACurveWithItsGrid)
{
    FilterDataObject::Ptr data (new FilterDataObject());
    data->setSampleRate (44100.0);
    // The last argument is a linear gain factor: 4.0 is about +12 dB, and 0.3 in the shelf about
    // -10.5 dB.
    PeakFilter low (juce::IIRCoefficients::makePeakFilter (44100.0, 200.0, 1.0, 4.0f));
    PeakFilter high (juce::IIRCoefficients::makeHighShelf (44100.0, 5000.0, 0.7, 0.3f));

    FilterGraph graph;
    graph.setSize (300, 150);
    graph.setComplexDataUIBase (data.get());
    low.attachToData (data.get());
    high.attachToData (data.get());
    data->sendEvent (ComplexDataUIUpdaterBase::EventType::DisplayIndex, 0.0, juce::sendNotificationSync, true);
    // Runs a pending asynchronous update right here, as the test has no message loop turning to
    // deliver it. It has to follow the attaching and the event, or the path read below could still
    // be the old one.
    graph.handleUpdateNowIfNeeded();

    // +12 dB at 200 Hz lies above the 0 dB line.
    const auto bounds = graph.getFilterPath().getBounds();
    // y grows downwards, so a smaller y is a higher gain. Testing against +10 dB leaves some room
    // below the 12 dB peak.
    EXPECT_LT (bounds.getY(), graph.gainToY (10.0f));

    EXPECT_MATCHES_REFERENCE_IMAGES (graph, "filter-curve-with-grid");
}

} // namespace kobu

#include "complexdata/ui/DefaultCellColours.h"

namespace kobu
{

TEST (DefaultCellColours, ReplaceWhateverTheCellHeld)
{
    juce::ComboBox cell;
    // The ids exceed the range of a signed int, while JUCE takes colour ids as int, hence the
    // casts. Each id pairs with the ARGB value at the same index in expected.
    const int ids[] = { (int) 0xff123532u, (int) 0xff123533u, (int) 0xff123534u, (int) 0xff123535u, (int) 0xff123536u };
    const juce::uint32 expected[] = { 0x00000000, 0x66333333, 0xfb111111, 0x4cffffff, 0xffffffff };

    // Red is none of the expected values, so a colour that setDefaultCellColours left untouched
    // would fail the comparison.
    for (int id : ids)
        cell.setColour (id, juce::Colours::red);

    setDefaultCellColours (cell);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (cell.findColour (ids[i]).getARGB(), expected[i]) << i;
}

} // namespace kobu
