/*
 * Tests the slider widget from its text conversion up to its painted look. The plain tests build
 * unbound sliders on the stack, while the fixture binds one to the sine's balance, so a gesture
 * can be followed from a mouse event through the slider into the module attribute and the undo
 * history. Mouse events are built by mouseEventAt and passed straight to the handlers. Results
 * that arrive by message are awaited with runMessageLoopUntil, and the rest is checked right after
 * the call. Where tests count steps or changes, they first clear the history, the mark or the
 * counter they rely on.
 */
#include "WidgetTestHelpers.h"

#include "core/effects/EffectProcessorChain.h"
#include "modules/effects/GainEffect.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/laf/GlobalKobuLookAndFeel.h"
#include "ui/laf/GlobalLookAndFeelProvider.h"
#include "ui/widgets/KoSlider.h"

#include <algorithm>

namespace kobu::test
{

TEST (KoSliderTexts, EachModeWritesAndReadsItsTexts)
{
    struct Case { int mode; double value; const char* text; };

    // The frequency text changes its form with size: one decimal at 25, whole hertz at 440.4,
    // kilohertz at 1500. Pan reads its side from the sign, so -50 becomes "50L". Tempo indices run
    // from 0 to 18, so 19 and -1 lie just outside at either end.
    const Case toText[] =
    {
        { KoSlider::Frequency, 25.0, "25.0 Hz" },
        { KoSlider::Frequency, 440.4, "440 Hz" },
        { KoSlider::Frequency, 1500.0, "1.5 kHz" },
        { KoSlider::Pan, 0.0, "C" },
        { KoSlider::Pan, 37.4, "37R" },
        { KoSlider::Pan, -50.0, "50L" },
        { KoSlider::NormalizedPercentage, 0.456, "46%" },
        { KoSlider::TempoSync, 19.0, "Invalid" },
        { KoSlider::TempoSync, -1.0, "Invalid" },
    };

    for (const auto& c : toText)
    {
        // A new slider for each row, because a slider carries its mode and the values remembered
        // for modes from one setMode to the next.
        KoSlider s;
        s.setMode (c.mode);
        // The value is passed in and not set on the slider, since setValue would clamp 19 to the
        // end of the range and the "Invalid" text would not be reached.
        EXPECT_EQ (s.getTextFromValue (c.value), c.text) << c.mode << " " << c.value;
    }

    struct Back { int mode; const char* text; double value; };

    // A kilohertz unit multiplies by 1000, and a bare number is taken as hertz. A percentage is
    // divided by 100, so "50" gives 0.5. A text that names no tempo falls back to index 5. For pan
    // the L makes the number negative, while a bare 25 stays on the right.
    const Back toValue[] =
    {
        { KoSlider::Frequency, "2.5 kHz", 2500.0 },
        { KoSlider::Frequency, "300", 300.0 },
        { KoSlider::NormalizedPercentage, "50", 0.5 },
        { KoSlider::TempoSync, "no tempo", 5.0 },
        { KoSlider::Pan, "40L", -40.0 },
        { KoSlider::Pan, "40R", 40.0 },
        { KoSlider::Pan, "C", 0.0 },
        { KoSlider::Pan, "25", 25.0 },
    };

    for (const auto& c : toValue)
    {
        KoSlider s;
        s.setMode (c.mode);
        EXPECT_DOUBLE_EQ (s.getValueFromText (c.text), c.value) << c.text;
    }
}

TEST (KoSliderModes, TheFirstModeAppliesItsRangeAndSuffix)
{
    KoSlider s;
    // numModes stands for "no mode chosen yet". It differs from the real modes, so the first
    // setMode counts as a change and applies its range.
    EXPECT_EQ (s.getMode(), (int) KoSlider::numModes);

    s.setMode (KoSlider::Frequency);
    EXPECT_DOUBLE_EQ (s.getMinimum(), 20.0);
    EXPECT_DOUBLE_EQ (s.getMaximum(), 20000.0);
    EXPECT_DOUBLE_EQ (s.getInterval(), 1.0);
    // The range is skewed: half the travel gives about 1500 Hz, where a linear range would give
    // 10010 Hz.
    EXPECT_NEAR (s.proportionOfLengthToValue (0.5), 1500.0, 1.0);
    EXPECT_EQ (s.getTextValueSuffix(), " Hz");

    struct Case { int mode; double start, end, interval, centre; };

    // Decibel and Time are skewed, with centres at -18 and 1000 against linear midpoints of -50
    // and 10000. TempoSync and Pan are linear. The bare number 12 gets a plain range from 0 to 1
    // without interval.
    const Case cases[] =
    {
        { KoSlider::Decibel, -100.0, 0.0, 0.1, -18.0 },
        { KoSlider::Time, 0.0, 20000.0, 1.0, 1000.0 },
        { KoSlider::TempoSync, 0.0, 18.0, 1.0, 9.0 },
        { KoSlider::Pan, -100.0, 100.0, 1.0, 0.0 },
        { 12, 0.0, 1.0, 0.0, 0.5 },
    };

    for (const auto& c : cases)
    {
        const auto r = KoSlider::getRangeForMode (c.mode);
        EXPECT_DOUBLE_EQ (r.start, c.start) << c.mode;
        EXPECT_DOUBLE_EQ (r.end, c.end) << c.mode;
        EXPECT_DOUBLE_EQ (r.interval, c.interval) << c.mode;
        // The tolerance grows with the range: 0.02 for Time with its span of 20000, but 0.0001 for
        // Decibel with its span of 100.
        EXPECT_NEAR (r.convertFrom0to1 (0.5), c.centre, 1.0e-6 * (c.end - c.start)) << c.mode;
    }

    EXPECT_EQ (KoSlider::getSuffixForMode (KoSlider::Pan, 1.0f), "R");
    // Zero takes the "L" suffix here, as the right side needs a value above zero. The "C" for the
    // centre comes from getTextFromValue.
    EXPECT_EQ (KoSlider::getSuffixForMode (KoSlider::Pan, 0.0f), "L");
}

TEST (KoSliderModes, SwitchingModesBringsBackTheValueOfEachMode)
{
    KoSlider s;
    int notifications = 0;
    // Counts the callbacks so the end of the test can show that restoring a value on a mode switch
    // happens silently.
    s.onValueChange = [&] { ++notifications; };

    s.setMode (KoSlider::Frequency);
    // Set without notification, which keeps the counter at zero but also skips the listener call
    // that stores the value. That call is therefore made by hand next.
    s.setValue (440.0, juce::dontSendNotification);
    s.sliderValueChanged (&s);   // remembers the value of the mode

    // A range that ends at 1 cannot hold 440, so when 440 shows up again below it must come from
    // the value stored for Frequency and not from the slider's own state.
    s.setMode (KoSlider::NormalizedPercentage);
    EXPECT_DOUBLE_EQ (s.getMaximum(), 1.0);

    s.setMode (KoSlider::Frequency);
    EXPECT_DOUBLE_EQ (s.getValue(), 440.0);
    EXPECT_EQ (notifications, 0);

    // The current mode again changes nothing, not even a range set in between.
    s.setRange (0.0, 5.0);
    s.setMode (KoSlider::Frequency);
    EXPECT_DOUBLE_EQ (s.getMaximum(), 5.0);
}

TEST (KoSliderTextBox, ANewSliderMakesJucesDefaultTextBoxOnceAndInItsColours)
{
    // Made before its colours, JUCE's box was made again by them: two boxes for every knob.
    struct Counting : public juce::LookAndFeel_V4
    {
        // JUCE asks the look-and-feel for a box whenever it builds or rebuilds one, so the number
        // of calls is the number of boxes made.
        juce::Label* createSliderTextBox (juce::Slider& s) override
        {
            ++made;
            return juce::LookAndFeel_V4::createSliderTextBox (s);
        }

        int made = 0;
    } laf;

    // Must be in place before the slider is constructed, because the box is already made during
    // construction and would otherwise come from another look-and-feel.
    juce::LookAndFeel::setDefaultLookAndFeel (&laf);
    // Puts JUCE's own default back on leaving the test, even when an ASSERT returns early. It is
    // declared after laf and so destroyed before it, which keeps the default from pointing at a
    // dead object.
    struct Restorer { ~Restorer() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); } } restorer;

    KoSlider s ("Cutoff");
    EXPECT_EQ (laf.made, 1);
    EXPECT_EQ (s.juce::Component::getName(), "Cutoff");
    EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::TextBoxLeft);
    EXPECT_TRUE (s.isTextBoxEditable());
    EXPECT_EQ (s.getTextBoxWidth(), 80);
    EXPECT_EQ (s.getTextBoxHeight(), 20);
    EXPECT_EQ (s.getSliderStyle(), juce::Slider::LinearHorizontal);

    juce::Label* textBox = nullptr;

    // JUCE offers no accessor for its text box, so it is searched among the child components.
    // Should there be several labels, the last one would be taken.
    for (auto* c : s.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (c))
            textBox = l;

    ASSERT_NE (textBox, nullptr);
    EXPECT_EQ (textBox->getText(), s.getTextFromValue (s.getValue()));
    // The label copies the slider's colour when it is made. Equal colours together with a count of
    // one show that the colours were set before the box was built.
    EXPECT_EQ (textBox->findColour (juce::Label::textColourId), s.findColour (juce::Slider::textBoxTextColourId));

    // Without the default box none is made until a style chooses one; the box's settings are
    // JUCE's defaults meanwhile.
    laf.made = 0;
    KoSlider bare ("Bare", false);
    EXPECT_EQ (laf.made, 0);
    EXPECT_EQ (bare.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (bare.isTextBoxEditable());
    EXPECT_EQ (bare.getTextBoxWidth(), 80);
    EXPECT_EQ (bare.getTextBoxHeight(), 20);

    // The counter was reset above, so the one box counted here is the one built by this change of
    // style.
    bare.setTextBoxStyle (juce::Slider::TextBoxAbove, false, 60, 30);
    EXPECT_EQ (laf.made, 1);
}

