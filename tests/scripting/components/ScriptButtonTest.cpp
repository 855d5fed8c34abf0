// The button: its defaults and hidden properties, its popup data with the script error of a
// damaged position, its default value and its radio group.

#include "ComponentTestHelpers.h"

namespace kobu::test
{

TEST_F (ContentTest, ANewButtonHasItsDefaults)
{
    auto* b = make<ScriptButton> ("Button", 4, 5);

    struct Case { const char* id; juce::var expected; };

    const Case cases[] = {
        { "width",           128 },
        { "height",          28 },
        { "numStrips",       "2" },
        { "mouseCursor",     "ParentCursor" },
        { "radioGroup",      0 },
        { "isMomentary",     0 },
        { "isVertical",      true },
        { "enableMidiLearn", true },
        { "setValueOnClick", false },
        { "filmstripImage",  "" },
        { "visible",         true },
        { "processorId",     " " },
        { "macroControl",    -1 },
    };

    for (const auto& c : cases)
    {
        const auto v = b->getPropertyValue (c.id);
        EXPECT_TRUE (v == c.expected && v.isString() == c.expected.isString()) << c.id << ": " << v.toString();
    }

    EXPECT_EQ (b->getIdFor (29), juce::Identifier ("filmstripImage"));
    EXPECT_EQ (b->getIdFor (37), juce::Identifier ("mouseCursor"));
    EXPECT_EQ (b->getIdFor (18), juce::Identifier ("isPluginParameter"));

    for (auto* hidden : { "min", "max", "isPluginParameter" })
        EXPECT_FALSE (b->getAllPropertyNames().contains (hidden)) << hidden;

    const auto converter = b->getValueToTextConverter();
    EXPECT_TRUE (converter.active);
    EXPECT_EQ (converter (0.0), "Off");
    EXPECT_EQ (converter (1.0), "On");
}

TEST_F (ContentTest, PopupDataNeedsAPositionOfFourNumbers)
{
    runInit ("const var Button = Content.addButton(\"Button\", 0, 0);\nconst var data = { \"Type\": \"Panel\" };");
    auto* b = button ("Button");
    ASSERT_NE (b, nullptr);

    struct Case { const char* position; bool fails; juce::Rectangle<int> expected; };

    const Case cases[] = {
        { "[10, 20, 300, 200]",   false, { 10, 20, 300, 200 } },
        { "[10.7, 20.2, 30, 40]", false, { 10, 20, 30, 40 } },
        { "[10, 20, 300]",        true,  {} },
        { "\"10, 20, 300, 200\"", true,  {} },
        { "[\"a\", \"b\", \"c\", \"d\"]", true,  {} },
        { "[10, 20, \"300\", 200]", true,  {} },
        { "[10, 20, {}, 200]",    true,  {} },
    };

    for (const auto& c : cases)
    {
        // A good position first, so that a refused one shows that it clears it.
        ASSERT_TRUE (run ("Button.setPopupData(data, [1, 2, 3, 4]);").wasOk());
        const auto r = run ("Button.setPopupData(data, " + juce::String (c.position) + ");");
        EXPECT_EQ (r.failed(), c.fails) << c.position;

        if (c.fails)
        {
            EXPECT_TRUE (r.getErrorMessage().contains ("position must be an array with this structure: [x, y, w, h]")) << r.getErrorMessage();
        }

        EXPECT_EQ (b->getPopupPosition(), c.expected) << c.position;
        EXPECT_EQ (b->getPopupData()["Type"].toString(), "Panel") << "the data is kept: " << c.position;
    }
}

TEST_F (ContentTest, AButtonReturnsToItsDefaultAndKeepsItsRadioGroup)
{
    auto* b = make<ScriptButton> ("Button");

    b->setScriptObjectPropertyWithChangeMessage ("defaultValue", 1);
    b->setValue (0);
    b->resetValueToDefault();
    EXPECT_DOUBLE_EQ ((double) b->getValue(), 1.0);

    struct Case { juce::var group; int expected; };
    const Case cases[] = { { 3, 3 }, { "5", 5 }, { 0, 0 } };

    for (const auto& c : cases)
    {
        b->setScriptObjectPropertyWithChangeMessage ("radioGroup", c.group);
        EXPECT_EQ (b->getRadioGroup(), c.expected) << c.group.toString();
    }
}

} // namespace kobu::test
