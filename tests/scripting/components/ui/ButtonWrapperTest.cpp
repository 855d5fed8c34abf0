// The button's widget: a KoToggleButton of the button's size and text bound to the script
// processor, radio groups that switch each other off, the momentary mode, and the widget
// following the button's properties. (The popup position's script error is tested with the
// button's model.)

#include "WrapperTestHelpers.h"

#include "scripting/components/ui/ButtonWrapper.h"

namespace kobu::test
{

using ScriptCreatedComponentWrappers::ButtonWrapper;

TEST_F (WrapperTest, AButtonIsAToggleButtonOfItsSizeTextAndValueNames)
{
    build ("Content.makeFrontInterface(600, 400);\nconst var Button = Content.addButton(\"Button\", 10, 20);");

    auto* w = wrapperOf<ButtonWrapper> ("Button");
    ASSERT_NE (w, nullptr) << "the registry makes a button wrapper";
    auto* b = w->getButton();
    ASSERT_NE (b, nullptr);

    EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (10, 20, 128, 28));
    EXPECT_EQ (b->getButtonText(), "Button");
    EXPECT_EQ (b->getComponentID(), "Button");
    EXPECT_FALSE (b->getToggleState());
    EXPECT_EQ (b->getParameter(), 0) << "bound to the attribute of the component's index";

    const auto converter = button ("Button")->getValueToTextConverter();
    EXPECT_EQ (converter (0.0), "Off");
    EXPECT_EQ (converter (1.0), "On");

    // The script's value reaches the widget through the component's change message.
    button ("Button")->setValue (1);
    ASSERT_TRUE (runMessageLoopUntil ("the widget to show the value", [b] { return b->getToggleState(); }));

    EXPECT_TRUE (isPaintedIn (paintIntoImage (*b)));
    writeActualImage (paintIntoImage (*shown), "button-on");
}

TEST_F (WrapperTest, TwoButtonsOfARadioGroupSwitchEachOtherOff)
{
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

    c->setToggleState (true, juce::sendNotificationSync);

    struct Step { juce::Button* clicked; double a, b; };

    for (const auto& step : { Step { a, 1.0, 0.0 }, Step { b, 0.0, 1.0 }, Step { a, 1.0, 0.0 } })
    {
        step.clicked->triggerClick();
        ASSERT_TRUE (runMessageLoopUntil ("the click to reach the components", [&]
        {
            return (double) button ("A")->getValue() == step.a && (double) button ("B")->getValue() == step.b;
        }));

        EXPECT_EQ (a->getToggleState(), step.a > 0.5);
        EXPECT_EQ (b->getToggleState(), step.b > 0.5);
    }

    EXPECT_TRUE (c->getToggleState()) << "a button of no group stays as it was";
    EXPECT_DOUBLE_EQ ((double) button ("C")->getValue(), 1.0);
    ASSERT_TRUE (runMessageLoopUntil ("the control callbacks to run", [this] { return (int) get ("count") >= 3; }));
}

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
    ASSERT_TRUE (run ("values = [];").wasOk());

    b->mouseDown (mouseEventOn (*b, { 5.0f, 5.0f }));
    EXPECT_DOUBLE_EQ ((double) button ("Trigger")->getValue(), 1.0) << "on while pressed";

    b->mouseUp (mouseEventOn (*b, { 5.0f, 5.0f }));
    EXPECT_DOUBLE_EQ ((double) button ("Trigger")->getValue(), 0.0) << "off once released";

    ASSERT_TRUE (runMessageLoopUntil ("both control callbacks", [this] { return get ("values").size() == 2; }))
        << juce::JSON::toString (get ("values"), true);
    EXPECT_DOUBLE_EQ ((double) get ("values[0]"), 1.0);
    EXPECT_DOUBLE_EQ ((double) get ("values[1]"), 0.0);
}

TEST_F (WrapperTest, TheButtonWidgetFollowsItsProperties)
{
    build ("const var Button = Content.addButton(\"Button\", 0, 0);");
    auto* b = widgetOf<ButtonWrapper> ("Button", &ButtonWrapper::getButton);
    ASSERT_NE (b, nullptr);

    struct Case { const char* statement; std::function<bool (KoToggleButton&)> check; };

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
        ASSERT_TRUE (run (c.statement).wasOk()) << c.statement;
        deliverPropertyChanges();
        EXPECT_TRUE (c.check (*b)) << c.statement;
    }
}

} // namespace kobu::test