TEST (KoSliderModes, ARangeWithoutIntervalShowsDecimalsByItsSize)
{
    KoSlider s;
    s.setModeAndRange (KoSlider::Linear, { 0.0, 1.0 });
    // With an interval of 0 the number of decimals follows the size of the range: a span of 1
    // shows three, a span of 10 shows one.
    EXPECT_EQ (s.getNumDecimalPlacesToDisplay(), 3);

    // The mode stays Linear, yet the new range is applied. Unlike setMode, this call does not stop
    // when the mode is the current one.
    s.setModeAndRange (KoSlider::Linear, { 0.0, 10.0 });
    EXPECT_EQ (s.getNumDecimalPlacesToDisplay(), 1);
    EXPECT_DOUBLE_EQ (s.getMaximum(), 10.0);
}

//==============================================================================
/** A horizontal bar of 200 pixels for the sine's balance. */
class KoSliderBoundTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        slider = std::make_unique<KoSlider> ("Balance");
        // A bar 200 pixels wide over a pan range of -100 to 100 moves about one unit per pixel,
        // with 0 at x = 100. The drag tests below choose their positions by this.
        slider->setSliderStyle (juce::Slider::LinearBar);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider->setMode (KoSlider::Pan);
        slider->setup (sine, ModulatorSynth::Balance, "Balance");
        slider->setBounds (0, 0, 200, 20);
        // Setting up may leave steps in the history. Tests that check canUndo need it to start
        // empty.
        undo().clearUndoHistory();
    }

    void TearDown() override
    {
        // The slider is bound to the sine, so it has to go before the base class takes down what
        // it set up.
        slider = nullptr;
        WidgetTest::TearDown();
    }

    // Reads the module and not the slider, so a test sees what was really written to the
    // attribute.
    float balance() const { return sine->getAttribute (ModulatorSynth::Balance); }

    std::unique_ptr<KoSlider> slider;
};

