// The routing-matrix peak meter: its properties, the channels it shows and registers, the
// held maximum, the smoothing it gives the matrix, its segments, and its picture.

#include "ProcessorPanelTestHelpers.h"

#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"
#include "ui/panels/MatrixPeakMeter.h"
#include "plugin/ui/ProcessorPanels.h"

namespace kobu::test
{

// The fixture gives the module "Sine" a matrix of two source and two destination channels, and the
// tests drive a meter through it by hand. A test builds the panel from JSON, hands peaks to the
// matrix, shows the inner component and calls its timer callback, which makes the component take
// the peaks over. Getters and pictures are checked after that callback, so new peaks have to be
// set before it.
class MatrixPeakMeterTest : public ProcessorPanelTest
{
protected:
    void SetUp() override
    {
        // matrix() dereferences the inherited sine pointer, so the base class is set up before the
        // channel counts are touched.
        ProcessorPanelTest::SetUp();
        ProcessorPanels::installInterfaceCreators();
        matrix().setNumSourceChannels (2);
        matrix().setNumDestinationChannels (2);
    }

    RoutableProcessor::MatrixData& matrix()                 { return sine->getMatrix(); }

    /** A meter panel read from a layout (the module "Sine" and the given properties). */
    std::unique_ptr<MatrixPeakMeter> makeMeter (const juce::String& properties)
    {
        auto meter = std::make_unique<MatrixPeakMeter> (&mc, nullptr);
        juce::var layout;
        // The given text is pasted directly behind the ProcessorId value, so it has to be empty or
        // start with a comma, as in , "SkewFactor": 0.5. Anything else breaks the JSON and fails
        // the expectation here.
        EXPECT_TRUE (juce::JSON::parse ("{\"ProcessorId\": \"Sine\"" + properties + "}", layout).wasOk());
        meter->fromDynamicObject (layout);
        return meter;
    }

    /** Sets the destination peaks (copied: both smoothing coefficients are 1). */
    void setPeaks (std::initializer_list<float> values)
    {
        // Zeroed first, so channels without a listed value are silent. The array bounds the list:
        // a caller passes at most 16 values.
        float peaks[16] {};
        int i = 0;

        for (auto v : values)
            peaks[i++] = v;

        // Set on each call and ahead of the values, so that a coefficient left on the matrix
        // cannot blend new peaks with old ones: after 0.9, a peak of 0.1 lands as 0.1.
        matrix().setPeakSmoothing (1.0f, 1.0f);
        matrix().setPeakValues (peaks, false);
    }

    static MatrixPeakMeter::InternalComp* meterOf (MatrixPeakMeter& panel)
    {
        // Null when the panel has no content or content of another type.
        return dynamic_cast<MatrixPeakMeter::InternalComp*> (panel.getContentComponent());
    }

