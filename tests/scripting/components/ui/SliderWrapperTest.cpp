// The slider wrapper: the KoSlider it shows for a ScriptSlider (style, range, double-click
// value, text box, sensitivity, modifiers), the place and size of its value popup, and a drag
// that sets the value, runs the control callback on the script thread and lets the popup
// fade out after the gesture.

#include "WrapperTestHelpers.h"

#include "scripting/components/ui/ScriptContentComponent.h"
#include "scripting/components/ui/ScriptValuePopup.h"
#include "scripting/components/ui/SliderWrapper.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/engine/RootObject.h"
#include "update/threading/LockHelpers.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/widgets/KoSlider.h"
#include "support/ComponentImage.h"
#include "support/TemporaryFolder.h"

#include <atomic>
#include <thread>

namespace kobu::test
{

using SliderWrapper = ScriptCreatedComponentWrappers::SliderWrapper;

// Tells whether the component carries the style sheet class that the wrapper gives to linear
// sliders. The selectors are compared as text, so the leading dot belongs to the name.
static bool hasLinearClass (juce::Component& c)
{
    for (const auto& s : simple_css::getClassSelectorsFromComponent (&c))
        if (s.toString() == ".linear-slider")
            return true;

    return false;
}

// Holds one knob in a content of its own. A test calls build() first, then takes the wrapper and
// slider from the shown content and works on them directly on the message thread. Every build()
// replaces the content, so pointers taken before it must not be used afterwards.
class SliderWrapperTest : public ContentTest
{
protected:
    /** Compiles onInit (a knob "Knob" first, then the statements) and shows the content. */
    void build (const juce::String& statements)
    {
        // The knob has to be the first component added: wrapper() and the tests that ask for
        // component 0 rely on its index. The statements follow in the same script, where they
        // reach the knob as k.
        runInit ("const var k = Content.addKnob(\"Knob\", 0, 0);\n" + statements);
        // Delivers what the compile posted before any widget exists, so the widgets are built from
        // the finished state of the script.
        dispatchPendingMessages();
        shown = std::make_unique<ScriptContentComponent> (script);
        shown->setBounds (0, 0, 600, 400);
    }

    // The index is the knob's place in the script. The result is null if the wrapper is of another
    // type, but shown itself must exist.
    SliderWrapper* wrapper() const      { return dynamic_cast<SliderWrapper*> (shown->getWrapper (0)); }
    KoSlider* slider() const            { return wrapper() != nullptr ? wrapper()->getSlider() : nullptr; }

    // Makes an event for the slider in the slider's own coordinates, with the left button down and
    // any key flags added to it. For a drag or a release, downPosition stays at the point where
    // the gesture began, since JUCE measures the distance from there. The slider is both the
    // event's component and its originator, so it must exist.
    juce::MouseEvent mouseEvent (juce::Point<float> position, juce::Point<float> downPosition, int keyFlags = 0) const
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position,
                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | keyFlags),
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 slider(), slider(), now, downPosition, now, 1, false };
    }

    void TearDown() override
    {
        // The widgets refer to the script's components, so they go before the base class takes the
        // processor down.
        shown.reset();
        ContentTest::TearDown();
    }

    std::unique_ptr<ScriptContentComponent> shown;
};