TEST_F (KoSliderBoundTest, TheBindingGivesTheInstancesGlobalLookAndTheWidgetColours)
{
    KoSlider s ("Balance");
    auto& global = GlobalLookAndFeelProvider::getFor (&mc);
    // Compared by address: before the binding the slider uses some other look-and-feel object,
    // afterwards it must use this very instance.
    EXPECT_NE (&s.getLookAndFeel(), &global);

    s.setup (sine, ModulatorSynth::Balance, "Balance");
    EXPECT_EQ (&s.getLookAndFeel(), &global) << "it draws as the instance's other widgets do";
    EXPECT_EQ (&slider->getLookAndFeel(), &global);

    // The ids do not fit into a positive int, and a braced list refuses the narrowing, hence the
    // casts. A failing row prints its id in hexadecimal.
    const struct { int id; juce::uint32 argb; } colours[] = {
        { (int) 0xff123532, 0x00000000 }, { (int) 0xff123533, 0x66333333 }, { (int) 0xff123534, 0xfb111111 },
        { (int) 0xff123535, 0x4cffffff }, { (int) 0xff123536, 0xffffffff },
    };

    for (const auto& c : colours)
        EXPECT_EQ (s.findColour (c.id), juce::Colour (c.argb)) << juce::String::toHexString (c.id);

    // An owner that gives the slider a look of its own after the binding keeps it.
    GlobalKobuLookAndFeel own;
    s.setLookAndFeel (&own);
    // A refresh of the value runs after the owner's choice and must not put the shared
    // look-and-feel back.
    s.updateValue (juce::sendNotificationSync);
    EXPECT_EQ (&s.getLookAndFeel(), &own);
    // own is declared after s and is therefore destroyed first, so the slider has to let go of it
    // here.
    s.setLookAndFeel (nullptr);
}

