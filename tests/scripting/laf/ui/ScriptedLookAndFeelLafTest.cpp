// The look-and-feels that draw widgets through script paint functions: the property objects
// that sliders, buttons, combo boxes and popup menus hand to the functions, the framework's
// drawing where no function applies, the local look-and-feel of each widget wrapper and what
// happens once its object is gone, the graphics objects dropped with their widgets, and a
// knob, a combo box and a button drawn by script against a reference image.

#include "../../components/ui/WrapperTestHelpers.h"

#include "scripting/components/ScriptPanel.h"
#include "scripting/components/ui/ButtonWrapper.h"
#include "scripting/components/ui/ComboBoxWrapper.h"
#include "scripting/components/ui/PanelWrapper.h"
#include "scripting/components/ui/SliderWrapper.h"
#include "update/threading/LockHelpers.h"
#include "scripting/engine/KobuJavascriptEngine.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/laf/ui/ScriptedLookAndFeelLocalLaf.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/widgets/KoComboBox.h"
#include "ui/widgets/KoSlider.h"
#include "ui/widgets/KoToggleButton.h"
#include "ui/widgets/SliderPack.h"
#include "complexdata/SliderPackData.h"

#include <array>
#include <atomic>
#include <cmath>
#include <thread>

namespace kobu::test
{

using ScriptedLookAndFeel = ScriptingObjects::ScriptedLookAndFeel;
using LocalLaf = ScriptedLookAndFeel::LocalLaf;

// Each test builds an interface from script text, fetches the real widget or the script object
// behind it, paints into an image and then checks the pixels and the object the paint function
// stored in "seen". Tests that need no wrapped widget put a LocalLaf of their own around the
// script object and attach it to a plain JUCE component. JUCE components do not own their
// look-and-feel, so such a LocalLaf has to be detached before it goes.
class ScriptedLookAndFeelLafTest : public WrapperTest
{
protected:
    /** The property object that the last paint call handed to the script ("seen"). */
    juce::DynamicObject* seen()
    {
        // The value goes into a member first because getDynamicObject() returns a bare pointer,
        // which a temporary var would not keep alive. The result is null while "seen" holds no
        // object, and a pointer from an earlier call describes the earlier paint, so tests call
        // this again after each paint they examine.
        seenValue = eval ("seen");
        return seenValue.getDynamicObject();
    }

    /** Paints the component into an image (which a test may look at). */
    static juce::Image paint (juce::Component& c)
    {
        return paintIntoImage (c);
    }