// With no statements the knob has just the defaults of its component, the state from which the
// cases below depart.
TEST_F (SliderWrapperTest, TheDefaultSliderIsARotaryKnobWithItsTextBox)
{
    build ("");

    auto* s = slider();
    ASSERT_NE (s, nullptr);

    EXPECT_EQ (s->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (s->getMinimum(), 0.0);
    EXPECT_EQ (s->getMaximum(), 1.0);
    EXPECT_DOUBLE_EQ (s->getInterval(), 0.01);
    EXPECT_TRUE (s->isDoubleClickReturnEnabled());
    EXPECT_EQ (s->getDoubleClickReturnValue(), 0.0);
    EXPECT_EQ (s->getTextBoxPosition(), juce::Slider::TextBoxAbove);
    EXPECT_FALSE (hasLinearClass (*s));
    EXPECT_TRUE (s->isEnabled());
    EXPECT_EQ (s->getComponentID(), "Knob");
    EXPECT_EQ (s->getProcessor(), script) << "bound to the script processor";
    EXPECT_EQ (s->getParameter(), 0) << "at the component's index";
}

// One script fragment and what the finished widget must look like after it.
struct SliderPropertyCase
{
    const char* statements;
    // The checks return nothing because a gtest ASSERT leaves its function with a plain return;
    // inside a check it ends that check and not the whole test.
    std::function<void (KoSlider&)> check;
};

// Some expected numbers are derived. A middle position of 0.25 in the range 0 to 1 gives a skew of
// log 0.5 / log 0.25 = 0.5, while a middle at the end of the range leaves the skew at 1. The mouse
// sensitivity multiplies JUCE's default of 250 pixels: 2 gives 500, and 0.001 gives 0.25, which is
// raised to 1. A default value of 2 that no longer fits the range 0 to 1 turns the double-click
// off.
const SliderPropertyCase sliderPropertyCases[] = {
    { "k.set(\"min\", 5); k.set(\"max\", 5);", [] (KoSlider& s)
      {
          // A range from 5 to 5 has no length, so the widget is disabled and keeps the range 0 to
          // 1 instead.
          EXPECT_FALSE (s.isEnabled());
          EXPECT_EQ (s.getMinimum(), 0.0);
          EXPECT_EQ (s.getMaximum(), 1.0);
      } },
    { "k.set(\"mode\", \"TempoSync\"); k.set(\"min\", -3); k.set(\"max\", 30);", [] (KoSlider& s)
      {
          // In this mode the script's range of -3 to 30 is cut to 0 to 18 at both ends.
          EXPECT_EQ (s.getMinimum(), 0.0);
          EXPECT_EQ (s.getMaximum(), 18.0);
          EXPECT_EQ (s.getMode(), KoSlider::TempoSync);
      } },
    { "k.setRange(-1, 1, 0.01); k.set(\"middlePosition\", -1);", [] (KoSlider& s) { EXPECT_EQ (s.getSkewFactor(), 1.0); } },
    { "k.set(\"middlePosition\", 0.25);", [] (KoSlider& s) { EXPECT_NEAR (s.getSkewFactor(), 0.5, 1e-9); } },
    { "k.set(\"max\", 5); k.set(\"defaultValue\", 2); k.set(\"max\", 1);", [] (KoSlider& s) { EXPECT_FALSE (s.isDoubleClickReturnEnabled()); } },
    { "k.set(\"defaultValue\", 0.5);", [] (KoSlider& s) { EXPECT_EQ (s.getDoubleClickReturnValue(), 0.5); } },
    { "k.set(\"mouseSensitivity\", 2);", [] (KoSlider& s) { EXPECT_EQ (s.getMouseDragSensitivity(), 500); } },
    { "k.set(\"mouseSensitivity\", 0.001);", [] (KoSlider& s) { EXPECT_EQ (s.getMouseDragSensitivity(), 1); } },
    { "k.set(\"dragDirection\", \"Vertical\");", [] (KoSlider& s) { EXPECT_EQ (s.getSliderStyle(), juce::Slider::RotaryVerticalDrag); } },
    { "k.set(\"style\", \"Horizontal\");", [] (KoSlider& s)
      {
          // The style name becomes JUCE's bar style, and the class lets a style sheet tell such a
          // slider from a knob.
          EXPECT_EQ (s.getSliderStyle(), juce::Slider::LinearBar);
          EXPECT_TRUE (hasLinearClass (s));
      } },
    { "k.set(\"style\", \"Horizontal\"); k.set(\"showTextBox\", false);", [] (KoSlider& s)
      {
          EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::NoTextBox);
          EXPECT_EQ (s.findColour (juce::Slider::textBoxOutlineColourId), juce::Colour (0x00000000));
      } },
    { "k.set(\"style\", \"Horizontal\"); k.set(\"dragDirection\", \"Vertical\");", [] (KoSlider& s)
      {
          EXPECT_EQ (s.getSliderStyle(), juce::Slider::LinearBar) << "the direction is for knobs only";
      } },
    { "k.set(\"bgColour\", 0xFF102030);", [] (KoSlider& s)
      {
          // One script colour goes to two colour IDs, JUCE's own and one of this program. The cast
          // is there because the hexadecimal literal is too large for a signed int, the type of a
          // colour ID.
          EXPECT_EQ (s.findColour (juce::Slider::backgroundColourId), juce::Colour (0xff102030));
          EXPECT_EQ (s.findColour ((int) 0xff123535), juce::Colour (0xff102030));
      } },
    { "k.set(\"suffix\", \" Hz\"); k.set(\"textColour\", 0xFF00FF00);", [] (KoSlider& s)
      {
          // The knob is built without its text box, which is made at the end: it must still
          // show the value with its suffix in the text colour.
          juce::Label* textBox = nullptr;

          // The text box is looked up among the slider's children, where JUCE keeps it as a label.
          for (auto* c : s.getChildren())
              if (auto* l = dynamic_cast<juce::Label*> (c))
                  textBox = l;

          ASSERT_NE (textBox, nullptr);
          // The expected text comes from the slider's own formatting, so the case does not depend
          // on the number of decimals.
          EXPECT_EQ (textBox->getText(), s.getTextFromValue (s.getValue()));
          EXPECT_TRUE (textBox->getText().endsWith ("Hz")) << textBox->getText();
          EXPECT_EQ (textBox->findColour (juce::Label::textColourId), juce::Colour (0xff00ff00));
      } },
    { "k.setModifiers(\"TextInput\", [1, 8]);", [] (KoSlider& s)
      {
          // A setting asks for all of its keys: flags with 1 but without 8 find nothing, flags
          // with both open the text box. Setting one action leaves the others as they were, so the
          // context menu is still found.
          EXPECT_EQ (s.findAction (1 | 1024), SliderWithShiftTextBox::Nothing) << "shift alone no longer opens the text box";
          EXPECT_EQ (s.findAction (1 | 8), SliderWithShiftTextBox::TextInput);
          EXPECT_EQ (s.findAction (32 | 1024), SliderWithShiftTextBox::ContextMenu);
      } },
};

/** Each case in a fresh module tree: a compile keeps the properties of the last one. */
class SliderWrapperProperties : public SliderWrapperTest,
                                public ::testing::WithParamInterface<SliderPropertyCase>
{
};

TEST_P (SliderWrapperProperties, ThePropertiesShapeTheWidget)
{
    // The case has no printed form of its own, so the statements in the trace are what identifies
    // a failure.
    SCOPED_TRACE (GetParam().statements);
    build (GetParam().statements);
    ASSERT_NE (slider(), nullptr);
    GetParam().check (*slider());
}

/** What a knob shows and does, written out so that two states compare as one text. */
static juce::String describeKnob (KoSlider& s)
{
    // Everything goes into one text with a line per topic, so a failed comparison shows which
    // property moved. A property missing here could change without the test noticing.
    juce::StringArray d;
    d.add ("style " + juce::String ((int) s.getSliderStyle()) + " mode " + juce::String (s.getMode()));
    // The skew is written with nine decimals so that a small drift from computing it again would
    // show.
    d.add ("range " + juce::String (s.getMinimum()) + " " + juce::String (s.getMaximum()) + " "
           + juce::String (s.getInterval()) + " skew " + juce::String (s.getSkewFactor(), 9));
    d.add ("value " + juce::String (s.getValue()) + " text " + s.getTextFromValue (s.getValue()) + " suffix " + s.getTextValueSuffix());
    d.add ("double-click " + juce::String ((int) s.isDoubleClickReturnEnabled()) + " " + juce::String (s.getDoubleClickReturnValue()));
    d.add ("box " + juce::String ((int) s.getTextBoxPosition()) + " " + juce::String (s.getTextBoxWidth()) + " "
           + juce::String (s.getTextBoxHeight()) + " editable " + juce::String ((int) s.isTextBoxEditable()));
    d.add ("enabled " + juce::String ((int) s.isEnabled()) + " wheel " + juce::String ((int) s.isScrollWheelEnabled())
           + " sensitivity " + juce::String (s.getMouseDragSensitivity()) + " linear class " + juce::String ((int) hasLinearClass (s)));
    // The qualified call takes the name held by juce::Component, whatever getName() a class in
    // between may offer.
    d.add ("bounds " + s.getBounds().toString() + " name " + s.juce::Component::getName());

    // The casts give all the IDs one type, without which the braces could not be looped over.
    for (auto id : { (int) juce::Slider::backgroundColourId, (int) juce::Slider::thumbColourId, (int) juce::Slider::trackColourId,
                     (int) juce::Slider::textBoxTextColourId, (int) juce::Slider::textBoxOutlineColourId,
                     (int) 0xff123535, (int) 0xff123533, (int) 0xff123534, (int) 0xff123536 })
        d.add ("colour " + juce::String::toHexString (id) + " " + s.findColour (id).toString());

    // The text box has a text, colour and bounds of its own, which could be wrong while the
    // slider's own values are right.
    for (auto* c : s.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (c))
            d.add ("text box " + l->getText() + " " + l->findColour (juce::Label::textColourId).toString() + " " + l->getBounds().toString());

    return d.joinIntoString ("\n");
}

