// Simple selectors, complex selectors and the matching of one part of a chain.

#include "ui/css/StyleSheet.h"

#include <gtest/gtest.h>

namespace kobu::simple_css::test
{

// Checks selectors from the single item up to the sheet that holds them: text, or a kind plus a
// name, becomes a Selector, a chain of items becomes a ComplexSelector, and a list of those goes
// into a StyleSheet. Most tests are tables, where a local Case pairs an input with its expected
// result and one loop runs the rows. The tests share no state, so their order does not matter.
TEST (CssSelector, FromText)
{
    struct Case { juce::String text; SelectorType type; juce::String name; };

    // A leading space makes the whole text a divider named " ", whatever follows it. The space
    // after "#main " is cut while "button " keeps its own, and a class name of 1200 characters
    // comes back with 999.
    const Case cases[] = {
        { "#main ", SelectorType::ID, "main" },
        { ".big", SelectorType::Class, "big" },
        { "@import", SelectorType::AtRule, "import" },
        { " anything", SelectorType::ParentDivider, " " },
        { "", SelectorType::Type, "" },
        { "button ", SelectorType::Type, "button " },
        { "." + juce::String::repeatedString ("x", 1200), SelectorType::Class, juce::String::repeatedString ("x", 999) },
    };

    for (const auto& c : cases)
    {
        const Selector s (c.text);
        EXPECT_EQ (s.type, c.type) << c.text;
        EXPECT_EQ (s.name, c.name) << c.text;
    }
}

TEST (CssSelector, FromKindAndElementType)
{
    EXPECT_EQ (Selector (SelectorType::Class, ".x").name, "x");
    EXPECT_EQ (Selector (SelectorType::Class, "x").name, "x");
    // The marker is stripped just when it fits the kind: ".x" gives "x" as a class but stays ".x"
    // as an ID.
    EXPECT_EQ (Selector (SelectorType::ID, ".x").name, ".x");
    EXPECT_EQ (Selector (SelectorType::ID, "#x").name, "x");

    EXPECT_EQ (Selector (ElementType::Progress), Selector (SelectorType::Type, "progress"));
    EXPECT_EQ (Selector (ElementType::Panel).name, "div");
    EXPECT_EQ (Selector ((ElementType) 19), Selector (SelectorType::Type, ""));
    // Equality weighs the kind as well as the name.
    EXPECT_NE (Selector (SelectorType::Class, "x"), Selector (SelectorType::ID, "x"));
}

TEST (CssSelector, TextForm)
{
    struct Case { SelectorType type; const char* name; const char* text; };

    // Classes, IDs and at-rules get their marker back, while * and type names print as they are.
    // The divider named " " prints as two spaces.
    for (const auto& c : { Case { SelectorType::Class, "x", ".x" }, Case { SelectorType::ID, "x", "#x" },
                           Case { SelectorType::AtRule, "x", "@x" }, Case { SelectorType::Element, "x", "element(x)" },
                           Case { SelectorType::All, "*", "*" }, Case { SelectorType::Type, "p", "p" },
                           Case { SelectorType::ParentDivider, " ", "  " } })
        EXPECT_EQ (Selector (c.type, c.name).toString(), c.text);
}

TEST (CssComplexSelector, SplitsAtTheFirstDivider)
{
    const ComplexSelector::Item div (Selector (SelectorType::Type, "div")), a (Selector (SelectorType::Class, "a")),
                                b (Selector (SelectorType::Class, "b")), divider (Selector (SelectorType::ParentDivider, " "));

    struct Case { std::vector<ComplexSelector::Item> chain; std::vector<juce::String> parent, self; };

    // In the first row "div" lands in the parent part and ".a", ".b" in the part itself; the
    // second divider ends up in neither. A chain with nothing after its divider has no parent, so
    // "div" itself becomes the part to match.
    const Case cases[] = {
        { { div, divider, a, divider, b }, { "div" }, { ".a", ".b" } },
        { { div, divider }, {}, { "div" } },
        { { div }, {}, { "div" } },
        { { div, a }, {}, { "div", ".a" } },
    };

    auto texts = [] (const std::vector<ComplexSelector::Item>& part)
    {
        std::vector<juce::String> t;

        for (const auto& i : part)
            t.push_back (i.selector.toString());

        return t;
    };

    for (const auto& c : cases)
    {
        const ComplexSelector cs (c.chain);
        EXPECT_EQ (texts (cs.parentSelectors), c.parent);
        EXPECT_EQ (texts (cs.thisSelectors), c.self);
    }
}

TEST (CssComplexSelector, MatchesOnePartAgainstTheSelectorsOfAComponent)
{
    const Selector all (SelectorType::All, "*"), button (SelectorType::Type, "button"), x (SelectorType::Class, "x"),
                   y (SelectorType::ID, "y");

    auto part = [] (std::initializer_list<Selector> selectors)
    {
        std::vector<ComplexSelector::Item> items;

        for (const auto& s : selectors)
            items.push_back ({ s, PseudoState (0x8) });   // pseudo-states take no part

        return items;
    };

    struct Case { std::vector<ComplexSelector::Item> part; juce::Array<Selector> list; bool matches; };

    // A part matches when its selectors are found in the list, so { button, x } fails against {
    // button } but passes against { button, x, y }. An empty part matches, and so does a lone * on
    // an empty list, but two of them do not. A * in the list satisfies ".x".
    const Case cases[] = {
        { part ({ all }), {}, true },
        { part ({ x }), {}, false },
        { {}, {}, true },
        { part ({ button, x }), { button }, false },
        { part ({ button, x }), { button, x, y }, true },
        { part ({ x }), { all }, true },
        { part ({ x }), { button, y }, false },
        { part ({ all, all }), {}, false },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (ComplexSelector::matchesSelectorList (cases[i].part, cases[i].list), cases[i].matches) << "case " << i;
}

TEST (CssStyleSheet, ANewSheetHasItsDefaults)
{
    ComplexSelector::List selectors;
    selectors.add (new ComplexSelector (Selector (SelectorType::Type, "div"), {}));
    const StyleSheet::Ptr sheet (new StyleSheet (selectors));

    EXPECT_EQ (sheet->defaultFontSize, 16.0f);
    EXPECT_EQ (sheet->varProperties, nullptr);
    EXPECT_EQ (sheet->animator, nullptr);
    EXPECT_EQ (sheet->selectors.size(), 1);
    EXPECT_EQ (selectors.getObjectPointer (0)->getReferenceCount(), 2);   // the list's and the sheet's

    // Paint flags, transitions and properties have one slot per pseudo-element type, all indexed
    // by the same number.
    for (int i = 0; i < numPseudoElementTypes; ++i)
    {
        EXPECT_FALSE (sheet->hasPaintProperties[i]);
        EXPECT_FALSE (sheet->transitions[(size_t) i].active);
        EXPECT_TRUE (sheet->properties[(size_t) i].empty());
    }
}

} // namespace kobu::simple_css::test