    // Holds a reference to the object last returned by seen(), so that the pointer stays usable
    // even when the script overwrites its own variable. The next call of seen() replaces it.
    juce::var seenValue;
};

/** Every paint function records what it got into "seen" and fills the area in red. */
static const char* scriptedLafRecordingScript =
    "var seen;\n"
    "const var laf = Content.createLocalLookAndFeel();\n"
    "laf.registerFunction(\"drawRotarySlider\", function(g, obj) { seen = obj; g.fillAll(0xffff0000); });\n"
    "laf.registerFunction(\"drawLinearSlider\", function(g, obj) { seen = obj; g.fillAll(0xffff0000); });\n"
    "laf.registerFunction(\"drawToggleButton\", function(g, obj) { seen = obj; g.fillAll(0xffff0000); });\n"
    "laf.registerFunction(\"drawComboBox\", function(g, obj) { seen = obj; g.fillAll(0xffff0000); });\n"
    "laf.registerFunction(\"drawPopupMenuItem\", function(g, obj) { seen = obj; g.fillAll(0xffff0000); });\n";

//==============================================================================
TEST_F (ScriptedLookAndFeelLafTest, KnobsDrawnByScriptGetTheirStateAndLoseTheTextBox)
{
    // The recording script goes first because the appended lines use its "laf". It is a plain
    // character pointer, so it is wrapped in a juce::String before anything can be added to it.
    build (juce::String (scriptedLafRecordingScript) +
           "const var knob = Content.addKnob(\"Knob\", 10, 10);\n"
           "knob.setLocalLookAndFeel(laf);\n");

    auto* s = widgetOf<ScriptCreatedComponentWrappers::SliderWrapper> ("Knob", &ScriptCreatedComponentWrappers::SliderWrapper::getSlider);
    ASSERT_NE (s, nullptr);
    // Shows that the script's setLocalLookAndFeel() reached the real slider; without it the checks
    // below would examine some other drawing.
    ASSERT_NE (dynamic_cast<LocalLaf*> (&s->getLookAndFeel()), nullptr);

    // Range and skew are set before the value, because a slider constrains a new value to the
    // range it has at that moment.
    s->setRange (0.0, 10.0, 0.0);
    s->setSkewFactor (0.3);
    s->setValue (2.5, juce::dontSendNotification);
    // JUCE keeps a component's colours in its property set, under names that begin with "jcclr".
    // This call therefore adds such an entry beside "myProperty", and the loop below checks that
    // only the ordinary property is passed on.
    s->setColour (juce::Slider::thumbColourId, juce::Colours::green);
    s->getProperties().set ("myProperty", 42);
    s->getProperties().set ("saved_jcclr_copy", 7);   // a colour's name inside another name

    const auto image = paint (*s);
    EXPECT_EQ (image.getPixelAt (s->getWidth() / 2, s->getHeight() / 2).getARGB(), 0xffff0000u);
    // A slider drawn by script shows no text box of its own. A look-and-feel without a slider
    // function leaves the box in place, which other tests here check.
    EXPECT_EQ (s->getTextBoxPosition(), juce::Slider::NoTextBox);

    auto* obj = seen();
    ASSERT_NE (obj, nullptr);

    EXPECT_EQ (obj->getProperty ("id").toString(), "Knob");
    EXPECT_EQ (obj->getProperty ("text").toString(), "Knob");
    EXPECT_EQ (obj->getProperty ("parentName").toString(), "Content");
    EXPECT_EQ ((int) obj->getProperty ("myProperty"), 42);
    EXPECT_DOUBLE_EQ ((double) obj->getProperty ("skew"), 0.3);
    EXPECT_DOUBLE_EQ ((double) obj->getProperty ("value"), 2.5);
    // The value 2.5 lies at 0.25 of the range 0 to 10, and the skew turns that into 0.25 to the
    // power of 0.3, about 0.66. The script thus gets the position of the knob on its travel, not
    // the linear share of the range.
    EXPECT_NEAR ((double) obj->getProperty ("valueNormalized"), std::pow (0.25, 0.3), 1e-9);
    // The two texts are compared with each other and not with a literal, so the check does not
    // depend on how the slider formats 2.5.
    EXPECT_EQ (obj->getProperty ("valueAsText"), obj->getProperty ("valueSuffixString"));

    // The area arrives as a script array of x, y, width and height in the widget's own
    // coordinates, so it starts at zero wherever the knob sits. The size is asserted before the
    // elements are read.
    const auto area = obj->getProperty ("area");
    ASSERT_EQ (area.size(), 4);
    EXPECT_EQ ((double) area[0], 0.0);
    EXPECT_EQ ((double) area[1], 0.0);
    EXPECT_EQ ((double) area[2], (double) s->getWidth());
    EXPECT_EQ ((double) area[3], (double) s->getHeight());

    for (const auto& p : obj->getProperties())
        EXPECT_FALSE (p.name.toString().contains ("jcclr")) << p.name.toString();

    // The slider's colours of the script component ids arrive as ARGB numbers.
    s->setColour ((int) 0xff123533, juce::Colour (0xff102030));
    // A new paint is needed because the colour was set after the first one, and the object already
    // recorded does not follow the slider.
    paint (*s);
    // The numbers are compared as 64-bit integers: 0xff102030 is 4279246896, which is beyond the
    // largest signed 32-bit value, so a narrower comparison would see a negative number.
    EXPECT_EQ ((juce::int64) seen()->getProperty ("itemColour1"), (juce::int64) 0xff102030);
}

// A paint that meets a busy script lock must neither wait for it nor run the function. It repeats
// the recording of the last successful run, even when the widget's state has moved on since then.
TEST_F (ScriptedLookAndFeelLafTest, APaintFunctionNeverRunsBesideTheScriptThread)
{
    // The function leaves two traces: the counter tells how often it ran, and the colour tells
    // which value it saw, red up to 0.5 and blue above it. A replay can therefore be told from a
    // fresh run.
    build ("var calls = 0;\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawRotarySlider\", function(g, obj) { calls++; g.fillAll(obj.value > 0.5 ? 0xff0000ff : 0xffff0000); });\n"
           "const var knob = Content.addKnob(\"Knob\", 10, 10);\n"
           "knob.setLocalLookAndFeel(laf);\n");

    auto* s = widgetOf<ScriptCreatedComponentWrappers::SliderWrapper> ("Knob", &ScriptCreatedComponentWrappers::SliderWrapper::getSlider);
    ASSERT_NE (s, nullptr);
    s->setValue (0.25, juce::dontSendNotification);
    EXPECT_EQ (paint (*s).getPixelAt (s->getWidth() / 2, s->getHeight() / 2).getARGB(), 0xffff0000u);

    // Another thread runs script code: the paint replays what the function drew last.
    ScriptLockHeldElsewhere scriptThread (mc);

    // With 0.75 a fresh run would draw blue, so the red pixel below can only come from the
    // recording made at 0.25.
    s->setValue (0.75, juce::dontSendNotification);
    EXPECT_EQ (paint (*s).getPixelAt (s->getWidth() / 2, s->getHeight() / 2).getARGB(), 0xffff0000u);
    scriptThread.release();

    // Once the lock is free the same paint runs the function again and catches up with the value
    // 0.75, so nothing stale remains.
    EXPECT_EQ (paint (*s).getPixelAt (s->getWidth() / 2, s->getHeight() / 2).getARGB(), 0xff0000ffu);
    // One run came from the paint before the lock was taken and one from the paint after its
    // release; the paint in between added none.
    EXPECT_EQ ((int) eval ("calls"), 2);
}

// Modulation values travel as properties of the slider component. This test sets them by hand and
// checks what of them reaches the script, including values that are out of order or out of range.
TEST_F (ScriptedLookAndFeelLafTest, ModulationValuesReachKnobsAsTheyAreStored)
{
    // In the third row the maximum 0.2 is below the minimum 0.8 and is raised to it, so both
    // arrive as 0.8. In the fourth, -0.5 and 3.0 are limited to 0 and 1.
    struct Case
    {
        // Decides where "valueNormalized" comes from: the stored number while modulation is
        // active, otherwise the slider's own position. The first two rows differ only in this flag
        // and expect 0.5 and 0.9.
        bool active;
        double stored, modMin, modMax;
        double expectedNormalized, expectedMin, expectedMax;
    };

    // The slider is at 5 of 0 ... 10: 0.5 of its range.
    const Case cases[] = {
        { false, 0.9, 0.2, 0.6, 0.5, 0.2, 0.6 },
        { true, 0.9, 0.2, 0.6, 0.9, 0.2, 0.6 },
        { true, 0.1, 0.8, 0.2, 0.1, 0.8, 0.8 },
        { true, 0.1, -0.5, 3.0, 0.1, 0.0, 1.0 },
    };

    build (juce::String (scriptedLafRecordingScript) +
           "const var knob = Content.addKnob(\"Knob\", 10, 10);\n"
           "knob.setLocalLookAndFeel(laf);\n");

    auto* s = widgetOf<ScriptCreatedComponentWrappers::SliderWrapper> ("Knob", &ScriptCreatedComponentWrappers::SliderWrapper::getSlider);
    ASSERT_NE (s, nullptr);
    s->setRange (0.0, 10.0, 0.0);
    // A skew of 1 makes the position linear, so that 5 in the range 0 to 10 gives exactly the 0.5
    // that the inactive row expects.
    s->setSkewFactor (1.0);
    s->setValue (5.0, juce::dontSendNotification);

    for (const auto& c : cases)
    {
        // The properties stay on the slider from one row to the next, so every row writes all four
        // of them and none depends on its predecessor.
        auto& p = s->getProperties();
        p.set ("modulationActive", c.active);
        // The component property has the same name as the key handed to the script. That makes the
        // inactive row meaningful: a plain copy of the properties would pass on 0.9 instead of the
        // slider's 0.5.
        p.set ("valueNormalized", c.stored);
        p.set ("modMinValue", c.modMin);
        p.set ("modMaxValue", c.modMax);

        paint (*s);
        auto* obj = seen();
        ASSERT_NE (obj, nullptr);
        EXPECT_NEAR ((double) obj->getProperty ("valueNormalized"), c.expectedNormalized, 1e-6) << c.active << " " << c.stored;
        EXPECT_NEAR ((double) obj->getProperty ("modMinValue"), c.expectedMin, 1e-6) << c.modMin;
        EXPECT_NEAR ((double) obj->getProperty ("modMaxValue"), c.expectedMax, 1e-6) << c.modMax;
        EXPECT_EQ ((bool) obj->getProperty ("modulationActive"), c.active);
    }
}

// The sliders here are plain JUCE ones without a script component, since the style and the two
// thumbs are set directly. A fresh slider and LocalLaf per row keep the rows independent of each
// other.
TEST_F (ScriptedLookAndFeelLafTest, LinearSlidersReportTheirStyleAndTwoValueRange)
{
    build (scriptedLafRecordingScript);
    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);

    struct Case
    {
        juce::Slider::SliderStyle style;
        // The script receives the style as the number of its place in JUCE's SliderStyle
        // enumeration, so scripts depend on these numbers staying as they are.
        int expectedStyle;
        // Only the two-value style passes its thumbs, 100 and 1000. The other styles get 0 and 1,
        // even the three-value slider, whose minimum and maximum are set as well.
        double expectedMin, expectedMax;
    };