TEST_P (SliderWrapperProperties, TheBuildLeavesNothingForAnotherFullUpdateToChange)
{
    // The knob is set up from all its properties once, in a single full update after the
    // wrapper listens to its component: a second one (the build once ran two) finds nothing
    // left to do.
    SCOPED_TRACE (GetParam().statements);
    build (GetParam().statements);
    ASSERT_NE (slider(), nullptr);

    // Taken before the second update, since describeKnob() reads the live widget.
    const auto built = describeKnob (*slider());
    wrapper()->updateWidget();
    EXPECT_EQ (describeKnob (*slider()), built);
}

// Runs both parameterised tests above over the whole table, so a new case is checked for its
// result and for a repeated update.
INSTANTIATE_TEST_SUITE_P (SliderWrapper, SliderWrapperProperties, ::testing::ValuesIn (sliderPropertyCases));

/** A look-and-feel that counts the text boxes it makes for sliders. */
struct TextBoxCountingLookAndFeel : public juce::LookAndFeel_V4
{
    // JUCE's slider asks its look-and-feel for a label each time it builds its text box, so the
    // count is the number of rebuilds. The call is passed on, because the slider needs a real
    // label.
    juce::Label* createSliderTextBox (juce::Slider& s) override
    {
        ++textBoxesMade;
        return juce::LookAndFeel_V4::createSliderTextBox (s);
    }

    int textBoxesMade = 0;
};

TEST_F (SliderWrapperTest, ATooltipWithAValuePlaceShowsEachNewValue)
{
    build ("k.set(\"tooltip\", \"Now {VALUE}\");");
    auto* s = slider();
    ASSERT_NE (s, nullptr);

    // Two values in turn: a placeholder replaced for good by the first one would fail on the
    // second.
    for (const double v : { 0.25, 0.75 })
    {
        ASSERT_TRUE (run ("k.setValue(" + juce::String (v) + ");").wasOk());
        dispatchPendingMessages();
        // Calls the dispatcher's timer by hand, after the messages, so that the test does not have
        // to wait for the timer to fire.
        content().getUpdateDispatcher()->timerCallback();
        EXPECT_EQ (s->getTooltip(), "Now " + s->getTextFromValue (v)) << v;
    }
}

TEST_F (SliderWrapperTest, NewColoursRebuildTheTextBoxOnceAndUnchangedOnesNotAtAll)
{
    // JUCE's slider makes its text box again on every colour change; a knob update that set
    // its eight colours one by one made it eight times, each with the text of the value.
    build ("k.set(\"showTextBox\", true);");

    auto* s = slider();
    auto* ss = dynamic_cast<ScriptingApi::Content::ScriptSlider*> (script->getScriptingContent()->getComponent (0));
    ASSERT_NE (s, nullptr);
    ASSERT_NE (ss, nullptr);

    // Lives on the stack while the knob lives on in the fixture, so the knob must give it up
    // before the test ends.
    TextBoxCountingLookAndFeel laf;
    s->setLookAndFeel (&laf);
    // Setting a look-and-feel makes the slider build its text box too, so the count starts after
    // it.
    laf.textBoxesMade = 0;

    using SC = ScriptingApi::Content::ScriptComponent;
    // The count covers these four changes and the update after them, so one rebuild has to serve
    // them all. The 64-bit cast keeps the ARGB number positive, as the script would hand it over.
    ss->setPropertyValueByIndex (SC::bgColour, (juce::int64) 0xff102030);
    ss->setPropertyValueByIndex (SC::itemColour, (juce::int64) 0xff405060);
    ss->setPropertyValueByIndex (SC::itemColour2, (juce::int64) 0xff708090);
    ss->setPropertyValueByIndex (SC::textColour, (juce::int64) 0xffa0b0c0);

    wrapper()->updateWidget();
    EXPECT_EQ (laf.textBoxesMade, 1);
    EXPECT_EQ (s->findColour (juce::Slider::backgroundColourId), juce::Colour (0xff102030));
    EXPECT_EQ (s->findColour (juce::Slider::thumbColourId), juce::Colour (0xff405060));
    EXPECT_EQ (s->findColour (juce::Slider::trackColourId), juce::Colour (0xff708090));
    EXPECT_EQ (s->findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xffa0b0c0));
    // The text colour also goes to a second ID, beside JUCE's text box colour.
    EXPECT_EQ (s->findColour ((int) 0xff123536), juce::Colour (0xffa0b0c0));

    // Looked up after the update, because a rebuild deletes the earlier label. The return type is
    // spelled out since the two returns, a label pointer and nullptr, would not agree on one.
    auto* textBox = [s]() -> juce::Label*
    {
        for (auto* c : s->getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (c))
                return l;

        return nullptr;
    }();

    ASSERT_NE (textBox, nullptr);
    EXPECT_EQ (textBox->getText(), s->getTextFromValue (s->getValue())) << "the rebuilt box shows the value";
    EXPECT_EQ (textBox->findColour (juce::Label::textColourId), juce::Colour (0xffa0b0c0));

    // The same values once more: the update has to compare them with what the widget has, or the
    // box would be made a second time.
    wrapper()->updateWidget();
    EXPECT_EQ (laf.textBoxesMade, 1) << "nothing changed, nothing rebuilt";

    // The knob outlives this function and would otherwise keep a pointer to a look-and-feel that
    // is gone.
    s->setLookAndFeel (nullptr);
}