    /** The component shown in a window of its own, so that it polls. */
    static void showOnDesktop (juce::Component& c, int w, int h)
    {
        c.setBounds (0, 0, w, h);
        c.addToDesktop (0);
        c.setVisible (true);
    }
};

TEST_F (MatrixPeakMeterTest, PropertiesAreAlwaysWrittenAndShowMaxPeakReadsAsANumber)
{
    auto meter = makeMeter (R"(, "ShowMaxPeak": false, "ChannelIndexes": [1, 0], "SkewFactor": 0.5)");
    const auto saved = meter->toDynamicObject();

    EXPECT_EQ (meter->getNumDefaultableProperties(), 18);
    // The layout held the boolean false; it comes back as the double 0.0, so the kind of the value
    // changes while its meaning stays.
    EXPECT_TRUE (saved["ShowMaxPeak"].isDouble());
    EXPECT_EQ ((double) saved["ShowMaxPeak"], 0.0);
    EXPECT_EQ ((double) saved["SkewFactor"], 0.5);
    EXPECT_EQ (juce::JSON::toString (saved["ChannelIndexes"], true), "[1, 0]");

    // The layout above names none of these, so finding them shows that properties left at their
    // defaults are written too.
    for (const auto* key : { "SegmentLedSize", "UpDecayTime", "DownDecayTime", "UseSourceChannels", "PaddingSize" })
        EXPECT_TRUE (saved.hasProperty (key)) << key;

    // A value that is no array leaves the list as it was.
    meter->fromDynamicObject (juce::JSON::parse (R"({"ChannelIndexes": 3})"));
    EXPECT_EQ (juce::JSON::toString (meter->toDynamicObject()["ChannelIndexes"], true), "[1, 0]");
}

TEST_F (MatrixPeakMeterTest, ShowsTheListedChannelsLimitedToTheMatrixAndRegistersThem)
{
    {
        // The matrix has destination channels 0 and 1, so entry 3 lies outside it. The watcher is
        // counted under the listed number 3, yet the value shown comes from channel 1: both lanes
        // read 0.8 and the 0.2 of channel 0 appears nowhere. The enclosing block ends the meter's
        // life, so the counts can be read again afterwards.
        auto meter = makeMeter (R"(, "ChannelIndexes": [3, 1])");
        auto* comp = meterOf (*meter);
        ASSERT_NE (comp, nullptr);
        EXPECT_EQ (matrix().getNumMeterWatchers (3), 1);
        EXPECT_EQ (matrix().getNumMeterWatchers (1), 1);
        EXPECT_TRUE (matrix().isAnyChannelMetered());

        setPeaks ({ 0.2f, 0.8f });
        showOnDesktop (*comp, 100, 20);
        comp->timerCallback();
        EXPECT_EQ (comp->getNumChannels(), 2);
        EXPECT_FLOAT_EQ (comp->getPeak (0), 0.8f) << "channel 3 is limited to 1";
        EXPECT_FLOAT_EQ (comp->getPeak (1), 0.8f);
    }

    EXPECT_EQ (matrix().getNumMeterWatchers (3), 0) << "the meter unregisters when it goes";
    EXPECT_FALSE (matrix().isAnyChannelMetered());

    // No list: a lane per channel, none registered; the skew is applied.
    auto meter = makeMeter (R"(, "SkewFactor": 0.5)");
    auto* comp = meterOf (*meter);
    // The skew works as an exponent: 0.25 to the power of 0.5 is 0.5, and 0.64 gives 0.8.
    setPeaks ({ 0.25f, 0.64f });
    showOnDesktop (*comp, 100, 20);
    comp->timerCallback();
    EXPECT_EQ (comp->getNumChannels(), 2);
    EXPECT_FLOAT_EQ (comp->getPeak (0), 0.5f);
    EXPECT_FLOAT_EQ (comp->getPeak (1), 0.8f);
    EXPECT_FALSE (matrix().isAnyChannelMetered());
}

TEST_F (MatrixPeakMeterTest, MaximumIsHeldForFortyTicksAfterItsLastRise)
{
    auto meter = makeMeter (R"(, "ShowMaxPeak": true)");
    auto* comp = meterOf (*meter);
    showOnDesktop (*comp, 100, 20);

    setPeaks ({ 0.9f });
    comp->timerCallback();
    // The lower peak must neither replace the held 0.9 nor restart the hold. The loop makes 39
    // callbacks that still show 0.9; the fortieth, after the loop, drops the maximum to 0 and not
    // to the current 0.1.
    setPeaks ({ 0.1f });

    for (int tick = 1; tick < 40; ++tick)
    {
        comp->timerCallback();
        ASSERT_FLOAT_EQ (comp->getMaxPeak (0), 0.9f) << tick;
    }

    comp->timerCallback();
    EXPECT_EQ (comp->getMaxPeak (0), 0.0f);
}

TEST_F (MatrixPeakMeterTest, DecayTimesGiveTheMatrixItsSmoothing)
{
    // A zero time or a zero rate gives exactly 1, the coefficient that copies peaks unsmoothed.
    // The formula checked below would divide by zero in both cases.
    EXPECT_EQ (MatrixPeakMeter::getSmoothingCoefficient (0.0f, 93.75), 1.0f);
    EXPECT_EQ (MatrixPeakMeter::getSmoothingCoefficient (300.0f, 0.0), 1.0f);
    // Worked through: 1000 / 300 is 3.33 per second, times two pi is 20.94, divided by the rate of
    // 93.75 is 0.223, and exp (-0.223) is about 0.80.
    EXPECT_NEAR (MatrixPeakMeter::getSmoothingCoefficient (300.0f, 93.75), std::exp (-6.2831855 * (1000.0 / 300.0) / 93.75), 1e-6);
    EXPECT_EQ (MatrixPeakMeter::getSmoothingCoefficient (300.0f, std::nan ("")), 0.0f);
    // 1000 / 0.001 is a million, so the exponent is about minus 6.3 million and the result is far
    // too small for a float; it has to be a plain 0.
    EXPECT_EQ (MatrixPeakMeter::getSmoothingCoefficient (0.001f, 1.0), 0.0f) << "a result that is no normal number";
}

TEST_F (MatrixPeakMeterTest, SegmentsFillTheLaneFromTheBottom)
{
    // One vertical lane 100 pixels long: segments of 4 with a gap of 1 make 20.
    matrix().setNumDestinationChannels (1);
    auto meter = makeMeter (R"(, "SegmentLedSize": 4, "PaddingSize": 1, "ShowMaxPeak": false)");
    meter->getColourHolder().setColour (FloatingTileContent::ColourHolder::itemColour1, juce::Colours::white);
    // The colour is set on the panel before its content is set again, and the inner component is
    // fetched after both, so the pointer is the one the panel holds from then on.
    meter->setContentWithUndo (sine, -1);
    auto* comp = meterOf (*meter);
    showOnDesktop (*comp, 20, 102);

    setPeaks ({ 0.5f });
    comp->timerCallback();
    const auto image = paintIntoImage (*comp);

    int runs = 0, litRuns = 0;
    bool inside = false;

    // Walks up the middle column of the 20 pixel wide component, starting at its bottom row.
    for (int y = 101; y >= 0; --y)
    {
        const auto pixel = image.getPixelAt (10, y);
        // Opaque black counts as gap or border; every other colour is a segment, lit or unlit.
        const bool segment = pixel != juce::Colour (0xff000000);

        if (segment && ! inside)
        {
            // A segment is counted once, at its lowest pixel, and that pixel's colour decides
            // whether it is lit. With a peak of 0.5, half of the 20 segments are white.
            ++runs;
            litRuns += pixel == juce::Colours::white ? 1 : 0;
        }

        inside = segment;
    }

    EXPECT_EQ (runs, 20);
    EXPECT_EQ (litRuns, 10);
    EXPECT_EQ (image.getPixelAt (10, 100), juce::Colours::white) << "lit from the bottom";
}

TEST_F (MatrixPeakMeterTest, SegmentedStereoMeterLooksAsBefore)
{
    auto meter = makeMeter (R"(, "SegmentLedSize": 3, "PaddingSize": 2, "ShowMaxPeak": true, "ChannelIndexes": [0, 1])");
    auto* comp = meterOf (*meter);
    showOnDesktop (*comp, 240, 40);

    // The first pair sets the held maxima to 0.95 and 0.9. The second lowers the current peaks to
    // 0.7 and 0.4 one callback later, well within the hold, so the picture has maxima that lie
    // apart from the levels.
    setPeaks ({ 0.95f, 0.9f });
    comp->timerCallback();
    setPeaks ({ 0.7f, 0.4f });
    comp->timerCallback();

    EXPECT_MATCHES_REFERENCE_IMAGES (*comp, "matrix-peak-meter-segmented-stereo");
}

} // namespace kobu::test