    // The range is 20 ... 20000: 0 and 1 lie below it, so both proportions are 0 there.
    const Case cases[] = {
        { juce::Slider::LinearHorizontal, 0, 0.0, 1.0 },
        { juce::Slider::LinearBarVertical, 3, 0.0, 1.0 },
        { juce::Slider::TwoValueVertical, 10, 100.0, 1000.0 },
        { juce::Slider::ThreeValueHorizontal, 11, 0.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        // Declared before the slider so that it outlives it; the slider is also detached
        // explicitly as soon as it has been painted.
        LocalLaf laf (o);
        juce::Slider s (c.style, juce::Slider::NoTextBox);
        s.setLookAndFeel (&laf);
        s.setSize (100, 20);
        s.setRange (20.0, 20000.0, 0.0);

        // JUCE accepts a minimum and maximum value only for the two-value and three-value styles.
        // The range has to be in place by now, because both values are constrained to it.
        if (c.style == juce::Slider::TwoValueVertical || c.style == juce::Slider::ThreeValueHorizontal)
        {
            s.setMinAndMaxValues (100.0, 1000.0, juce::dontSendNotification);
        }

        paint (s);
        s.setLookAndFeel (nullptr);

        auto* obj = seen();
        ASSERT_NE (obj, nullptr);
        EXPECT_EQ ((int) obj->getProperty ("style"), c.expectedStyle);
        EXPECT_DOUBLE_EQ ((double) obj->getProperty ("valueRangeStyleMin"), c.expectedMin) << c.expectedStyle;
        EXPECT_DOUBLE_EQ ((double) obj->getProperty ("valueRangeStyleMax"), c.expectedMax) << c.expectedStyle;
        // The expected position is computed with the helper of the look-and-feel, at a skew of 1.
        // For the two thumbs, 100 gives 80 / 19980, about 0.004, and 1000 gives 980 / 19980, about
        // 0.049.
        EXPECT_DOUBLE_EQ ((double) obj->getProperty ("valueRangeStyleMinNormalized"), ScriptedLookAndFeel::Laf::getProportion (20.0, 20000.0, 1.0, c.expectedMin));
        EXPECT_DOUBLE_EQ ((double) obj->getProperty ("valueRangeStyleMaxNormalized"), ScriptedLookAndFeel::Laf::getProportion (20.0, 20000.0, 1.0, c.expectedMax));
    }
}

// The bars of a pack are sliders of their own, but a script should see them as parts of the pack.
// Name and colours are therefore set differently on the bar and on the pack, so that each expected
// value shows which of the two it came from.
TEST_F (ScriptedLookAndFeelLafTest, ABarOfASliderPackIsNamedAndColouredByThePack)
{
    build (scriptedLafRecordingScript);
    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    LocalLaf laf (o);

    SliderPackData::Ptr data (new SliderPackData());
    data->setNumSliders (2);

    SliderPack pack;
    pack.setName ("Steps");
    pack.setLookAndFeel (&laf);
    pack.setSize (40, 40);
    pack.setComplexDataUIBase (data.get());
    // The bars are not relied on to exist right after the data is set: the message loop runs until
    // both are there. Only then can a bar be fetched and changed.
    ASSERT_TRUE (runMessageLoopUntil ("the bars", [&] { return pack.getNumSliderChildren() == 2; }));

    // The pack's own colours under the script's names; one the pack does not set is 0, even
    // where the bar sets it.
    pack.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff010203));
    pack.setColour (juce::Slider::trackColourId, juce::Colour (0xff040506));
    pack.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff070809));
    // Makes sure that the pack itself has no thumb colour, whatever it set at its creation. This
    // is the case that must arrive as 0.
    pack.removeColour (juce::Slider::thumbColourId);
    auto* bar = pack.getSliderChild (0);
    ASSERT_NE (bar, nullptr);
    // The bar gets its own name and, below, its own colours as decoys. If any of them reached the
    // script, "text" would be "bar" or "itemColour1" would not be 0.
    bar->setName ("bar");
    bar->setColour ((int) 0xff123533, juce::Colour (0xff0a0b0c));
    bar->setColour (juce::Slider::thumbColourId, juce::Colour (0xff0d0e0f));

    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        // Paints the bar alone and not the whole pack, so that the last object in "seen" surely
        // belongs to this bar. The picture itself is not examined.
        juce::Graphics g (image);
        bar->paintEntireComponent (g, true);
    }

    pack.setLookAndFeel (nullptr);

    auto* obj = seen();
    ASSERT_NE (obj, nullptr);
    EXPECT_EQ (obj->getProperty ("text").toString(), "Steps");

    struct Case { const char* key; juce::int64 expected; };
    // The names do not map one to one: "itemColour1" stands for the pack's thumb colour,
    // "itemColour2" for its text box outline and "textColour" for its track colour.
    const Case cases[] = { { "bgColour", 0xff010203 }, { "itemColour1", 0 }, { "itemColour2", 0xff070809 }, { "textColour", 0xff040506 } };

    for (const auto& c : cases)
        EXPECT_EQ ((juce::int64) obj->getProperty (c.key), c.expected) << c.key;

    // The keys keep their places: "text" comes right after "enabled".
    const auto& props = obj->getProperties();
    // indexOf() gives -1 for a missing key and 0 for the first one. Both are ruled out before the
    // key in front of it is read.
    const auto textIndex = props.indexOf ("text");
    ASSERT_GT (textIndex, 0);
    EXPECT_EQ (props.getName (textIndex - 1).toString(), "enabled");
}

// Two boxes cover both placeholder texts: one without items, which is disabled, and one with items
// but no selection. The box's own label must be hidden, or it would be drawn over what the script
// painted.
TEST_F (ScriptedLookAndFeelLafTest, ComboBoxesHideTheirLabelAndNameWhatTheyShow)
{
    // The doubled backslash leaves an escape for the script to read, which turns it into a line
    // break. "Filled" thus gets two items, while "Empty" gets none.
    build (juce::String (scriptedLafRecordingScript) +
           "const var empty = Content.addComboBox(\"Empty\", 0, 0);\n"
           "empty.setLocalLookAndFeel(laf);\n"
           "const var filled = Content.addComboBox(\"Filled\", 0, 40);\n"
           "filled.set(\"items\", \"One\\nTwo\");\n"
           "filled.setLocalLookAndFeel(laf);\n");

    struct Case { const char* name; bool enabled; };
    const Case cases[] = { { "Empty", false }, { "Filled", true } };

    for (const auto& c : cases)
    {
        auto* box = widgetOf<ScriptCreatedComponentWrappers::ComboBoxWrapper> (c.name, &ScriptCreatedComponentWrappers::ComboBoxWrapper::getComboBox);
        ASSERT_NE (box, nullptr) << c.name;
        // Id 0 means no selection in a JUCE combo box, so the text has to come from one of the two
        // placeholders.
        box->setSelectedId (0, juce::dontSendNotification);
        // Both boxes get both placeholders. Which one arrives then depends only on whether the box
        // has items, not on which text was set.
        box->setTextWhenNoChoicesAvailable ("no choices");
        box->setTextWhenNothingSelected ("pick one");

        const auto image = paint (*box);
        EXPECT_EQ (image.getPixelAt (box->getWidth() / 2, box->getHeight() / 2).getARGB(), 0xffff0000u) << c.name;

        auto* obj = seen();
        ASSERT_NE (obj, nullptr);
        EXPECT_EQ (obj->getProperty ("id").toString(), c.name);
        EXPECT_EQ ((bool) obj->getProperty ("enabled"), c.enabled) << c.name;
        EXPECT_FALSE ((bool) obj->getProperty ("active"));
        EXPECT_EQ (obj->getProperty ("text").toString(), c.enabled ? "pick one" : "no choices");

        // JUCE's combo box shows its text through a child label, which is not reachable by a
        // getter and is therefore searched for among the children.
        for (auto* child : box->getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child))
            {
                EXPECT_FALSE (label->isVisible()) << c.name;
            }
        }
    }
}

// Covers the state passed for both toggle positions and then the place recorded for the button
// inside its window. The second part moves the button into another component tree and back.
TEST_F (ScriptedLookAndFeelLafTest, ToggleButtonsDrawnByScriptGetTheirState)
{
    build (juce::String (scriptedLafRecordingScript) +
           "const var b = Content.addButton(\"Button\", 0, 0);\n"
           "b.setLocalLookAndFeel(laf);\n");

    auto* b = widgetOf<ScriptCreatedComponentWrappers::ButtonWrapper> ("Button", &ScriptCreatedComponentWrappers::ButtonWrapper::getButton);
    ASSERT_NE (b, nullptr);

    for (const bool on : { false, true })
    {
        b->setToggleState (on, juce::dontSendNotification);
        const auto image = paint (*b);
        EXPECT_EQ (image.getPixelAt (b->getWidth() / 2, b->getHeight() / 2).getARGB(), 0xffff0000u);

        auto* obj = seen();
        ASSERT_NE (obj, nullptr);
        EXPECT_EQ ((bool) obj->getProperty ("value"), on);
        EXPECT_FALSE ((bool) obj->getProperty ("down"));
        EXPECT_EQ (obj->getProperty ("id").toString(), "Button");
    }

    // The recording is replayed at the button's place in its window, by which its shaders
    // place their coordinates.
    juce::Component window, frame;
    window.setSize (400, 300);
    window.addAndMakeVisible (frame);
    frame.setBounds (30, 20, 200, 100);
    // Kept so that the button can return, because adding it to the frame takes it away from its
    // present parent.
    auto* parent = b->getParentComponent();
    frame.addAndMakeVisible (*b);
    b->setTopLeftPosition (15, 25);
    paint (*b);

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    // The recording is found by the name of the function together with the component, so this is
    // the entry of this button and of no other widget.
    auto graphics = o->getCachedGraphicsObject ("drawToggleButton", b);
    ASSERT_NE (graphics, nullptr);
    // The offsets of the button and its frame add up: 30 + 15 = 45 across and 20 + 25 = 45 down.
    // The window is the topmost component, so its own position does not count.
    EXPECT_EQ (graphics->drawActionHandler.getPanelPosition(), juce::Point<int> (45, 45));

    // Puts the button back into the interface before the local frame and window are destroyed.
    if (parent != nullptr)
        parent->addAndMakeVisible (*b);
}