TEST_F (SliderWrapperTest, AKnobsBuildMakesItsTextBoxOnceWhateverItsPropertiesSet)
{
    // Each range and style property set while the knob was built made JUCE's slider build its
    // text box again; the build sets them once, from all its properties, so a knob with many
    // of them makes one text box, as a knob with none does. Made before the content holds it,
    // the knob has the default look-and-feel, which counts them.
    const auto textBoxesMadeByABuild = [this] (const juce::String& statements)
    {
        // The widgets of the build before are deleted first, so that they take no part in the new
        // compile or in the count.
        shown.reset();
        runInit ("const var k = Content.addKnob(\"Knob\", 0, 0);\n" + statements);
        dispatchPendingMessages();

        TextBoxCountingLookAndFeel laf;
        // Components without a look-and-feel of their own use the default one, so the knob's
        // labels are counted from its constructor on. The default is put back before laf goes out
        // of scope; the content itself stays in shown for the checks below.
        juce::LookAndFeel::setDefaultLookAndFeel (&laf);
        shown = std::make_unique<ScriptContentComponent> (script);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        return laf.textBoxesMade;
    };

    // The knob without properties gives the number to compare with, so the second check holds for
    // any number of properties.
    const auto withNone = textBoxesMadeByABuild ("");
    const auto withMany = textBoxesMadeByABuild ("k.set(\"width\", 90); k.set(\"height\", 70);\n"
                                                 "k.setRange(-12, 12, 0.5); k.set(\"middlePosition\", 2); k.set(\"defaultValue\", 3);\n"
                                                 "k.set(\"mode\", \"Linear\"); k.set(\"suffix\", \" dB\");\n"
                                                 "k.set(\"bgColour\", 0xFF102030); k.set(\"itemColour\", 0xFF405060); k.set(\"textColour\", 0xFF00FF00);\n"
                                                 "k.set(\"dragDirection\", \"Vertical\"); k.set(\"showTextBox\", true); k.set(\"scrollWheel\", false);");
    EXPECT_EQ (withNone, 1) << "the knob is made without JUCE's default box, which the build replaced";
    EXPECT_EQ (withMany, withNone);

    // The last build was the one with many properties, so this is the knob that has them.
    auto* s = slider();
    ASSERT_NE (s, nullptr);

    // Built once, it is the knob that the properties one by one made.
    EXPECT_EQ (s->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (s->getMinimum(), -12.0);
    EXPECT_EQ (s->getMaximum(), 12.0);
    EXPECT_DOUBLE_EQ (s->getInterval(), 0.5);
    // The middle position is turned into a skew: the value 2 must sit at half of the travel,
    // although the middle of -12 to 12 is 0.
    EXPECT_NEAR (s->valueToProportionOfLength (2.0), 0.5, 1.0e-9);
    EXPECT_EQ (s->getDoubleClickReturnValue(), 3.0);
    EXPECT_FALSE (s->isScrollWheelEnabled());
    EXPECT_EQ (s->getTextBoxPosition(), juce::Slider::TextBoxAbove);
    // The text box gets the width and height that the script gave the knob, 90 by 70.
    EXPECT_EQ (s->getTextBoxWidth(), 90);
    EXPECT_EQ (s->getTextBoxHeight(), 70);
    EXPECT_EQ (s->findColour (juce::Slider::backgroundColourId), juce::Colour (0xff102030));
    EXPECT_EQ (s->findColour (juce::Slider::thumbColourId), juce::Colour (0xff405060));

    juce::Label* textBox = nullptr;

    for (auto* c : s->getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (c))
            textBox = l;

    ASSERT_NE (textBox, nullptr);
    EXPECT_EQ (textBox->getText(), s->getTextFromValue (s->getValue()));
    EXPECT_TRUE (textBox->getText().endsWith ("dB")) << textBox->getText();
    EXPECT_EQ (textBox->findColour (juce::Label::textColourId), juce::Colour (0xff00ff00));

    shown.reset();
}

// The expected point is the popup's top left corner in the content's coordinates.
struct PopupPlaceCase { const char* where; juce::Point<int> expected; };

// The knob covers x 10 to 110 and y 40 to 90, and the popup is 60 by 20. Above and below it is
// centred at 10 + 50 - 30 = 30; above it ends 5 pixels over the knob (40 - 20 - 5 = 15), below it
// starts at the knob's edge, 90. At the sides it is centred at 40 + 25 - 10 = 55 with a gap of 10:
// 10 - 60 - 10 = -60 on the left and 110 + 10 = 120 on the right. With "No" the place is the
// origin.
const PopupPlaceCase popupPlaceCases[] = { { "Above", { 30, 15 } }, { "Below", { 30, 90 } }, { "Left", { -60, 55 } },
                                           { "Right", { 120, 55 } }, { "No", { 0, 0 } } };

class SliderValuePopupPlace : public SliderWrapperTest,
                              public ::testing::WithParamInterface<PopupPlaceCase>
{
};

TEST_P (SliderValuePopupPlace, ThePopupSitsWhereShowValuePopupSays)
{
    const auto& c = GetParam();
    SCOPED_TRACE (c.where);
    build (juce::String ("k.setPosition(10, 40, 100, 50);\nk.set(\"showValuePopup\", \"") + c.where + "\");\n");

    auto* w = wrapper();
    auto* s = slider();
    ASSERT_NE (w, nullptr);
    ASSERT_NE (s, nullptr);
    w->openValuePopup();
    auto* popup = w->getValuePopup();
    ASSERT_NE (popup, nullptr);
    // A fixed size in place of the measured one keeps the expected points independent of the fonts
    // on the machine.
    popup->setSize (60, 20);

    // The place is first computed without moving anything, then applied by moveValuePopup(), so a
    // failure tells which of the two went wrong.
    EXPECT_EQ (w->getValuePopupLocation (s->getBounds()), c.expected);
    w->moveValuePopup();
    EXPECT_EQ (popup->getPosition(), c.expected);
    // The popup belongs to the content and not to the slider, which would clip it to its own
    // bounds.
    EXPECT_EQ (popup->getParentComponent(), shown.get());
    EXPECT_TRUE (popup->isAlwaysOnTop());
}

INSTANTIATE_TEST_SUITE_P (SliderWrapper, SliderValuePopupPlace, ::testing::ValuesIn (popupPlaceCases));

TEST_F (SliderWrapperTest, ThePopupIsAsWideAsItsTextAndAsHighAsItsFont)
{
    build ("k.set(\"showValuePopup\", \"Above\");\n");

    auto* properties = shown->getValuePopupProperties();
    ASSERT_NE (properties, nullptr);
    EXPECT_EQ (properties->font.getHeight(), 14.0f);

    auto* w = wrapper();
    auto* s = slider();
    ASSERT_NE (w, nullptr);
    ASSERT_NE (s, nullptr);
    w->openValuePopup();
    auto* popup = w->getValuePopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getText(), s->getTextFromValue (s->getValue()));
    // The 11 pixels are twice the default margin of 3 plus 5. In the same way the height of 20 is
    // the font's 14 plus twice 3.
    EXPECT_EQ (popup->getWidth(), (int) std::ceil (properties->getTextWidth (popup->getText())) + 11);
    EXPECT_EQ (popup->getHeight(), 20);

    // Showing it again leaves one popup.
    w->openValuePopup();
    // The popups are counted among the content's children, since getValuePopup() would show just
    // the current one and not one left behind.
    int popups = 0;

    for (auto* child : shown->getChildren())
        popups += dynamic_cast<ScriptCreatedComponentWrapper::ValuePopup*> (child) != nullptr ? 1 : 0;

    EXPECT_EQ (popups, 1);

    // The script's value-popup data takes effect at the next build.
    ScriptCreatedComponentWrapper::ValuePopup::Properties p (&mc);
    // The plain new is owned by the juce::var made from it below, which counts references and
    // deletes the object with the last of them.
    auto* data = new juce::DynamicObject();
    data->setProperty ("fontSize", 20.0);
    p.fromDynamicObject (juce::var (data));
    // The data names just the font size; the margin and text colour checked next must come from
    // the defaults.
    EXPECT_EQ (p.font.getHeight(), 20.0f);
    EXPECT_EQ ((double) p.getProperty ("margin"), 3.0);
    EXPECT_EQ ((juce::int64) p.getProperty ("textColour"), (juce::int64) 0xFFFFFFFF);

    // The nine properties in their order; the export writes only what differs from a default.
    const juce::StringArray names { "fontName", "fontSize", "borderSize", "borderRadius", "margin",
                                    "bgColour", "itemColour", "itemColour2", "textColour" };
    ASSERT_EQ (p.getNumDefaultableProperties(), names.size());

    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (p.getDefaultablePropertyId (i).toString(), names[i]);

    // The font size differs from its default of 14 and is written, while the untouched margin is
    // left out.
    const auto exported = p.toDynamicObject();
    EXPECT_EQ ((double) exported["fontSize"], 20.0);
    EXPECT_FALSE (exported.hasProperty ("margin"));
    EXPECT_EQ (p.getMainController(), &mc);
}

