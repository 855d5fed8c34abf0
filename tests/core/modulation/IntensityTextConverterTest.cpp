// The intensity text of the modulation matrix: percentages, the target's unit on linear and
// skewed ranges, a vanished target, and the text following the target attribute.

#include "ModulationTestHelpers.h"

#include "core/modulation/ui/IntensityTextConverter.h"

namespace kobu::test
{

using kobu::MatrixIds::Helpers::IntensityTextConverter;

namespace
{
    IntensityTextConverter::ConstructData makeData (Processor* module, int mode, const juce::String& converterMode,
                                                    juce::NormalisableRange<double> range)
    {
        IntensityTextConverter::ConstructData cd;
        cd.modulatedModule = module;
        cd.targetAttribute = 0;
        cd.converterModeName = converterMode;
        cd.intensityMode = mode;
        cd.targetRange = range;
        return cd;
    }
} // namespace

TEST_F (ModulationTest, PercentageTextsRoundHalvesToEven)
{
    TestModule target (&mc, "Target", 1);
    IntensityTextConverter::Ptr c (new IntensityTextConverter (makeData (&target, 0, "Frequency", { 0.0, 1.0 })));

    const std::vector<std::pair<double, const char*>> cases =
    {
        { 0.5, "50%" }, { -0.25, "-25%" }, { 0.125, "12%" }, { 0.135, "14%" }, { 0.0, "0%" }, { 0.001, "0%" },
    };

    for (const auto& [value, text] : cases)
        EXPECT_EQ (c->valueToText (value), text) << value;

    EXPECT_DOUBLE_EQ (c->textToValue ("50"), 0.5);
    EXPECT_DOUBLE_EQ (c->textToValue ("  -12.5%"), -0.125);
    EXPECT_DOUBLE_EQ (c->textToValue ("abc"), 0.0);

    auto* converter = static_cast<IntensityTextConverter*> (c.get());
    converter->setZeroMeansInactive (true);
    EXPECT_EQ (c->valueToText (0.0), "Inactive");
    EXPECT_EQ (c->valueToText (0.001), "0%");
}

TEST_F (ModulationTest, TargetUnitTextsOnLinearRanges)
{
    TestModule target (&mc, "Target", 1);
    IntensityTextConverter::Ptr plain (new IntensityTextConverter (makeData (&target, 1, "Decibel", { -100.0, 0.0 })));
    IntensityTextConverter::Ptr range (new IntensityTextConverter (makeData (&target, 2, "Decibel", { -100.0, 0.0 })));

    // On a linear range the intensity is read from the middle of the range.
    EXPECT_EQ (plain->valueToText (0.5), "-25.0 dB");
    EXPECT_EQ (plain->valueToText (-1.0), "-100.0 dB");
    EXPECT_EQ (range->valueToText (0.5), "+-25.0 dB");

    EXPECT_NEAR (plain->textToValue ("-25 dB"), 0.5, 1.0e-9);
    EXPECT_NEAR (plain->textToValue ("-100 dB"), -1.0, 1.0e-9);
}

TEST_F (ModulationTest, TargetUnitTextsFollowTheTargetOnSkewedRanges)
{
    TestModule target (&mc, "Target", 1);
    juce::NormalisableRange<double> frequencyRange (20.0, 20000.0);
    frequencyRange.setSkewForCentre (1000.0);

    IntensityTextConverter::Ptr c (new IntensityTextConverter (makeData (&target, 1, "Frequency", frequencyRange)));

    target.setAttribute (0, 1000.0f, dispatch::dontDispatch);
    const auto atCentre = c->valueToText (0.25);

    target.setAttribute (0, 100.0f, dispatch::dontDispatch);
    const auto lower = c->valueToText (0.25);

    EXPECT_NE (atCentre, lower);
    EXPECT_TRUE (atCentre.endsWith ("Hz"));

    // Reading back does not use the current target value.
    EXPECT_NEAR (c->textToValue ("1 kHz"), 0.0, 1.0e-9);
}

TEST_F (ModulationTest, VanishedTargetsReadAsDisconnected)
{
    auto target = std::make_unique<TestModule> (&mc, "Target", 1);
    IntensityTextConverter::Ptr unit (new IntensityTextConverter (makeData (target.get(), 1, "Decibel", { -100.0, 0.0 })));
    IntensityTextConverter::Ptr percent (new IntensityTextConverter (makeData (target.get(), 0, "Decibel", { -100.0, 0.0 })));

    target.reset();

    EXPECT_EQ (unit->valueToText (0.5), "disconnected");
    EXPECT_EQ (unit->textToValue ("-25 dB"), 0.0);
    EXPECT_EQ (percent->valueToText (0.5), "50%");
}

TEST_F (ModulationTest, SlidersShowingTheIntensityFollowTheTarget)
{
    TestModule target (&mc, "Target", 1);
    juce::NormalisableRange<double> frequencyRange (20.0, 20000.0);
    frequencyRange.setSkewForCentre (1000.0);

    juce::Slider slider;
    slider.setRange (-1.0, 1.0);
    slider.setValue (0.25, juce::dontSendNotification);

    auto cd = makeData (&target, 1, "Frequency", frequencyRange);
    cd.slider = &slider;

    const auto converter = ValueToTextConverter::createForCustomConverter (new IntensityTextConverter (cd));
    slider.textFromValueFunction = [converter] (double v) { return converter (v); };

    target.setAttribute (0, 1000.0f, dispatch::dontDispatch);
    slider.updateText();
    const auto before = slider.getTextFromValue (0.25);

    target.setAttribute (0, 100.0f, dispatch::dispatchAsync);

    juce::Label* box = nullptr;

    for (auto* child : slider.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            box = l;

    if (box != nullptr)
        EXPECT_TRUE (runMessageLoopUntil ("the text box to show the new value", [&] { return box->getText() != before; }));
    else
        EXPECT_NE (slider.getTextFromValue (0.25), before);
}

} // namespace kobu::test
