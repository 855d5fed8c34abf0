// The dynamic container's slider and button as a script describes them: the style names, the
// range that absent or crossed limits give, a slider that keeps its range and style when it is
// rebuilt for another module, and momentary buttons that write on press and on release.

#include "DynamicWidgetTestHelpers.h"

namespace kobu::test
{

// Each row of the table is checked against the node with the same id. A widget that never appears
// ends the test at its ASSERT, since the checks after it would read through a null pointer.
TEST_F (DynamicWidgetTest, SliderStylesAndRangesFollowTheNodeAndItsDefaults)
{
    show (R"([{"type": "Slider", "id": "Knob"},
              {"type": "Slider", "id": "H", "style": "Horizontal"},
              {"type": "Slider", "id": "V", "style": "Vertical"},
              {"type": "Slider", "id": "Odd", "style": "Sideways"},
              {"type": "Slider", "id": "Crossed", "min": 5, "max": 2, "stepSize": 1}])");

    struct Case { const char* id; juce::Slider::SliderStyle style; double min, max, interval; };
    const Case cases[] = {
        { "Knob",    juce::Slider::RotaryHorizontalVerticalDrag, 0.0, 1.0, 0.01 },
        { "H",       juce::Slider::LinearBar,                    0.0, 1.0, 0.01 },
        { "V",       juce::Slider::LinearHorizontal,             0.0, 1.0, 0.01 },   // not a vertical style
        { "Odd",     juce::Slider::LinearHorizontal,             0.0, 1.0, 0.01 },   // unknown: a new slider's own style
        { "Crossed", juce::Slider::RotaryHorizontalVerticalDrag, 5.0, 5.0, 1.0 },    // the end never below the start
    };

    for (const auto& c : cases)
    {
        // The lookup runs the message loop until the widget exists, because the description is not
        // guaranteed to be built by the time show returns.
        auto* s = waitForWidget<dyncomp::Slider> (c.id);
        ASSERT_NE (s, nullptr) << c.id;
        auto* inner = s->getInnerSlider();
        ASSERT_NE (inner, nullptr) << c.id;

        EXPECT_EQ (inner->getSliderStyle(), c.style) << c.id;
        EXPECT_DOUBLE_EQ (inner->getMinimum(), c.min) << c.id;
        EXPECT_DOUBLE_EQ (inner->getMaximum(), c.max) << c.id;
        EXPECT_DOUBLE_EQ (inner->getInterval(), c.interval) << c.id;
        EXPECT_EQ (inner->getTextBoxPosition(), juce::Slider::NoTextBox) << c.id;
    }
}

// The dyncomp::Slider stays the same object throughout; its inner slider is what gets exchanged
// when the node names another module. The range, style, suffix and default therefore have to be
// applied again to the new inner slider.
TEST_F (DynamicWidgetTest, ASliderRebuiltForAnotherModuleKeepsItsRangeStyleAndSuffix)
{
    show (R"([{"type": "Slider", "id": "G", "processorId": "Sine", "min": 2, "max": 8, "stepSize": 0.5,
               "style": "Horizontal", "suffix": " dB", "defaultValue": 4}])");

    auto* s = waitForWidget<dyncomp::Slider> ("G");
    ASSERT_NE (s, nullptr);

    // No "parameterId": the module's parameter 0.
    ASSERT_NE (dynamic_cast<KoSlider*> (s->getInnerSlider()), nullptr);

    // Written straight into the node, with nullptr for the undo manager. The name matches no
    // module, so the connected KoSlider has to give way to an UnconnectedSlider.
    container->getData()->dataTree.getChild (0).setProperty ("processorId", "NoSuchModule", nullptr);
    ASSERT_TRUE (runMessageLoopUntil ("the unconnected slider", [&]
    {
        return dynamic_cast<dyncomp::Slider::UnconnectedSlider*> (s->getInnerSlider()) != nullptr;
    }));

    // Asked for again after the exchange: a pointer taken before it would refer to the replaced
    // slider.
    auto* inner = s->getInnerSlider();
    EXPECT_DOUBLE_EQ (inner->getMinimum(), 2.0);
    EXPECT_DOUBLE_EQ (inner->getMaximum(), 8.0);
    EXPECT_DOUBLE_EQ (inner->getInterval(), 0.5);
    EXPECT_EQ (inner->getSliderStyle(), juce::Slider::LinearBar);
    EXPECT_EQ (inner->getTextValueSuffix(), " dB");
    // The node's defaultValue of 4 is also the value that a double click returns to.
    EXPECT_DOUBLE_EQ (inner->getDoubleClickReturnValue(), 4.0);
}

TEST_F (DynamicWidgetTest, AMomentaryButtonWritesOnPressAndOnReleaseAndShowsItsIdWithoutText)
{
    show (R"([{"type": "Button", "id": "M", "isMomentary": true}, {"type": "Button", "id": "T", "text": "Toggle"}])");

    auto* m = waitForWidget<dyncomp::Button> ("M");
    auto* t = waitForWidget<dyncomp::Button> ("T");
    ASSERT_NE (m, nullptr);
    ASSERT_NE (t, nullptr);

    // "M" has no text in its node and falls back to its id. The text of "T" arrives through the
    // message loop, so that one is waited for.
    EXPECT_EQ (m->getInnerComponent().getButtonText(), "M");
    ASSERT_TRUE (runMessageLoopUntil ("the text", [&] { return t->getInnerComponent().getButtonText() == "Toggle"; }));
    // A momentary button must not toggle on a click, because its value follows the mouse button:
    // true while held, false afterwards.
    EXPECT_FALSE (m->getInnerComponent().getClickingTogglesState());
    EXPECT_TRUE (t->getInnerComponent().getClickingTogglesState());

    auto& b = m->getInnerComponent();
    // The size puts the event position (5, 5) inside the button.
    b.setBounds (0, 0, 40, 20);
    const auto now = juce::Time::getCurrentTime();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // The events are built by hand and passed to the button directly, so the test needs no window.
    // The press carries the left-button modifier and the release carries none.
    const juce::MouseEvent down (source, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &b, &b, now, { 5.0f, 5.0f }, now, 1, false);
    const juce::MouseEvent up (source, { 5.0f, 5.0f }, juce::ModifierKeys(), 0.0f, 0.0f, 0.0f,
                               0.0f, 0.0f, &b, &b, now, { 5.0f, 5.0f }, now, 1, false);

    b.mouseDown (down);
    // The node has no default value, so the property is missing until the press writes it, and its
    // presence is enough to wait for.
    ASSERT_TRUE (runMessageLoopUntil ("the press", [&] { return values().hasProperty ("M"); }));
    EXPECT_TRUE ((bool) values()["M"]);

    b.mouseUp (up);
    ASSERT_TRUE (runMessageLoopUntil ("the release", [&] { return ! (bool) values()["M"]; }));
}

} // namespace kobu::test