// A layer opened on the parent works on the picture below the widget, not on what the widget
// itself has drawn. The button draws nothing else here, so a visible change can only come from the
// blur.
TEST_F (ScriptedLookAndFeelLafTest, ALayerThatDrawsOnTheParentBlursWhatLiesBelowTheWidget)
{
    // A panel white on its left half and black on its right, under a button whose paint
    // function blurs what lies below it.
    build ("const var Back = Content.addPanel(\"Back\", 0, 0);\nBack.set(\"width\", 200);\nBack.set(\"height\", 60);\n"
           "Back.setPaintRoutine(function(g) { g.fillAll(0xFF000000); g.setColour(0xFFFFFFFF); g.fillRect([0, 0, 100, 60]); });\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawToggleButton\", function(g, obj) { g.beginLayer(true); g.gaussianBlur(12); g.endLayer(); });\n"
           "const var Glass = Content.addButton(\"Glass\", 50, 10);\nGlass.set(\"width\", 100);\nGlass.set(\"height\", 40);\n"
           "Glass.setLocalLookAndFeel(laf);\n");

    auto* back = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (component ("Back"));
    ASSERT_NE (back, nullptr);
    // A panel's routine runs by way of the message loop and not within the paint call, so the test
    // waits for its first run. Painting earlier could find no edge to blur.
    ASSERT_TRUE (runMessageLoopUntil ("the panel's routine to run", [&] { return back->getNumPaintRoutineCalls() > 0; }));
    // The edge between white and black lies at x = 100, in the middle of the button, which spans
    // 50 to 150 across and 10 to 50 down. The rows above and below the button show the same edge
    // untouched for comparison.
    dispatchPendingMessages();

    // The button's own look is left out of the blurred picture.
    expectTheEdgeIsBlurredOnlyBehindTheGlass (paintIntoImage (*shown));
}

// Checks that "this" is the look-and-feel object in both kinds of function, and that binding it
// leaves no reference behind which would keep the object alive after the script has let it go.
TEST_F (ScriptedLookAndFeelLafTest, FunctionsRunWithTheirLookAndFeelObjectAsThis)
{
    // A paint function and a value-returning one both reach their object through "this": the
    // paint draws green only when "this" loads images, the size is read from it.
    build ("var paintThis, sizeThis;\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawToggleButton\", function(g, obj)\n"
           "{\n"
           "    paintThis = this;\n"
           "    g.fillAll(this.isImageLoaded(\"none\") == false ? 0xff00ff00 : 0xffff0000);\n"
           "});\n"
           "laf.registerFunction(\"getIdealPopupMenuItemSize\", function(obj)\n"
           "{\n"
           "    sizeThis = this;\n"
           "    return [this.isImageLoaded(\"none\") ? 10 : 120, 30];\n"
           "});\n"
           "const var b = Content.addButton(\"Button\", 0, 0);\n"
           "b.setLocalLookAndFeel(laf);\n");

    auto* b = widgetOf<ScriptCreatedComponentWrappers::ButtonWrapper> ("Button", &ScriptCreatedComponentWrappers::ButtonWrapper::getButton);
    ASSERT_NE (b, nullptr);
    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);

    const auto image = paint (*b);
    EXPECT_EQ (image.getPixelAt (b->getWidth() / 2, b->getHeight() / 2).getARGB(), 0xff00ff00u);
    EXPECT_EQ (eval ("paintThis").getObject(), o);

    auto* laf = dynamic_cast<LocalLaf*> (&b->getLookAndFeel());
    ASSERT_NE (laf, nullptr);
    int w = 0, h = 0;
    // No image is loaded, so the function answers with 120 and not 10; the width therefore also
    // shows that the method call on "this" worked.
    laf->getIdealPopupMenuItemSize ("Item", false, 20, w, h);
    EXPECT_EQ (w, 120);
    EXPECT_EQ (h, 30);
    EXPECT_EQ (eval ("sizeThis").getObject(), o);

    // The script's references are all the object has: the calls left none of their own.
    EXPECT_TRUE (run ("paintThis = undefined; sizeThis = undefined;").wasOk());
    // The count is taken after the script variables are cleared, since each of them holds a
    // reference. Both functions then run again, the variables are cleared again, and any reference
    // kept by a call would show as a higher count.
    const auto held = o->getReferenceCount();
    paint (*b);
    laf->getIdealPopupMenuItemSize ("Item", false, 20, w, h);
    EXPECT_TRUE (run ("paintThis = undefined; sizeThis = undefined;").wasOk());
    EXPECT_EQ (o->getReferenceCount(), held);
}

// The rows combine the button's id, the tile's id and whether the button lies in the tile. The
// button's own id wins, the tile's id is used only for a button inside it, and without either the
// key is absent.
TEST_F (ScriptedLookAndFeelLafTest, AWidgetInAFloatingTileIsNamedByItsOwnIdElseTheTiles)
{
    build (scriptedLafRecordingScript);
    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    LocalLaf laf (o);

    FloatingTile tile (&mc, nullptr, juce::JSON::parse (R"({"Type": "Spacer"})"));
    tile.setSize (200, 100);
    ASSERT_NE (tile.getCurrentContent(), nullptr);

    // A null pointer in the last two columns means that the property must be missing, which is not
    // the same as being present and empty.
    struct Case { const char* buttonId; const char* tileId; bool inTile; const char* id; const char* parentType; };
    const Case cases[] = {
        { "Own", "Tile", true,  "Own",  "Spacer" },
        { "",    "Tile", true,  "Tile", "Spacer" },
        { "",    "",     true,  nullptr, "Spacer" },
        { "",    "Tile", false, nullptr, nullptr },
        { "Own", "Tile", false, "Own",  nullptr },
    };

    for (const auto& c : cases)
    {
        juce::ToggleButton b ("b");
        b.setComponentID (c.buttonId);
        b.setSize (40, 20);
        b.setLookAndFeel (&laf);
        // A property set by the host side on the component has to pass to the script unchanged, in
        // every row and whether or not there is a tile.
        b.getProperties().set ("AAXPluginParameterColour", (juce::int64) 0xff112233);
        tile.setComponentID (c.tileId);

        // The button is a local of the loop and leaves the tile when it is destroyed, so the tile
        // starts each row empty.
        if (c.inTile)
            tile.addAndMakeVisible (b);

        paint (b);
        b.setLookAndFeel (nullptr);

        auto* obj = seen();
        ASSERT_NE (obj, nullptr);
        const auto label = juce::String (c.buttonId) + "/" + c.tileId + (c.inTile ? " in" : " out");

        EXPECT_EQ (obj->hasProperty ("id"), c.id != nullptr) << label;

        // A missing property reads as an empty string, so this comparison alone could not tell
        // missing from empty. Together with the check of hasProperty() above it can.
        EXPECT_EQ (obj->getProperty ("id").toString(), c.id != nullptr ? c.id : "") << label;

        EXPECT_EQ (obj->hasProperty ("parentType"), c.parentType != nullptr) << label;

        EXPECT_EQ (obj->getProperty ("parentType").toString(), c.parentType != nullptr ? c.parentType : "") << label;

        EXPECT_EQ ((juce::int64) obj->getProperty ("AAXPluginParameterColour"), (juce::int64) 0xff112233) << label;
    }
}

