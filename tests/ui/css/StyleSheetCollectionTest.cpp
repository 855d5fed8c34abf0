// The collection record: clearing its caches, visiting its sheets, handing out the animator and
// variables.

#include "CssTestHelpers.h"

namespace kobu::simple_css::test
{

TEST (CssStyleSheetCollection, ClearsTheEntryOfWhatAnInvisibleParentStandsFor)
{
    RootComponent root;
    // The universal rule gives the lookups something to merge. A component that matches a single
    // rule and has nothing to merge gets that rule's own sheet, which is not cached, so the counts
    // below would not hold without it.
    root.setCSS ("div { color: red; } * { width: 1px; }");

    juce::Component wrapper, child, other;
    wrapper.getProperties().set ("invisibleParent", true);
    wrapper.addAndMakeVisible (child);
    root.addAndMakeVisible (wrapper);
    root.addAndMakeVisible (other);

    // A component marked invisibleParent resolves to its first child, any unmarked component to
    // itself, and null stays null.
    EXPECT_EQ (StyleSheet::Collection::resolveInvisibleParent (&wrapper), &child);
    EXPECT_EQ (StyleSheet::Collection::resolveInvisibleParent (&other), &other);
    EXPECT_EQ (StyleSheet::Collection::resolveInvisibleParent (nullptr), nullptr);

    const auto childSheet = root.css.getForComponent (&child);
    const auto otherSheet = root.css.getForComponent (&other);
    // The wrapper gets the child's very sheet and adds no cache entry of its own. The root has one
    // although nobody asked for it.
    EXPECT_EQ (root.css.getForComponent (&wrapper), childSheet);
    EXPECT_EQ (root.css.componentCache.size(), 3);   // the root's, the child's and the other's

    // Clearing goes through the same resolution: the wrapper has no entry, so the child's is
    // dropped and 3 entries become 2.
    root.css.clearCache (&wrapper);
    EXPECT_EQ (root.css.componentCache.size(), 2);
    EXPECT_EQ (root.css.getForComponent (&other), otherSheet);
    // childSheet still holds a reference, so the rebuilt sheet cannot land at the old address and
    // the pointers must differ.
    EXPECT_NE (root.css.getForComponent (&child), childSheet);

    // Puts an entry into the selector cache first, as the check that clearing empties it would
    // otherwise prove nothing.
    root.css.getForComponentAndSelector (nullptr, Selector (SelectorType::Type, "div"));
    root.css.clearCache();
    EXPECT_TRUE (root.css.componentCache.isEmpty());
    EXPECT_TRUE (root.css.selectorCache.isEmpty());

    // An invisible parent without children stands for nothing.
    juce::Component empty;
    empty.getProperties().set ("invisibleParent", true);
    root.addAndMakeVisible (empty);
    EXPECT_EQ (root.css.getForComponent (&empty), nullptr);
}

TEST (CssStyleSheetCollection, VisitsListCachesAndSelectorCache)
{
    RootComponent root;
    root.setCSS ("div { color: red; } p { color: blue; } * { width: 1px; }");

    // Held by pointer so that the component can be deleted halfway through while the root and its
    // caches live on.
    auto child = std::make_unique<juce::Component>();
    root.addAndMakeVisible (*child);
    // This reference keeps the sheet alive after its component is gone, so its address stays valid
    // for the comparison in the second visit.
    const auto cached = root.css.getForComponent (child.get());
    root.css.getForComponentAndSelector (child.get(), Selector (SelectorType::Type, "p"));

    juce::Array<StyleSheet*> visited;
    root.css.forEach ([&visited] (StyleSheet::Ptr s) { visited.add (s.get()); });
    EXPECT_TRUE (visited.contains (cached.get()));
    const auto all = visited.size();

    // A deleted component's cached sheet is skipped; the selector cache entries made for it
    // are still visited.
    child.reset();
    visited.clear();
    root.css.forEach ([&visited] (StyleSheet::Ptr s) { visited.add (s.get()); });
    EXPECT_FALSE (visited.contains (cached.get()));
    EXPECT_EQ (visited.size(), all - 1);
}

// One sheet is taken from each place the collection keeps them: the component cache, the selector
// cache and the rule list. A value set on the collection must reach sheets that were built before
// the call.
TEST (CssStyleSheetCollection, HandsTheAnimatorAndVariablesToEverySheetItReaches)
{
    RootComponent root;
    root.setCSS ("div { color: red; } * { width: 1px; }");
    juce::Component child;
    root.addAndMakeVisible (child);

    const auto componentSheet = root.css.getForComponent (&child);
    const auto selectorSheet = root.css.getForComponentAndSelector (nullptr, Selector (SelectorType::Type, "div"));
    EXPECT_EQ (componentSheet->animator, &root.animator);

    Animator other;
    root.css.setAnimator (&other);
    EXPECT_EQ (root.css.animator, &other);
    EXPECT_EQ (componentSheet->animator, &other);
    EXPECT_EQ (selectorSheet->animator, &other);
    EXPECT_EQ (root.css.list.getFirst()->animator, &other);
    // The local animator is destroyed before the root, so the sheets get the root's animator back
    // while both still exist.
    root.css.setAnimator (&root.animator);

    // The number is stored as text: 7 is read back as "7".
    root.css.setPropertyVariable ("accent", 7);
    EXPECT_EQ (componentSheet->getPropertyVariable ("accent"), "7");
    EXPECT_EQ (selectorSheet->getPropertyVariable ("accent"), "7");
    EXPECT_EQ (root.css.list.getFirst()->getPropertyVariable ("accent"), "7");
}

TEST (CssStyleSheetCollection, RunsAtRulesThroughADataProvider)
{
    struct Provider : public StyleSheet::Collection::DataProvider
    {
        juce::Font loadFont (const juce::String& name, const juce::String& url) override
        {
            // Requests are logged in the order they arrive, so one joined string checks their
            // order, names and addresses together.
            requests.add ("font " + name + " " + url);
            return juce::Font (name, 12.0f, 0);
        }

        juce::String importStyleSheet (const juce::String& url) override
        {
            requests.add ("import " + url);
            // The broken text lacks the semicolon after its value, which makes its first and only
            // rule fail to parse.
            return url == "broken.css" ? "p { color: red }" : "p { color: red; } .imported { width: 1px; }";
        }

        juce::Image loadImage (const juce::String&) override { return {}; }

        juce::StringArray requests;
    };

    auto collection = buildCollection ("@font-face { font-family: Mine; src: url('mine.ttf'); }\n"
                                       "@import 'theme.css';\n"
                                       "div { color: blue; }\n"
                                       "@import url(broken.css);");
    Provider provider;
    const auto result = collection.performAtRules (&provider);

    // Quoted and unquoted forms, with or without url(), all arrive as the bare file name.
    EXPECT_EQ (provider.requests.joinIntoString ("|"), "font Mine mine.ttf|import theme.css|import broken.css");
    EXPECT_EQ (result.getErrorMessage(), "Error at importing broken.css: Line 1, column 17: Expected ;");
    // Stops the test here if the font is missing, because the next line reads element 0.
    ASSERT_EQ (collection.customFonts.size(), 1);
    EXPECT_EQ (collection.customFonts[0].first, "Mine");

    // The imported sheets take the import rule's place; a text with an error gives the rules
    // read before it (here none: the error is in the first rule).
    juce::StringArray order;

    for (auto* sheet : collection.list)
        order.add (firstSelectorOf (sheet));

    // The font rule stays in the list, theme.css contributes p and .imported ahead of div, and the
    // failed import leaves nothing behind it.
    EXPECT_EQ (order.joinIntoString (" "), "@font-face p .imported div");
}

} // namespace kobu::simple_css::test
