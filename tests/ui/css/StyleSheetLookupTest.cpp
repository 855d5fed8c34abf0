// Which merged sheet a component gets: specificity, ancestors, inheritance, the "style" and
// "inline-style" properties, scoped lists, and lookups that must end.

#include "CssTestHelpers.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu::simple_css::test
{

namespace lookupTests
{
    juce::String colourOf (StyleSheet::Collection& css, juce::Component& c, PseudoState state = {})
    {
        const auto sheet = css.getForComponent (&c);
        return sheet != nullptr ? sheet->getPropertyValueString ({ "color", state }) : juce::String ("<no sheet>");
    }

    void setClassAndId (juce::Component& c, const char* classes, const char* id)
    {
        juce::StringArray texts;
        texts.addTokens (classes, " ", "");

        for (auto& t : texts)
            t = "." + t;

        if (*id != 0)
            texts.add (juce::String ("#") + id);

        setComponentSelectors (&c, texts);
    }
} // namespace lookupTests

TEST (CssStyleSheetLookup, OrdersMatchesBySpecificity)
{
    using namespace lookupTests;

    struct Case { const char* css; const char* classes; const char* id; const char* colour; };

    const Case cases[] = {
        { "#main { color: red; } .big { color: blue; }", "big", "main", "0xFFFF0000" },
        { ".big { color: blue; } #main { color: red; }", "big", "main", "0xFFFF0000" },
        { ".a.b { color: red; } .a { color: blue; }", "a b", "", "0xFFFF0000" },
        { ".a { color: red; } div { color: blue; }", "a", "", "0xFFFF0000" },
        // Equal ranks: the later rule wins.
        { ".a { color: red; } .b { color: blue; }", "a b", "", "0xFF0000FF" },
        // A rule with an ancestor part beats every rule without one.
        { "div p { color: red; } #main.big.more { color: blue; }", "big more", "main", "0xFFFF0000" },
        { "#main { color: red; } * { color: green; }", "", "main", "0xFFFF0000" },
        { "p { color: red; }", "", "", "<no sheet>" },
    };

    for (const auto& c : cases)
    {
        RootComponent root;
        root.setCSS (c.css);
        juce::Component parent, child;
        parent.getProperties().set ("custom-type", "div");
        child.getProperties().set ("custom-type", "p");
        root.addAndMakeVisible (parent);
        parent.addAndMakeVisible (child);

        // Only the child is styled by these rules; give the parent nothing to match.
        if (juce::String (c.css).contains ("div p"))
            setClassAndId (child, c.classes, c.id);
        else
        {
            child.getProperties().set ("custom-type", "div");
            parent.getProperties().set ("custom-type", "section");
            setClassAndId (child, c.classes, c.id);
        }

        EXPECT_EQ (colourOf (root.css, child), c.colour) << c.css;
    }
}

TEST (CssStyleSheetLookup, MergesStyleRulesAndInlineStyle)
{
    using namespace lookupTests;

    // Lowest first: "style" (the base), the matching rules, "inline-style".
    struct Case { const char* style; const char* inlineStyle; const char* colour; const char* width; };

    const Case cases[] = {
        { "", "", "0xFF0000FF", "" },
        { "color: red; width: 5px;", "", "0xFF0000FF", "5px" },
        { "color: red; width: 5px", "", "0xFF0000FF", "5px" },
        { "", "color: green", "0xFF008000", "" },
        { "color: red; width: 5px;", "color: green; width: 6px;", "0xFF008000", "6px" },
        // A "style" with braces is parsed as it stands; only a universal rule (or one for the
        // element itself) supplies the base.
        { "* { width: 7px; } p { width: 8px; }", "", "0xFF0000FF", "7px" },
        // A "style" or "inline-style" that does not parse adds nothing; the rules still apply.
        { "color red", "color green", "0xFF0000FF", "" },
    };

    for (const auto& c : cases)
    {
        RootComponent root;
        root.setCSS (".x { color: blue; }");
        juce::Component child;
        child.getProperties().set ("class", "x");

        if (*c.style != 0)
            child.getProperties().set ("style", c.style);

        if (*c.inlineStyle != 0)
            child.getProperties().set ("inline-style", c.inlineStyle);

        root.addAndMakeVisible (child);
        const auto sheet = root.css.getForComponent (&child);
        ASSERT_NE (sheet, nullptr) << c.style;
        EXPECT_EQ (sheet->getPropertyValueString ({ "color", {} }), c.colour) << c.style << " / " << c.inlineStyle;
        EXPECT_EQ (sheet->getPropertyValueString ({ "width", {} }), c.width) << c.style << " / " << c.inlineStyle;
    }
}

TEST (CssStyleSheetLookup, InheritsFromTheParentAndTheUniversalSheet)
{
    using namespace lookupTests;

    RootComponent root;
    root.setCSS ("* { color: red; background-color: blue; } .parent { color: green; font-size: 20px; width: 9px; }");
    juce::Component parent, child, lone;
    parent.getProperties().set ("class", "parent");
    root.addAndMakeVisible (parent);
    parent.addAndMakeVisible (child);
    root.addAndMakeVisible (lone);

    const auto childSheet = root.css.getForComponent (&child);
    ASSERT_NE (childSheet, nullptr);
    EXPECT_EQ (childSheet->getPropertyValueString ({ "color", {} }), "0xFF008000");
    EXPECT_EQ (childSheet->getPropertyValueString ({ "font-size", {} }), "20px");
    EXPECT_EQ (childSheet->getPropertyValueString ({ "width", {} }), "");            // not inherited
    EXPECT_EQ (childSheet->getPropertyValueString ({ "background-color", {} }), ""); // nor the universal background

    // Every built sheet knows its component's name, its fonts and the animator.
    lone.setName ("knob");
    root.css.clearCache (&lone);
    const auto loneSheet = root.css.getForComponent (&lone);
    EXPECT_EQ (loneSheet->getPropertyVariable ("name"), "knob");
    EXPECT_EQ (loneSheet->animator, &root.animator);
    EXPECT_EQ (loneSheet->getPropertyValueString ({ "color", {} }), "0xFFFF0000");
}

TEST (CssStyleSheetLookup, ShortCutsAndCaching)
{
    RootComponent root;
    root.setCSS ("#only { color: red; }");
    root.getProperties().set ("id", "other");   // the root matches nothing

    juce::Component child;
    child.getProperties().set ("id", "only");
    root.addAndMakeVisible (child);

    // One matching rule and nothing to merge: the rule's own sheet, uncached.
    EXPECT_EQ (root.css.getForComponent (&child), root.css.list.getFirst());
    EXPECT_TRUE (root.css.componentCache.isEmpty());

    juce::Component nothing;
    root.addAndMakeVisible (nothing);
    EXPECT_EQ (root.css.getForComponent (&nothing), nullptr);
    EXPECT_TRUE (root.css.componentCache.isEmpty());

    // A popup sheet is cached under no component and shared by every caller.
    root.setCSS (".popup-item { color: red; }");
    const auto popup = getPopupStyleSheet (&root, true);
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getPropertyValueString ({ "color", {} }), "0xFFFF0000");
    EXPECT_EQ (getPopupStyleSheet (&root, true), popup);
    EXPECT_EQ (root.css.selectorCache.size(), 1);
    EXPECT_EQ (getPopupStyleSheet (&root, false), nullptr);
}