// Menu entries are drawn by direct calls without a component for each one. Two items and a header
// must therefore share a single cache entry, however many are drawn.
TEST_F (ScriptedLookAndFeelLafTest, PopupMenuItemsShareOneGraphicsObjectAndPassTheirIconPath)
{
    build (scriptedLafRecordingScript);
    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    LocalLaf laf (o);

    juce::Path p;
    p.addRectangle (0.0f, 0.0f, 4.0f, 4.0f);
    juce::DrawablePath pathIcon;
    pathIcon.setPath (p);

    juce::Image image (juce::Image::ARGB, 100, 20, true);
    juce::Graphics g (image);

    // The flags are, in order: separator, active, highlighted, ticked and submenu. This item is
    // active and highlighted.
    laf.drawPopupMenuItem (g, { 0, 0, 100, 20 }, false, true, true, false, false, "Item", {}, &pathIcon, nullptr);
    auto* obj = seen();
    ASSERT_NE (obj, nullptr);
    // The icon's path is handed over as a script path object. Its bounds are compared with the
    // rectangle the icon was made from, 4 by 4.
    auto* path = dynamic_cast<ScriptingObjects::PathObject*> (obj->getProperty ("path").getObject());
    ASSERT_NE (path, nullptr);
    EXPECT_EQ (path->getPath().getBounds(), p.getBounds());
    EXPECT_TRUE ((bool) obj->getProperty ("isHighlighted"));
    EXPECT_EQ (image.getPixelAt (50, 10).getARGB(), 0xffff0000u);

    // This item and the header below lie under the 20 pixel high image. That does not matter,
    // since only the recorded object is checked for them.
    laf.drawPopupMenuItem (g, { 0, 20, 100, 20 }, false, true, false, false, false, "Other", {}, nullptr, nullptr);
    EXPECT_TRUE (seen()->getProperty ("path").isVoid());

    laf.drawPopupMenuSectionHeader (g, { 0, 40, 100, 20 }, "Header");
    EXPECT_TRUE ((bool) seen()->getProperty ("isSectionHeader"));
    EXPECT_EQ (seen()->getProperty ("text").toString(), "Header");

    // Three draws have gone through by now. One entry each would make the cache grow with every
    // menu that is opened.
    EXPECT_EQ (o->getNumGraphicsCacheEntries(), 1);
}

// The function may return an array, a single number or something unusable, or it may fail. Each
// part of the size that the script does not supply comes from the framework, with one exception
// for the width when a number is returned.
TEST_F (ScriptedLookAndFeelLafTest, IdealPopupMenuItemSizesAreReadFromWhatTheFunctionReturns)
{
    // The text of the item selects the kind of answer. "fails" calls a method on a property that
    // does not exist, which is a script error, and any unlisted text falls through to a string.
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"getIdealPopupMenuItemSize\", function(obj)\n"
           "{\n"
           "    if (obj.text == \"array\") return [200, 30];\n"
           "    if (obj.text == \"number\") return 24;\n"
           "    if (obj.text == \"short\") return [150];\n"
           "    if (obj.text == \"empty\") return [];\n"
           "    if (obj.text == \"fails\") return obj.missing.call();\n"
           "    return \"text\";\n"
           "});\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    LocalLaf laf (o);
    PopupLookAndFeel framework;

    // The two negative numbers are markers and not sizes. A number sets only the height, while an
    // array with one element sets only the width and leaves the height to the framework.
    struct Case { const char* text; int width; int height; };   // -1: the framework's
    const Case cases[] = {
        { "array", 200, 30 },
        { "number", -2, 24 },      // -2: the width the caller passed
        { "short", 150, -1 },
        { "empty", -1, -1 },
        { "fails", -1, -1 },
        { "string", -1, -1 },
    };

    for (const auto& c : cases)
    {
        int fw = 0, fh = 0;
        framework.getIdealPopupMenuItemSize (c.text, false, 20, fw, fh);

        // The width starts at 77, a number that none of the answers contains, so an untouched
        // width can be told from one written by the script or the framework.
        int w = 77, h = 0;
        laf.getIdealPopupMenuItemSize (c.text, false, 20, w, h);

        EXPECT_EQ (w, c.width == -1 ? fw : (c.width == -2 ? 77 : c.width)) << c.text;
        EXPECT_EQ (h, c.height == -1 ? fh : c.height) << c.text;
    }
}

