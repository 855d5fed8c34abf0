// Script values read back from trees that went through text: numeric texts, lists by their
// shape, and what stays a text.

#include "resources/pools/ScriptObjectConversion.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (ScriptObjectConversion, NumericTextsReadBackAsNumbersAndOthersStayTexts)
{
    const struct { const char* text; const char* expectedJson; } cases[] =
    {
        { "007", "7" },
        { "-5", "-5" },
        { "2.50", "2.5" },
        { "2024-01-01", "2024" },       // reading stops at the second minus
        { "2147483647", "2147483647" },
        { "3000000000", "3000000000" },
        { "1.2.3", "\"1.2.3\"" },
        { "1e5", "\"1e5\"" },
        { "0x10", "\"0x10\"" },
        { " 5", "\" 5\"" },
        { "", "\"\"" },
        { "Lead", "\"Lead\"" },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree tree ("Item");
        tree.setProperty ("p", juce::String::fromUTF8 (c.text), nullptr);

        juce::var back (new juce::DynamicObject());
        valueTreeToScriptObject (back, juce::ValueTree::fromXml (tree.toXmlString()), false);

        EXPECT_EQ (juce::JSON::toString (back["p"]), juce::String (c.expectedJson)) << c.text;
    }

    EXPECT_TRUE (parseNumericText ("3000000000").isInt64());
    EXPECT_TRUE (parseNumericText ("2147483647").isInt());
    EXPECT_TRUE (parseNumericText (juce::var (1.5)).isDouble());
}

TEST (ScriptObjectConversion, ListsAreRecognisedByTheirShape)
{
    const auto object = juce::JSON::parse (R"({ "a": 1, "b": [1, 2], "c": [5], "d": [], "e": { "x": "007" } })");
    const auto tree = scriptObjectToValueTree (object, "X");

    EXPECT_EQ ((int) tree["a"], 1);
    EXPECT_EQ (tree.getChildWithName ("b").getNumChildren(), 2);
    EXPECT_EQ (tree.getChildWithName ("c").getChild (0).getType().toString(), "c");

    // Through XML text, as a preset file keeps it.
    juce::var back (new juce::DynamicObject());
    valueTreeToScriptObject (back, juce::ValueTree::fromXml (tree.toXmlString()), false);

    EXPECT_EQ (juce::JSON::toString (back, true), R"({"a": 1, "b": [1, 2], "c": [5], "d": {}, "e": {"x": 7}})");

    // An array at the top comes back as the array.
    const auto list = scriptObjectToValueTree (juce::JSON::parse (R"([ { "id": "Knob1", "value": 0.5 }, { "id": "Knob2", "value": 1 } ])"), "Content");
    juce::var listBack (new juce::DynamicObject());
    valueTreeToScriptObject (listBack, list, false);

    ASSERT_TRUE (listBack.isArray());
    EXPECT_EQ (juce::JSON::toString (listBack, true), R"([{"id": "Knob1", "value": 0.5}, {"id": "Knob2", "value": 1}])");

    // Children of one type under a tree with properties are no list: the later one stays.
    juce::ValueTree mixed ("M");
    mixed.setProperty ("p", 1, nullptr);
    mixed.appendChild (juce::ValueTree ("K", { { "v", 1 } }), nullptr);
    mixed.appendChild (juce::ValueTree ("K", { { "v", 2 } }), nullptr);

    juce::var mixedBack (new juce::DynamicObject());
    valueTreeToScriptObject (mixedBack, mixed, false);
    EXPECT_EQ (juce::JSON::toString (mixedBack, true), R"({"p": 1, "K": {"v": 2}})");
}

} // namespace kobu::test
