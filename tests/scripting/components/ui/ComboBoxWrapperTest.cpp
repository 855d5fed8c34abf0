// The combo box's widget: its entries without the blank lines, the value shown and the text
// of a value past the entries, a user's choice that reaches the processor's attribute and
// the control callback, the custom popup markup and the popup alignment.

#include "WrapperTestHelpers.h"

#include "identifiers/StaticTypefaces.h"
#include "scripting/components/ui/ComboBoxWrapper.h"

namespace kobu::test
{

using ScriptCreatedComponentWrappers::ComboBoxWrapper;

// Each test builds a script interface, finds the combo box's wrapper by the component's name and
// compares the widget with the script component from both ends. Script changes travel from the
// component to the box, so the tests run the message loop or deliver the pending property changes
// before they read the box. A user's choice travels the other way, from the box to the processor's
// attribute, the component's value and then the script's callback. The box pointer is fetched once
// per test and reused, so the wrapper has to keep the same box while its properties change.
TEST_F (WrapperTest, AComboBoxShowsItsEntriesAndTheChosenOne)
{
    // The items text has four lines, one empty and one of two spaces. Both are dropped, so "Two"
    // becomes the second entry and "max" is 2.
    build ("Content.makeFrontInterface(600, 400);\nconst var Mode = Content.addComboBox(\"Mode\", 5, 6);\nMode.set(\"items\", \"One\\n\\n  \\nTwo\");\n"
           "Mode.set(\"text\", \"Pick one\");");

    auto* w = wrapperOf<ComboBoxWrapper> ("Mode");
    ASSERT_NE (w, nullptr) << "the registry makes a combo-box wrapper";
    auto* box = w->getComboBox();
    ASSERT_NE (box, nullptr);

    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (5, 6, 128, 32));
    ASSERT_EQ (box->getNumItems(), 2);
    EXPECT_EQ (box->getItemText (0), "One");
    // Ids are the index plus one, because a juce::ComboBox keeps id 0 for "nothing selected".
    EXPECT_EQ (box->getItemId (1), 2);
    EXPECT_EQ ((int) comboBox ("Mode")->getPropertyValue ("max"), 2);
    EXPECT_EQ (box->getTextWhenNothingSelected(), "Pick one");

    struct Case { int value; int selectedId; const char* itemText; };

    // Values 3 and 0 both leave the box at id 0 and differ only in the text. The 3 comes after 1,
    // so its wait sees the selection really drop from 1 to 0.
    const Case cases[] = { { 2, 2, "Two" }, { 1, 1, "One" }, { 3, 0, "No options" }, { 0, 0, "" } };

    for (const auto& c : cases)
    {
        comboBox ("Mode")->setValue (c.value);
        ASSERT_TRUE (runMessageLoopUntil ("the widget to show the value", [&] { return box->getSelectedId() == c.selectedId; }))
            << c.value;
        EXPECT_EQ (comboBox ("Mode")->getItemText(), c.itemText) << c.value;
        EXPECT_EQ (get ("Mode.getItemText()").toString(), c.itemText) << c.value;
    }

    // The last case left nothing selected, so an entry is chosen again before the box is painted.
    comboBox ("Mode")->setValue (2);
    ASSERT_TRUE (runMessageLoopUntil ("the widget to show Two", [box] { return box->getSelectedId() == 2; }));
    const auto image = paintIntoImage (*box);
    writeActualImage (image, "combobox-two");
    EXPECT_TRUE (isPaintedIn (image));
}

TEST_F (WrapperTest, AUsersChoiceSetsTheAttributeOfTheComponentsIndex)
{
    // The knob is added first, which gives the combo box index 1. A choice sent to index 0 would
    // move the knob instead.
    build ("var chosen = 0;\nconst var Knob = Content.addKnob(\"Knob\", 0, 0);\n"
           "const var Mode = Content.addComboBox(\"Mode\", 0, 50);\nMode.set(\"items\", \"A\\nB\\nC\");\n"
           "inline function onMode(component, value) { chosen = value; }\nMode.setControlCallback(onMode);");

    auto* box = widgetOf<ComboBoxWrapper> ("Mode", &ComboBoxWrapper::getComboBox);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getParameter(), 1);

    // The synchronous notification calls the box's listeners before it returns, so the attribute
    // and the value are read without a wait. Only the script callback is waited for.
    box->setSelectedId (3, juce::sendNotificationSync);

    EXPECT_FLOAT_EQ (script->getAttribute (1), 3.0f);
    auto* mode = comboBox ("Mode");
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ ((int) mode->getValue(), 3);
    ASSERT_TRUE (runMessageLoopUntil ("the control callback", [this] { return (int) get ("chosen") == 3; }));
    EXPECT_DOUBLE_EQ ((double) slider ("Knob")->getValue(), 0.0) << "the other component keeps its value";
}