// Two ways lead back to the framework's drawing: the object has no function for this widget, or
// the object itself is gone. Both are compared pixel by pixel with a framework look-and-feel.
TEST_F (ScriptedLookAndFeelLafTest, WithoutAFunctionOrAnObjectTheFrameworkDraws)
{
    // The variable is declared with "var" and not "const var", because the script has to give the
    // object up later by assigning to it.
    build ("var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawToggleButton\", function(g, obj) { g.fillAll(0xffff0000); });\n"
           "laf.setGlobalFont(\"Default\", 20);\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);

    auto laf = std::make_unique<LocalLaf> (o);
    GlobalKobuLookAndFeel framework;

    // Draws the same knob with whichever look-and-feel is passed in, so that the two pictures can
    // differ only through it. The slider is detached before it is destroyed.
    auto drawKnob = [] (juce::LookAndFeel& l)
    {
        juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
        s.setLookAndFeel (&l);
        s.setSize (60, 60);
        s.setValue (0.4);
        auto image = paintIntoImage (s);
        s.setLookAndFeel (nullptr);
        return image;
    };

    // No "drawRotarySlider": the knob, its text box included, is the framework's.
    EXPECT_TRUE (haveSamePixels (drawKnob (*laf), drawKnob (framework)));

    juce::ComboBox box;
    // The font comes from setGlobalFont(), without any paint function being involved. The same
    // call gives 14 once the object is gone.
    EXPECT_FLOAT_EQ (laf->getComboBoxFont (box).getHeight(), 20.0f);

    // The script lets the object go: the look-and-feel is orphaned and draws like the framework.
    ASSERT_TRUE (run ("laf = undefined;").wasOk());
    // The look-and-feel does not keep its object alive: giving up the script's variable is enough
    // to end it, and get() then returns null instead of a stale pointer.
    EXPECT_EQ (laf->get(), nullptr);
    EXPECT_FLOAT_EQ (laf->getComboBoxFont (box).getHeight(), 14.0f);

    juce::ToggleButton b ("b");
    b.setSize (40, 20);
    b.setLookAndFeel (laf.get());
    const auto scripted = paintIntoImage (b);
    b.setLookAndFeel (&framework);
    const auto plain = paintIntoImage (b);
    b.setLookAndFeel (nullptr);
    EXPECT_NE (scripted.getPixelAt (20, 10).getARGB(), 0xffff0000u);
    EXPECT_TRUE (haveSamePixels (scripted, plain));
}

// The last reference may be dropped on another thread while a widget is being drawn. The
// destructor must then wait until the drawing is finished, and until then the object has to answer
// as before.
TEST_F (ScriptedLookAndFeelLafTest, AnObjectReleasedOnAnotherThreadStaysWholeWhileADrawingUsesIt)
{
    build ("var made = Content.createLocalLookAndFeel();\n"
           "made.registerFunction(\"drawToggleButton\", function(g, obj) { g.fillAll(0xffff0000); });\n");

    // The var takes a second reference, so the object survives when the script gives up its own in
    // the next line. From then on the test alone decides when it ends.
    juce::var held = eval ("made");
    ASSERT_TRUE (run ("made = undefined;").wasOk());

    auto* o = dynamic_cast<ScriptedLookAndFeel*> (held.getObject());
    ASSERT_NE (o, nullptr);
    ASSERT_EQ (o->getReferenceCount(), 1) << "the test must hold the last reference";

    LocalLaf laf (o);
    // Declared outside the block because it may be joined only after the hold has been given up.
    // The thread waits in the destructor for that hold, so a join inside the block would never
    // return.
    std::thread releaser;

    {
        // A drawing in progress: the script thread lets the object go meanwhile.
        const ScriptedLookAndFeel::DrawingReadHold hold (script->getMainController());
        ASSERT_TRUE (hold.isLocked());

        // Assigning an empty var drops the last reference, so the destructor runs on this thread
        // and not on the one that draws.
        releaser = std::thread ([&held] { held = juce::var(); });

        const auto deadline = juce::Time::getMillisecondCounter() + 30000;

        // The count falls to zero just before the destructor starts, which makes it a sign that
        // the release is under way. The time limit keeps a thread that never gets there from
        // hanging the test.
        while (o->getReferenceCount() > 0 && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::yield();

        ASSERT_EQ (o->getReferenceCount(), 0) << "the releasing thread never dropped its reference";

        // The destructor has begun and waits for the drawing: the object is still found and whole.
        EXPECT_EQ (laf.get(), o);
        EXPECT_TRUE (o->isFunctionDefined ("drawToggleButton"));
    }

    // The hold ended with the block, so the destructor can finish. After the join the object is
    // surely gone and get() must give null.
    releaser.join();
    EXPECT_EQ (laf.get(), nullptr);

    // Orphaned now: the button is the framework's.
    juce::ToggleButton b ("b");
    b.setSize (40, 20);
    b.setLookAndFeel (&laf);
    EXPECT_NE (paintIntoImage (b).getPixelAt (20, 10).getARGB(), 0xffff0000u);
    b.setLookAndFeel (nullptr);
}

// While the lock is held for writing, a paint can ask nothing of the script object. It has to fall
// back on what it already knows, without waiting and without switching to the framework's look for
// a moment.
TEST_F (ScriptedLookAndFeelLafTest, WhileTheDrawingLockIsBusyWidgetsReplayWithoutAskingTheirObject)
{
    build (juce::String (scriptedLafRecordingScript) +
           "const var knob = Content.addKnob(\"Knob\", 10, 10);\n"
           "knob.setLocalLookAndFeel(laf);\n");

    auto* s = widgetOf<ScriptCreatedComponentWrappers::SliderWrapper> ("Knob", &ScriptCreatedComponentWrappers::SliderWrapper::getSlider);
    ASSERT_NE (s, nullptr);
    auto* laf = dynamic_cast<LocalLaf*> (&s->getLookAndFeel());
    ASSERT_NE (laf, nullptr);

    // The counterpart to the knob: it uses the same look-and-feel but has no recording yet when
    // the lock is taken.
    juce::ToggleButton neverDrawn ("b");
    neverDrawn.setSize (40, 20);
    neverDrawn.setLookAndFeel (laf);

    EXPECT_EQ (paint (*s).getPixelAt (s->getWidth() / 2, s->getHeight() / 2).getARGB(), 0xffff0000u);
    // Emptied after the first paint, so that a later object in "seen" would prove that the
    // function ran during the busy phase.
    ASSERT_TRUE (run ("seen = undefined;").wasOk());

    // A compilation (or an object's destructor) holds the write side on the script thread.
    std::atomic<bool> locked { false }, released { false };
    // This thread keeps the write lock until it is told to stop, and reports when it has it. The
    // two flags fix the order: lock taken, widgets painted, lock released.
    std::thread writer ([&]
    {
        const ReadWriteSpinLock::ScopedWriteLock sl (script->getMainController()->getJavascriptThreadPool().getDrawingLock());
        locked = true;

        while (! released.load())
            juce::Thread::sleep (1);
    });

    // Without this wait the paints could come before the lock is taken and would then run the
    // function normally.
    while (! locked.load())
        juce::Thread::sleep (1);

    // The object is not asked: the knob replays its last drawing, the button that was never
    // drawn replays its last drawing too (nothing yet), and the fonts are the default ones.
    EXPECT_FALSE (laf->hasObject());
    EXPECT_TRUE (laf->functionDefined ("drawRotarySlider"));
    EXPECT_TRUE (laf->functionDefined ("drawToggleButton")) << "never asked: taken as defined, with nothing recorded";
    EXPECT_FLOAT_EQ (laf->getComboBoxFont (*std::make_unique<juce::ComboBox>()).getHeight(), 14.0f);
    // Both pictures are made while the lock is busy but are examined only after the writer has
    // finished.
    const auto busyKnob = paint (*s);
    const auto busyButton = paint (neverDrawn);

    // The checks made while the writer runs are EXPECTs for a reason: an ASSERT would leave the
    // test with the thread still joinable, and destroying such a thread ends the whole program.
    released = true;
    writer.join();

    EXPECT_EQ (busyKnob.getPixelAt (s->getWidth() / 2, s->getHeight() / 2).getARGB(), 0xffff0000u);
    EXPECT_EQ (busyButton.getPixelAt (20, 10).getAlpha(), 0) << "neither the script's nor the framework's look";
    EXPECT_FALSE (seen() != nullptr) << "the paint function ran while the lock was busy";

    // With the lock free, the same button is drawn by the script at once, so the empty drawing was
    // not kept as its look.
    EXPECT_EQ (paint (neverDrawn).getPixelAt (20, 10).getARGB(), 0xffff0000u);
    neverDrawn.setLookAndFeel (nullptr);
}

// A panel has a wrapper of a different type than sliders and buttons. The second panel, which is
// given nothing, shows that the look-and-feel does not spread to its neighbours.
TEST_F (ScriptedLookAndFeelLafTest, APanelsWidgetTakesItsLocalLookAndFeel)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawRotarySlider\", function(g, obj) { g.fillAll(0xffff0000); });\n"
           "const var panel = Content.addPanel(\"Panel\", 0, 0);\n"
           "const var plain = Content.addPanel(\"Plain\", 0, 100);\n"
           "panel.setLocalLookAndFeel(laf);\n");

    auto* w = wrapperOf<ScriptCreatedComponentWrappers::PanelWrapper> ("Panel");
    auto* plain = wrapperOf<ScriptCreatedComponentWrappers::PanelWrapper> ("Plain");
    ASSERT_TRUE (w != nullptr && plain != nullptr);
    ASSERT_NE (w->getComponent(), nullptr);

    auto* laf = dynamic_cast<LocalLaf*> (&w->getComponent()->getLookAndFeel());
    ASSERT_NE (laf, nullptr);
    // The wrapper and the component must refer to the same instance, because the wrapper is the
    // one that owns up to it through its getter.
    EXPECT_EQ (laf, w->getLocalLookAndFeel());
    EXPECT_EQ (laf->get(), lookAndFeelObject ("laf"));
    EXPECT_EQ (dynamic_cast<LocalLaf*> (&plain->getComponent()->getLookAndFeel()), nullptr);
}

