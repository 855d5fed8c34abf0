// The "style" and "inline-style" texts that a collection parses once per text: a lookup must
// give what parsing the texts for the component's own element gives, a changed text must be
// read again, and what one component's sheet does must not reach another with the same texts.

#include "CssTestHelpers.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu::simple_css::test
{

namespace styleTextCacheTests
{
    /** Every property value of a sheet with its mask, importance, group and transition, and
        its variables: what two sheets must share to style a component alike.
    */
    juce::String dumpSheet (const StyleSheet& sheet)
    {
        juce::StringArray lines;

        for (int t = 0; t < numPseudoElementTypes; ++t)
        {
            for (const auto& p : sheet.properties[(size_t) t])
            {
                for (const auto& [mask, v] : p.values)
                    lines.add (juce::String (t) + " " + p.name + " " + juce::String (mask) + " = " + v.valueAsString
                               + " type " + juce::String (v.type) + " importance " + juce::String ((int) v.importance)
                               + " transition " + (v.transition.active ? "on " : "off ") + juce::String (v.transition.duration)
                               + " " + juce::String (v.transition.delay) + " " + v.transition.timingFunctionText);
            }
        }

        if (sheet.varProperties != nullptr)
        {
            juce::StringArray variables;

            for (const auto& nv : sheet.varProperties->getProperties())
                variables.add ("--" + nv.name.toString() + ": " + nv.value.toString());

            variables.sort (false);
            lines.addArray (variables);
        }

        return lines.joinIntoString ("\n");
    }

    juce::String withSemicolon (const juce::String& s)
    {
        return s.endsWithChar (';') ? s : s + ";";
    }

    /** The sheet of a component under a root without rules, made as a lookup made it before
        texts were kept: both texts parsed for the component's own element, the inline
        declarations merged over the "style" sheet, and the component's name.
    */
    juce::String dumpParsedForElement (juce::Component& c, const juce::String& style, const juce::String& inlineStyle)
    {
        const Selector element (SelectorType::Element, juce::String::toHexString ((juce::pointer_sized_int) &c));
        StyleSheet::Ptr expected;

        if (style.isNotEmpty())
        {
            Parser parser (style.containsChar ('{') ? style : element.toString() + "{ " + withSemicolon (style) + " }");

            if (parser.parse().wasOk())
                expected = parser.createStyleSheets().getSheetForSelector (element);
        }

        if (expected == nullptr)
        {
            ComplexSelector::List selectors;
            selectors.add (new ComplexSelector (element, {}));
            expected = new StyleSheet (selectors);
        }

        if (inlineStyle.isNotEmpty())
        {
            Parser parser (element.toString() + "{" + withSemicolon (inlineStyle) + "}");
            parser.parse();
            auto inlineSheets = parser.createStyleSheets();
            expected->copyPropertiesFrom (inlineSheets.getForComponentAndSelector (nullptr, element), true, {});
        }

        expected->setPropertyVariable ("name", c.getName());
        return dumpSheet (*expected);
    }

    void setTexts (juce::Component& c, const juce::String& style, const juce::String& inlineStyle)
    {
        c.getProperties().set (ComponentPropertyIds::style, style);
        c.getProperties().set (ComponentPropertyIds::inlineStyle, inlineStyle);
        refreshComponentStyle (&c);
    }

    juce::String lookUpValue (CSSRootComponent& root, juce::Component& c, const char* property)
    {
        const auto sheet = root.css.getForComponent (&c);
        return sheet != nullptr ? sheet->getPropertyValueString ({ property, {} }) : juce::String ("<no sheet>");
    }
} // namespace styleTextCacheTests

TEST (CssStyleTextCache, ComponentsWithTheSameTextsGetWhatTheParserGivesForEach)
{
    using namespace styleTextCacheTests;

    struct Case { const char* style; const char* inlineStyle; };

    const Case cases[] = {
        { "display: flex; flex-direction: column; gap: 10px; padding: 4px 8px;", "" },
        { "", "color: white; padding: 10px; text-align: left" },
        { "color: red !important; width: 5px", "color: green; width: 6px;" },
        { "transition: color 200ms ease-in; color: #123456; --gap: 4px;",
          "margin: 1px 2px 3px; box-shadow: 0px 2px 4px rgba(0, 0, 0, 0.5); --gap: 6px" },
        { "border-radius: 3px 4px; background: linear-gradient(red, blue); font-size: 12px", "all: default" },
        { "content: 'a;b'; font-family: monospace", "opacity: 50%; transform: rotate(10deg)" },
        { "/* a comment */ height: 24px", "min-height: 20px; /* an open comment" },
        // A whole style sheet as the "style": a universal rule or one for the element itself.
        { "* { width: 7px; } p { width: 8px; }", "height: 1px" },
        // Texts that close the rule themselves, and texts that do not parse.
        { "color: red; } width: 3px", "color: green } p { color: blue" },
        { "color red", "color green" },
        { "width: 5px; color: 'unclosed", "height: calc(100% - 4px" },
    };

    for (const auto& c : cases)
    {
        // Two roots, two components in each: the first lookup of a text in a root parses it,
        // the second one finds it parsed.
        RootComponent first, second;
        juce::Component a, b, x, y;
        int n = 0;

        for (auto* pair : { &a, &b, &x, &y })
        {
            pair->setName ("c" + juce::String (n++));
            setTexts (*pair, c.style, c.inlineStyle);
            (n <= 2 ? first : second).addAndMakeVisible (pair);
        }

        // The second pass reads the sheets that the first one built: each must still be its
        // component's own, untouched by the lookups of the others.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (auto* component : { &a, &b, &x, &y })
            {
                auto& root = component == &a || component == &b ? first : second;
                const auto sheet = root.css.getForComponent (component);
                ASSERT_NE (sheet, nullptr) << c.style << " / " << c.inlineStyle;
                EXPECT_EQ (dumpSheet (*sheet), dumpParsedForElement (*component, c.style, c.inlineStyle))
                    << c.style << " / " << c.inlineStyle << " / " << component->getName() << " / pass " << pass;
            }
        }

        // The same style, and sheets of their own.
        EXPECT_NE (first.css.getForComponent (&a), first.css.getForComponent (&b));
    }
}

