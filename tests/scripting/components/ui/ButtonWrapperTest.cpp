// The button's widget: a KoToggleButton of the button's size and text bound to the script
// processor, radio groups that switch each other off, the momentary mode, and the widget
// following the button's properties. (The popup position's script error is tested with the
// button's model.)

#include "WrapperTestHelpers.h"

#include "scripting/components/ui/ButtonWrapper.h"
#include "ui/tiles/FloatingTile.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "support/TemporaryFolder.h"
#include "ui/laf/FilmstripLookAndFeel.h"

namespace kobu::test
{

using ScriptCreatedComponentWrappers::ButtonWrapper;

// The widget is read in two stages: first as the build leaves it, with the toggle off, then after
// the model's value has changed. The untouched state has to be read first, since nothing in this
// test switches the button off again.
TEST_F (WrapperTest, AButtonIsAToggleButtonOfItsSizeTextAndValueNames)
{
    // Only the name and the position are given here, so the size of 128 x 28, the text "Button"
    // and the value names tested below are the component's defaults.
    build ("Content.makeFrontInterface(600, 400);\nconst var Button = Content.addButton(\"Button\", 10, 20);");

    auto* w = wrapperOf<ButtonWrapper> ("Button");
    ASSERT_NE (w, nullptr) << "the registry makes a button wrapper";
    auto* b = w->getButton();
    ASSERT_NE (b, nullptr);

    EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (10, 20, 128, 28));
    EXPECT_EQ (b->getButtonText(), "Button");
    EXPECT_EQ (b->getComponentID(), "Button");
    EXPECT_FALSE (b->getToggleState());
    // Button is the only component of this interface, so its index, and with it the attribute, is
    // 0.
    EXPECT_EQ (b->getParameter(), 0) << "bound to the attribute of the component's index";

    const auto converter = button ("Button")->getValueToTextConverter();
    EXPECT_EQ (converter (0.0), "Off");
    EXPECT_EQ (converter (1.0), "On");

    // The script's value reaches the widget through the component's change message.
    button ("Button")->setValue (1);
    // The change arrives only once messages are handled, so the state is polled; a check straight
    // after setValue() could still read the old one.
    ASSERT_TRUE (runMessageLoopUntil ("the widget to show the value", [b] { return b->getToggleState(); }));

    EXPECT_TRUE (isPaintedIn (paintIntoImage (*b)));
    // This writes the picture of the switched-on button without comparing it, so the line itself
    // does not judge the look.
    writeActualImage (paintIntoImage (*shown), "button-on");
}

// Clicks go to the widgets, and both sides are checked after each one: the components' values and
// the widgets' toggle states. C has no group and shows that the switching stays inside group 1.
TEST_F (WrapperTest, TwoButtonsOfARadioGroupSwitchEachOtherOff)
{
    // A and B share one callback, so count sums the runs of both buttons. C has no callback and
    // adds nothing to it.
    build ("var count = 0;\n"
           "const var A = Content.addButton(\"A\", 0, 0);\nA.set(\"radioGroup\", 1);\n"
           "const var B = Content.addButton(\"B\", 0, 30);\nB.set(\"radioGroup\", 1);\n"
           "const var C = Content.addButton(\"C\", 0, 60);\n"
           "inline function onButton(component, value) { count += 1; }\n"
           "A.setControlCallback(onButton);\nB.setControlCallback(onButton);");

    auto* a = widgetOf<ButtonWrapper> ("A", &ButtonWrapper::getButton);
    auto* b = widgetOf<ButtonWrapper> ("B", &ButtonWrapper::getButton);
    auto* c = widgetOf<ButtonWrapper> ("C", &ButtonWrapper::getButton);
    ASSERT_TRUE (a != nullptr && b != nullptr && c != nullptr);
    EXPECT_EQ (a->getRadioGroupId(), 1);
    EXPECT_EQ (c->getRadioGroupId(), 0);

    // C is switched on before the first click, because a button that is already off could not show
    // that the group had wrongly reached it. The synchronous notification runs the listeners
    // before the call returns.
    c->setToggleState (true, juce::sendNotificationSync);

    // The clicked widget, and the values that A and B must have after that click.
    struct Step { juce::Button* clicked; double a, b; };

    // Both start off, so the first click changes A alone. The second moves the group from A to B
    // and the third moves it back, which covers the switch in both directions.
    for (const auto& step : { Step { a, 1.0, 0.0 }, Step { b, 0.0, 1.0 }, Step { a, 1.0, 0.0 } })
    {
        // triggerClick() only posts a message, so nothing has changed when it returns and the loop
        // below has to run before the values are read.
        step.clicked->triggerClick();
        ASSERT_TRUE (runMessageLoopUntil ("the click to reach the components", [&]
        {
            return (double) button ("A")->getValue() == step.a && (double) button ("B")->getValue() == step.b;
        }));

        // The wait above proves the components' values only; the widgets' own states are a
        // separate matter, and a wrapper could leave them behind.
        EXPECT_EQ (a->getToggleState(), step.a > 0.5);
        EXPECT_EQ (b->getToggleState(), step.b > 0.5);
    }

    EXPECT_TRUE (c->getToggleState()) << "a button of no group stays as it was";
    EXPECT_DOUBLE_EQ ((double) button ("C")->getValue(), 1.0);
    // The count is a lower bound: three clicks give at least three runs, and runs that do not come
    // from a click, such as those of the restore after a compile, may add to them.
    ASSERT_TRUE (runMessageLoopUntil ("the control callbacks to run", [this] { return (int) get ("count") >= 3; }));
}