TEST_F (SliderWrapperTest, TheScriptsValuePopupDataSizesAndColoursThePopup)
{
    // Both item colours are the same blue, so the pixels read below have one expected colour
    // wherever they lie in the fill.
    build ("Content.setValuePopupData({ \"fontSize\": 20, \"margin\": 5, \"borderSize\": 0,\n"
           "                            \"itemColour\": 0xFF0000FF, \"itemColour2\": 0xFF0000FF });\n"
           "k.set(\"showValuePopup\", \"Above\");\n");

    auto* properties = shown->getValuePopupProperties();
    ASSERT_NE (properties, nullptr);
    EXPECT_EQ (properties->font.getHeight(), 20.0f);
    EXPECT_EQ ((double) properties->getProperty ("borderRadius"), 2.0) << "a property the data leaves out keeps its default";

    auto* w = wrapper();
    ASSERT_NE (w, nullptr);
    w->openValuePopup();
    auto* popup = w->getValuePopup();
    ASSERT_NE (popup, nullptr);
    // The font's 20 plus twice the margin of 5 makes 30, and the width adds 2 x 5 + 5 = 15 to the
    // text.
    EXPECT_EQ (popup->getHeight(), 30);
    EXPECT_EQ (popup->getWidth(), (int) std::ceil (properties->getTextWidth (popup->getText())) + 15);

    // Without a border the fill reaches the popup's edge (beside the rounded corners).
    juce::Image image (juce::Image::ARGB, popup->getWidth(), popup->getHeight(), true);
    juce::Graphics g (image);
    popup->paintEntireComponent (g, false);
    // The two pixels lie in the middle of the top edge and near the middle of the left edge, away
    // from the corners with their radius of 2.
    EXPECT_EQ (image.getPixelAt (popup->getWidth() / 2, 0).getARGB(), 0xFF0000FFu);
    EXPECT_EQ (image.getPixelAt (2, popup->getHeight() / 2).getARGB(), 0xFF0000FFu);
}

TEST_F (SliderWrapperTest, APopupsMarginAndFontHeightCountInWholePixels)
{
    // 2 x 2 + 14 = 18 pixels high, and the text's width + 2 x 2 + 5 wide.
    build ("Content.setValuePopupData({ \"fontSize\": 14.5, \"margin\": 2.7 });\n"
           "k.set(\"showValuePopup\", \"Above\");\n");

    auto* properties = shown->getValuePopupProperties();
    auto* w = wrapper();
    ASSERT_NE (properties, nullptr);
    ASSERT_NE (w, nullptr);
    w->openValuePopup();
    auto* popup = w->getValuePopup();
    ASSERT_NE (popup, nullptr);
    // The fractions are cut off and not rounded: a margin of 2.7 rounded to 3 would make the popup
    // at least 14 + 6 = 20 high.
    EXPECT_EQ (popup->getHeight(), 18);
    EXPECT_EQ (popup->getWidth(), (int) std::ceil (properties->getTextWidth (popup->getText())) + 9);
}

// A script names the platform's command key as cmd (8): the toolkit's command modifier (the
// control key on Linux and Windows) is that key, on every platform.
struct SliderCommandKeyCase
{
    // The setting is written into the script as it stands, so it has to be the text of a script
    // array.
    const char* setting;
    int keyFlags;
    bool opensTextBox;
};

// The setting [1, 8] needs shift and the command key together, so shift alone opens nothing. Where
// JUCE's command key is the control key, the same flag answers to both 8 and 2, which is why [2]
// with the control key must still match. A setting of another key, [4], must not be met by the
// command key.
const SliderCommandKeyCase sliderCommandKeyCases[] = {
    { "[1, 8]", juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier, true },
    { "[1, 8]", juce::ModifierKeys::shiftModifier, false },
    { "[8]", juce::ModifierKeys::commandModifier, true },
    { "[2]", juce::ModifierKeys::ctrlModifier, true },
    { "[4]", juce::ModifierKeys::commandModifier, false },
};

TEST_F (SliderWrapperTest, TheCommandKeyMatchesASettingThatAsksForCmd)
{
    for (const auto& c : sliderCommandKeyCases)
    {
        SCOPED_TRACE (juce::String (c.setting) + " with flags " + juce::String (c.keyFlags));
        build (juce::String ("k.setPosition(0, 0, 100, 50);\nk.setModifiers(\"TextInput\", ") + c.setting + ");");

        auto* s = slider();
        ASSERT_NE (s, nullptr);

        // The middle of the 100 by 50 knob, in its own coordinates.
        const juce::Point<float> at (50.0f, 25.0f);
        s->mouseDown (mouseEvent (at, at, c.keyFlags));
        // The text box is expected right after the press, before the button is released.
        EXPECT_EQ (s->getTextBox() != nullptr, c.opensTextBox);
        s->commitTextBox (false);
        s->mouseUp (mouseEvent (at, at, c.keyFlags));
    }
}