TEST_F (KoSliderBoundTest, APressMarksTheStateAsChangedByTheUserUntilAPresetIsLoaded)
{
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> press (100.0f, 10.0f);
    // Starts from a cleared mark, so a mark seen later can be traced to the presses below.
    mc.setChanged (false);

    // A modifier click does its own action (here the text box), which is no press of the slider.
    slider->mouseDown (mouseEventAt (*slider, press, shift));
    // Shows that the shift-click did open the box. Without this, the unchanged mark below could
    // simply mean that the click had no effect.
    ASSERT_NE (slider->getTextBox(), nullptr);
    slider->commitTextBox (false);
    EXPECT_FALSE (mc.isChanged());

    // A slider that is bound to no attribute changes nothing of the state.
    KoSlider unbound ("Unbound");
    // An attribute index of -1 binds the slider to the module without an attribute.
    unbound.setup (sine, -1, "Unbound");
    unbound.setBounds (0, 0, 200, 20);
    unbound.mouseDown (mouseEventAt (unbound, press));
    unbound.mouseUp (mouseEventAt (unbound, press, {}, press));
    EXPECT_FALSE (mc.isChanged());

    slider->mouseDown (mouseEventAt (*slider, press));
    // Released where it was pressed, in the middle of the bar where the value already is 0. The
    // mark thus comes from the press itself and needs no change of value.
    slider->mouseUp (mouseEventAt (*slider, press, {}, press));
    EXPECT_TRUE (mc.isChanged());

    // The values that a user preset brings are no change of the user's.
    mc.getUserPresetHandler().loadUserPresetFromValueTree (juce::ValueTree ("Preset"), {}, {}, false);
    // The preset load clears the mark by a later message, so the test has to wait for it.
    ASSERT_TRUE (runMessageLoopUntil ("the preset load to clear the mark", [&] { return ! mc.isChanged(); }));

    // Nor is a module tree that is loaded in place of the one shown.
    slider->mouseDown (mouseEventAt (*slider, press));
    slider->mouseUp (mouseEventAt (*slider, press, {}, press));
    ASSERT_TRUE (mc.isChanged());
    mc.sendKobuPresetLoadMessage (juce::sendNotificationAsync);
    // Checked without running the message loop: although the notification is asynchronous, the
    // mark is already cleared when the call returns.
    EXPECT_FALSE (mc.isChanged());
}

TEST_F (KoSliderBoundTest, BindingForgetsTheValuesRememberedForTheModesOfTheAttributeBefore)
{
    KoSlider s;
    s.setMode (KoSlider::Frequency);
    s.setValue (440.0, juce::dontSendNotification);
    s.sliderValueChanged (&s);   // remembered for Frequency while unbound
    // Leaves Frequency before the binding, so that choosing it again below is a real switch.
    // Setting the current mode would do nothing.
    s.setMode (KoSlider::Time);

    s.setup (sine, ModulatorSynth::Balance, "Balance");
    s.setMode (KoSlider::Frequency);
    // With no remembered value the slider lands on 20, the start of the Frequency range.
    EXPECT_DOUBLE_EQ (s.getValue(), 20.0) << "the 440 Hz remembered before the binding is forgotten";
}