// The component's value must follow the press and the release at once, as it is read with no
// message loop in between. The script's callbacks come later, so they are collected in an array
// and checked at the end, in their order.
TEST_F (WrapperTest, AMomentaryButtonIsOnOnlyWhilePressed)
{
    build ("var values = [];\nconst var Trigger = Content.addButton(\"Trigger\", 0, 0);\n"
           "Trigger.set(\"isMomentary\", 1);\n"
           "inline function onTrigger(component, value) { values.push(value); }\nTrigger.setControlCallback(onTrigger);");

    auto* b = widgetOf<ButtonWrapper> ("Trigger", &ButtonWrapper::getButton);
    ASSERT_NE (b, nullptr);
    EXPECT_TRUE (b->isMomentary);

    // The compile's restore of the values has run the callback once already.
    ASSERT_TRUE (runMessageLoopUntil ("the restore's callback", [this] { return get ("values").size() == 1; }));
    // The array is emptied only after the restore's entry has come in. If that entry arrived
    // later, it would take the first place, and two entries could be the restore's and the press's
    // instead of 1 and then 0.
    ASSERT_TRUE (run ("values = [];").wasOk());

    b->mouseDown (mouseEventOn (*b, { 5.0f, 5.0f }));
    EXPECT_DOUBLE_EQ ((double) button ("Trigger")->getValue(), 1.0) << "on while pressed";

    b->mouseUp (mouseEventOn (*b, { 5.0f, 5.0f }));
    EXPECT_DOUBLE_EQ ((double) button ("Trigger")->getValue(), 0.0) << "off once released";

    // The press and the release must each keep their own callback with their own value. If the two
    // were merged into one run with the latest value, the array would stop at one entry and this
    // wait would fail.
    ASSERT_TRUE (runMessageLoopUntil ("both control callbacks", [this] { return get ("values").size() == 2; }))
        << juce::JSON::toString (get ("values"), true);
    EXPECT_DOUBLE_EQ ((double) get ("values[0]"), 1.0);
    EXPECT_DOUBLE_EQ ((double) get ("values[1]"), 0.0);
}

