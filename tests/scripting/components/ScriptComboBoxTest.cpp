// The combo box: its defaults, the entry list with its blank lines, "max" in step with the
// entries, the text of the chosen entry (custom popup markup included) and its converter.

#include "ComponentTestHelpers.h"

namespace kobu::test
{

TEST_F (ContentTest, ANewComboBoxHasItsDefaults)
{
    auto* box = make<ScriptComboBox> ("Box", 4, 5);

    struct Case { const char* id; juce::var expected; };

    const Case cases[] = {
        { "x",              4 },
        { "width",          128 },
        { "height",         32 },
        { "items",          "" },
        { "fontName",       "Default" },
        { "fontSize",       13.0 },
        { "fontStyle",      "plain" },
        { "enableMidiLearn", false },
        { "popupAlignment", "bottom" },
        { "useCustomPopup", false },
        { "defaultValue",   1 },
        { "min",            1.0 },
        { "max",            0 },        // the number of entries, from the start
    };

    for (const auto& c : cases)
    {
        const auto v = box->getPropertyValue (c.id);
        EXPECT_TRUE (v == c.expected && v.isString() == c.expected.isString()) << c.id << ": " << v.toString();
    }

    EXPECT_EQ (box->getIdFor (29), juce::Identifier ("items"));
    EXPECT_EQ (box->getIdFor (35), juce::Identifier ("useCustomPopup"));

    // The range follows the entries and is hidden; a combo box may be a plug-in parameter.
    const auto names = box->getAllPropertyNames();
    EXPECT_FALSE (names.contains ("min"));
    EXPECT_FALSE (names.contains ("max"));
    EXPECT_TRUE (names.contains ("isPluginParameter"));
    EXPECT_TRUE (box->isAutomatable());

    box->resetValueToDefault();
    EXPECT_TRUE (box->getValue() == juce::var (1) && box->getValue().isInt());
}

// A script reaches the host-parameter switch of a combo box as it reaches a button's: listed,
// and by subscript as well as with set() and get(). A combo box that a script makes a host
// parameter with Box["isPluginParameter"] = true becomes one (the plug-in reads the property
// when it makes its parameters).
TEST_F (ContentTest, AScriptSeesAndSetsTheHostParameterSwitchOfAComboBoxButNoRange)
{
    runInit ("const var Box = Content.addComboBox(\"Box\", 0, 0);\n"
             "const var Other = Content.addComboBox(\"Other\", 0, 0);\n"
             "const var names = Box.getAllProperties();\n"
             "Box[\"isPluginParameter\"] = true;\n"
             "const var bySubscript = Box[\"isPluginParameter\"];\n"
             "Other.set(\"isPluginParameter\", true);\n"
             "const var asParameter = Other.get(\"isPluginParameter\");\n"
             "const var listed = names.contains(\"isPluginParameter\");\n"
             "const var ranged = names.contains(\"min\") || names.contains(\"max\");\n"
             "const var hasItems = names.contains(\"items\");");

    EXPECT_TRUE ((bool) get ("listed"));
    EXPECT_FALSE ((bool) get ("ranged"));
    EXPECT_TRUE ((bool) get ("hasItems"));
    EXPECT_TRUE ((bool) get ("bySubscript"));
    EXPECT_TRUE ((bool) get ("asParameter"));

    for (auto* name : { "Box", "Other" })
    {
        auto* box = comboBox (name);
        ASSERT_NE (box, nullptr) << name;
        EXPECT_TRUE ((bool) box->getPropertyValueByIndex (ScriptComponent::isPluginParameter)) << name << " becomes a host parameter";
    }
}

TEST_F (ContentTest, AddItemAppendsALineAndRaisesMax)
{
    runInit ("const var Box = Content.addComboBox(\"Box\", 0, 0);\nBox.addItem(\"One\");\nBox.addItem(\"Two\");\n"
             "const var Long = Content.addComboBox(\"Long\", 0, 0);");

    auto* box = comboBox ("Box");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getPropertyValue ("items").toString(), "\nOne\nTwo");
    EXPECT_EQ (box->getItemList().joinIntoString ("|"), "One|Two");
    EXPECT_EQ ((int) box->getPropertyValue ("max"), 2) << "max stays the number of entries";
    EXPECT_EQ ((int) box->getPropertyValue ("min"), 1);