TEST_F (KoSliderBoundTest, ADragIsOneUndoStepFromTheValueAtItsStart)
{
    const juce::Point<float> press (100.0f, 10.0f);
    slider->mouseDown (mouseEventAt (*slider, press));

    // Three moves, each of which can write the attribute, still have to end up in a single undo
    // step.
    for (float x : { 120.0f, 140.0f, 160.0f })
        slider->mouseDrag (mouseEventAt (*slider, { x, 10.0f }, juce::ModifierKeys::leftButtonModifier, press));

    slider->mouseUp (mouseEventAt (*slider, { 160.0f, 10.0f }, {}, press));

    const auto end = balance();
    EXPECT_GT (end, 30.0f);          // the drag wrote the attribute as it went
    EXPECT_DOUBLE_EQ (slider->getValue(), end);

    ASSERT_TRUE (undo().canUndo());
    ASSERT_TRUE (undo().undo());
    // Undo goes back to 0, the value at the press, and not to the value of the move before the
    // last.
    EXPECT_FLOAT_EQ (balance(), 0.0f);
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (KoSliderBoundTest, WithValueChangesOffADragChangesNothing)
{
    slider->setValueChangeEnabled (false);
    const juce::Point<float> press (100.0f, 10.0f);
    slider->mouseDown (mouseEventAt (*slider, press));
    // With changes enabled, this move of 80 pixels would take the balance to about 80.
    slider->mouseDrag (mouseEventAt (*slider, { 180.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, press));
    slider->mouseUp (mouseEventAt (*slider, { 180.0f, 10.0f }, {}, press));

    EXPECT_FLOAT_EQ (balance(), 0.0f);
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (KoSliderBoundTest, AMoveOfAMacroConnectedSliderMovesTheMacroAndTheMacrosTellIt)
{
    // The two false flags make the connection neither read-only nor a custom automation entry. The
    // slider can therefore still be moved, and its moves go to the macro.
    macro (1)->addParameter (sine, ModulatorSynth::Balance, "Balance", {}, { -100.0, 100.0, 1.0 }, false, false,
                            juce::sendNotificationSync);
    // Delivers the messages caused by the connection first, so that the counter created next sees
    // just the moves below.
    dispatchPendingMessages();
    OtherChangeCounter macroChanges (*root, Processor::ProcessorDestroyed);

    slider->setValue (50.0, juce::sendNotificationSync);
    // A value of 50 in a range of -100 to 100 is (50 + 100) / 200 = 0.75 of the way, which gives
    // 95.25 on the macro's scale up to 127.
    EXPECT_FLOAT_EQ (macro (1)->getCurrentValue(), 0.75f * 127.0f) << "the slider's position on the macro's scale";
    EXPECT_FLOAT_EQ (balance(), 50.0f);
    ASSERT_TRUE (runMessageLoopUntil ("the macros to announce the new value", [&] { return macroChanges.count == 1; }));

    slider->setValue (-100.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (macro (1)->getCurrentValue(), 0.0f);
    ASSERT_TRUE (runMessageLoopUntil ("the macros to announce the new value", [&] { return macroChanges.count == 2; }));
}

TEST_F (KoSliderBoundTest, ShiftClickOpensTheTextBoxOnlyOnASliderWiderThan25Pixels)
{
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);

    slider->setSize (25, 20);
    // The first flag marks a double-click, the second a press as opposed to a drag. At 25 pixels
    // the click is still taken, although no box opens.
    EXPECT_TRUE (slider->performModifierAction (mouseEventAt (*slider, { 5.0f, 5.0f }, shift), false, true));
    EXPECT_EQ (slider->getTextBox(), nullptr);

    // A shift-drag is not taken by the text input: it reaches the slider's drag.
    EXPECT_FALSE (slider->performModifierAction (mouseEventAt (*slider, { 5.0f, 5.0f }, shift), false, false));

    slider->setSize (26, 20);
    EXPECT_TRUE (slider->performModifierAction (mouseEventAt (*slider, { 5.0f, 5.0f }, shift), false, true));
    ASSERT_NE (slider->getTextBox(), nullptr);
    EXPECT_EQ (slider->getTextBox()->getText(), "C");
    EXPECT_EQ (slider->getTextBox()->getParentComponent(), slider.get());
}

TEST_F (KoSliderBoundTest, ATypedValueIsOneUndoStepAndOneOutsideTheRangeIsIgnored)
{
    slider->setSize (100, 20);
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);

    struct Case { const char* text; float expected; };

    // The order of the rows matters: 150 lies outside the range and leaves the 100 of the row
    // before in place, and -30 then follows. One undo at the end takes back the -30 and shows 100
    // again.
    for (const auto& c : { Case { "100", 100.0f }, Case { "150", 100.0f }, Case { "-30", -30.0f } })
    {
        ASSERT_TRUE (slider->performModifierAction (mouseEventAt (*slider, { 5.0f, 5.0f }, shift), false, true));
        ASSERT_NE (slider->getTextBox(), nullptr);
        slider->getTextBox()->setText (c.text, juce::dontSendNotification);
        slider->commitTextBox (true);

        EXPECT_EQ (slider->getTextBox(), nullptr);
        EXPECT_FLOAT_EQ (balance(), c.expected) << c.text;
    }

    ASSERT_TRUE (undo().undo());
    EXPECT_FLOAT_EQ (balance(), 100.0f);
}

TEST_F (KoSliderBoundTest, ATypedPanTextSetsTheSideItNames)
{
    slider->setSize (100, 20);
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);

    struct Case { const char* text; float expected; };

    // Each row differs from the balance left by the one before (0, -40, -100, 15, 0), so a text
    // that was ignored would be noticed.
    for (const auto& c : { Case { "40L", -40.0f }, Case { "100L", -100.0f }, Case { "15R", 15.0f }, Case { "C", 0.0f } })
    {
        ASSERT_TRUE (slider->performModifierAction (mouseEventAt (*slider, { 5.0f, 5.0f }, shift), false, true));
        ASSERT_NE (slider->getTextBox(), nullptr);
        slider->getTextBox()->setText (c.text, juce::dontSendNotification);
        slider->commitTextBox (true);

        EXPECT_FLOAT_EQ (balance(), c.expected) << c.text;
        // The way back as well: "40L" is stored as -40 and has to be shown as "40L" again.
        EXPECT_EQ (slider->getTextFromValue (slider->getValue()), c.text) << c.text;
    }
}

TEST_F (KoSliderBoundTest, ModifierTableDecidesWhatAClickDoes)
{
    using Keys = juce::ModifierKeys;
    const auto left = Keys (Keys::leftButtonModifier);

    // Alt-click matches the fine drag first and is left to the slider.
    EXPECT_FALSE (slider->performModifierAction (mouseEventAt (*slider, { 5.0f, 5.0f }, Keys (Keys::altModifier | Keys::leftButtonModifier)), false, true));

    // A plain double-click resets to the attribute's default...
    sine->setAttribute (ModulatorSynth::Balance, 40.0f, dispatch::dontDispatch);
    // The attribute was written without dispatch, so the slider has not been told and must re-read
    // it here before the reset.
    slider->updateValue (juce::sendNotificationSync);
    EXPECT_TRUE (slider->performModifierAction (mouseEventAt (*slider, { 5.0f, 5.0f }, left), true, true));
    EXPECT_FLOAT_EQ (balance(), sine->getDefaultValue (ModulatorSynth::Balance));

    // ...unless the double-click return is off.
    slider->setDoubleClickReturnValue (false, 0.0);
    EXPECT_FALSE (slider->performModifierAction (mouseEventAt (*slider, { 5.0f, 5.0f }, left), true, true));

    // Scaling the modulation: a drag right and down by the same distance is no change.
    float lastDelta = -1.0f;
    slider->setModifiers (SliderWithShiftTextBox::ScaleModulation, Keys::ctrlModifier);
    // The fine drag is matched first. Clearing its keys keeps it from taking the ctrl-drag meant
    // for the modulation.
    slider->setModifiers (SliderWithShiftTextBox::FineTune, 0);
    slider->scaleModulationCallback = [&] (bool, float d) { lastDelta = d; return true; };
    EXPECT_TRUE (slider->performModifierAction (mouseEventAt (*slider, { 15.0f, 15.0f }, Keys (Keys::ctrlModifier | Keys::leftButtonModifier), { 5.0f, 5.0f }), false, false));
    // Ten pixels right and ten down cancel each other. Starting lastDelta at -1 makes sure that
    // this 0 was really delivered by the callback.
    EXPECT_FLOAT_EQ (lastDelta, 0.0f);
    EXPECT_TRUE (slider->performModifierAction (mouseEventAt (*slider, { 25.0f, 5.0f }, Keys (Keys::ctrlModifier | Keys::leftButtonModifier), { 5.0f, 5.0f }), false, false));
    // Twenty pixels to the right and none down give 20 / 200 = 0.1.
    EXPECT_FLOAT_EQ (lastDelta, 20.0f / 200.0f);
}

TEST (SliderWithShiftTextBox, ARightClickWithoutMenuIsTakenSilently)
{
    // The modifier actions live in a class beside juce::Slider, so a plain slider without modes or
    // binding can use them too.
    struct PlainSlider : public juce::Slider, public SliderWithShiftTextBox {};

    PlainSlider s;
    s.setSize (100, 20);
    const auto right = mouseEventAt (s, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    // Reported as handled even without a callback, which keeps the right-click from going on as an
    // ordinary press.
    EXPECT_TRUE (s.performModifierAction (right, false, true));

    int calls = 0;
    s.contextMenuCallback = [&] (const juce::MouseEvent&) { ++calls; };
    EXPECT_TRUE (s.performModifierAction (right, false, true));
    EXPECT_EQ (calls, 1);
}

//==============================================================================
/** A query function that answers a fixed record. */
struct FixedModulation : public ModulationDisplayValue::QueryFunction
{
    bool dragModulationIntensities (Processor*, bool, float delta) override { lastDelta = delta; return true; }

    // Gives the same record whatever processor, range or value is asked for, so the target stands
    // still while the updater approaches it.
    ModulationDisplayValue getModulationDisplayValue (Processor*, juce::NormalisableRange<double>, double) const override
    {
        return value;
    }

    ModulationDisplayValue value;
    float lastDelta = 0.0f;
};

TEST_F (KoSliderBoundTest, TheModulationUpdaterSmoothsTowardsTheModulatedPositionAndSettles)
{
    auto* updater = slider->getModUpdater();
    ASSERT_NE (updater, nullptr);

    // The reference-counted pointer owns the object. The plain pointer made from it is there to
    // fill in the record.
    FixedModulation::Ptr q = new FixedModulation();
    auto* fixed = static_cast<FixedModulation*> (q.get());
    fixed->value.modulationActive = true;
    fixed->value.scaledValue = 0.9;
    fixed->value.addValue = 0.3;     // clamped: the target is 1
    updater->setUpdateFunction (q);
    EXPECT_TRUE ((bool) slider->scaleModulationCallback);

    double previous = 0.0;
    int ticks = 0;

    for (; ticks < 200; ++ticks)
    {
        // Called directly in place of waiting for the timer, so one pass of the loop is one tick.
        updater->timerCallback();
        const auto now = (double) slider->getProperties()["lastModValue"];

        // A tick that leaves the value as it was means that the updater has settled.
        if (now == previous)
            break;

        // Each tick covers a tenth of the way that is left: 0, 0.1, 0.19, 0.271 and so on towards
        // 1.
        EXPECT_NEAR (now, previous + 0.1 * (1.0 - previous), 1.0e-9);
        previous = now;
    }

    // The distance shrinks as 0.9 to the power of the ticks and is below 0.01 after 44 of them, so
    // reaching 200 would mean that it does not settle.
    EXPECT_LT (ticks, 200);
    EXPECT_LE (1.0 - previous, 0.01);
    EXPECT_TRUE ((bool) slider->getProperties()["modulationActive"]);
    EXPECT_DOUBLE_EQ ((double) slider->getProperties()["scaledValue"], 0.9);

    // Removing the query function also removes the callback that setting it had installed.
    updater->setUpdateFunction (nullptr);
    EXPECT_FALSE ((bool) slider->scaleModulationCallback);
}

TEST_F (KoSliderBoundTest, ASliderOnAnEffectsModulatedAttributeShowsTheModulationOfItsChain)
{
    auto* gain = new GainEffect (&mc, "Gain");
    sine->getEffectChain()->getHandler()->add (gain, nullptr);

    // Each attribute that an internal chain modulates gives the slider a query function; the
    // polarity switch has no chain.
    const struct { int attribute; bool modulated; } cases[] = {
        { GainEffect::Gain, true },
        { GainEffect::Delay, true },
        { GainEffect::Width, true },
        { GainEffect::Balance, true },
        { GainEffect::InvertPolarity, false },
    };

    for (const auto& c : cases)
    {
        // A new slider per attribute, so that no query function or display property carries over
        // from the row before.
        KoSlider s ("Effect");
        s.setup (gain, c.attribute, "Effect");
        s.setBounds (0, 0, 128, 48);

        auto* updater = s.getModUpdater();
        // The updater exists for the polarity switch too. What it lacks is a query function, and
        // its tick then writes no display state.
        ASSERT_NE (updater, nullptr);
        EXPECT_EQ (updater->getUpdateFunction() != nullptr, c.modulated) << c.attribute;
        EXPECT_EQ ((bool) s.scaleModulationCallback, c.modulated) << c.attribute;

        // A tick writes the display state the look-and-feel draws from (the value moved off
        // the start of the range, so the state differs from the one before the first tick).
        s.setValue (0.5 * (s.getMinimum() + s.getMaximum()), juce::dontSendNotification);
        updater->timerCallback();
        EXPECT_EQ (s.getProperties().contains ("modulationActive"), c.modulated) << c.attribute;
    }
}

TEST_F (KoSliderBoundTest, OnlyModulationDragsOfUnconnectedSourcesAreAccepted)
{
    juce::DynamicObject::Ptr other = new juce::DynamicObject();
    other->setProperty ("Type", "SomethingElse");
    EXPECT_FALSE (slider->isModulationDropTarget (juce::var (other.get())));

    // Without a global modulator container nothing can be dropped.
    juce::DynamicObject::Ptr drag = new juce::DynamicObject();
    // Has the right type and a source index, so unlike the object above it is not turned down for
    // its type.
    drag->setProperty ("Type", "ModulationDrag");
    drag->setProperty ("SourceIndex", 0);
    EXPECT_FALSE (slider->isModulationDropTarget (juce::var (drag.get())));
}

//==============================================================================
/** The top of a style-sheet interface. */
struct KoSliderStyleRoot : public juce::Component,
                           public simple_css::CSSRootComponent
{
};

TEST (KoSliderTextBox, AStyleSheetRuleForInputsStylesTheBoxElseItIsTheDarkStrip)
{
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);

    const struct { const char* css; bool styled; } cases[] = {
        { "input { color: #FF0000; padding: 3px; }", true },
        { "button { color: #FF0000; }", false },          // a sheet, but no rule for the box
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.css);
        KoSliderStyleRoot root;
        root.setSize (200, 100);
        ASSERT_TRUE (root.setStyleSheets (juce::String (c.css)).wasOk());

        KoSlider s ("Knob");
        // The box finds the style sheet through the slider's parents. The slider without a root
        // further down gets the dark strip.
        root.addAndMakeVisible (s);
        s.setBounds (10, 10, 100, 40);

        ASSERT_TRUE (s.performModifierAction (mouseEventAt (s, { 5.0f, 5.0f }, shift), false, true));
        auto* box = s.getTextBox();
        ASSERT_NE (box, nullptr);

        if (c.styled)
        {
            // A styled box fills the whole slider, and the 3 pixels of padding become its border
            // on all sides. The dark strip keeps a height of 20 within the 40 of the slider.
            EXPECT_EQ (box->getBounds(), s.getLocalBounds());
            EXPECT_EQ (box->findColour (juce::TextEditor::textColourId), juce::Colour (0xffff0000));
            EXPECT_EQ (box->getBorder(), juce::BorderSize<int> (3));

            // The root restyles it on its changes of state.
            const auto& watched = root.stateWatcher.watchedComponents;
            // The watch list is searched for this very box by address.
            EXPECT_TRUE (std::any_of (watched.begin(), watched.end(), [box] (const auto& w) { return w.component.get() == box; }));
        }
        else
        {
            EXPECT_EQ (box->getHeight(), 20);
            EXPECT_EQ (box->findColour (juce::TextEditor::textColourId), juce::Colour (0xccffffff));
            EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x99000000));
        }

        s.commitTextBox (false);
    }

    // Without any root the box is the dark strip as well.
    KoSlider alone ("Knob");
    alone.setSize (100, 40);
    ASSERT_TRUE (alone.performModifierAction (mouseEventAt (alone, { 5.0f, 5.0f }, shift), false, true));
    ASSERT_NE (alone.getTextBox(), nullptr);
    EXPECT_EQ (alone.getTextBox()->getHeight(), 20);
}