// All rows run on the one widget fetched here, in order and without a rebuild, so each row starts
// from what the rows before it have set.
TEST_F (WrapperTest, TheButtonWidgetFollowsItsProperties)
{
    build ("const var Button = Content.addButton(\"Button\", 0, 0);");
    auto* b = widgetOf<ButtonWrapper> ("Button", &ButtonWrapper::getButton);
    ASSERT_NE (b, nullptr);

    struct Case { const char* statement; std::function<bool (KoToggleButton&)> check; };

    // The row with the unknown cursor name follows the one with the hand for a reason: it shows
    // that such a name gives the normal cursor and does not keep the last valid one. The colours
    // are compared with their alpha, once written as a number and once as text. The "enabled" row
    // reads the widget's macro control flag, not the component's own isEnabled().
    const Case cases[] = {
        { "Button.set(\"text\", \"Go\");",                 [] (KoToggleButton& w) { return w.getButtonText() == "Go"; } },
        { "Button.set(\"tooltip\", \"Starts\");",          [] (KoToggleButton& w) { return w.getTooltip() == "Starts"; } },
        { "Button.set(\"isMomentary\", 1);",               [] (KoToggleButton& w) { return w.isMomentary; } },
        { "Button.set(\"setValueOnClick\", true);",        [] (KoToggleButton& w) { return w.getTriggeredOnMouseDown(); } },
        { "Button.set(\"enableMidiLearn\", false);",       [] (KoToggleButton& w) { return ! w.isMidiLearnEnabled(); } },
        { "Button.set(\"textColour\", 0xFF00FF00);",       [] (KoToggleButton& w) { return w.findColour ((int) 0xff123536).getARGB() == 0xff00ff00u; } },
        { "Button.set(\"bgColour\", \"0x80FF0000\");",     [] (KoToggleButton& w) { return w.findColour ((int) 0xff123535).getARGB() == 0x80ff0000u; } },
        { "Button.set(\"mouseCursor\", \"PointingHandCursor\");",
          [] (KoToggleButton& w) { return w.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor); } },
        { "Button.set(\"mouseCursor\", \"NoSuchCursor\");",
          [] (KoToggleButton& w) { return w.getMouseCursor() == juce::MouseCursor(); } },
        { "Button.set(\"enabled\", false);",               [] (KoToggleButton& w) { return ! w.isMacroControlledComponentEnabled(); } },
        { "Button.set(\"width\", 50);",                    [] (KoToggleButton& w) { return w.getWidth() == 50; } },
    };

    for (const auto& c : cases)
    {
        // A statement that fails ends the test, since later rows build on it; a failed check below
        // is only recorded and the remaining rows still run.
        ASSERT_TRUE (run (c.statement).wasOk()) << c.statement;
        deliverPropertyChanges();
        EXPECT_TRUE (c.check (*b)) << c.statement;
    }
}

// Both properties write the same flag of the widget, and neither is combined with the other's
// current value.
TEST_F (WrapperTest, TheLearnMenuFollowsWhicheverOfItsTwoPropertiesWasWrittenLast)
{
    // Built with "saveInPreset" off and "enableMidiLearn" on: the later property wins.
    build ("const var Button = Content.addButton(\"Button\", 0, 0);\n"
           "Button.set(\"saveInPreset\", false);");
    auto* b = widgetOf<ButtonWrapper> ("Button", &ButtonWrapper::getButton);
    ASSERT_NE (b, nullptr);
    EXPECT_TRUE (b->isMidiLearnEnabled());

    // The second step turns the menu off although "enableMidiLearn" is still on, and the last one
    // turns it on although "saveInPreset" is still off. A rule that needs both properties, or
    // either of them, would fail at one of these two.
    const std::pair<const char*, bool> steps[] = { { "Button.set(\"saveInPreset\", true);", true },
                                                   { "Button.set(\"saveInPreset\", false);", false },
                                                   { "Button.set(\"enableMidiLearn\", false);", false },
                                                   { "Button.set(\"enableMidiLearn\", true);", true } };

    for (const auto& [statement, enabled] : steps)
    {
        ASSERT_TRUE (run (statement).wasOk()) << statement;
        deliverPropertyChanges();
        EXPECT_EQ (b->isMidiLearnEnabled(), enabled) << statement;
    }
}

TEST_F (WrapperTest, AButtonThatKeepsTheParentCursorShowsThePanelsAboveIt)
{
    // The panel's cursor reaches the buttons inside it that keep "ParentCursor", through a
    // component that is no panel too; a button with a cursor of its own keeps that one.
    build ("const var Panel = Content.addPanel(\"Panel\", 0, 0);\n"
           "Panel.setMouseCursor(\"PointingHandCursor\", 0, [0, 0]);\n"
           "const var Inside = Content.addButton(\"Inside\", 0, 0);\n"
           "Inside.set(\"parentComponent\", \"Panel\");\n"
           "const var Image = Content.addImage(\"Image\", 0, 40);\n"
           "Image.set(\"parentComponent\", \"Panel\");\n"
           "const var Deeper = Content.addButton(\"Deeper\", 0, 0);\n"
           "Deeper.set(\"parentComponent\", \"Image\");\n"
           "const var Own = Content.addButton(\"Own\", 0, 60);\n"
           "Own.set(\"parentComponent\", \"Panel\");\n"
           "Own.set(\"mouseCursor\", \"CrosshairCursor\");\n"
           "const var Outside = Content.addButton(\"Outside\", 200, 0);");

    struct Case { const char* name; juce::MouseCursor expected; };

    // Deeper sits two levels down, in Image inside Panel, so the search has to go past its direct
    // parent. Outside has no panel above it and keeps ParentCursor itself.
    const Case cases[] = {
        { "Inside",  juce::MouseCursor (juce::MouseCursor::PointingHandCursor) },
        { "Deeper",  juce::MouseCursor (juce::MouseCursor::PointingHandCursor) },
        { "Own",     juce::MouseCursor (juce::MouseCursor::CrosshairCursor) },
        { "Outside", juce::MouseCursor (juce::MouseCursor::ParentCursor) },
    };

    for (const auto& c : cases)
    {
        auto* b = widgetOf<ButtonWrapper> (c.name, &ButtonWrapper::getButton);
        ASSERT_NE (b, nullptr) << c.name;
        EXPECT_TRUE (b->getMouseCursor() == c.expected) << c.name;
    }
}