TEST_F (WrapperTest, TheComboBoxWidgetFollowsItsProperties)
{
    build ("const var Mode = Content.addComboBox(\"Mode\", 0, 0);\n"
           "Mode.set(\"items\", \"**Header**\\nA::First\\n___\\nA::Second\");");

    auto* w = wrapperOf<ComboBoxWrapper> ("Mode");
    ASSERT_NE (w, nullptr);
    auto* box = w->getComboBox();
    ASSERT_NE (box, nullptr);

    struct Case { const char* statement; std::function<bool (KoComboBox&)> check; };

    // The cases run in order on one box and their settings add up: the custom popup stays on after
    // its case.
    const Case cases[] = {
        { "Mode.set(\"popupAlignment\", \"topRight\");",
          [] (KoComboBox& b) { return b.getProperties()["popupAlignment"].toString() == "topRight"; } },
        { "Mode.set(\"useCustomPopup\", true);",        [] (KoComboBox& b) { return b.isUsingCustomPopup(); } },
        { "Mode.set(\"enableMidiLearn\", true);",       [] (KoComboBox& b) { return b.isMidiLearnEnabled(); } },
        { "Mode.set(\"tooltip\", \"The mode\");",       [] (KoComboBox& b) { return b.getTooltip() == "The mode"; } },
        { "Mode.set(\"itemColour\", 0xFF112233);",      [] (KoComboBox& b) { return b.findColour ((int) 0xff123533).getARGB() == 0xff112233u; } },
        { "Mode.set(\"enabled\", false);",              [] (KoComboBox& b) { return ! b.isMacroControlledComponentEnabled(); } },
        { "Mode.set(\"items\", \"X\\nY\");",            [] (KoComboBox& b) { return b.getNumItems() == 2 && b.getItemText (1) == "Y"; } },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (run (c.statement).wasOk()) << c.statement;
        deliverPropertyChanges();
        EXPECT_TRUE (c.check (*box)) << c.statement;
    }

    // With the custom popup, the text of a value counts only the selectable entries.
    ASSERT_TRUE (run ("Mode.set(\"items\", \"**Header**\\nA::First\\n___\\nA::Second\");\nMode.setValue(2);").wasOk());
    // The header and the separator are not counted, so value 2 is the fourth line, "A::Second",
    // shown without its "A::" part. This needs the custom popup switched on in the loop above.
    EXPECT_EQ (get ("Mode.getItemText()").toString(), "Second");

    // The font properties reach the wrapper's look-and-feel.
    ASSERT_TRUE (run ("Mode.set(\"fontName\", \"Oxygen\");\nMode.set(\"fontStyle\", \"Bold\");\nMode.set(\"fontSize\", 21);").wasOk());
    deliverPropertyChanges();
    EXPECT_FLOAT_EQ (w->getPopupLookAndFeel().comboBoxFont.getHeight(), 21.0f);
    EXPECT_EQ (w->getPopupLookAndFeel().comboBoxFont.getTypefaceName(), StaticTypefaces::getBold()->getName());
}

TEST_F (WrapperTest, AComboBoxBuiltWithItsColoursShowsEachUnderItsFrameworkId)
{
    // The colours are set before the widget exists, so they must arrive when it is built. All four
    // differ, so two swapped ids would fail, and 0x80708090 also checks that the alpha is kept.
    build ("const var Mode = Content.addComboBox(\"Mode\", 0, 0);\n"
           "Mode.set(\"items\", \"A\\nB\");\n"
           "Mode.set(\"bgColour\", 0xFF102030);\nMode.set(\"itemColour\", 0xFF405060);\n"
           "Mode.set(\"itemColour2\", 0x80708090);\nMode.set(\"textColour\", 0xFFA0B0C0);");

    auto* box = widgetOf<ComboBoxWrapper> ("Mode", &ComboBoxWrapper::getComboBox);
    ASSERT_NE (box, nullptr);

    const struct { int id; juce::uint32 argb; } cases[] = {
        { (int) 0xff123535, 0xff102030 }, { (int) 0xff123533, 0xff405060 },
        { (int) 0xff123534, 0x80708090 }, { (int) 0xff123536, 0xffa0b0c0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (box->findColour (c.id).getARGB(), c.argb) << juce::String::toHexString (c.id);

    // A later change of one of them reaches the box as well.
    ASSERT_TRUE (run ("Mode.set(\"itemColour2\", 0xFF010203);").wasOk());
    deliverPropertyChanges();
    EXPECT_EQ (box->findColour ((int) 0xff123534).getARGB(), 0xff010203u);
    // Changing one colour must leave the others as they were.
    EXPECT_EQ (box->findColour ((int) 0xff123535).getARGB(), 0xff102030u);
}

} // namespace kobu::test