    auto* longBox = comboBox ("Long");
    ASSERT_NE (longBox, nullptr);
    longBox->addItem (juce::String::repeatedString ("x", 200));
    ASSERT_EQ (longBox->getItemList().size(), 1);
    EXPECT_EQ (longBox->getItemList()[0].length(), 128) << "an entry keeps its first 128 characters";

    // addItem raises the previous "max": after items set directly, it is in step again.
    ASSERT_TRUE (run ("Box.set(\"items\", \"A\\nB\\nC\");\nBox.addItem(\"D\");").wasOk());
    EXPECT_EQ ((int) box->getPropertyValue ("max"), 4);
}

TEST_F (ContentTest, TheEntriesSkipBlankLinesAndNameTheChosenOne)
{
    runInit ("const var Box = Content.addComboBox(\"Box\", 0, 0);\nBox.set(\"items\", \"One\\n\\n  \\nTwo\");");

    auto* box = comboBox ("Box");
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getItemList().joinIntoString ("|"), "One|Two");
    EXPECT_EQ ((int) box->getPropertyValue ("max"), 2);

    struct Case { juce::var value; const char* text; };

    const Case cases[] = {
        { 1, "One" }, { 2, "Two" }, { 2.0, "Two" }, { 0, "" }, { 3, "No options" }, { -1, "No options" },
    };

    for (const auto& c : cases)
    {
        box->setValue (c.value);
        EXPECT_EQ (box->getItemText(), c.text) << c.value.toString();
        EXPECT_EQ (get ("Box.getItemText()").toString(), c.text) << "from the script: " << c.value.toString();
    }

    // The converter names the values by their entries.
    const auto converter = box->getValueToTextConverter();
    EXPECT_TRUE (converter.active);
    EXPECT_EQ (converter.items.joinIntoString ("|"), "One|Two");
    EXPECT_DOUBLE_EQ (converter.stepSize, 0.01);
}

TEST_F (ContentTest, TheCustomPopupMarkupIsReadForTheItemText)
{
    auto* box = make<ScriptComboBox> ("Box");
    box->setScriptObjectPropertyWithChangeMessage ("items", "**Header**\nA::First\n___\nSub::Second");

    struct Case { bool custom; int value; const char* text; };

    const Case cases[] = {
        { true,  1, "First" },
        { true,  2, "Second" },      // headers and separators take no number
        { true,  3, "No options" },
        { false, 2, "A::First" },
        { false, 4, "Sub::Second" },
    };

    for (const auto& c : cases)
    {
        box->setScriptObjectPropertyWithChangeMessage ("useCustomPopup", c.custom);
        box->setValue (c.value);
        EXPECT_EQ (box->getItemText(), c.text) << c.custom << " " << c.value;
    }

    // A property object applies "items" first, so the other keys find the entries.
    box->setPropertiesFromObject (juce::JSON::parse ("{\"defaultValue\": 2, \"items\": \"X\\nY\\nZ\"}"));
    EXPECT_EQ ((int) box->getPropertyValue ("max"), 3);
    EXPECT_EQ ((int) box->getPropertyValue ("defaultValue"), 2);

    // A linked combo box takes over the entries.
    bool linksItems = false;

    for (const auto& p : box->getLinkProperties())
        linksItems |= p.first == juce::Identifier ("items") && p.second.isUndefined();

    EXPECT_TRUE (linksItems);
    EXPECT_EQ (box->getOptionsForProperty ("popupAlignment").joinIntoString (" "), "bottom top topRight bottomRight");
    EXPECT_EQ (box->getOptionsForProperty ("fontName").joinIntoString ("|").upToFirstOccurrenceOf ("|Source", false, false), "Default|Oxygen");
}

} // namespace kobu::test
