// Script values read back from trees that went through text: numeric texts, lists by their
// shape, children that are members whatever they hold, and targets that are left alone.

#include "resources/pools/ScriptObjectConversion.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace
{
    /** The value read back, as JSON, from the tree written for it, through XML text as a
        preset or a file keeps it.
    */
    juce::String throughXmlText (const juce::var& value, const juce::Identifier& type = "X")
    {
        const auto tree = scriptObjectToValueTree (value, type);
        juce::var back (new juce::DynamicObject());
        valueTreeToScriptObject (back, juce::ValueTree::fromXml (tree.toXmlString()));
        return juce::JSON::toString (back, true);
    }
} // namespace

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
        valueTreeToScriptObject (back, juce::ValueTree::fromXml (tree.toXmlString()));

        EXPECT_EQ (juce::JSON::toString (back["p"]), juce::String (c.expectedJson)) << c.text;
    }

    EXPECT_TRUE (parseNumericText ("3000000000").isInt64());
    EXPECT_TRUE (parseNumericText ("-3000000000").isInt64());
    EXPECT_TRUE (parseNumericText ("2147483647").isInt());
    EXPECT_TRUE (parseNumericText (juce::var (1.5)).isDouble());
}

TEST (ScriptObjectConversion, ValuesComeBackInTheShapeTheyWereWrittenIn)
{
    const struct { const char* json; const char* expected; } cases[] =
    {
        { R"({"a": 1, "b": [1, 2]})",           R"({"a": 1, "b": [1, 2]})" },
        { R"({"c": [5]})",                      R"({"c": [5]})" },        // one child of its parent's type
        { R"({"d": []})",                       R"({"d": {}})" },         // an empty list is an empty child
        { R"({"e": {"x": "007"}})",             R"({"e": {"x": 7}})" },
        // A member whose object holds only "value" is an object, not that value.
        { R"({"a": {"value": 5}})",             R"({"a": {"value": 5}})" },
        { R"({"a": {"value": 5, "b": {"value": "t"}}})", R"({"a": {"value": 5, "b": {"value": "t"}}})" },
        // List elements: objects, plain values under "value", and lists that keep their depth.
        { R"({"l": [{"id": "K", "v": 1}, 2]})", R"({"l": [{"id": "K", "v": 1}, 2]})" },
        { R"({"n": [[1, 2], [3]]})",            R"({"n": [[1, 2], [3]]})" },
        { R"({"n": [[[1, 2]]]})",               R"({"n": [[[1, 2]]]})" },
        { R"([{"id": "Knob1", "value": 0.5}, {"id": "Knob2", "value": 1}])",
          R"([{"id": "Knob1", "value": 0.5}, {"id": "Knob2", "value": 1}])" },
        { R"([[1, 2], [3, 4]])",                R"([[1, 2], [3, 4]])" },
        // A scalar at the top writes an empty tree, which reads as no members at all.
        { "5",                                  "{}" },
        { R"("text")",                          "{}" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (throughXmlText (juce::JSON::parse (c.json)), juce::String (c.expected)) << c.json;
}

TEST (ScriptObjectConversion, TheWrittenTreeHasOneChildPerMemberAndElement)
{
    const auto tree = scriptObjectToValueTree (juce::JSON::parse (R"({"a": 1, "b": [1, 2], "c": [5], "o": {"value": 5}})"), "X");

    EXPECT_TRUE (tree.hasType ("X"));
    EXPECT_EQ ((int) tree["a"], 1);
    EXPECT_EQ (tree.getNumProperties(), 1);

    const auto b = tree.getChildWithName ("b");
    ASSERT_EQ (b.getNumChildren(), 2);
    EXPECT_TRUE (b.getChild (0).hasType ("b"));
    EXPECT_EQ ((int) b.getChild (1)["value"], 2);

    EXPECT_TRUE (tree.getChildWithName ("c").getChild (0).hasType ("c"));
    EXPECT_EQ ((int) tree.getChildWithName ("o")["value"], 5);

    // An array at the top is the list itself, with no parent.
    const auto list = scriptObjectToValueTree (juce::JSON::parse ("[1, 2]"), "L");
    EXPECT_TRUE (list.hasType ("L"));
    EXPECT_FALSE (list.getParent().isValid());
    EXPECT_EQ (list.getNumChildren(), 2);
}

TEST (ScriptObjectConversion, SiblingsOfOneTypeUnderPropertiesAreNoList)
{
    // Two children of one type whose parent also has properties read back as one member,
    // the later child; without properties they are a list whatever their type is called.
    juce::ValueTree mixed ("M");
    mixed.setProperty ("p", 1, nullptr);
    mixed.appendChild (juce::ValueTree ("K", { { "v", 1 } }), nullptr);
    mixed.appendChild (juce::ValueTree ("K", { { "v", 2 } }), nullptr);

    juce::var mixedBack (new juce::DynamicObject());
    valueTreeToScriptObject (mixedBack, mixed);
    EXPECT_EQ (juce::JSON::toString (mixedBack, true), R"({"p": 1, "K": {"v": 2}})");

    mixed.removeProperty ("p", nullptr);
    juce::var listBack (new juce::DynamicObject());
    valueTreeToScriptObject (listBack, mixed);
    EXPECT_EQ (juce::JSON::toString (listBack, true), R"([{"v": 1}, {"v": 2}])");
}

TEST (ScriptObjectConversion, ATargetWithoutAnObjectIsLeftAsItIs)
{
    juce::ValueTree tree ("T", { { "a", "1" } });
    tree.appendChild (juce::ValueTree ("c"), nullptr);

    for (auto target : { juce::var (5), juce::var ("text"), juce::var(), juce::var (juce::Array<juce::var> { 1 }) })
    {
        const auto before = juce::JSON::toString (target, true);
        valueTreeToScriptObject (target, tree);
        EXPECT_EQ (juce::JSON::toString (target, true), before);
    }

    // An invalid tree reads as nothing: an object keeps what it holds.
    juce::var object (new juce::DynamicObject());
    object.getDynamicObject()->setProperty ("kept", 1);
    valueTreeToScriptObject (object, juce::ValueTree());
    EXPECT_EQ (juce::JSON::toString (object, true), R"({"kept": 1})");
}

} // namespace kobu::test