TEST_F (SliderWrapperTest, AFineTuneSettingOfCmdMakesACommandKeyDragFine)
{
    build ("k.setPosition(10, 40, 100, 50);\nk.setModifiers(\"FineTune\", [8]);");

    auto* s = slider();
    ASSERT_NE (s, nullptr);

    // Runs one whole gesture and returns the value it reached. The flags go into all three events,
    // as they would with the key held down throughout.
    auto dragWith = [&] (int keyFlags)
    {
        // Both drags start from 0, so their results can be compared with each other.
        s->setValue (0.0, juce::dontSendNotification);
        // The mouse moves 100 pixels up, which raises the value. With JUCE's default of 250 pixels
        // for the whole range that comes to about 0.4, so a limit of 0.3 leaves some room.
        const juce::Point<float> start (50.0f, 25.0f), end (50.0f, -75.0f);
        s->mouseDown (mouseEvent (start, start, keyFlags));
        s->mouseDrag (mouseEvent (end, start, keyFlags));
        s->mouseUp (mouseEvent (end, start, keyFlags));
        return s->getValue();
    };

    const auto plain = dragWith (0);
    const auto fine = dragWith (juce::ModifierKeys::commandModifier);

    EXPECT_GT (plain, 0.3) << "a plain drag follows the mouse";
    EXPECT_LT (fine, plain) << "the command key makes the drag a fine one";
}

TEST_F (SliderWrapperTest, ADragSetsTheValueRunsTheCallbackOnTheScriptThreadAndThePopupFadesOut)
{
    // Made before the build, since the script's callback uses Globals.recordThread() and already
    // runs during the compile.
    ThreadRecorder recorder (mc);
    build ("k.setPosition(10, 40, 100, 50);\n"
           "k.set(\"showValuePopup\", \"Above\");\n"
           "inline function onKnob(component, value) { Globals.recordThread(); }\n"
           "k.setControlCallback(onKnob);\n");

    auto* s = slider();
    auto* w = wrapper();
    ASSERT_NE (s, nullptr);
    ASSERT_NE (w, nullptr);

    // The compile's restore of the values ran the callback already.
    waitForScriptThread();
    // Cleared after the script thread is idle; a callback left over from the compile would
    // otherwise be taken for the one of the drag.
    recorder.clear();

    // While audio runs, the message thread hands script work to the script thread.
    RunningAudio audio (mc);

    const juce::Point<float> start (50.0f, 25.0f);
    // A gesture goes press, drag, release. The popup must exist after the press, before the value
    // has moved.
    s->mouseDown (mouseEvent (start, start));
    ASSERT_NE (w->getValuePopup(), nullptr) << "the popup opens with the gesture";

    // The end point lies above the knob, outside its bounds, and still counts because the gesture
    // began inside.
    s->mouseDrag (mouseEvent ({ 50.0f, -75.0f }, start));
    s->mouseUp (mouseEvent ({ 50.0f, -75.0f }, start));

    EXPECT_GT (s->getValue(), 0.3);

    auto* knob = component ("Knob");
    ASSERT_NE (knob, nullptr);
    EXPECT_NEAR ((double) knob->getValue(), s->getValue(), 1e-6) << "the drag set the component's value";

    // The end of the gesture starts the popup's fade; it is looked at before the message loop
    // runs, which on a busy machine may let the fade's 200 ms pass.
    EXPECT_TRUE (w->getValuePopupHandler().isTimerRunning());
    EXPECT_EQ (w->getValuePopupHandler().getTimerInterval(), 200);

    // The callback runs on another thread some time after the drag, so the test waits for its
    // first record.
    EXPECT_TRUE (runMessageLoopUntil ("the control callback to run", [&recorder] { return ! recorder.getNames().isEmpty(); }));
    // The whole list is compared, so a record from the message thread beside this one would fail
    // as well.
    EXPECT_EQ (recorder.getNames().joinIntoString (","), "Javascript Thread");

    // The popup is deleted by the handler's timer, which needs a running message loop.
    EXPECT_TRUE (runMessageLoopUntil ("the popup to go after the gesture", [w] { return w->getValuePopup() == nullptr; }));
}

TEST_F (SliderWrapperTest, ThePopupShowsTheTextOfTheScriptsFunctionOrElseTheWidgetsOwn)
{
    // A null expectation means the widget's own text. It is not the same as an empty one, which
    // the popup has to show as empty.
    struct Case { const char* statement; const char* expected; };
    // The function gets the value as its argument and the knob as this, so getId() answers "Knob".
    // The last two cases must not leave an error text or an empty popup behind.
    const Case cases[] = {
        { "",                                                                                nullptr },
        { "k.setValuePopupFunction(function(value) { return \"at \" + value; });",           "at 0.5" },
        { "k.setValuePopupFunction(function(value) { return this.getId() + \" \" + value; });", "Knob 0.5" },
        // A function that returns nothing gives an empty text, not the name of a missing value.
        { "k.setValuePopupFunction(function(value) { });",                                   "" },
        { "k.setValuePopupFunction(function(value) { return; });",                          "" },
        // A failing function and a value that is no function leave the widget's own text.
        { "k.setValuePopupFunction(function(value) { return noSuchFunction(value); });",   nullptr },
        { "k.setValuePopupFunction(5);",                                                    nullptr },
    };

    for (const auto& c : cases)
    {
        build (c.statement);
        auto* w = wrapper();
        auto* s = slider();
        ASSERT_NE (w, nullptr) << c.statement;
        ASSERT_NE (s, nullptr) << c.statement;

        // No listener is told of this value, so the text has to come from what the widget shows
        // and not from the value of the script's component.
        s->setValue (0.5, juce::dontSendNotification);
        const auto expected = c.expected != nullptr ? juce::String (c.expected) : s->getTextFromValue (0.5);

        // The text is checked once by itself and once in the open popup, which separates the
        // script's function from its display.
        EXPECT_EQ (w->getValuePopupText(), expected) << c.statement;

        w->openValuePopup();
        ASSERT_NE (w->getValuePopup(), nullptr) << c.statement;
        EXPECT_EQ (w->getValuePopup()->getText(), expected) << c.statement;

        // The popup follows the value while it is open (an empty text stays empty).
        s->setValue (0.25, juce::dontSendNotification);
        w->getValuePopup()->refreshText();

        // Where the function or the widget gives a text, 0.25 must read differently from 0.5; for
        // the functions that return nothing the text has to stay empty.
        if (expected.isNotEmpty())
            EXPECT_NE (w->getValuePopup()->getText(), expected) << c.statement;
        else
            EXPECT_EQ (w->getValuePopup()->getText(), expected) << c.statement;
    }
}

