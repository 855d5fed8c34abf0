// The label: its defaults, its value that is its text (texts only), the stored value it
// exports and restores, setEditable() that works only in onInit, and its choices.

#include "ComponentTestHelpers.h"

#include "identifiers/StaticTypefaces.h"

namespace kobu::test
{

TEST_F (ContentTest, ANewLabelShowsItsOwnName)
{
    auto* l = make<ScriptLabel> ("Caption", 4, 5);

    struct Case { const char* id; juce::var expected; };

    const Case cases[] = {
        { "text",          "Caption" },
        { "width",         128 },
        { "height",        28 },
        { "saveInPreset",  false },
        { "fontName",      "Arial" },
        { "fontSize",      13.0 },
        { "fontStyle",     "plain" },
        { "alignment",     "centred" },
        { "editable",      true },
        { "multiline",     false },
        { "updateEachKey", false },
        { "bgColour",      (juce::int64) 0 },
        { "itemColour",    (juce::int64) 0 },
        { "textColour",    (juce::int64) 4294967295 },
    };

    for (const auto& c : cases)
    {
        const auto v = l->getPropertyValue (c.id);
        EXPECT_TRUE (v == c.expected && v.isString() == c.expected.isString()) << c.id << ": " << v.toString();
    }

    EXPECT_EQ (l->getValue().toString(), "Caption") << "the value is the text, not the base's own value";
    EXPECT_EQ (l->getIdFor (29), juce::Identifier ("fontName"));
    EXPECT_EQ (l->getIdFor (35), juce::Identifier ("updateEachKey"));

    for (auto* hidden : { "defaultValue", "min", "max", "automationID", "isPluginParameter" })
        EXPECT_FALSE (l->getAllPropertyNames().contains (hidden)) << hidden;

    EXPECT_FALSE (l->isAutomatable());
}

TEST_F (ContentTest, ALabelsValueIsItsText)
{
    runInit ("const var L = Content.addLabel(\"L\", 0, 0);\nL.set(\"saveInPreset\", true);");
    auto* l = label ("L");
    ASSERT_NE (l, nullptr);

    struct Case { const char* statement; const char* expectedText; };

    const Case cases[] = {
        { "L.setValue(\"hello\");",     "hello" },
        { "L.setValue(42);",            "hello" },      // not a text: ignored
        { "L.setValue(\"42\");",        "42" },
        { "L.set(\"text\", \"abc\");",  "abc" },
        { "L.setValue([1, 2]);",        "abc" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (run (c.statement).wasOk()) << c.statement;
        EXPECT_EQ (l->getValue().toString(), c.expectedText) << c.statement;
        EXPECT_EQ (l->getPropertyValue ("text").toString(), c.expectedText) << c.statement;
        EXPECT_EQ (get ("L.getValue()").toString(), c.expectedText) << c.statement;
    }

    // The export writes the text under "value"; a restore without "value" empties it.
    const auto exported = content().exportAsValueTree().getChildWithProperty ("id", "L");
    EXPECT_EQ (exported["value"].toString(), "abc");

    l->setValue ("changed");
    content().restoreFromValueTree (content().exportAsValueTree().createCopy());
    EXPECT_EQ (l->getValue().toString(), "changed");

    auto noValue = exported.createCopy();
    noValue.removeProperty ("value", nullptr);
    l->restoreFromValueTree (noValue);
    EXPECT_EQ (l->getValue().toString(), "");

    l->setValue ("x");
    l->resetValueToDefault();
    EXPECT_EQ (l->getValue().toString(), "");
}

TEST_F (ContentTest, SetEditableWorksOnlyInOnInit)
{
    runInit ("const var Fixed = Content.addLabel(\"Fixed\", 0, 0);\nFixed.setEditable(false);\n"
             "const var Open = Content.addLabel(\"Open\", 0, 0);");

    auto* fixed = label ("Fixed");
    auto* open = label ("Open");
    ASSERT_TRUE (fixed != nullptr && open != nullptr);

    EXPECT_FALSE ((bool) fixed->getPropertyValue ("editable"));
    EXPECT_FALSE (fixed->isClickable());

    const auto r = run ("Open.setEditable(false);");
    EXPECT_TRUE (r.wasOk()) << "a late call raises no error";
    EXPECT_TRUE ((bool) open->getPropertyValue ("editable"));
    EXPECT_TRUE (open->isClickable());

    ASSERT_TRUE (run ("Open.set(\"enabled\", false);").wasOk());
    EXPECT_FALSE (open->isClickable());
}

TEST_F (ContentTest, ALabelOffersItsFontsStylesAndAlignments)
{
    auto* l = make<ScriptLabel> ("L");

    EXPECT_EQ (l->getOptionsForProperty ("alignment").joinIntoString (" "),
               "left right top bottom centred centredTop centredBottom topLeft topRight bottomLeft bottomRight");
    EXPECT_EQ (l->getOptionsForProperty ("fontStyle").strings.getLast(), "Password");
    EXPECT_EQ (l->getOptionsForProperty ("fontName").joinIntoString ("|").upToFirstOccurrenceOf ("|Source Code Pro", true, false),
               "Default|Oxygen|Source Code Pro");

    struct Case { const char* name; int flags; };

    const Case cases[] = {
        { "left", juce::Justification::left }, { "centred", juce::Justification::centred },
        { "bottomRight", juce::Justification::bottomRight }, { "nonsense", juce::Justification::centred },
        { "", juce::Justification::centred },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ScriptLabel::getJustificationForName (c.name).getFlags(), c.flags) << c.name;
}

TEST_F (ContentTest, TheFontPropertiesResolveToTheFrameworksCustomAndSystemFonts)
{
    auto custom = StaticTypefaces::get (StaticTypefaces::Face::oxygenBold);
    mc.addCustomTypeface (custom, "MyFont");

    struct Case { const char* name; const char* style; juce::String expectedTypeface; };

    const Case cases[] = {
        { "Default",         "plain", StaticTypefaces::getRegular()->getName() },
        { "Oxygen",          "Bold",  StaticTypefaces::getBold()->getName() },
        { "Default",         "Bold",  StaticTypefaces::getBold()->getName() },
        { "Source Code Pro", "plain", StaticTypefaces::get (StaticTypefaces::Face::code)->getName() },
        { "MyFont",          "plain", custom->getName() },
        { "Arial",           "plain", "Arial" },
    };

    for (const auto& c : cases)
    {
        const auto f = ScriptLabel::createFont (&mc, c.name, c.style, 17.0f);
        EXPECT_EQ (f.getTypefaceName(), c.expectedTypeface) << c.name << " " << c.style;
        EXPECT_FLOAT_EQ (f.getHeight(), 17.0f) << c.name;
    }
}

TEST_F (ContentTest, StoredInterfaceDataMakesLabelsAndComboBoxes)
{
    // The description as a host state or a preset carries it: XML with line feeds in "items".
    juce::ValueTree desktop ("ContentProperties");
    desktop.setProperty ("DeviceType", "Desktop", nullptr);

    juce::ValueTree box ("Component");
    box.setProperty ("type", "ScriptComboBox", nullptr);
    box.setProperty ("id", "Mode", nullptr);
    box.setProperty ("items", "Low\nMid\nHigh", nullptr);
    box.setProperty ("x", 10, nullptr);

    juce::ValueTree caption ("Component");
    caption.setProperty ("type", "ScriptLabel", nullptr);
    caption.setProperty ("id", "Caption", nullptr);
    caption.setProperty ("text", "Tone", nullptr);
    caption.setProperty ("editable", false, nullptr);
    box.addChild (caption, -1, nullptr);
    desktop.addChild (box, -1, nullptr);

    juce::ValueTree uiData ("UIData");
    uiData.addChild (desktop, -1, nullptr);
    const auto xml = uiData.toXmlString();

    auto stored = script->storeAsValueTree();
    stored.removeChild (stored.getChildWithName ("UIData"), nullptr);
    stored.addChild (juce::ValueTree::fromXml (xml), -1, nullptr);

    auto* restored = addScriptProcessor ("Restored");
    restored->restoreFromValueTree (stored);
    dispatchPendingMessages();

    auto& c = *restored->getScriptingContent();
    ASSERT_EQ (c.getNumComponents(), 2) << xml;

    auto* mode = dynamic_cast<ScriptComboBox*> (c.getComponent ("Mode"));
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->getItemList().joinIntoString ("|"), "Low|Mid|High");
    EXPECT_EQ ((int) mode->getPropertyValue ("max"), 3);
    EXPECT_EQ ((int) mode->getPropertyValue ("x"), 10);

    auto* text = dynamic_cast<ScriptLabel*> (c.getComponent ("Caption"));
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getValue().toString(), "Tone");
    EXPECT_FALSE ((bool) text->getPropertyValue ("editable"));
    EXPECT_EQ (text->getPropertyValue ("parentComponent").toString(), "Mode");

    // A rebuild keeps the chosen entry and the label's text.
    mode->setValue (2);
    text->setValue ("Colour");
    c.rebuildComponentsFromPropertyTree();
    EXPECT_EQ ((int) c.getComponent ("Mode")->getValue(), 2);
    EXPECT_EQ (dynamic_cast<ScriptComboBox*> (c.getComponent ("Mode"))->getItemText(), "Mid");
    EXPECT_EQ (c.getComponent ("Caption")->getValue().toString(), "Colour") << "the text lives in the description";
}

} // namespace kobu::test