//==============================================================================
/** A knob of each display mode with an active modulation, painted by the framework's
    look-and-feel.
*/
TEST (KoSliderImages, EachDisplayModeWithItsModulationRing)
{
    GlobalKobuLookAndFeel laf;

    // Runs over the modes below numModes, so a mode added there is painted here as well and needs
    // its own reference image.
    for (int mode = 0; mode < KoSlider::numModes; ++mode)
    {
        KoSlider s ("Knob");
        s.setLookAndFeel (&laf);
        s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        s.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        s.setMode (mode);
        // Puts the knob at 40 percent of its travel in whatever range the mode has. For Pan that
        // is -100 + 0.4 * 200 = -20.
        s.setValue (s.proportionOfLengthToValue (0.4), juce::dontSendNotification);
        s.setSize (128, 48);

        ModulationDisplayValue v;
        v.valueNormalized = 0.4;
        v.scaledValue = 0.4;
        v.addValue = 0.25;
        v.modMinValue = 0.2;
        v.modMaxValue = 0.8;
        v.modulationActive = true;
        // Equals 0.4 + 0.25, the position at which smoothing would have settled, so the picture
        // does not depend on ticks.
        v.lastModValue = 0.65;
        // Writes the properties the look-and-feel draws from, without needing an updater or a
        // bound module.
        KoSlider::writeToDynamicObject (v, s.getProperties());

        // The name holds the number of the mode, so renumbering the modes also changes which
        // reference image belongs to which.
        EXPECT_MATCHES_REFERENCE_IMAGES (s, "koslider-mode-" + std::to_string (mode));
        s.setLookAndFeel (nullptr);
    }
}

} // namespace kobu::test
