// The look of a node parameter's knob: a range whose end is minus its start draws the bipolar
// knob, the knob's position is the skewed share of the range (0 for what is no number), and the
// value label is one of the framework's labels that shows the parameter's id, the value text
// while a drag runs, and an editor (indents 4 and 7) that takes a typed value.

#include "../network/NetworkModelHelpers.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/ui/ParameterKnobLookAndFeel.h"
#include "nodegraph/ui/ParameterSlider.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "update/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vantra
{

using namespace modeltest;

// Named: the unity batches put other tests' helpers beside these.
namespace knoblooktest
{
    const char* knobNetwork = R"(
<Network ID="n">
  <Node ID="n" FactoryPath="container.chain">
    <Nodes>
      <Node ID="free" FactoryPath="math.add"/>
    </Nodes>
  </Node>
</Network>)";

    /** A network with one free parameter ("free".Value) and a knob of it, 100 by 76. */
    struct Knob
    {
        Knob (double start, double end, double value, double skew = 1.0)
            : network (parseNetwork (knobNetwork), nullptr)
        {
            auto tree = network.getNodeWithId ("free")->getParameterTree (0);
            tree.setProperty ("MinValue", start, nullptr);
            tree.setProperty ("MaxValue", end, nullptr);
            tree.setProperty ("SkewFactor", skew, nullptr);
            tree.setProperty ("Value", value, nullptr);

            slider = std::make_unique<ParameterSlider> (network.getNodeWithId ("free"), 0, &updater);
            slider->setBounds (0, 0, 100, 76);
            EXPECT_TRUE (kobu::test::runMessageLoopUntil ("the knob's range", [this, start, end]
            {
                return slider->getMinimum() == start && slider->getMaximum() == end;
            }));
            kobu::test::dispatchPendingMessages();
        }

        juce::ValueTree tree() const        { return network.getNodeWithId ("free")->getParameterTree (0); }

        juce::Image paint() const
        {
            juce::Image image (juce::Image::ARGB, slider->getWidth(), slider->getHeight(), true);
            juce::Graphics g (image);
            slider->paintEntireComponent (g, true);
            return image;
        }

        juce::MouseEvent event (juce::ModifierKeys mods, juce::Point<float> at = { 50.0f, 27.0f }) const
        {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, slider.get(), slider.get(), juce::Time::getCurrentTime(),
                                     at, juce::Time::getCurrentTime(), 1, false);
        }

        NodePropertyRegistry::ScopedReference registry;
        DspNetwork network;
        kobu::PooledUIUpdater updater;
        std::unique_ptr<ParameterSlider> slider;
    };
} // namespace knoblooktest

using namespace knoblooktest;

TEST (ParameterKnobLookAndFeel, ARangeWhoseEndIsMinusItsStartDrawsTheBipolarKnob)
{
    // All four sit at the middle of their range: the two symmetric ranges rest at the centre,
    // the others draw the value from the start, whatever their numbers.
    const Knob symmetric (-1.0, 1.0, 0.0), wider (-2.0, 2.0, 0.0);
    const Knob lopsided (-1.0, 2.0, 0.5), positive (0.0, 1.0, 0.5);

    EXPECT_TRUE (kobu::test::haveSamePixels (symmetric.paint(), wider.paint()));
    EXPECT_TRUE (kobu::test::haveSamePixels (lopsided.paint(), positive.paint()));
    EXPECT_FALSE (kobu::test::haveSamePixels (symmetric.paint(), positive.paint())) << "-1..1 is bipolar, 0..1 is not";
    EXPECT_FALSE (kobu::test::haveSamePixels (symmetric.paint(), lopsided.paint())) << "-1..2 is not bipolar";
}

TEST (ParameterKnobLookAndFeel, TheKnobPositionIsTheSkewedShareOfTheRange)
{
    const Knob knob (0.0, 4.0, 1.0, 0.5);
    const auto& s = *knob.slider;

    const struct
    {
        double value;
        float expected;
    } cases[] = {
        { 0.0, 0.0f },
        { 1.0, 0.5f },                  // (1 / 4) ^ 0.5
        { 2.0, std::sqrt (0.5f) },
        { 4.0, 1.0f },
        { 9.0, 1.0f },                  // limited to the range
        { -1.0, 0.0f },                 // a negative share has no root: no number
        { std::numeric_limits<double>::quiet_NaN(), 0.0f },
        { 1.0e-300, 0.0f },             // a share below single precision
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ParameterKnobLookAndFeel::getNormalisedPosition (s, c.value), c.expected) << c.value;

    // Painted at the share the parameter's value gives: the knob of 1.0 under the skew looks
    // like the unskewed knob of 2.0.
    const Knob unskewed (0.0, 4.0, 2.0);
    EXPECT_TRUE (kobu::test::haveSamePixels (knob.paint(), unskewed.paint()));
}

TEST (ParameterKnobLookAndFeel, TheLabelShowsTheIdAndTheValueTextWhileADragRuns)
{
    Knob knob (0.0, 1.0, 0.5);
    auto& slider = *knob.slider;
    auto* label = slider.getValueLabel();
    ASSERT_NE (label, nullptr);

    EXPECT_EQ (label->getText(), "Value") << "the parameter's id, posted at creation";
    const auto font = slider.getLookAndFeel().getLabelFont (*label);
    EXPECT_EQ (font.getHeight(), 14.0f);
    EXPECT_EQ (font.getTypefacePtr(), kobu::StaticTypefaces::getBold()) << "the bold interface face";

    const auto drag = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    slider.mouseDown (knob.event (drag));
    EXPECT_EQ (label->getText(), "0.50") << "the value text while a drag runs";
    slider.mouseUp (knob.event (drag));
    EXPECT_EQ (label->getText(), "Value");

    // Without the mouse over the knob the label shows the id again after a value change.
    knob.tree().setProperty ("Value", 0.75, nullptr);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the knob to follow", [&slider] { return slider.getValue() == 0.75; }));
    label->updateText();
    EXPECT_EQ (label->getText(), "Value");
}

TEST (ParameterKnobLookAndFeel, AShiftClickOpensTheFrameworksEditorThatTakesATypedValue)
{
    Knob knob (0.0, 1.0, 0.5);
    auto& slider = *knob.slider;
    auto* label = slider.getValueLabel();
    ASSERT_NE (label, nullptr);

    auto* niceLabel = dynamic_cast<kobu::NiceLabel*> (label);
    ASSERT_NE (niceLabel, nullptr) << "the framework's label";
    EXPECT_FALSE (niceLabel->forwardEdits) << "the slider takes the edit";

    slider.mouseDown (knob.event (juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier)));
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getLeftIndent(), 4);
    EXPECT_EQ (editor->getTopIndent(), 7);
    EXPECT_EQ (editor->getText(), "0.50");
    EXPECT_EQ (editor->getHighlightedRegion(), juce::Range<int> (0, 4)) << "all of it selected";
    EXPECT_EQ (editor->getBounds(), label->getLocalBounds());
    EXPECT_FALSE (label->updatesEnabled);

    editor->setText ("0.25", false);
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    kobu::test::dispatchPendingMessages();

    EXPECT_EQ (label->getCurrentTextEditor(), nullptr);
    EXPECT_DOUBLE_EQ ((double) knob.tree()["Value"], 0.25) << "the typed value reaches the parameter";
    EXPECT_TRUE (label->updatesEnabled);
}

} // namespace vantra
