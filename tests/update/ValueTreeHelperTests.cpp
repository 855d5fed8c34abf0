#include "update/ValueTreeHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace kobu::value_tree_helper_tests
{

using kobu::valuetree::Helpers;

juce::ValueTree item (const juce::String& name)
{
    juce::ValueTree t ("Item");
    t.setProperty ("name", name, nullptr);
    return t;
}

juce::String toText (const juce::var& v)
{
    return juce::JSON::toString (v, true);
}

/** Root > (First > Grandchild), Second. */
class ValueTreeWalks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root.appendChild (first, nullptr);
        first.appendChild (grandchild, nullptr);
        root.appendChild (second, nullptr);
    }

    juce::ValueTree root { "Root" }, first { "First" }, grandchild { "Grandchild" }, second { "Second" };
};

TEST_F (ValueTreeWalks, ForEachVisitsDepthFirstAndStopsWhenAsked)
{
    std::vector<juce::String> visited;

    Helpers::forEach (root, [&] (juce::ValueTree& v) { visited.push_back (v.getType().toString()); });
    EXPECT_EQ (visited, (std::vector<juce::String> { "Root", "First", "Grandchild", "Second" }));

    visited.clear();
    const auto stopped = Helpers::forEach (root, [&] (juce::ValueTree& v)
    {
        visited.push_back (v.getType().toString());
        return v == grandchild;
    });

    EXPECT_TRUE (stopped);
    EXPECT_EQ (visited, (std::vector<juce::String> { "Root", "First", "Grandchild" }));

    int calls = 0;
    EXPECT_FALSE (Helpers::forEach (juce::ValueTree(), [&] (juce::ValueTree&) { ++calls; return false; }));
    EXPECT_EQ (calls, 1);
}

TEST_F (ValueTreeWalks, ForEachWhileGoesOnWhileThePredicateAgrees)
{
    std::vector<juce::String> visited;
    auto record = [&] (bool (*agrees) (const juce::ValueTree&))
    {
        visited.clear();
        return Helpers::forEachWhile (root, [&] (const juce::ValueTree& v)
        {
            visited.push_back (v.getType().toString());
            return agrees (v);
        });
    };

    EXPECT_TRUE (record ([] (const juce::ValueTree&) { return true; }));
    EXPECT_EQ (visited, (std::vector<juce::String> { "Root", "First", "Grandchild", "Second" }));

    // The first grandchild refuses: nothing after it is visited.
    EXPECT_FALSE (record ([] (const juce::ValueTree& v) { return v.getType().toString() != "Grandchild"; }));
    EXPECT_EQ (visited, (std::vector<juce::String> { "Root", "First", "Grandchild" }));

    EXPECT_FALSE (record ([] (const juce::ValueTree&) { return false; }));
    EXPECT_EQ (visited, (std::vector<juce::String> { "Root" }));

    EXPECT_TRUE (Helpers::forEachWhile (root, {})) << "no predicate visits nothing";
}

TEST_F (ValueTreeWalks, AncestorSearches)
{
    std::vector<juce::String> visited;
    Helpers::forEachParent (grandchild, [&] (juce::ValueTree& v) { visited.push_back (v.getType().toString()); return false; });
    EXPECT_EQ (visited, (std::vector<juce::String> { "Grandchild", "First", "Root" }));
    EXPECT_FALSE (Helpers::forEachParent ({}, [] (juce::ValueTree&) { return true; }));

    EXPECT_EQ (Helpers::findParentWithType (grandchild, "Root"), root);
    EXPECT_FALSE (Helpers::findParentWithType (first, "First").isValid());
    EXPECT_FALSE (Helpers::findParentWithType ({}, "Root").isValid());

    EXPECT_TRUE (Helpers::isSelfOrChildOf (grandchild, root));
    EXPECT_TRUE (Helpers::isSelfOrChildOf (root, root));
    EXPECT_FALSE (Helpers::isSelfOrChildOf (root, grandchild));
    EXPECT_FALSE (Helpers::isSelfOrChildOf (second, first));
    EXPECT_FALSE (Helpers::isSelfOrChildOf ({}, root));
    EXPECT_FALSE (Helpers::isSelfOrChildOf (root, {}));
}

//==============================================================================
TEST (ValueTreeJSON, ChildrenOfOneTypeBecomeAChildList)
{
    juce::ValueTree list ("List");
    list.setProperty ("size", 3, nullptr);

    for (auto name : { "a", "b", "c" })
        list.appendChild (item (name), nullptr);

    auto json = Helpers::toJSON (list);

    EXPECT_EQ (json["ChildId"].toString(), "Item");
    ASSERT_TRUE (json["Children"].isArray());
    EXPECT_EQ (json["Children"].size(), 3);
    EXPECT_EQ (json["Children"][1]["name"].toString(), "b");
    EXPECT_EQ ((int) json["size"], 3);

    EXPECT_TRUE (Helpers::fromJSON (json, "List", false).isEquivalentTo (list)) << toText (json);
}