TEST_F (SliderWrapperTest, ThePopupFunctionWaitsForTheScriptLockAndKeepsItsLastTextMeanwhile)
{
    // The script counts its calls, which shows at the end whether the function ran while the lock
    // was held.
    build ("var calls = 0;\n"
           "k.setValuePopupFunction(function(value) { calls++; return \"at \" + value; });");
    auto* w = wrapper();
    auto* s = slider();
    ASSERT_NE (w, nullptr);
    ASSERT_NE (s, nullptr);

    s->setValue (0.5, juce::dontSendNotification);
    // This call also leaves behind the text that is shown while the function cannot run.
    EXPECT_EQ (w->getValuePopupText(), "at 0.5");

    // Another thread runs script code: the message thread does not run the function beside it.
    ScriptLockHeldElsewhere scriptThread (mc);

    // The value moves on while the lock is held, so the text below is knowingly one value behind.
    s->setValue (0.25, juce::dontSendNotification);
    EXPECT_EQ (w->getValuePopupText(), "at 0.5");
    scriptThread.release();

    EXPECT_EQ (w->getValuePopupText(), "at 0.25");
    // One call for 0.5 and one for 0.25 after the release. A third would mean that the request
    // made under the lock had run the function, at once or later.
    EXPECT_EQ ((int) script->getScriptEngine()->getRootObject()->getProperty ("calls"), 2);
}

TEST_F (SliderWrapperTest, AFilmstripKnobDrawsItsFramesAndStillShowsItsValuePopup)
{
    // Four frames of 20 x 20 under each other, each in its own colour.
    const juce::Colour frames[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue, juce::Colours::white };
    juce::Image strip (juce::Image::ARGB, 20, 80, true);

    // Frame i begins at y = i x 20, so the last one covers 60 to 80.
    for (int i = 0; i < 4; ++i)
        strip.clear ({ 0, i * 20, 20, 20 }, frames[i]);

    // The folder has to stay until the build has loaded the picture from it.
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("knob.png");

    ASSERT_TRUE (writePicture (strip, file));

    // The path goes into a script string, where a backslash would begin an escape sequence, so it
    // is written with forward slashes. The knob has the size of one frame, which makes its pixels
    // those of the frame.
    build ("k.setPosition(10, 40, 20, 20);\n"
           "k.set(\"numStrips\", 4);\n"
           "k.set(\"filmstripImage\", \"" + file.getFullPathName().replace ("\\", "/") + "\");\n"
           "k.set(\"showValuePopup\", \"Above\");\n");

    auto* w = wrapper();
    auto* s = slider();
    ASSERT_NE (w, nullptr);
    ASSERT_NE (s, nullptr);
    auto* knob = dynamic_cast<ScriptSlider*> (component ("Knob"));
    ASSERT_NE (knob, nullptr);

    if (knob != nullptr)
    {
        ASSERT_TRUE (knob->getFilmstripImage()) << "the pool loaded the strip";
    }

    // The strip takes the place of the text box, while the knob is still dragged as a rotary one.
    EXPECT_EQ (s->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (s->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);

    // The ends of the range belong to the first and the last frame: 1.0 must give frame 3 and not
    // 4, which would lie past the strip.
    struct Case { double value; int frame; };
    const Case cases[] = { { 0.0, 0 }, { 1.0, 3 } };

    for (const auto& c : cases)
    {
        s->setValue (c.value, juce::dontSendNotification);
        const auto image = paintIntoImage (*s);
        EXPECT_EQ (image.getPixelAt (10, 10), frames[c.frame]) << c.value;
    }

    // The popup shows the value although the widget shows no text, above the widget.
    s->setValue (0.5, juce::dontSendNotification);
    w->openValuePopup();
    auto* popup = w->getValuePopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getText(), s->getTextFromValue (0.5));
    // Centred over the knob, whose middle is at 10 + 10, and 25 above its top at 40: the popup's
    // height of 20 and a gap of 5.
    EXPECT_EQ (popup->getPosition(), juce::Point<int> (10 + 10 - popup->getWidth() / 2, 40 - 25));
}

TEST_F (SliderWrapperTest, AFilmstripKnobIsDrawnAtItsScaleFactorFromTheTopLeftCorner)
{
    // Two frames of 40 x 40 under each other; the knob is 40 x 40 as well.
    juce::Image strip (juce::Image::ARGB, 40, 80, true);
    // Red stands for the value 0 and blue for 1, so a blue pixel proves both the frame and the
    // place.
    strip.clear ({ 0, 0, 40, 40 }, juce::Colours::red);
    strip.clear ({ 0, 40, 40, 40 }, juce::Colours::blue);

    TemporaryFolder folder;
    const auto file = folder.getChildFile ("knob.png");

    ASSERT_TRUE (writePicture (strip, file));

    // At a scale of 0.5 the 40 by 40 frame covers the square from (0, 0) to (20, 20). The pixel
    // (10, 10) lies in it and (30, 30) outside; (25, 5) is level with the frame but right of it,
    // so it shows that the width shrinks along with the height.
    struct Case { const char* scale; juce::Point<int> pixel; bool covered; };
    const Case cases[] = {
        { "1.0",  { 30, 30 }, true  },
        { "0.5",  { 10, 10 }, true  },
        { "0.5",  { 30, 30 }, false },
        { "0.5",  { 25, 5 },  false },
    };

    for (const auto& c : cases)
    {
        build ("k.setPosition(0, 0, 40, 40);\n"
               "k.set(\"numStrips\", 2);\n"
               "k.set(\"scaleFactor\", " + juce::String (c.scale) + ");\n"
               "k.set(\"filmstripImage\", \"" + file.getFullPathName().replace ("\\", "/") + "\");\n");

        auto* s = slider();
        ASSERT_NE (s, nullptr);
        // The highest value picks the second frame, the blue one.
        s->setValue (1.0, juce::dontSendNotification);
        const auto image = paintIntoImage (*s);
        const auto pixel = image.getPixelAt (c.pixel.x, c.pixel.y);

        // Outside the scaled frame the image has to be fully transparent, so neither the strip nor
        // any knob drawing may reach there.
        if (c.covered)
            EXPECT_EQ (pixel, juce::Colours::blue) << "scale " << c.scale << " at " << c.pixel.toString();
        else
            EXPECT_EQ (pixel.getAlpha(), 0) << "scale " << c.scale << " at " << c.pixel.toString();

        // Closes the widgets of this case before the next one compiles the script again.
        shown.reset();
    }
}