TEST (CssStyleSheetLookup, TheSheetsOfComponentsThatAreGoneAreLetGo)
{
    // Rows that an interface makes and deletes again, as a list that is filled anew does.
    RootComponent root;
    root.setCSS (".row { color: red; } .row.odd { background-color: blue; }");

    StyleSheet::Ptr firstSheet;

    for (int i = 0; i < 200; ++i)
    {
        juce::Component row;
        setComponentSelectors (&row, { ".row", ".odd" });
        root.addAndMakeVisible (row);

        const auto sheet = root.css.getForComponent (&row);
        ASSERT_NE (sheet, nullptr);
        EXPECT_EQ (sheet->getPropertyValueString ({ "color", {} }), "0xFFFF0000");

        if (firstSheet == nullptr)
            firstSheet = sheet;
    }

    EXPECT_LE (root.css.componentCache.size(), 1) << "the cache keeps entries of deleted components";
    EXPECT_EQ (firstSheet->getReferenceCount(), 1) << "the merged sheet of a deleted component is still held";
}

TEST (CssStyleSheetLookup, ASheetAskedForByAComponentThatIsGoneAnswersNoOtherLookup)
{
    // A component inside a scope with its own popup colours asks for its popup sheet, and is
    // deleted; a popup that belongs to no component then gets the colours of the main list.
    RootComponent root;
    root.setCSS (".popup-item { color: red; }");
    juce::Component scope;
    root.addAndMakeVisible (scope);
    root.css.addCollectionForComponent (&scope, buildCollection (".popup-item { color: blue; }"));

    const Selector popupItem (SelectorType::Class, "popup-item");

    for (int i = 0; i < 50; ++i)
    {
        juce::Component menuOwner;
        scope.addAndMakeVisible (menuOwner);
        const auto own = root.css.getForComponentAndSelector (&menuOwner, popupItem);
        ASSERT_NE (own, nullptr);
        EXPECT_EQ (own->getPropertyValueString ({ "color", {} }), "0xFF0000FF");
    }

    const auto shared = getPopupStyleSheet (&root, true);
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (shared->getPropertyValueString ({ "color", {} }), "0xFFFF0000") << "the sheet of a deleted component's scope";
    EXPECT_LE (root.css.selectorCache.size(), 2) << "the cache keeps entries of deleted components";
}

