// Merging one sheet into another: per name and state, by importance, with "all" and variables.

#include "CssTestHelpers.h"

namespace kobu::simple_css::test
{

namespace copyTests
{
    // Checks how copyPropertiesFrom merges a source sheet into a target, with small sheets filled
    // by hand instead of parsed from CSS. set() writes values straight into the property lists,
    // and dump() turns a list into text in its stored order, so the comparisons check order as
    // well as content. Each sheet holds one property list per pseudo-element, and each property
    // holds pairs of a state mask and a value. Variables live apart from these lists and are
    // checked through their own getters.
    StyleSheet::Ptr makeSheet()
    {
        ComplexSelector::List selectors;
        selectors.add (new ComplexSelector (Selector (SelectorType::Type, "div"), {}));
        return new StyleSheet (selectors);
    }

    // Adds a value to the property of that name, or appends a new property when there is none.
    // Nothing is sorted and an equal mask is not replaced, so a test can build lists in an order
    // of its choice, such as mask 8 before mask 0.
    void set (StyleSheet& sheet, const char* name, int mask, const char* value, int importance = 0,
              PseudoElementType element = PseudoElementType::None)
    {
        PropertyValue v;
        v.valueAsString = value;
        v.importance = (juce::uint8) importance;

        // The pseudo-element's enumerator is the index of its list.
        auto& list = sheet.properties[(size_t) element];

        for (auto& p : list)
        {
            if (p.name == name)
            {
                p.values.emplace_back (mask, v);
                return;
            }
        }

        list.push_back ({ name, { { mask, v } } });
    }

    juce::String dump (const StyleSheet& sheet, PseudoElementType element = PseudoElementType::None)
    {
        juce::StringArray entries;

        for (const auto& p : sheet.properties[(size_t) element])
            for (const auto& [mask, value] : p.values)
                entries.add (p.name + "[" + juce::String (mask) + "]=" + value.valueAsString);

        return entries.joinIntoString (" ");
    }
} // namespace copyTests

TEST (CssCopyProperties, MergesByNameStateAndImportance)
{
    using namespace copyTests;

    struct Source { const char* name; int mask; const char* value; int importance; };
    struct Case
    {
        std::vector<Source> target, source;
        bool overwrite;
        juce::StringArray names;
        const char* result;
    };

    // A value of lower importance never replaces a higher one, and on equal importance the source
    // wins if overwriting is on. With overwriting off, present states stay but new states and
    // names are still added. A list of names limits the copy: "background-color" is left out when
    // only "color" is named. The case with an empty source shows that the target's values are
    // still sorted by mask, 0 before 8. "all" takes effect although only "color" is named, and it
    // resets "width" too.
    const Case cases[] = {
        { { { "color", 0, "a", 1 } }, { { "color", 0, "b", 0 } }, true, {}, "color[0]=a" },
        { { { "color", 0, "a", 0 } }, { { "color", 0, "b", 1 } }, true, {}, "color[0]=b" },
        { { { "color", 0, "a", 1 } }, { { "color", 0, "b", 1 } }, true, {}, "color[0]=b" },
        { { { "color", 0, "a", 0 } }, { { "color", 0, "b", 0 }, { "color", 8, "c", 0 }, { "width", 0, "d", 0 } }, false, {},
          "color[0]=a color[8]=c width[0]=d" },
        { { { "color", 0, "a", 0 } }, { { "background-color", 0, "b", 0 }, { "color", 0, "c", 0 } }, true, { "color" },
          "color[0]=c" },
        { { { "color", 0, "a", 0 } }, { { "color", 16, "b", 0 } }, true, {}, "color[0]=a color[16]=b" },
        { { { "color", 8, "h", 0 }, { "color", 0, "a", 0 } }, {}, true, {}, "color[0]=a color[8]=h" },
        // "all" resets every value of the list to its first entry, masks kept, and is not added.
        { { { "color", 0, "a", 0 }, { "color", 8, "h", 0 }, { "width", 0, "w", 0 } },
          { { "all", 0, "default", 0 }, { "all", 8, "ignored", 0 } }, true, { "color" },
          "color[0]=default color[8]=default width[0]=default" },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        // The merge changes the target, so each case gets two fresh sheets.
        auto target = makeSheet();
        auto source = makeSheet();

        for (const auto& s : c.target)
            set (*target, s.name, s.mask, s.value, s.importance);

        // "all" is a single property with two entries.
        for (const auto& s : c.source)
            set (*source, s.name, s.mask, s.value, s.importance);

        target->copyPropertiesFrom (source, c.overwrite, c.names);
        EXPECT_EQ (dump (*target), c.result) << "case " << i;
    }
}

TEST (CssCopyProperties, KeepsPseudoElementsApart)
{
    using namespace copyTests;

    auto target = makeSheet();
    auto source = makeSheet();
    set (*target, "color", 0, "a");
    set (*source, "color", 0, "b", 0, PseudoElementType::Before);

    // The source's ::before list must end up in the same list of the target. Were the lists mixed,
    // the plain colour "a" would be replaced by "b".
    target->copyPropertiesFrom (source, true, {});
    EXPECT_EQ (dump (*target), "color[0]=a");
    EXPECT_EQ (dump (*target, PseudoElementType::Before), "color[0]=b");
}

TEST (CssCopyProperties, CopiesVariablesWhateverTheNamesSay)
{
    using namespace copyTests;

    auto target = makeSheet();
    auto source = makeSheet();
    source->setPropertyVariable ("accent", "red");

    // The variable arrives although the names list holds only "color". Overwriting is off, but the
    // target has no "accent" yet, so there is nothing to protect.
    target->copyPropertiesFrom (source, false, { "color" });
    EXPECT_EQ (target->getPropertyVariable ("accent"), "red");

    source->setPropertyVariable ("accent", "blue");
    // A later change of the source must not show in the target: the copy has its own variable
    // store, not a shared one.
    EXPECT_EQ (target->getPropertyVariable ("accent"), "red");
    EXPECT_NE (target->varProperties, source->varProperties);

    target->setPropertyVariable ("gap", "1px");
    target->copyPropertiesFrom (source, true, {});
    // With overwriting on, "accent" takes the source's value, while "gap", unknown to the source,
    // is kept.
    EXPECT_EQ (target->getPropertyVariable ("accent"), "blue");
    EXPECT_EQ (target->getPropertyVariable ("gap"), "1px");
}

TEST (CssCopyProperties, IgnoresANullSheetAndWalksUntilAsked)
{
    using namespace copyTests;

    auto target = makeSheet();
    // The states are added as 8, then 0, so that the dump after the null copy shows the list
    // untouched; a real merge would have sorted them.
    set (*target, "color", 8, "h");
    set (*target, "color", 0, "a");
    set (*target, "width", 0, "w");
    set (*target, "height", 0, "x");

    target->copyPropertiesFrom (nullptr, true, {});
    EXPECT_EQ (dump (*target), "color[8]=h color[0]=a width[0]=w height[0]=x");

    int visited = 0;
    // The callback returns true to stop the walk. The sheet has three properties, so a count of 2
    // proves that the third was not visited.
    target->forEachProperty ([&visited] (PseudoElementType, Property&) { return ++visited == 2; });
    EXPECT_EQ (visited, 2);
}

} // namespace kobu::simple_css::test
