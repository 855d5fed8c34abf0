// The builder: which rules share a sheet, how shorthands expand, how values are stored, and
// where transitions go.

#include "CssTestHelpers.h"

namespace kobu::simple_css::test
{

namespace builderTests
{
    /** The stored values of one pseudo-element list, "name[mask]=value" in list order. */
    juce::String dump (const StyleSheet& sheet, PseudoElementType element = PseudoElementType::None)
    {
        // Entries keep the order in which the sheet stores them, so the expected texts below fix
        // that order too. A mask of 0 is left out and a trailing "!" marks an important value, as
        // in "color=0xFFFF0000!".
        juce::StringArray entries;

        for (const auto& p : sheet.properties[(size_t) element])
            for (const auto& [mask, value] : p.values)
                entries.add (p.name + (mask != 0 ? "[" + juce::String (mask) + "]" : juce::String()) + "="
                             + value.valueAsString + (value.importance != 0 ? "!" : ""));

        return entries.joinIntoString (" ");
    }
} // namespace builderTests

// Each row builds one small sheet and compares everything stored for the element itself, so an
// unwanted extra entry fails as surely as a missing one. Values are normalised while building:
// colours become 0xAARRGGBB, shorthands become their single properties, and "inherit", "initial"
// and "unset" all become "default".
TEST (CssStyleSheetBuilder, StoresDeclarations)
{
    // An empty expected text means that the declaration leaves nothing behind. This happens to a
    // margin of five values, a radius of three, a width of two, and a transition-duration on its
    // own.
    struct Case { const char* code; const char* stored; };

    // A later value replaces an earlier one, except that an important value yields only to another
    // important one, even when the later value comes from a second rule. Transform works
    // differently: a second declaration is appended, so rotate(45deg) followed by scale(2) keeps
    // both. Where one value is wanted, padding-left and a single corner radius take the first of
    // two.
    const Case cases[] = {
        // Four-value margins and paddings read top, bottom, left, right (not as browsers read
        // them): "0px 0px 0px 30px" frees the right side.
        { "p { margin: 1px 2px 3px 4px; }", "margin-top=1px margin-bottom=2px margin-left=3px margin-right=4px" },
        { "p { margin: 0px 0px 0px 30px; }", "margin-top=0px margin-bottom=0px margin-left=0px margin-right=30px" },
        { "p { padding: 1px 2px 3px; }", "padding-top=1px padding-left=2px padding-right=2px padding-bottom=3px" },
        { "p { margin: 1px 2px; }", "margin-top=1px margin-bottom=1px margin-left=2px margin-right=2px" },
        { "p { margin: 5px; }", "margin-top=5px margin-bottom=5px margin-left=5px margin-right=5px" },
        { "p { margin: 1px 2px 3px 4px 5px; }", "" },
        { "p { padding-left: 5px 3px; }", "padding-left=5px" },
        // Four-value radii read top-left, top-right, bottom-left, bottom-right.
        { "p { border-radius: 4px 8px; }",
          "border-top-left-radius=4px border-top-right-radius=8px border-bottom-left-radius=8px border-bottom-right-radius=4px" },
        { "p { border-radius: 1px 2px 3px 4px; }",
          "border-top-left-radius=1px border-top-right-radius=2px border-bottom-left-radius=3px border-bottom-right-radius=4px" },
        { "p { border-radius: 1px 2px 3px; }", "" },
        { "p { border-top-left-radius: 3px 9px; }", "border-top-left-radius=3px" },
        { "p { border: 1px solid red; }", "border-width=1px border-style=solid border-color=0xFFFF0000" },
        { "p { border-width: 2px; border-style: dashed; }", "border-width=2px border-style=dashed" },
        { "p { border: 2px; }", "border-width=2px" },
        { "p { color: red !important; color: blue; }", "color=0xFFFF0000!" },
        { "p { color: red !important; } p { color: blue; }", "color=0xFFFF0000!" },
        { "p { color: red !important; color: green !important; }", "color=0xFF008000!" },
        { "p { color: red; color: blue; }", "color=0xFF0000FF" },
        { "p { color: inherit; width: initial; height: unset; }", "color=default width=default height=default" },
        { "p { color: red; color: inherit; }", "color=default" },
        { "p { color: !important; }", "" },
        { "p { background: red; }", "background-color=0xFFFF0000" },
        { "p { background-image: linear-gradient(red, blue); }", "background-color=linear-gradient(red, blue)" },
        { "p { background: color-mix(in srgb, red 40%, blue); }", "background-color=color-mix(in srgb, red 40%, blue)" },
        { "p { border-color: color-mix(in srgb, red, blue); }", "border-color=color-mix(in srgb, red, blue)" },
        { "p { color: #f80; }", "color=0xFFFF8800" },
        { "p { color: rgba(0, 0, 255, 0.5); }", "color=0x800000FF" },
        { "p { color: var(--c); }", "color=var(--c)" },
        { "p { background: var(--c); }", "background-color=var(--c)" },
        { "p { border: 1px solid var(--c); }", "border-width=1px border-style=solid border-color=var(--c)" },
        { "p { border-width: var(--w); border-top-style: var(--s); }", "border-width=var(--w) border-top-style=var(--s)" },
        { "p { transition-duration: 1s; }", "" },
        { "p { transform: rotate(45deg) scale(2); }", "transform=rotate(45deg)scale(2)" },
        { "p { transform: rotate(45deg); transform: scale(2); }", "transform=rotate(45deg)scale(2)" },
        { "p { width: 10px 20px; font-size: 1px 2px; unknown-thing: a b; }", "" },
        { "p { box-shadow: 2px 2px 4px red, inset 1px 1px blue; }",
          "box-shadow=t:outer;c:ffff0000;p:[ 2px 2px 4px 0px ]|t:inset;c:ff0000ff;p:[ 1px 1px 0px 0px ]|" },
        { "p { box-shadow: 2px 2px 4px red; }", "box-shadow=t:outer;c:ffff0000;p:[ 2px 2px 4px 0px ]|" },
        { "p { text-shadow: 0 0 #000; }", "text-shadow=t:outer;c:ff000000;p:[ 0 0 0px 0px ]|" },
        { "p { box-shadow: none; }", "box-shadow=none" },
        { "p { box-shadow: 0 0 var(--c); }", "box-shadow=|0|0|var(--c)" },
        { "p { colr: blue; }", "colr=0xFF0000FF" },
        { "p:hover { color: red; }", "color[8]=0xFFFF0000" },
    };

    // Values with var() stay unresolved in the sheet. A shadow with plain values is stored as
    // finished layers, one per "t:...|" group, but "0 0 var(--c)" is kept as its parts,
    // "|0|0|var(--c)", because its colour is not known until it is read.
    for (const auto& c : cases)
    {
        const auto sheet = buildFirstSheet (c.code);
        // The next line dereferences the sheet, so a missing one has to end the test here.
        ASSERT_NE (sheet, nullptr) << c.code;
        EXPECT_EQ (builderTests::dump (*sheet), c.stored) << c.code;
    }
}

TEST (CssStyleSheetBuilder, StoresColoursAsHexadecimalText)
{
    for (const auto* colour : { "hsl(0, 255, 128)", "hsla(120, 255, 128, 0.5)", "rgb(1, 2, 3)", "#abc", "tomato" })
    {
        const auto sheet = buildFirstSheet (juce::String ("p { color: ") + colour + "; }");
        // The expected colour comes from the same parser, so this checks how a colour is stored
        // and not how it is read. Upper case applies to the digits alone and the "0x" stays as it
        // is: #abc becomes 0xFFAABBCC.
        const auto expected = "0x" + juce::String::toHexString ((juce::int64) Parser::parseColour (colour).getARGB())
                                         .paddedLeft ('0', 8).toUpperCase();
        EXPECT_EQ (builderTests::dump (*sheet), "color=" + expected) << colour;
    }
}

TEST (CssStyleSheetBuilder, SetsVariablesForTheWholeSheet)
{
    // The rule names :hover, yet its variables are read back without any state: they belong to the
    // sheet and not to the pseudo-class.
    const auto sheet = buildFirstSheet ("p:hover { --accent: red; --pad: 1px 2px; --line: dashed; --gap: 4px; }");

    EXPECT_EQ (sheet->getPropertyVariable ("accent"), "0xFFFF0000");
    // A variable given two values reads back as empty text.
    EXPECT_EQ (sheet->getPropertyVariable ("pad"), "");
    // A line style is filed under the variable's name plus "-style", so --line is found as
    // "line-style" when its value is "dashed".
    EXPECT_EQ (sheet->getPropertyVariable ("line-style"), "dashed");
    EXPECT_EQ (sheet->getPropertyVariable ("gap"), "4px");
    // Variables are kept apart from the properties and leave no entry there.
    EXPECT_EQ (builderTests::dump (*sheet), "");
}

TEST (CssStyleSheetBuilder, SharesASheetPerSelectorList)
{
    // The list has one entry per rule, and rules that share a sheet repeat the same pointer. That
    // is why the number of entries and the number of different sheets are counted separately.
    struct Case { const char* code; int numSheets; int numDistinct; };

    // The order within a selector list does not matter: "a, b" and "b, a" share a sheet, while "a"
    // alone gets another, which makes 3 entries and 2 sheets. A pseudo-class such as :hover shares
    // the sheet of its plain selector, but ::before gets its own.
    const Case cases[] = {
        { "button { color: red; } button:hover { color: blue; }", 2, 1 },
        { "button { color: red; } button::before { color: blue; }", 2, 2 },
        { "a, b { color: red; } b, a { color: blue; } a { color: green; }", 3, 2 },
        { "div p { color: red; } div p:hover { color: blue; } p { color: green; }", 3, 2 },
        // At-rules never share: the second import or font must not replace the first.
        { "@import 'x.css'; @import 'y.css';", 2, 2 },
        { "@font-face { font-family: A; } @font-face { font-family: B; }", 2, 2 },
    };

    for (const auto& c : cases)
    {
        const auto collection = buildCollection (c.code);
        EXPECT_EQ (collection.list.size(), c.numSheets) << c.code;

        juce::Array<StyleSheet*> distinct;

        for (auto* s : collection.list)
            distinct.addIfNotAlreadyThere (s);

        EXPECT_EQ (distinct.size(), c.numDistinct) << c.code;
    }

    const auto collection = buildCollection ("button { color: red; } button:hover { color: blue; } button::before { color: green; }");
    // Entries 0 and 1 are the same sheet, so the first one already holds both the plain colour and
    // the hover colour under mask 8.
    EXPECT_EQ (builderTests::dump (*collection.list[0]), "color=0xFFFF0000 color[8]=0xFF0000FF");
    // The ::before colour sits in the list for that pseudo-element; reading the default list of
    // this sheet would not show it.
    EXPECT_EQ (builderTests::dump (*collection.list[2], PseudoElementType::Before), "color=0xFF008000");
}

TEST (CssStyleSheetBuilder, ATextBuiltAgainGivesNewSheetsAsTheFirstWere)
{
    // Every pseudo-element list, transition and variable of every sheet, with the sheets that
    // rules share marked by their first place in the list.
    auto describe = [] (const StyleSheet::Collection& collection)
    {
        juce::StringArray lines;
        // Pointers differ between two builds, so sharing is described by position among the
        // different sheets seen so far. In the text below the rule for "b, a" becomes "same as 0".
        juce::Array<StyleSheet*> distinct;

        for (auto* s : collection.list)
        {
            if (distinct.contains (s))
            {
                lines.add ("same as " + juce::String (distinct.indexOf (s)));
                continue;
            }

            distinct.add (s);
            lines.add (firstSelectorOf (s) + " (" + juce::String (s->selectors.size()) + " selectors)");

            for (int t = 0; t < numPseudoElementTypes; ++t)
            {
                lines.add ("  " + juce::String (t) + ": " + builderTests::dump (*s, (PseudoElementType) t));
                lines.add ("  transition " + juce::String ((int) s->transitions[(size_t) t].active) + " "
                           + juce::String (s->transitions[(size_t) t].duration));
            }

            // The variables object is null until a sheet has a variable, so it has to be tested
            // before use.
            if (s->varProperties != nullptr)
                for (const auto& nv : s->varProperties->getProperties())
                    lines.add ("  --" + nv.name.toString() + ": " + nv.value.toString());
        }

        return lines.joinIntoString ("\n");
    };

    // The text covers what a rebuild could get wrong: a shared sheet, a variable, a pseudo-class,
    // a pseudo-element with a transition, and two equal imports that must stay separate.
    const juce::String code = "a, b { color: red; --gap: 4px; } b, a { color: blue; } a:hover { margin: 1px 2px; }"
                              "p::before { content: 'x'; transition: color 1s; } @import 'x.css'; @import 'x.css';";

    auto first = buildCollection (code);
    // This has to be taken before the first collection is changed below, or the second build would
    // be compared with the altered state.
    const auto expected = describe (first);

    // What the first collection's user does to its sheets stays with them.
    first.setPropertyVariable ("gap", "9px");
    first.list[0]->properties[0].clear();

    const auto again = buildCollection (code);
    // If the second build reused old sheets, the gap would read 9px and the first property list
    // would be empty.
    EXPECT_EQ (describe (again), expected);

    for (auto* s : again.list)
        EXPECT_FALSE (first.list.contains (s)) << "a sheet of the first build was handed out again";
}

TEST (CssStyleSheetBuilder, AttachesTransitions)
{
    {
        // A transition without a property name reaches every value of the rule as well as the
        // sheet as a whole.
        const auto sheet = buildFirstSheet ("p { color: red; width: 2px; transition: 0.5s; }");
        EXPECT_TRUE (sheet->transitions[0].active);
        EXPECT_DOUBLE_EQ (sheet->transitions[0].duration, 0.5);

        // An entry of values is a pair of state mask and value, so values[0].second is the first
        // stored value of the property.
        for (const auto& p : sheet->properties[0])
            EXPECT_DOUBLE_EQ (p.values[0].second.transition.duration, 0.5) << p.name;
    }

    {
        // A rule that names a pseudo-class leaves the sheet-wide transition alone.
        const auto sheet = buildFirstSheet ("p:hover { color: red; transition: 0.5s; }");
        EXPECT_FALSE (sheet->transitions[0].active);
        EXPECT_TRUE (sheet->properties[0][0].values[0].second.transition.active);
    }

    {
        // Both background declarations end up in one "background-color" entry, which is why the
        // lookup below uses that name. Durations are kept in seconds, so 300ms reads as 0.3.
        const auto sheet = buildFirstSheet ("p { color: red; background: blue; background-color: green; border-width: 1px;"
                                            "  transition: background-color 300ms; }");
        auto durationOf = [&sheet] (const char* name)
        {
            for (const auto& p : sheet->properties[0])
                if (p.name == name)
                    return p.values[0].second.transition.duration;

            // A negative result means the property was not stored at all, which keeps it apart
            // from 0.0, a stored value without a transition.
            return -1.0;
        };

        EXPECT_DOUBLE_EQ (durationOf ("background-color"), 0.3);
        EXPECT_DOUBLE_EQ (durationOf ("color"), 0.0);
        EXPECT_DOUBLE_EQ (durationOf ("border-width"), 0.0);
    }

    {
        // A later key in code-point order wins where both keys match.
        const auto sheet = buildFirstSheet ("p { background-color: red; align-items: center;"
                                            "  transition: all 1s; transition: background-color 2s; transition: align-items 3s; }");
        // In code-point order the keys are "align-items", "all", "background-color", since "i"
        // comes before "l". For the background "all" is followed by its own key, so 2s wins.
        EXPECT_DOUBLE_EQ (sheet->properties[0][0].values[0].second.transition.duration, 2.0);
        // For align-items its own key comes first and "all" comes after it, so the 1s of "all"
        // replaces the 3s.
        EXPECT_DOUBLE_EQ (sheet->properties[0][1].values[0].second.transition.duration, 1.0);
    }

    {
        // The transition of a hover rule reaches the hover value, and the plain value when that
        // is not set.
        const auto sheet = buildFirstSheet ("p { color: default; } p:hover { color: red; transition: color 1s; }");
        // values[0] is the plain value and values[1] the hover one. The plain value is "default",
        // which counts as not set, so it receives the transition too.
        EXPECT_TRUE (sheet->properties[0][0].values[0].second.transition.active);
        EXPECT_TRUE (sheet->properties[0][0].values[1].second.transition.active);
    }

    {
        // A later rule that replaces a value drops its transition.
        const auto sheet = buildFirstSheet ("p { color: red; transition: color 1s; } p { color: blue; }");
        // Both rules share one sheet, so values[0] is now the blue value that took the place of
        // the red one.
        EXPECT_FALSE (sheet->properties[0][0].values[0].second.transition.active);
    }
}

} // namespace kobu::simple_css::test
