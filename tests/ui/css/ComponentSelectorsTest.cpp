// The CSS identity of a component in its property set, and its writers' refresh of the
// nearest root.

#include "CssTestHelpers.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu::simple_css::test
{

namespace componentSelectorTests
{
    // Checks that selectors written to a component's properties come back as its CSS identity, and
    // that a write makes the root build a new sheet for it. The writers turn selector texts into
    // the "class" array and the "id" text; getSelectorsFromComponent reads both back, after a type
    // that comes from the widget's class or its "custom-type" property. The last test compares the
    // sheets a root returns before and after each write: the same pointer means the cached sheet
    // was used, another one means it was dropped.
    juce::String texts (const juce::Array<Selector>& selectors)
    {
        juce::StringArray t;

        for (const auto& s : selectors)
            t.add (s.toString());

        return t.joinIntoString (" ");
    }

    // The "text " prefix keeps a plain string property apart from an array, so a class left as
    // text can't pass for a list. The array is written as JSON on one line to match the expected
    // literals.
    juce::String classProperty (juce::Component& c)
    {
        const auto v = c.getProperties()["class"];
        return v.isArray() ? juce::JSON::toString (v, true) : "text " + v.toString();
    }
} // namespace componentSelectorTests

TEST (CssComponentSelectors, SetsClassesAndId)
{
    using namespace componentSelectorTests;

    struct Case { juce::StringArray texts; const char* classes; const char* id; };

    // Texts are trimmed, blank ones and type names such as "button" are skipped, and a class given
    // twice is kept once, at its first place. The last id wins ("#y" over "#x"), and without one
    // the earlier id stays. Texts without a class still leave an empty array.
    const Case cases[] = {
        { { " .a", ".a", "#main", "button", " " }, "[\"a\"]", "main" },
        { { "#x", "#y" }, "[]", "y" },
        { { "button", "div" }, "[]", "old" },
        { { ".b", ".a", ".b" }, "[\"b\", \"a\"]", "old" },
    };

    for (const auto& c : cases)
    {
        juce::Component component;
        component.getProperties().set ("id", "old");
        setComponentSelectors (&component, c.texts);
        EXPECT_EQ (classProperty (component), c.classes) << c.texts.joinIntoString ("|");
        EXPECT_EQ (component.getProperties()["id"].toString(), c.id) << c.texts.joinIntoString ("|");
    }
}

TEST (CssComponentSelectors, AppendsClassesOnlyToAnArray)
{
    using namespace componentSelectorTests;

    juce::Component c;
    // A "class" property that is text is replaced even when appending is asked for: "big" is gone
    // and only "new" remains. From then on the property is an array, so "more" is added behind it.
    c.getProperties().set ("class", "big");
    setComponentClasses (&c, { Selector (SelectorType::Class, "new") }, true);
    EXPECT_EQ (classProperty (c), "[\"new\"]");

    setComponentClasses (&c, { Selector (SelectorType::Class, "more") }, true);
    EXPECT_EQ (classProperty (c), "[\"new\", \"more\"]");
}

TEST (CssComponentSelectors, ReadsClassesIdAndType)
{
    using namespace componentSelectorTests;

    struct Case { juce::var classValue; juce::var idValue; const char* selectors; };

    // A class given as text is one selector, blanks included: ".a b" stays a single class. Array
    // entries may have the dot or lack it, and empty ones are skipped. An empty text still gives a
    // bare ".", while a number gives no class. The order is type, classes, id.
    const Case cases[] = {
        { ".a b", {}, "div .a b" },
        { juce::Array<juce::var> { ".x", "", "y" }, "#main", "div .x .y #main" },
        { {}, "main", "div #main" },
        { 5, {}, "div" },
        { "", {}, "div ." },
    };

    for (const auto& c : cases)
    {
        juce::Component component;

        // A void value stands for a property that is not set at all, which differs from setting it
        // to an empty text.
        if (! c.classValue.isVoid())
            component.getProperties().set ("class", c.classValue);

        if (! c.idValue.isVoid())
            component.getProperties().set ("id", c.idValue);

        EXPECT_EQ (texts (getSelectorsFromComponent (&component)), c.selectors);
    }

    juce::TextButton button;
    juce::ComboBox box;
    juce::Label label;
    juce::TextEditor editor;
    juce::ScrollBar bar (true);
    // The progress bar keeps a reference to this variable, so it is declared first and outlives
    // the bar.
    double progress = 0.0;
    juce::ProgressBar progressBar (progress);

    EXPECT_EQ (texts (getSelectorsFromComponent (&button)), "button");
    EXPECT_EQ (texts (getSelectorsFromComponent (&box)), "select");
    EXPECT_EQ (texts (getSelectorsFromComponent (&label)), "label");
    EXPECT_EQ (texts (getSelectorsFromComponent (&editor)), "input");
    EXPECT_EQ (texts (getSelectorsFromComponent (&bar)), "scrollbar");
    EXPECT_EQ (texts (getSelectorsFromComponent (&progressBar)), "progress");

    // A custom type replaces the widget's type: a class selector here.
    setCustomTypeProperty (&button, Selector (SelectorType::Class, "knob"));
    EXPECT_EQ (button.getProperties()["custom-type"].toString(), ".knob");
    EXPECT_EQ (texts (getSelectorsFromComponent (&button)), ".knob");
}

TEST (CssComponentSelectors, WritersDropTheCachedSheetOfTheNearestRoot)
{
    RootComponent root;
    root.setCSS ("div { color: red; } .big { color: blue; } * { width: 1px; }");

    juce::Component child;
    // The writers look for the root among the parents, so the child has to be attached before any
    // of them is called.
    root.addAndMakeVisible (child);

    auto first = root.css.getForComponent (&child);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (root.css.getForComponent (&child), first);

    setComponentSelectors (&child, { ".big" });
    const auto second = root.css.getForComponent (&child);
    EXPECT_NE (second, first);
    // The class rule beats the type rule, so the new sheet says blue, here as the ARGB text
    // 0xFF0000FF. This shows that the sheet was built from the new class and not merely allocated
    // again.
    EXPECT_EQ (second->getPropertyValueString ({ "color", {} }), "0xFF0000FF");

    setInlineStyle (&child, "color: green;");
    const auto third = root.css.getForComponent (&child);
    EXPECT_NE (third, second);

    // The first inline style stays.
    setInlineStyle (&child, "color: yellow;");
    // Since the second call changes nothing, the cached sheet stays valid and the same pointer
    // comes back.
    EXPECT_EQ (root.css.getForComponent (&child), third);
    EXPECT_EQ (child.getProperties()["style"].toString(), "color: green;");

    // A writer called on the root itself refreshes its own collection.
    const auto rootSheet = root.css.getForComponent (&root);
    setComponentSelectors (&root, { ".big" });
    EXPECT_NE (root.css.getForComponent (&root), rootSheet);

    // Outside every root nothing is refreshed (and nothing fails).
    juce::Component outside;
    setComponentSelectors (&outside, { ".a" });
    EXPECT_EQ (outside.getProperties()["class"].getArray()->size(), 1);
}

} // namespace kobu::simple_css::test
