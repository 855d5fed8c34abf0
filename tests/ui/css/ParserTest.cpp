// The CSS parser: rules, selector chains, declarations, syntax errors with their location, and
// warnings about unknown names.

#include "ui/css/Parser.h"

#include <gtest/gtest.h>

namespace kobu::simple_css::test
{

namespace parserTests
{
    /** The rules in a short text form: chains separated by "," (items by "|", a divider is
        "_", pseudo-classes as ":mask", a pseudo-element as "::index"), then the declarations
        in braces, "name=value,value;".
    */
    juce::String describe (const std::vector<Parser::ParsedRule>& rules)
    {
        juce::StringArray ruleTexts;

        for (const auto& rule : rules)
        {
            juce::StringArray chains;

            for (const auto& chain : rule.selectors)
            {
                juce::StringArray items;

                for (const auto& item : chain)
                {
                    // White space after an item becomes a divider, even right before the brace:
                    // "div{" gives "div", but "p {" gives "p|_". After an item with a pseudo-class
                    // or pseudo-element there is none, so "div:hover .a {" gives "div:8|.a|_".
                    auto text = item.selector.type == SelectorType::ParentDivider ? juce::String ("_") : item.selector.toString();

                    // The flags of several pseudo-classes are combined in one number: ":hover"
                    // alone gives 8, and ":hover:active" gives 24, which is 8 + 16.
                    if (item.state.stateFlag != 0)
                        text << ":" << item.state.stateFlag;

                    if (item.state.element != PseudoElementType::None)
                        text << "::" << (int) item.state.element;

                    items.add (text);
                }

                chains.add (items.joinIntoString ("|"));
            }

            juce::String declarations;

            for (const auto& p : rule.properties)
            {
                juce::StringArray values;

                // The angle brackets show where a value starts and ends: 10px 20px are two values,
                // 'a b' is a single one with a space in it, and an empty value still shows up as
                // "<>".
                for (const auto& v : p.values)
                    values.add ("<" + v + ">");

                declarations << p.name << "=" << values.joinIntoString (",") << ";";
            }

            ruleTexts.add (chains.joinIntoString (",") + "{" + declarations + "}");
        }

        return ruleTexts.joinIntoString (" ");
    }
} // namespace parserTests

TEST (CssParser, ParsesRules)
{
    struct Case { const char* code; const char* rules; };

    // Several cases pin how values are cut. A comma stays with the value before it ("Arial,"), a
    // function with its arguments is one value, and a line break or comment inside a value
    // vanishes without splitting it, so 10, line break, px is "10px". Quotes are dropped from a
    // plain string but kept inside url(). An @import stores its file name as a property called
    // src.
    const Case cases[] = {
        { "", "" },
        { "  \n\t/* only a comment */ /* and another */ ", "" },
        { "div{color:red;}", "div{color=<red>;}" },
        { "div .a, #b:hover { x: 1px; }", "div|_|.a,#b:8{x=<1px>;}" },
        { "div:hover .a { x: 1px; }", "div:8|.a|_{x=<1px>;}" },
        { "button::before { x: 1px; }", "button::1{x=<1px>;}" },
        { "button:hover:active::after2 { x: 1px; }", "button:24::4{x=<1px>;}" },
        { "::selection { x: 1px; }", ".::selection|_{x=<1px>;}" },
        { "* { x: 1px; } element(abc) { y: 2; }", "*|_{x=<1px>;} element(abc)|_{y=<2>;}" },
        { "p { margin: 10px 20px; }", "p|_{margin=<10px>,<20px>;}" },
        { "p { font-family: Arial, sans-serif; }", "p|_{font-family=<Arial,>,<sans-serif>;}" },
        { "p { color: rgba(0, 0, 0, 0.5); }", "p|_{color=<rgba(0, 0, 0, 0.5)>;}" },
        { "p { content: ''; }", "p|_{content=<>;}" },
        { "p { content: 'a b'; }", "p|_{content=<a b>;}" },
        { "p { width: 10\npx; }", "p|_{width=<10px>;}" },
        { "p { color: red\t; width: 10px\n  ; }", "p|_{color=<red>;width=<10px>;}" },
        { "p { color: red/* the brand */; }", "p|_{color=<red>;}" },
        { "p { color: red !important; }", "p|_{color=<red>,<!important>;}" },
        { "p { a: 1px; b: 2px; }", "p|_{a=<1px>;b=<2px>;}" },
        { "@import 'theme.css';", "@import{src=<theme.css>;}" },
        { "@font-face { font-family: X; src: url('x.ttf'); }", "@font-face{font-family=<X>;src=<url('x.ttf')>;}" },
        { "p { empty-block: 1; } q {}", "p|_{empty-block=<1>;} q|_{}" },
    };

    for (const auto& c : cases)
    {
        Parser parser (c.code);
        const auto result = parser.parse();
        EXPECT_TRUE (result.wasOk()) << c.code << ": " << result.getErrorMessage();
        EXPECT_EQ (parserTests::describe (parser.getRules()), juce::String (c.rules)) << c.code;
    }
}

TEST (CssParser, ReportsTheFirstSyntaxError)
{
    struct Case { const char* code; const char* message; };

    const Case cases[] = {
        { ":root { color: red; }", "Line 1, column 2: Expected token: :" },
        { "div { color: red }", "Line 1, column 19: Expected ;" },
        { "div { color: red;", "Line 1, column 18: Expected token: }" },
        { "div { color: ; }", "Line 1, column 14: Expected token: value" },
        { "div { color red; }", "Line 1, column 13: Expected token: :" },
        { "div\n  color: red;", "Line 2, column 13: Expected token: css keyword" },
        { "div", "Line 1, column 4: Expected token: {" },
        { "div { $x: red; }", "Line 1, column 7: Expected token: }" },
        { ". { }", "Line 1, column 3: Expected token: css keyword" },
        { "element abc { }", "Line 1, column 9: Expected token: (" },
        { "element(abc { }", "Line 1, column 13: Expected token: )" },
        { "@import 'x'", "Line 1, column 12: Expected token: ;" },
        { "{ color: red }", "Line 1, column 1: Expected token: EOF" },
        // Columns count code points, not bytes.
        { "/* \xc3\xa4 */ div { color red; }", "Line 1, column 21: Expected token: :" },
    };

    for (const auto& c : cases)
    {
        // The const char* constructor of juce::String expects plain ASCII, so the case with the
        // two-byte letter has to be decoded explicitly. That letter counts as one column: the r of
        // red is at 21, where counting bytes would give 22.
        Parser parser (juce::String::fromUTF8 (c.code));
        const auto result = parser.parse();
        EXPECT_TRUE (result.failed()) << c.code;
        EXPECT_EQ (result.getErrorMessage(), juce::String (c.message)) << c.code;
    }
}

TEST (CssParser, KeepsTheRulesBeforeAFailure)
{
    Parser parser ("a { x: 1; }\nb { y: 2; }\nc { z: 3 }\nd { w: 4; }");
    EXPECT_TRUE (parser.parse().failed());
    // The rule that fails is left out as a whole, not kept half read, and parsing does not resume
    // after it: c lacks its semicolon, so neither c nor the well-formed d is in the list.
    EXPECT_EQ (parserTests::describe (parser.getRules()), "a|_{x=<1>;} b|_{y=<2>;}");
}

TEST (CssParser, WarnsAboutUnknownNamesAndKeepsThem)
{
    struct Case { const char* code; const char* warnings; const char* rules; };

    // A warning does not fail the parse, and the unknown name stays in the rule. An unknown
    // pseudo-class still sets a flag (512 for "empty"), and before2 gets its own element number,
    // 3, although the message calls it a pseudo-class. The column is that of the name itself,
    // after the colons: 4 for "p::before2".
    const Case cases[] = {
        { "div { color: red;\ncolr: blue; }", "Line 2, column 1: unsupported property: colr", "div|_{color=<red>;colr=<blue>;}" },
        { "div {colr: blue; }", "Line 1, column 6: unsupported property: colr", "div|_{colr=<blue>;}" },
        { "blink { color: red; }", "Line 1, column 1: unsupported type: blink", "blink|_{color=<red>;}" },
        { "p:empty { }", "Line 1, column 3: unsupported pseudo-class: empty", "p:512{}" },
        { "p::before2 { }", "Line 1, column 4: unsupported pseudo-class: before2", "p::3{}" },
        { "p:hover::after { width: 1px; }", "", "p:8::2{width=<1px>;}" },
    };

    for (const auto& c : cases)
    {
        Parser parser (c.code);
        EXPECT_TRUE (parser.parse().wasOk()) << c.code;
        EXPECT_EQ (parser.getWarnings().joinIntoString ("\n"), juce::String (c.warnings)) << c.code;
        EXPECT_EQ (parserTests::describe (parser.getRules()), juce::String (c.rules)) << c.code;
    }
}

TEST (CssParser, AParserOfATextParsedBeforeEndsAsTheFirstDid)
{
    // Parsers of a text that another parser read take its outcome: the rules, warnings and
    // result, and the position where the first parser stopped.
    const juce::String longText = juce::String::repeatedString ("div { width: 1px; }\n", 1000) + "p { color red; }";

    // The texts cover a success, warnings, a failure after some good rules, a failure after
    // multi-byte characters, the empty text and a long one. The long one fails only in its last
    // line, 1001, so its stop position and its 1000 rules must come back as well.
    const juce::String cases[] = {
        "div { color: red; } #id.cls:hover::before { width: 1px; }",
        "div { color: red;\ncolr: blue; }\nblink { }",
        "a { x: 1; }\nb { y: 2; }\nc { z: 3 }\nd { w: 4; }",
        juce::String::fromUTF8 ("/* \xc3\xa4\xc3\xa4 */ div { content: '\xe2\x82\xac'; color red; }"),
        "",
        longText,
    };

    // Everything a caller can read from a parser goes into one string, so a single comparison
    // covers it. The location is read after parse(), when it is the place where parsing stopped.
    auto outcomeOf = [] (const juce::String& code)
    {
        Parser parser (code);
        const auto result = parser.parse();
        return (result.wasOk() ? juce::String ("ok") : result.getErrorMessage()) + "\n" + parser.getLocation() + "\n"
               + parser.getWarnings().joinIntoString ("\n") + "\n" + parserTests::describe (parser.getRules());
    };

    for (const auto& code : cases)
    {
        const auto first = outcomeOf (code);
        // A second parser on the same text directly after the first must not differ in any part.
        EXPECT_EQ (outcomeOf (code), first) << code.substring (0, 100);

        // Many other texts in between.
        for (int i = 0; i < 300; ++i)
            outcomeOf ("p { width: " + juce::String (i) + "px; }");

        // The same must hold after 300 other texts, whether the outcome was kept that long or had
        // to be worked out again.
        EXPECT_EQ (outcomeOf (code), first) << code.substring (0, 100);
    }
}

} // namespace kobu::simple_css::test