TEST_F (SliderWrapperTest, AWidgetWithAStyleSheetLookHasItsPopupSizedAndDrawnByTheSheet)
{
    // A look whose sheet sizes the popup 10 pixels per character (growing by one pixel per
    // question, as a sheet with a transition would) and paints it magenta; with "noRule" it
    // has no rule for popups.
    struct SheetLook : public juce::LookAndFeel_V4,
                       public ScriptCreatedComponentWrapper::ValuePopup::StyleSheetLook
    {
        juce::Point<int> getValuePopupSize (juce::Component&, const juce::String& t) override
        {
            // Counting the questions makes every answer differ from the one before, so a new
            // measurement shows even when the text is the same.
            ++questions;
            // A size of zero by zero is the answer for a sheet without a popup rule.
            return noRule ? juce::Point<int>() : juce::Point<int> (t.length() * 10 + questions, 30);
        }

        void drawValuePopup (juce::Graphics& g, juce::Component&, juce::Component&, const juce::String& t) override
        {
            drawnText = t;
            g.fillAll (juce::Colours::magenta);
        }

        bool noRule = false;
        int questions = 0;
        juce::String drawnText;
    };

    build ("k.set(\"showValuePopup\", \"Above\");\n");
    auto* w = wrapper();
    auto* s = slider();
    ASSERT_NE (w, nullptr);
    ASSERT_NE (s, nullptr);

    SheetLook look;
    // The look is given to the slider and not to the popup: the popup must find it through the
    // widget it belongs to.
    s->setLookAndFeel (&look);
    // Locals are destroyed in reverse order, so this takes the look off the slider before the look
    // itself goes, also when an ASSERT leaves the test early.
    struct LookRestorer { KoSlider* slider; ~LookRestorer() { slider->setLookAndFeel (nullptr); } } restorer { s };

    w->openValuePopup();
    auto* popup = w->getValuePopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_TRUE (popup->isDrawnByStyleSheet());
    EXPECT_FALSE (popup->hasDropShadow());

    const auto text = popup->getText();
    EXPECT_EQ (popup->getHeight(), 30);
    const auto firstWidth = popup->getWidth();
    // The counter is read after opening, so this holds however many questions the opening asked,
    // provided that the last answer set the size.
    EXPECT_EQ (firstWidth, text.length() * 10 + look.questions);

    // Resized on every refresh, even with the same text.
    popup->refreshText();
    EXPECT_EQ (popup->getText(), text);
    // One refresh asks once more, which adds exactly one pixel.
    EXPECT_EQ (popup->getWidth(), firstWidth + 1);

    const auto image = paintIntoImage (*popup);
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colours::magenta);
    EXPECT_EQ (look.drawnText, text);

    // A sheet without a rule for popups leaves the plain popup.
    look.noRule = true;
    // Opening again decides anew who draws the popup. The pointer is fetched again because the
    // popup may be another object now.
    w->openValuePopup();
    popup = w->getValuePopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_FALSE (popup->isDrawnByStyleSheet());
    EXPECT_TRUE (popup->hasDropShadow());
    // The plain popup has its default height back, the font's 14 plus twice the margin of 3.
    EXPECT_EQ (popup->getHeight(), 20);
}

} // namespace kobu::test

namespace kobu::test
{

TEST_F (SliderWrapperTest, AScriptsStyleSheetWithAValuePopupRuleDrawsThePopup)
{
    // With a ".value-popup" rule the sheet sizes and paints the popup; a sheet without one
    // leaves the plain popup of the content's properties.
    struct Case { const char* css; bool drawnBySheet; };
    // The second sheet is valid and has a rule, but for another class, so having a sheet is not
    // enough to change the popup.
    const Case cases[] = {
        { ".value-popup { background-color: #ff0000; color: #00ff00; padding: 10px; font-size: 20px; }", true },
        { ".other { background-color: #ff0000; }", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.css);
        // The sheet goes in through the script itself, which ties the look to this one knob. The
        // CSS stands inside a quoted script string and so must contain no double quotes.
        build ("k.set(\"showValuePopup\", \"Above\");\n"
               "const var laf = Content.createLocalLookAndFeel();\n"
               "laf.setInlineStyleSheet(\"" + juce::String (c.css) + "\");\n"
               "k.setLocalLookAndFeel(laf);\n");

        auto* w = wrapper();
        ASSERT_NE (w, nullptr);
        w->openValuePopup();
        auto* popup = w->getValuePopup();
        ASSERT_NE (popup, nullptr);
        EXPECT_EQ (popup->isDrawnByStyleSheet(), c.drawnBySheet);
        EXPECT_EQ (popup->hasDropShadow(), ! c.drawnBySheet);

        if (! c.drawnBySheet)
        {
            EXPECT_EQ (popup->getHeight(), 20) << "the plain popup of the default properties";
            continue;
        }

        // Twenty pixels of padding around a text of height 20 at least.
        EXPECT_GE (popup->getHeight(), 40);
        EXPECT_GT (popup->getWidth(), 20);

        const auto image = paintIntoImage (*popup);
        // The pixel (2, 2) lies within the 10 pixels of padding, where no letter can cover the
        // background.
        EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xffff0000)) << "the rule's background";

        // The fonts differ between machines, so the whole image is searched for one pixel of
        // nearly pure green. The limits leave out the red background and the blended edges of the
        // letters, which have too much red or too little green.
        bool anyText = false;

        for (int y = 0; y < image.getHeight() && ! anyText; ++y)
            for (int x = 0; x < image.getWidth() && ! anyText; ++x)
                anyText = image.getPixelAt (x, y).getGreen() > 0xc0 && image.getPixelAt (x, y).getRed() < 0x40;

        EXPECT_TRUE (anyText) << "the text in the rule's colour";
        writeActualImage (image, "value-popup-from-style-sheet");
    }
}

} // namespace kobu::test