TEST_F (WrapperTest, AButtonWithPopupDataOpensItsLayoutOnAClick)
{
    build ("const var Button = Content.addButton(\"Button\", 0, 0);\n"
           "Button.setPopupData({\"Type\": \"Spacer\"}, [10, 20, 300, 200]);\n"
           "const var Plain = Content.addButton(\"Plain\", 0, 40);");

    // The tile is the parent of the interface because the popup is looked up on it. It is made
    // after the build, which provides the interface that it takes in.
    FloatingTile root (&mc);
    root.setSize (600, 400);
    root.addAndMakeVisible (*shown);

    auto* b = widgetOf<ButtonWrapper> ("Button", &ButtonWrapper::getButton);
    auto* plain = widgetOf<ButtonWrapper> ("Plain", &ButtonWrapper::getButton);
    ASSERT_TRUE (b != nullptr && plain != nullptr);

    // The plain button goes first, while no popup is open; after the other button's click, the
    // tile would report that one's popup here.
    plain->mouseUp (mouseEventOn (*plain, { 5.0f, 5.0f }));
    EXPECT_EQ (root.getCurrentPopup(), nullptr) << "a button without popup data opens none";

    b->mouseDown (mouseEventOn (*b, { 5.0f, 5.0f }));
    b->mouseUp (mouseEventOn (*b, { 5.0f, 5.0f }));
    auto* popup = root.getCurrentPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getAttachedComponent(), b);
    // The third number of the position array, 300, comes back as the width of the content.
    EXPECT_EQ (popup->getContent()->getWidth(), 300);

    // The tile is a local of this test while the interface belongs to the fixture, so the two are
    // parted while both exist. Removing the child does not delete it.
    root.removeChildComponent (shown.get());
}

} // namespace kobu::test