TEST (CssStyleTextCache, AChangedTextIsReadAgainAndSheetsStayApart)
{
    using namespace styleTextCacheTests;

    RootComponent root;
    root.setCSS (".x { color: blue; }");
    juce::Component a, b;

    for (auto* c : { &a, &b })
    {
        c->getProperties().set ("class", "x");
        setTexts (*c, "width: 5px; height: 2px; --gap: 3px", "color: green");
        root.addAndMakeVisible (c);
    }

    ASSERT_EQ (lookUpValue (root, a, "width"), "5px");
    ASSERT_EQ (lookUpValue (root, b, "width"), "5px");

    // Each text of one component changed, then back: the other keeps its own.
    struct Step { const char* style; const char* inlineStyle; const char* width; const char* height; const char* colour; };

    const Step steps[] = {
        { "width: 9px; height: 2px", "color: green", "9px", "2px", "0xFF008000" },
        { "width: 9px; height: 2px", "color: red; height: 3px", "9px", "3px", "0xFFFF0000" },
        { "width: 9px; height: 2px", "", "9px", "2px", "0xFF0000FF" },
        { "", "", "", "", "0xFF0000FF" },
        { "width: 5px; height: 2px; --gap: 3px", "color: green", "5px", "2px", "0xFF008000" },
    };

    for (const auto& s : steps)
    {
        setTexts (a, s.style, s.inlineStyle);
        EXPECT_EQ (lookUpValue (root, a, "width"), s.width) << s.style << " / " << s.inlineStyle;
        EXPECT_EQ (lookUpValue (root, a, "height"), s.height) << s.style << " / " << s.inlineStyle;
        EXPECT_EQ (lookUpValue (root, a, "color"), s.colour) << s.style << " / " << s.inlineStyle;

        root.css.clearCache (&b);
        EXPECT_EQ (lookUpValue (root, b, "width"), "5px") << s.style;
        EXPECT_EQ (lookUpValue (root, b, "color"), "0xFF008000") << s.style;
    }

    // What is done to one component's sheet does not reach the next sheet of the same texts.
    const auto sheetOfA = root.css.getForComponent (&a);
    sheetOfA->copyPropertiesFrom (buildFirstSheet ("p { width: 1px; color: black; }"), true, {});
    sheetOfA->setPropertyVariable ("extra", "1");
    sheetOfA->setPropertyVariable ("gap", "9px");
    root.css.clearCache (&b);
    EXPECT_EQ (lookUpValue (root, b, "width"), "5px");
    EXPECT_EQ (lookUpValue (root, b, "color"), "0xFF008000");
    EXPECT_EQ (root.css.getForComponent (&b)->getPropertyVariable ("extra"), "");
    EXPECT_EQ (root.css.getForComponent (&b)->getPropertyVariable ("gap"), "3px");

    // New rules for the root: the rules over the "style" text, the inline text over the rules.
    root.setCSS (".x { color: yellow; width: 4px; }");
    EXPECT_EQ (lookUpValue (root, b, "width"), "4px");
    EXPECT_EQ (lookUpValue (root, b, "height"), "2px");
    EXPECT_EQ (lookUpValue (root, b, "color"), "0xFF008000");
    setTexts (b, "height: 7px", "");
    EXPECT_EQ (lookUpValue (root, b, "width"), "4px");
    EXPECT_EQ (lookUpValue (root, b, "height"), "7px");
    EXPECT_EQ (lookUpValue (root, b, "color"), "0xFFFFFF00");
}

TEST (CssStyleTextCache, ManyDistinctTextsKeepALimitedNumberAndStayRight)
{
    using namespace styleTextCacheTests;

    RootComponent root;
    juce::Component c;
    root.addAndMakeVisible (c);

    const auto numTexts = 2 * StyleTextCache::maxTexts + 10;

    for (int i = 0; i < numTexts; ++i)
    {
        setTexts (c, "width: " + juce::String (i) + "px", "height: " + juce::String (i % 37) + "px");
        EXPECT_EQ (lookUpValue (root, c, "width"), juce::String (i) + "px");
        EXPECT_EQ (lookUpValue (root, c, "height"), juce::String (i % 37) + "px");
        EXPECT_LE (root.css.styleTexts.getNumTexts(), 2 * StyleTextCache::maxTexts);
    }
}

} // namespace kobu::simple_css::test