TEST (CssStyleSheetLookup, ScopedListsApplyToTheirSubtree)
{
    using namespace lookupTests;

    RootComponent root;
    root.setCSS (".x { color: red; }");
    juce::Component scope, inside, outside;
    root.addAndMakeVisible (scope);
    scope.addAndMakeVisible (inside);
    root.addAndMakeVisible (outside);
    inside.getProperties().set ("class", "x");
    outside.getProperties().set ("class", "x");

    root.css.addCollectionForComponent (&scope, buildCollection (".x { color: blue; }"));
    EXPECT_EQ (colourOf (root.css, inside), "0xFF0000FF");
    EXPECT_EQ (colourOf (root.css, outside), "0xFFFF0000");

    // Scoped only: the list of the nearest registered scope and nothing else.
    root.css.clearCache();
    root.css.scopedOnly = true;
    EXPECT_EQ (colourOf (root.css, inside), "0xFF0000FF");
    EXPECT_EQ (colourOf (root.css, outside), "<no sheet>");
}

TEST (CssStyleSheetLookup, ALookupThroughAnInvisibleParentThatLeadsBackEnds)
{
    using namespace lookupTests;

    RootComponent root;
    root.setCSS ("* { color: red; } .page { color: blue; } .inner { width: 3px; }");

    // The wrapper stands for its first child; that child's parent is the wrapper.
    juce::Component wrapper, first, second, grandChild;
    wrapper.getProperties().set ("invisibleParent", true);
    first.getProperties().set ("class", "page");
    grandChild.getProperties().set ("class", "inner");
    root.addAndMakeVisible (wrapper);
    wrapper.addAndMakeVisible (first);
    wrapper.addAndMakeVisible (second);
    first.addAndMakeVisible (grandChild);

    const ScopedTimeLimit limit ("the lookups below an invisible parent");

    EXPECT_EQ (colourOf (root.css, first), "0xFF0000FF");
    EXPECT_EQ (colourOf (root.css, grandChild), "0xFF0000FF");   // inherited from the page
    EXPECT_EQ (colourOf (root.css, wrapper), "0xFF0000FF");
    EXPECT_EQ (colourOf (root.css, second), "0xFF0000FF");       // the wrapper stands for the page

    // Two wrappers in a row lead back too.
    juce::Component outer, innerWrapper, content;
    outer.getProperties().set ("invisibleParent", true);
    innerWrapper.getProperties().set ("invisibleParent", true);
    root.addAndMakeVisible (outer);
    outer.addAndMakeVisible (innerWrapper);
    innerWrapper.addAndMakeVisible (content);
    EXPECT_EQ (colourOf (root.css, content), "0xFFFF0000");
}

TEST (CssStyleSheetLookup, AComponentFindsItsNearestRoot)
{
    RootComponent outer, nested;
    juce::Component child, grandChild;
    outer.addAndMakeVisible (nested);
    nested.addAndMakeVisible (child);
    outer.addAndMakeVisible (grandChild);

    EXPECT_EQ (CSSRootComponent::find (&outer), &outer);
    EXPECT_EQ (CSSRootComponent::find (&nested), &nested);
    EXPECT_EQ (CSSRootComponent::find (&child), &nested);
    EXPECT_EQ (CSSRootComponent::find (&grandChild), &outer);

    juce::Component alone;
    EXPECT_EQ (CSSRootComponent::find (&alone), nullptr);
    EXPECT_EQ (CSSRootComponent::find (nullptr), nullptr);

    // The nested root's collection styles its child; the outer one's does not reach it.
    outer.setCSS ("div { color: red; }");
    nested.setCSS ("div { color: blue; } * { width: 1px; }");
    const auto sheet = CSSRootComponent::find (&child)->css.getForComponent (&child);
    ASSERT_NE (sheet, nullptr);
    EXPECT_EQ (sheet->getPropertyValueString ({ "color", {} }), "0xFF0000FF");
}

} // namespace kobu::simple_css::test