// Follows the number of cached recordings through the life of the widgets: entries appear with the
// first paint and vanish with the widget, with its look-and-feel or with the whole interface.
TEST_F (ScriptedLookAndFeelLafTest, EachWidgetBuildsItsOwnLookAndFeelAndEachGraphicsObjectGoesWithItsWidget)
{
    // A and B share one object, D has another and C has none. This covers sharing, separation and
    // the absence of a local look-and-feel in one interface.
    build (juce::String (scriptedLafRecordingScript) +
           "const var other = Content.createLocalLookAndFeel();\n"
           "other.registerFunction(\"drawRotarySlider\", function(g, obj) { g.fillAll(0xff00ff00); });\n"
           "const var a = Content.addKnob(\"A\", 0, 0);\n"
           "const var b = Content.addKnob(\"B\", 150, 0);\n"
           "const var c = Content.addKnob(\"C\", 300, 0);\n"
           "const var d = Content.addKnob(\"D\", 450, 0);\n"
           "a.setLocalLookAndFeel(laf);\n"
           "b.setLocalLookAndFeel(laf);\n"
           "d.setLocalLookAndFeel(other);\n");

    using W = ScriptCreatedComponentWrappers::SliderWrapper;
    auto* a = wrapperOf<W> ("A");
    auto* b = wrapperOf<W> ("B");
    auto* c = wrapperOf<W> ("C");
    auto* d = wrapperOf<W> ("D");
    ASSERT_TRUE (a != nullptr && b != nullptr && c != nullptr && d != nullptr);

    // One instance per widget, also for widgets given the same object; each draws with the
    // functions of its widget's object.
    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);

    auto* ofA = dynamic_cast<LocalLaf*> (a->getLocalLookAndFeel());
    auto* ofB = dynamic_cast<LocalLaf*> (b->getLocalLookAndFeel());
    ASSERT_TRUE (ofA != nullptr && ofB != nullptr);
    ASSERT_NE (d->getLocalLookAndFeel(), nullptr);
    EXPECT_NE (ofA, ofB);
    EXPECT_EQ (ofA->get(), o);
    EXPECT_EQ (ofB->get(), o);
    EXPECT_EQ (&a->getSlider()->getLookAndFeel(), static_cast<juce::LookAndFeel*> (ofA));
    EXPECT_EQ (c->getLocalLookAndFeel(), nullptr);
    EXPECT_EQ (paint (*a->getSlider()).getPixelAt (20, 20).getARGB(), 0xffff0000u);
    EXPECT_EQ (paint (*b->getSlider()).getPixelAt (20, 20).getARGB(), 0xffff0000u);
    EXPECT_EQ (paint (*d->getSlider()).getPixelAt (20, 20).getARGB(), 0xff00ff00u);
    // Two entries, for A and B. The knob D was painted too, but its recording belongs to the other
    // object.
    EXPECT_EQ (o->getNumGraphicsCacheEntries(), 2);

    // Each instance watches its own widget (and drops that one's entry when it goes).
    EXPECT_EQ (ofA->getNumWatchedComponents(), 1);
    EXPECT_EQ (ofB->getNumWatchedComponents(), 1);

    // A slider drawn through its own look-and-feel and then deleted takes its entry along.
    {
        LocalLaf laf (o);
        auto s = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        s->setSize (40, 40);
        s->setLookAndFeel (&laf);
        paint (*s);
        EXPECT_EQ (o->getNumGraphicsCacheEntries(), 3);
        EXPECT_EQ (laf.getNumWatchedComponents(), 1);
        // The slider is deleted while its look-and-feel is still alive and set on it. The
        // look-and-feel notices this, forgets the component and takes the entry out, so the count
        // goes from 3 back to 2.
        s.reset();
        EXPECT_EQ (o->getNumGraphicsCacheEntries(), 2);
        EXPECT_EQ (laf.getNumWatchedComponents(), 0);
    }

    // A look-and-feel that goes before its slider drops the slider's entry too.
    {
        juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        s.setSize (40, 40);
        // Here the look-and-feel is the one to go first, so it is held by a pointer that can be
        // reset while the slider still exists.
        auto laf = std::make_unique<LocalLaf> (o);
        s.setLookAndFeel (laf.get());
        paint (s);
        EXPECT_EQ (o->getNumGraphicsCacheEntries(), 3);
        // Detaching comes before the reset because JUCE does not allow a look-and-feel to be
        // deleted while a component uses it.
        s.setLookAndFeel (nullptr);
        laf.reset();
        EXPECT_EQ (o->getNumGraphicsCacheEntries(), 2);
    }

    // The interface goes: so do the entries of its widgets.
    shown.reset();
    EXPECT_EQ (o->getNumGraphicsCacheEntries(), 0);
}

// A global object serves the widgets that have no local one. A widget with a local object is not
// passed on to the global one, even when its own lacks the function.
TEST_F (ScriptedLookAndFeelLafTest, TheGlobalObjectDrawsWidgetsWithoutALocalOne)
{
    build ("const var laf = Engine.createGlobalScriptLookAndFeel();\n"
           "laf.registerFunction(\"drawRotarySlider\", function(g, obj) { g.fillAll(0xff0000ff); });\n"
           "const var own = Content.createLocalLookAndFeel();\n"
           "own.registerFunction(\"drawToggleButton\", function(g, obj) { g.fillAll(0xff00ff00); });\n"
           "const var knob = Content.addKnob(\"Knob\", 0, 0);\n"
           "const var localKnob = Content.addKnob(\"LocalKnob\", 150, 0);\n"
           "localKnob.setLocalLookAndFeel(own);\n");

    using W = ScriptCreatedComponentWrappers::SliderWrapper;
    auto* knob = widgetOf<W> ("Knob", &W::getSlider);
    auto* localKnob = widgetOf<W> ("LocalKnob", &W::getSlider);
    ASSERT_TRUE (knob != nullptr && localKnob != nullptr);

    EXPECT_EQ (paint (*knob).getPixelAt (knob->getWidth() / 2, knob->getHeight() / 2).getARGB(), 0xff0000ffu);

    // A local object without the function leaves the knob to the framework, not to the global one.
    const auto local = paint (*localKnob);
    // The pixel must not be blue, and the text box must still be there. Together they show the
    // framework's knob and not a script's.
    EXPECT_NE (local.getPixelAt (localKnob->getWidth() / 2, localKnob->getHeight() / 2).getARGB(), 0xff0000ffu);
    EXPECT_NE (localKnob->getTextBoxPosition(), juce::Slider::NoTextBox);
}