TEST (ValueTreeJSON, EveryTreeShapeSurvivesARoundTrip)
{
    struct Case { const char* name; std::function<juce::ValueTree()> build; };

    const Case cases[] = {
        { "no children", []
          {
              juce::ValueTree t ("Options");
              t.setProperty ("Enabled", true, nullptr);
              t.setProperty ("Ratio", 0.5, nullptr);
              return t;
          } },
        { "children of different types", []
          {
              juce::ValueTree t ("Options");
              juce::ValueTree a ("A"), b ("B");
              a.setProperty ("x", 1, nullptr);
              b.setProperty ("y", "two", nullptr);
              t.appendChild (a, nullptr);
              t.appendChild (b, nullptr);
              return t;
          } },
        { "an empty child among others", []
          {
              juce::ValueTree t ("Options");
              t.appendChild (juce::ValueTree ("Empty"), nullptr);
              t.appendChild (item ("x"), nullptr);
              return t;
          } },
        { "an empty child in a list of one type", []
          {
              juce::ValueTree t ("List");
              t.appendChild (item ("x"), nullptr);
              t.appendChild (juce::ValueTree ("Item"), nullptr);
              t.appendChild (item ("z"), nullptr);
              return t;
          } },
        { "nested lists", []
          {
              juce::ValueTree t ("Outer");
              auto inner = item ("inner");
              inner.appendChild (item ("deep1"), nullptr);
              inner.appendChild (item ("deep2"), nullptr);
              t.appendChild (inner, nullptr);
              return t;
          } },
    };

    for (auto& c : cases)
    {
        auto tree = c.build();
        auto json = Helpers::toJSON (tree);
        auto back = Helpers::fromJSON (json, tree.getType(), false);
        EXPECT_TRUE (back.isEquivalentTo (tree)) << c.name << "\n" << toText (json) << "\n" << back.toXmlString();
    }
}

TEST (ValueTreeJSON, RepeatedTypeAmongMixedChildrenKeepsEveryChild)
{
    juce::ValueTree t ("Mixed");
    t.appendChild (juce::ValueTree ("A").setProperty ("n", 1, nullptr), nullptr);
    t.appendChild (juce::ValueTree ("B").setProperty ("n", 2, nullptr), nullptr);
    t.appendChild (juce::ValueTree ("A").setProperty ("n", 3, nullptr), nullptr);

    auto json = Helpers::toJSON (t);
    ASSERT_TRUE (json["A"].isArray()) << toText (json);
    EXPECT_EQ (json["A"].size(), 2);

    auto back = Helpers::fromJSON (json, "Mixed", false);
    ASSERT_EQ (back.getNumChildren(), 3);

    // Grouped by type, in the order of each type's first appearance.
    EXPECT_EQ ((int) back.getChild (0)["n"], 1);
    EXPECT_EQ ((int) back.getChild (1)["n"], 3);
    EXPECT_EQ ((int) back.getChild (2)["n"], 2);
}

TEST (ValueTreeJSON, ReadingRules)
{
    auto parsed = juce::JSON::parse (R"({ "Options": { "Speed": 2, "Values": [1, 2, 3], "Sub": { "x": 1 } } })");

    auto unwrapped = Helpers::fromJSON (parsed, "Options", true);
    EXPECT_TRUE (unwrapped.hasType ("Options"));
    EXPECT_EQ ((int) unwrapped["Speed"], 2);
    EXPECT_FALSE (unwrapped.hasProperty ("Values")) << "an array of plain values is dropped";
    ASSERT_EQ (unwrapped.getNumChildren(), 1);
    EXPECT_EQ ((int) unwrapped.getChild (0)["x"], 1);
    EXPECT_TRUE (unwrapped.getChild (0).hasType ("Sub"));

    auto missing = Helpers::fromJSON (parsed, "Nothing", true);
    EXPECT_TRUE (missing.hasType ("Nothing"));
    EXPECT_EQ (missing.getNumProperties() + missing.getNumChildren(), 0);

    // In a child list every other property is kept as it is, objects included.
    auto list = juce::JSON::parse (R"({ "ChildId": "Item", "Extra": { "k": 1 }, "Children": [ { "name": "a" }, {} ] })");
    auto tree = Helpers::fromJSON (list, "List", false);
    EXPECT_TRUE (tree["Extra"].isObject());
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_TRUE (tree.getChild (1).hasType ("Item"));
}

} // namespace kobu::value_tree_helper_tests