namespace kobu::test
{

// The look's drawing method is called directly with the mouse flags, so no real hovering or
// pressing is needed. Each frame has its own colour, and one pixel tells which frame was drawn.
TEST_F (WrapperTest, AFilmstripButtonDrawsTheFrameOfItsStateAndOfTheMouse)
{
    // Six frames of 20 x 20 under each other: off and on, pressed off and on, hovered off and
    // on; the first two alone make a strip of two.
    const juce::Colour frames[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue,
                                    juce::Colours::yellow, juce::Colours::cyan, juce::Colours::magenta };

    struct Case { int numStrips; bool on, over, down; int frame; };
    // With six frames the index is the on state plus 2 when pressed, or plus 4 when only hovered.
    // On, hovered and pressed gives 1 + 2 = 3, so the press wins over the hover; on and hovered
    // gives 1 + 4 = 5. With two frames the mouse does not count and the index is the on state
    // alone.
    const Case cases[] = {
        { 2, false, false, false, 0 }, { 2, true, false, false, 1 }, { 2, true, true, true, 1 },
        { 6, false, false, false, 0 }, { 6, true, false, false, 1 }, { 6, false, false, true, 2 },
        { 6, true, true, true, 3 },    { 6, false, true, false, 4 }, { 6, true, true, false, 5 },
    };

    TemporaryFolder folder;

    for (const int numStrips : { 2, 6 })
    {
        juce::Image strip (juce::Image::ARGB, 20, 20 * numStrips, true);

        // Frame i fills the rows from i * 20 to i * 20 + 19, so frame 3, the yellow one, lies in
        // rows 60 to 79.
        for (int i = 0; i < numStrips; ++i)
            strip.clear ({ 0, i * 20, 20, 20 }, frames[i]);

        // The number in the name gives each strip a file of its own, so the second round does not
        // name the path of the first.
        const auto file = folder.getChildFile ("button" + juce::String (numStrips) + ".png");
        ASSERT_TRUE (writePicture (strip, file));

        // The button gets the size of one frame, 20 x 20, so a frame fits it without scaling.
        // Backslashes in the path are replaced because they would start escape sequences in the
        // script's string.
        build ("const var Button = Content.addButton(\"Button\", 10, 20);\n"
               "Button.setPosition(10, 20, 20, 20);\n"
               "Button.set(\"numStrips\", " + juce::String (numStrips) + ");\n"
               "Button.set(\"filmstripImage\", \"" + file.getFullPathName().replace ("\\", "/") + "\");\n");

        auto* w = wrapperOf<ButtonWrapper> ("Button");
        ASSERT_NE (w, nullptr);
        auto* b = w->getButton();
        ASSERT_NE (b, nullptr);
        auto* model = button ("Button");
        ASSERT_NE (model, nullptr);

        if (model != nullptr)
        {
            ASSERT_TRUE (model->getFilmstripImage()) << "the pool loaded the strip";
        }

        for (const auto& c : cases)
        {
            // The table holds the rows of both strips; three of them apply to the strip of two and
            // six to the other.
            if (c.numStrips != numStrips)
                continue;

            SCOPED_TRACE (juce::String (numStrips) + " strips, on " + juce::String ((int) c.on) + ", over "
                          + juce::String ((int) c.over) + ", down " + juce::String ((int) c.down));

            // The state is set without a notification, as only the drawing is tested and the
            // component need not hear of it.
            b->setToggleState (c.on, juce::dontSendNotification);
            // A new transparent image for each row keeps a call that draws nothing from passing
            // with the colour of the row before.
            juce::Image image (juce::Image::ARGB, 20, 20, true);

            {
                // The context ends with this scope, so that any drawing it still holds is in the
                // image before the pixel is read.
                juce::Graphics g (image);
                b->getLookAndFeel().drawToggleButton (g, *b, c.over, c.down);
            }

            EXPECT_EQ (image.getPixelAt (10, 10), frames[c.frame]);
        }
    }
}

} // namespace kobu::test

namespace kobu::test
{

// The test goes by the type of the widget's look and feel and reads no pixels, so the strip's
// content does not matter, only that the file can be loaded.
TEST_F (WrapperTest, TheDefaultSkinTakesTheFilmstripOffTheShownButton)
{
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("strip.png");
    juce::Image strip (juce::Image::ARGB, 20, 40, true);
    strip.clear (strip.getBounds(), juce::Colours::red);
    ASSERT_TRUE (writePicture (strip, file));

    const auto path = file.getFullPathName().replace ("\\", "/");

    for (const auto* plain : { "Use default skin", "" })
    {
        SCOPED_TRACE (plain);
        build ("const var Button = Content.addButton(\"Button\", 0, 0);\n"
               "Button.set(\"filmstripImage\", \"" + path + "\");\n");

        // The widget is fetched again after each build and then kept through the property changes
        // below, which must act on this same widget.
        auto* b = widgetOf<ButtonWrapper> ("Button", &ButtonWrapper::getButton);
        ASSERT_NE (b, nullptr);
        ASSERT_NE (dynamic_cast<FilmstripLookAndFeel*> (&b->getLookAndFeel()), nullptr) << "the strip is shown";

        ASSERT_TRUE (run ("Button.set(\"filmstripImage\", \"" + juce::String (plain) + "\");").wasOk());
        deliverPropertyChanges();
        EXPECT_EQ (dynamic_cast<FilmstripLookAndFeel*> (&b->getLookAndFeel()), nullptr) << "the widget draws the default look";

        // Naming the same file again shows that the removal is not final and that a path used
        // before is still taken as a change.
        ASSERT_TRUE (run ("Button.set(\"filmstripImage\", \"" + path + "\");").wasOk());
        deliverPropertyChanges();
        EXPECT_NE (dynamic_cast<FilmstripLookAndFeel*> (&b->getLookAndFeel()), nullptr) << "and the strip again once named";
    }
}

} // namespace kobu::test