// Both kinds of widget are tested for the values computed for the script: the rectangle of a
// scroll bar's handle, and the text and colours of a dialog button.
TEST_F (ScriptedLookAndFeelLafTest, ScrollBarsAndDialogButtonsPassTheirGeometryAndState)
{
    build ("var seen;\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawScrollbar\", function(g, obj) { seen = obj; g.fillAll(0xffff0000); });\n"
           "laf.registerFunction(\"drawDialogButton\", function(g, obj) { seen = obj; });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    LocalLaf laf (o);
    juce::Image image (juce::Image::ARGB, 200, 100, true);
    juce::Graphics g (image);

    // The bar lies at 10, 5 with a size of 100 by 8, and its thumb starts at 20 with a length of
    // 30. Horizontally the handle begins at x = 10 + 20 = 30 and is 30 wide; vertically it begins
    // at y = 5 + 20 = 25 and is 30 high.
    struct Case { bool vertical; std::array<double, 4> handle; };
    const Case cases[] = {
        { false, { 30.0, 5.0, 30.0, 8.0 } },
        { true, { 10.0, 25.0, 100.0, 30.0 } },
    };

    for (const auto& c : cases)
    {
        juce::ScrollBar bar (c.vertical);
        laf.drawScrollbar (g, bar, 10, 5, 100, 8, c.vertical, 20, 30, true, false);

        auto* obj = seen();
        ASSERT_NE (obj, nullptr);
        const auto handle = obj->getProperty ("handle");
        ASSERT_EQ (handle.size(), 4);

        for (int i = 0; i < 4; ++i)
            EXPECT_EQ ((double) handle[i], c.handle[(size_t) i]) << c.vertical << " " << i;

        EXPECT_EQ ((bool) obj->getProperty ("vertical"), c.vertical);
        EXPECT_TRUE ((bool) obj->getProperty ("over"));
        EXPECT_FALSE ((bool) obj->getProperty ("down"));
        // The bar has no component id, so the key is left out and not passed as an empty text.
        EXPECT_FALSE (obj->hasProperty ("id"));
    }

    // With "drawDialogButton" the framework never draws the text, the function draws it all.
    juce::TextButton button ("OK");
    button.setSize (80, 24);
    button.setLookAndFeel (&laf);
    const auto scripted = paintIntoImage (button);
    button.setLookAndFeel (nullptr);
    // The function only records and draws nothing, so an empty picture means that nothing else
    // added the button's background or text.
    EXPECT_FALSE (isPaintedIn (scripted));

    auto* obj = seen();
    ASSERT_NE (obj, nullptr);
    EXPECT_EQ (obj->getProperty ("text").toString(), "OK");
    EXPECT_EQ ((juce::int64) obj->getProperty ("textColour"), (juce::int64) 0xe6ffffff);
    EXPECT_EQ ((juce::int64) obj->getProperty ("bgColour"), (juce::int64) laf.findColour (juce::TextButton::buttonColourId).getARGB());
}

// The number on a tag counts from 1 and the index passed to the script from 0. The number -1 means
// that the function is not called at all.
TEST_F (ScriptedLookAndFeelLafTest, NumberTagsPassTheirMacroIndexExceptForMinusOne)
{
    build ("var seen;\n"
           "reg calls = 0;\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawNumberTag\", function(g, obj) { seen = obj; calls = calls + 1; g.fillAll(0xffff0000); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    LocalLaf laf (o);
    juce::Component tag;
    tag.setSize (20, 20);

    // The calls are counted over all rows, so the last row expects the 2 of the row before it.
    // There -100 marks that no index is to be checked, since "seen" still holds the object of the
    // previous tag.
    struct Case { int number; int expectedCalls; int macroIndex; };
    const Case cases[] = { { 1, 1, 0 }, { 8, 2, 7 }, { -1, 2, -100 } };

    for (const auto& c : cases)
    {
        // A new image for every row, so that the red of an earlier tag cannot pass for the present
        // one.
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        auto colour = juce::Colours::green;
        laf.drawNumberTag (g, tag, colour, { 0, 0, 20, 20 }, 3, 14, c.number);

        EXPECT_EQ ((int) eval ("calls"), c.expectedCalls) << c.number;

        if (c.macroIndex != -100)
        {
            EXPECT_EQ ((int) seen()->getProperty ("macroIndex"), c.macroIndex);
            EXPECT_EQ (image.getPixelAt (10, 10).getARGB(), 0xffff0000u);
        }
    }
}

// The choice between script and framework is made for each part of the keyboard separately. With a
// function for black keys only, the rest must look exactly as it does without any script.
TEST_F (ScriptedLookAndFeelLafTest, OnlyTheKeysWithAFunctionAreDrawnByScript)
{
    build ("var seen;\n"
           "const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawBlackNote\", function(g, obj) { seen = obj; g.setColour(obj.keyColour); g.fillRect(obj.area); });\n");

    auto* o = lookAndFeelObject ("laf");
    ASSERT_NE (o, nullptr);
    LocalLaf laf (o);
    CustomKeyboardState::LookAndFeelBase framework;

    CustomKeyboardState state;
    // The colour set here is the one the script reads back as "keyColour" and fills the key with.
    // Opaque red is 0xffff0000, the 4294901760 compared below.
    state.setColourForKey (61, juce::Colours::red);
    juce::Component keyboard;
    keyboard.setSize (200, 60);

    // Makes the same three calls for either look-and-feel, with the black key last because it lies
    // over the white one. Its final two flags are hover and down.
    auto paintWith = [&] (CustomKeyboardState::LookAndFeelBase& l)
    {
        juce::Image image (juce::Image::ARGB, 200, 60, true);
        juce::Graphics g (image);
        l.paintKeyboardBackground (g, &keyboard, 200, 60);
        l.paintWhiteKey (&state, &keyboard, 60, g, 0, 0, 20, 60, false, false);
        l.paintBlackKey (&state, &keyboard, 61, g, 14, 0, 12, 36, true, true);
        return image;
    };

    const auto scripted = paintWith (laf);
    const auto plain = paintWith (framework);

    auto* obj = seen();
    ASSERT_NE (obj, nullptr);
    EXPECT_EQ ((int) obj->getProperty ("noteNumber"), 61);
    EXPECT_TRUE ((bool) obj->getProperty ("hover"));
    EXPECT_TRUE ((bool) obj->getProperty ("down"));
    EXPECT_EQ ((juce::int64) obj->getProperty ("keyColour"), (juce::int64) 4294901760);
    EXPECT_EQ (obj->getProperty ("area")[2], juce::var (12.0));

    // The black key is the script's; the background and the white key left of it are the framework's.
    EXPECT_EQ (scripted.getPixelAt (20, 18).getARGB(), 0xffff0000u);
    // The black key covers x from 14 to 26, so both points at x = 6 lie on the white key alone,
    // one beside the black key and one below its lower end.
    EXPECT_EQ (scripted.getPixelAt (6, 50), plain.getPixelAt (6, 50));
    EXPECT_EQ (scripted.getPixelAt (6, 10), plain.getPixelAt (6, 10));
}

//==============================================================================
TEST_F (ScriptedLookAndFeelLafTest, AnInterfaceDrawnByScriptMatchesItsReference)
{
    build ("const var laf = Content.createLocalLookAndFeel();\n"
           "laf.registerFunction(\"drawRotarySlider\", function(g, obj)\n"
           "{\n"
           "    var a = obj.area;\n"
           "    g.setColour(0xff202830);\n"
           "    g.fillEllipse([a[0] + 4, a[1] + 4, a[3] - 8, a[3] - 8]);\n"
           "    g.setColour(obj.hover ? 0xffffffff : 0xff50c8f0);\n"
           "    g.drawEllipse([a[0] + 6, a[1] + 6, a[3] - 12, a[3] - 12], 3);\n"
           "    g.fillRect([a[0] + 4, a[3] - 6 - (a[3] - 12) * obj.valueNormalized, a[3] - 8, 2]);\n"
           "});\n"
           "laf.registerFunction(\"drawComboBox\", function(g, obj)\n"
           "{\n"
           "    g.setColour(0xff303840);\n"
           "    g.fillRoundedRectangle(obj.area, 4);\n"
           "    g.setColour(0xffe0a040);\n"
           "    g.fillRect([obj.area[2] - 20, 8, 12, obj.area[3] - 16]);\n"
           "});\n"
           "laf.registerFunction(\"drawToggleButton\", function(g, obj)\n"
           "{\n"
           "    g.setColour(obj.value ? 0xff60e070 : 0xff404040);\n"
           "    g.fillRoundedRectangle(obj.area, 6);\n"
           "});\n"
           "const var knob = Content.addKnob(\"Knob\", 10, 10);\n"
           "knob.set(\"width\", 60); knob.set(\"height\", 60);\n"
           "const var box = Content.addComboBox(\"Box\", 90, 20);\n"
           "box.set(\"items\", \"One\\nTwo\");\n"
           "const var button = Content.addButton(\"Button\", 90, 60);\n"
           "knob.setLocalLookAndFeel(laf);\n"
           "box.setLocalLookAndFeel(laf);\n"
           "button.setLocalLookAndFeel(laf);\n");

    // The sizes set by the script reach the widgets only when pending property changes are
    // delivered, so this has to come before the paint.
    deliverPropertyChanges();
    shown->setBounds (0, 0, 240, 100);

    using namespace ScriptCreatedComponentWrappers;
    auto* knob = widgetOf<SliderWrapper> ("Knob", &SliderWrapper::getSlider);
    auto* button = widgetOf<ButtonWrapper> ("Button", &ButtonWrapper::getButton);
    ASSERT_TRUE (knob != nullptr && button != nullptr);
    // For a knob 60 high the marker line lies at 60 - 6 - 48 * 0.75 = 18, a quarter of the way
    // down the ring. A wrong normalized value would move it and show in the comparison.
    knob->setValue (0.75, juce::dontSendNotification);
    button->setToggleState (true, juce::dontSendNotification);

    const auto image = paintIntoImage (*shown);
    // The picture is written before it is compared, so it is there to look at when the comparison
    // fails.
    writeActualImage (image, "scripted-widgets");
    EXPECT_TRUE (matchesReferenceImage (image, "scripted-widgets.png", { 8, 0.002 }));
}

} // namespace kobu::test
