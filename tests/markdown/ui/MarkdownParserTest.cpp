// The markdown parser: block structure, inline markup, errors and the element measures.

#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/MarkdownParser.h"
#include "MarkdownElementOf.h"
#include "support/TemporaryFolder.h"
#include "ui/widgets/JavascriptTokeniser.h"
#include "ui/css/LanguageManager.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace markdownParserTests
{
    using P = MarkdownParser;

    /** The kinds of the elements of a parsed text, one letter each. */
    juce::String kindsOf (const MarkdownParser& p)
    {
        // An element of a kind that the chain does not know adds no letter, so the string can be
        // shorter than the number of elements.
        juce::String s;

        for (auto* e : p.getElements())
        {
            // The first cast that succeeds decides the letter. A dynamic_cast also accepts derived
            // classes, so a new kind that derives from one in this chain has to be tested before
            // its base.
            if (dynamic_cast<P::Headline*> (e) != nullptr)                s << "H";
            else if (dynamic_cast<P::EnumerationList*> (e) != nullptr)    s << "N";
            else if (dynamic_cast<P::BulletPointList*> (e) != nullptr)    s << "B";
            else if (dynamic_cast<P::CodeBlock*> (e) != nullptr)          s << "C";
            else if (dynamic_cast<P::MarkdownTable*> (e) != nullptr)      s << "T";
            else if (dynamic_cast<P::ImageElement*> (e) != nullptr)       s << "I";
            else if (dynamic_cast<P::ActionButton*> (e) != nullptr)       s << "A";
            else if (dynamic_cast<P::Comment*> (e) != nullptr)            s << "Q";
            else if (dynamic_cast<P::HorizontalRuler*> (e) != nullptr)    s << "R";
            else if (dynamic_cast<P::ContentFooter*> (e) != nullptr)      s << "F";
            else if (dynamic_cast<P::TextBlock*> (e) != nullptr)          s << "P";
        }

        return s;
    }

    struct Parsed
    {
        // Starts with an empty parser and hands the text over with setText(), which parses it at
        // once. The constructor of MarkdownParser only stores its text, and would need a call of
        // parse().
        explicit Parsed (const juce::String& text) : parser ({})  { parser.setText (text); }

        // Gives an element as its concrete type. The tests compare kindsOf() first where the kind
        // is in question, so that T fits the element at that index. The reference is to be used
        // only while this object lives.
        template <typename T>
        T& get (int index)                  { return markdownElementOf<T> (parser, index); }

        MarkdownParser parser;
    };
} // namespace markdownParserTests

using namespace markdownParserTests;

TEST (MarkdownParser, BlockSequences)
{
    struct Case { const char* text; const char* kinds; };

    // A paragraph that has begun takes in the lines after it until an empty one, so a button, a
    // ruler or a fence directly below "Text" opens no block. Quotes are the opposite: each "> "
    // line is an element of its own, which makes "QQ". A number starts a list only with its dot,
    // hence the "P" for "1999 was a year".
    const Case cases[] = {
        { "", "" },
        { "# Title\n\nText", "HP" },
        { "- a\n- b\n\nText", "BP" },
        { "- a\n---\n", "B" },                           // "---" after an item is an item
        { "1. a\n2. b\n", "N" },
        { "1. a\nmore\n2. b\n", "N" },
        { "```cpp\nint x;\n```\n", "C" },
        { "***\n", "R" },
        { "**bold** text\n", "P" },
        { "> one\n> two\n", "QQ" },
        { "$[Go](page)\n", "A" },
        { "![name](/images/a.png)\n", "I" },
        { "| A | B |\n| --- | --- |\n| 1 | 2 |\n", "T" },
        { "Text\n$[Go](x)\n", "P" },                     // continues the paragraph
        { "Text\n***\n", "P" },
        { "Text\n```\nx\n```\n", "P" },
        { "1999 was a year\n", "P" },
        { "1. item\n1999 was a year\n", "NP" },     // the items stay a list
        { "#Title\n", "H" },
    };

    for (const auto& c : cases)
    {
        Parsed p (c.text);
        // The result is checked as well as the kinds, because a failed parse keeps the elements it
        // had finished and could show the expected letters by chance.
        EXPECT_TRUE (p.parser.getParseResult().wasOk()) << c.text << ": " << p.parser.getParseResult().getErrorMessage();
        EXPECT_EQ (kindsOf (p.parser), juce::String (c.kinds)) << c.text;
    }
}

TEST (MarkdownParser, ALineStartingWithANumberKeepsItsDigits)
{
    struct Case { const char* text; const char* kinds; int paragraph; const char* shown; };

    // Looking for a list item means reading the digits first. When no dot follows, they have to be
    // given back to the paragraph, also when the line comes right after a list and ends it.
    const Case cases[] = {
        { "1999 was a year\n",            "P",  0, "1999 was a year" },
        { "12\n",                         "P",  0, "12" },
        { "1. item\n2024 came\n",         "NP", 1, "2024 came" },
        { "3 4 apples\n",                 "P",  0, "3 4 apples" },
    };

    for (const auto& c : cases)
    {
        Parsed p (c.text);
        ASSERT_EQ (kindsOf (p.parser), juce::String (c.kinds)) << c.text;
        EXPECT_EQ (p.get<P::TextBlock> (c.paragraph).content.getText(), juce::String (c.shown)) << c.text;
        EXPECT_EQ (p.parser.getElement (c.paragraph)->lineNumber, c.paragraph) << c.text;
    }
}

TEST (MarkdownParser, ErrorsEndTheParseAndKeepTheElementsBefore)
{
    struct Case { const char* text; const char* error; const char* kinds; };

    // The two table rows fail at different stages: a header line with nothing below it needs more
    // lines, while a header with its separator lacks a body row. The last two texts begin with
    // "---", which opens the front matter, so they fail before there is any element.
    const Case cases[] = {
        { "# A\n\n```\nnever closed", "end tag ``` missing", "H" },
        { "Text\n\n| A | B |", "Table lines needed", "P" },
        { "| A | B |\n| --- | --- |", "No table rows defined", "" },
        { "---\n- x\n---\n", "Error at YAML Header parsing: no item for list", "" },
        { "---\nk:\n-\n---\n", "Error at YAML Header parsing: no value", "" },
    };

    for (const auto& c : cases)
    {
        Parsed p (c.text);
        EXPECT_TRUE (p.parser.getParseResult().failed()) << c.text;
        EXPECT_EQ (p.parser.getParseResult().getErrorMessage(), juce::String (c.error)) << c.text;
        EXPECT_EQ (kindsOf (p.parser), juce::String (c.kinds)) << c.text;
    }
}

TEST (MarkdownParser, MatchErrorNamesTheLineAndWhatFollows)
{
    Parsed p ("Text\n\n![img]xabc");
    // Lines count from 1 in the message, unlike lineNumber of an element: the image is on the
    // third line. The unexpected "x" has been read already, so the text named as following is
    // "abc".
    EXPECT_EQ (p.parser.getParseResult().getErrorMessage(), "Line 3 - Error at 'abc': Expected: (, Actual: x");
    EXPECT_EQ (kindsOf (p.parser), "P");
}

TEST (MarkdownParser, NothingParsedYetBeforeTheFirstParse)
{
    // The constructor does not parse. Until parse() or setText() runs, the result carries this
    // message and there are no elements, so a caller cannot take an unparsed text for an empty
    // one.
    MarkdownParser p ("# A");
    EXPECT_EQ (p.getParseResult().getErrorMessage(), "Nothing parsed yet");
    EXPECT_EQ (p.getNumElements(), 0);
}

TEST (MarkdownParser, FrontMatterGivesTheTitleHeadline)
{
    // The headline is not in the text: the parser makes it from the front matter, with "keywords"
    // as its words. The other entries, such as the author, remain available through getHeader().
    Parsed p ("---\nkeywords: First Steps\nicon: /images/i.png\nauthor: Me\n---\nText\n");
    ASSERT_TRUE (p.parser.getParseResult().wasOk()) << p.parser.getParseResult().getErrorMessage();
    ASSERT_EQ (kindsOf (p.parser), "HP");

    auto& h = p.get<P::Headline> (0);
    EXPECT_EQ (h.content.getText(), "First Steps");
    EXPECT_TRUE (h.isFirst);
    // Larger than a headline written with one "#", which has 18 * 2.375 = 42.75 with the default
    // style.
    EXPECT_FLOAT_EQ (h.content.getAttribute (0).font.getHeight(), 48.0f);
    EXPECT_EQ (p.parser.getHeader().getFirstValue ("author"), "Me");
}

TEST (MarkdownParser, HeadlineLevelsIconsAndAnchors)
{
    // Three forms of a headline: six signs, which give level 4; an image in front, which becomes
    // imageURL instead of text; and a "#" alone on its line, which takes its words from the next
    // line. The anchor is made from the words in lower case.
    Parsed p ("###### Deep\n\n# ![icon](/images/x.png) With Icon\n\n#\nNext line\n");
    ASSERT_EQ (kindsOf (p.parser), "HHH");
    EXPECT_EQ (p.get<P::Headline> (0).level, 4);
    EXPECT_EQ (p.get<P::Headline> (0).anchorURL, "#deep");
    EXPECT_TRUE (p.get<P::Headline> (1).imageURL.isValid());
    EXPECT_EQ (p.get<P::Headline> (1).content.getText().trim(), "With Icon");
    EXPECT_EQ (p.get<P::Headline> (2).content.getText(), "Next line");
}

TEST (MarkdownParser, CodeFenceLanguages)
{
    struct Case { const char* fence; P::CodeLanguage language; const char* code; };

    // The language is recognised by the beginning of the fence line. For "cppish" the "cpp" is
    // taken and the rest, "ish", becomes the first line of the code; an unknown name such as
    // "python" stays in the code as a whole.
    const Case cases[] = {
        { "cpp", P::Cpp, "x" }, { "javascript", P::Javascript, "x" }, { "!javascript", P::JavascriptBang, "x" },
        { "css", P::Css, "x" }, { "xml", P::Xml, "x" }, { "snippet", P::Snippet, "x" },
        { "cppish", P::Cpp, "ish\nx" }, { "python", P::Undefined, "python\nx" },
    };

    for (const auto& c : cases)
    {
        Parsed p (juce::String ("```") + c.fence + "\nx\n```\n");
        ASSERT_EQ (kindsOf (p.parser), "C") << c.fence;
        EXPECT_EQ (p.get<P::CodeBlock> (0).language, c.language) << c.fence;
        EXPECT_EQ (p.get<P::CodeBlock> (0).code, c.code) << c.fence;
    }
}

TEST (MarkdownParser, InlineMarkup)
{
    // Puts the inline marks into one line. The two blanks in "two  spaces" become a line break
    // even in the middle of a line, and the star and the bar inside the code span are kept as
    // written.
    Parsed p ("ab [link](/docs/page) two  spaces *x* `co*de|` **b** |bar dropped\n");
    ASSERT_EQ (kindsOf (p.parser), "P");
    auto& t = p.get<P::TextBlock> (0);

    // The "|" outside the code span ends that line's reading and is dropped; the paragraph goes on.
    EXPECT_EQ (t.content.getText(), "ab link two\nspaces x co*de| b bar dropped");
    ASSERT_EQ (t.hyperLinks.size(), 1);
    // The range counts characters of the shown text, not of the markdown: "ab " takes 0 to 2,
    // "link" 3 to 6, and the end 7 is excluded.
    EXPECT_EQ (t.hyperLinks[0].urlRange, juce::Range<int> (3, 7));
    EXPECT_EQ (t.hyperLinks[0].displayString, "link");
    EXPECT_TRUE (p.parser.containsLinks());

    // Here it is enough that some run has the code font and some run is underlined. Which run has
    // which style is checked by EmphasisCodeSpansAndLinksStyleTheirRuns.
    bool sawCode = false, sawUnderline = false;

    for (int i = 0; i < t.content.getNumAttributes(); ++i)
    {
        const auto& a = t.content.getAttribute (i);
        sawCode |= a.font.getTypefaceName() == "Menlo";
        sawUnderline |= a.font.isUnderlined();
    }

    EXPECT_TRUE (sawCode);
    EXPECT_TRUE (sawUnderline);
}

TEST (MarkdownParser, LinkVariants)
{
    struct Case { const char* text; const char* shown; int numLinks; };

    // The prefix "Button: " is cut from the shown text. Without a "(" directly after the bracket
    // there is no link and the brackets stay visible; if the target is never closed, its text is
    // lost and only "[a]" is shown.
    const Case cases[] = {
        { "[Button: Go](x)", "Go", 1 },
        { "[a]b", "[a]b", 0 },
        { "[a](never closed", "[a]", 0 },
        { "[`code`](x)", "code", 1 },
    };

    for (const auto& c : cases)
    {
        Parsed p (c.text);
        ASSERT_EQ (kindsOf (p.parser), "P") << c.text;
        EXPECT_EQ (p.get<P::TextBlock> (0).content.getText(), juce::String (c.shown)) << c.text;
        EXPECT_EQ (p.get<P::TextBlock> (0).hyperLinks.size(), c.numLinks) << c.text;
    }
}

TEST (MarkdownParser, EmphasisCodeSpansAndLinksStyleTheirRuns)
{
    // The run that holds a stretch of the text, as the page draws it. The body is Lato at 18 in
    // white: plain text at alpha 0xcc, code spans opaque, links in 0xff90ffb1 and underlined.
    // A code span keeps the emphasis and size around it; a link is set at the body size, and
    // the text after it stays there (also inside a headline). The italic of a font named
    // "Oxygen..." is Lato Bold and that of a "Source..." font the code font, as is the bold.
    constexpr float body = 18.0f, h1 = 18.0f * 2.375f;
    // The body text is white at alpha 0xcc, so code at full alpha stands out by its colour value
    // as well as its font. Links have a colour of their own.
    constexpr juce::uint32 plain = 0xccffffff, opaque = 0xffffffff, link = 0xff90ffb1;

    struct Case
    {
        // The fragment is searched in the shown text, without markers, and its first occurrence is
        // taken. A row should therefore use a fragment that does not occur earlier in the text.
        const char* text; const char* fragment; const char* face; float height;
        bool bold, italic, underlined; juce::uint32 colour; const char* bodyFace = nullptr;
    };

    // Bold inside italic ends both: after "**b**" the run " i n" is plain, and the star within it
    // changes nothing more. An emphasis left open goes on over the line end. After a link, a
    // paragraph returns to the plain colour, whereas the tail of a headline keeps the link's
    // colour and body size but not its underline.
    const Case cases[] = {
        { "a ***x*** y",           "x",        "Lato",  body, true,  true,  false, plain },
        { "a ***x*** y",           " y",       "Lato",  body, false, false, false, plain },
        { "a *i **b** i* n",       "b",        "Lato",  body, true,  false, false, plain },   // bold replaces the italic
        { "a *i **b** i* n",       " i n",     "Lato",  body, false, false, false, plain },
        { "a **b `c` d** e",       "c",        "Menlo", body, true,  false, false, opaque },
        { "a **b `c` d** e",       " d",       "Lato",  body, true,  false, false, plain },
        { "a *b `c` d* e",         "c",        "Menlo", body, false, true,  false, opaque },
        { "**open\nline two",      "line two", "Lato",  body, true,  false, false, plain },
        { "see [`co`de](t) now",   "code",     "Menlo", body, false, false, true,  link },
        { "see [page](t) now",     " now",     "Lato",  body, false, false, false, plain },
        { "# Head `code` x",       "code",     "Menlo", h1,   true,  false, false, opaque },
        { "# Head [link](b) tail", "link",     "Lato",  body, false, false, true,  link },
        { "# Head [link](b) tail", " tail",    "Lato",  body, false, false, false, link },
        { "a *ox* b",              "ox",       "Lato",  body, true,  false, false, plain, "Oxygen" },
        { "a **ox** b",            "ox",       "Lato",  body, true,  false, false, plain, "Oxygen" },
        { "a **ox** b",            " b",       "Oxygen", body, false, false, false, plain, "Oxygen" },
        { "a *so* b",              "so",       "Menlo", body, false, false, false, plain, "Source Sans" },
        { "a **so**",              "so",       "Menlo", body, false, false, false, plain, "Source Sans" },
    };

    for (const auto& c : cases)
    {
        const auto trace = juce::String (c.text) + " / " + c.fragment + (c.bodyFace != nullptr ? juce::String (" / ") + c.bodyFace : juce::String());
        SCOPED_TRACE (trace.toStdString());

        MarkdownParser parser ({});

        if (c.bodyFace != nullptr)
        {
            // The style is taken from the parser, changed in its font only, and set before
            // setText(), because the runs receive their fonts while the text is parsed.
            auto style = parser.getStyleData();
            style.font = juce::Font (c.bodyFace, body, juce::Font::plain);
            parser.setStyleData (style);
        }

        parser.setText (c.text);
        ASSERT_GE (parser.getNumElements(), 1);

        // Paragraphs and headlines each hold a content of their own, so a pointer picks whichever
        // the row produced. It stays null for another kind of element, which the assertion below
        // reports.
        const juce::AttributedString* content = nullptr;

        if (auto* t = dynamic_cast<P::TextBlock*> (parser.getElement (0)))
            content = &t->content;
        else if (auto* h = dynamic_cast<P::Headline*> (parser.getElement (0)))
            content = &h->content;

        ASSERT_NE (content, nullptr);
        const auto start = content->getText().indexOf (c.fragment);
        ASSERT_GE (start, 0) << content->getText();
        const juce::Range<int> fragment (start, start + juce::String (c.fragment).length());

        // Finds the run that holds the first character of the fragment. It remains null if no
        // attribute covers that position.
        const juce::AttributedString::Attribute* run = nullptr;

        for (int i = 0; i < content->getNumAttributes(); ++i)
            if (content->getAttribute (i).range.contains (fragment.getStart()))
                run = &content->getAttribute (i);

        ASSERT_NE (run, nullptr);
        // Ranges exclude their end, so the last character is at getEnd() - 1. In "see page now"
        // the fragment " now" is 8 to 12, and both 8 and 11 must lie in the same run.
        EXPECT_TRUE (run->range.contains (fragment.getEnd() - 1)) << "the fragment is one run";
        EXPECT_EQ (run->font.getTypefaceName(), c.face);
        EXPECT_FLOAT_EQ (run->font.getHeight(), c.height);
        EXPECT_EQ (run->font.isBold(), c.bold);
        EXPECT_EQ (run->font.isItalic(), c.italic);
        EXPECT_EQ (run->font.isUnderlined(), c.underlined);
        EXPECT_EQ (run->colour.getARGB(), c.colour);
    }
}

TEST (MarkdownParser, AnUnfinishedLinkShowsInTheStyleAroundIt)
{
    // The brackets of a link without a target are plain text of the paragraph: in the body
    // font and colour at the start of a block, and in the style of the text before them
    // elsewhere.
    struct Case { const char* text; const char* bracketed; bool bold; };

    // The third row is the one that tells the two rules apart: its bracket follows bold text and
    // must be bold too. In the other rows the bracket has the plain body style, whether it opens
    // the block or comes later.
    const Case cases[] = {
        { "[a]b", "[a]", false },
        { "[a](never closed", "[a]", false },
        { "**b [a]b**", "[a]", true },
        { "x [a] y", "[a]", false },
    };

    for (const auto& c : cases)
    {
        Parsed p (c.text);
        ASSERT_EQ (kindsOf (p.parser), "P") << c.text;
        const auto& content = p.get<P::TextBlock> (0).content;
        const auto start = content.getText().indexOf (c.bracketed);
        ASSERT_GE (start, 0) << c.text;

        for (int i = 0; i < content.getNumAttributes(); ++i)
        {
            // Only the run with the opening bracket is looked at. Comparing it with the parser's
            // own style data, not with fixed values, keeps the test valid when the default style
            // changes.
            const auto& a = content.getAttribute (i);

            if (! a.range.contains (start))
                continue;

            EXPECT_EQ (a.font.getTypefaceName(), p.parser.getStyleData().font.getTypefaceName()) << c.text;
            EXPECT_EQ (a.font.getHeight(), p.parser.getStyleData().fontSize) << c.text;
            EXPECT_EQ (a.font.isBold(), c.bold) << c.text;
            // The cast is needed: withAlpha() has one form for a byte and one for a float from 0
            // to 1, and a plain int would fit neither better than the other.
            EXPECT_EQ (a.colour, p.parser.getStyleData().textColour.withAlpha ((juce::uint8) 0xcc)) << c.text;
        }
    }
}

TEST (MarkdownParser, TheLinesOfAParagraphStayApartByOneSpace)
{
    struct Case { const char* text; const char* shown; };

    // A line end becomes a blank only if none is there yet, and the end of the last line adds
    // nothing. A "\r\n" counts as one line end. The bar vanishes without leaving a blank, so
    // "ends" and "dropped" grow together, while the real line end after them still gives one.
    const Case cases[] = {
        { "first\nsecond\n",          "first second" },
        { "first \nsecond",            "first second" },    // the blank that was typed is enough
        { "first\n second",            "first second" },
        { "first  \nsecond",           "first\nsecond" },   // two blanks: the forced line break
        { "*first*\n**second**",       "first second" },
        { "a [link](x)\nafter",        "a link after" },
        { "ends|dropped\nnext",        "endsdropped next" }, // "|" is no line break
        { "one\ntwo\r\nthree",        "one two three" },
    };

    for (const auto& c : cases)
    {
        Parsed p (c.text);
        ASSERT_EQ (kindsOf (p.parser), "P") << c.text;
        EXPECT_EQ (p.get<P::TextBlock> (0).content.getText(), juce::String (c.shown)) << c.text;
    }

    // A numbered item that goes on over the next line, too.
    Parsed list ("1. an item\nthat goes on\n2. next\n");
    ASSERT_EQ (kindsOf (list.parser), "N");
    // The text is read from the first row of the list; "2. next" is a row of the same element,
    // which is why the kinds are a single "N".
    EXPECT_EQ (list.get<P::EnumerationList> (0).rows.getReference (0).content.getText(), "an item that goes on");
}

TEST (MarkdownParser, ElementMeasures)
{
    Parsed ruler ("***\n");
    EXPECT_FLOAT_EQ (ruler.get<P::HorizontalRuler> (0).getHeightForWidth (600.0f), 22.0f);
    EXPECT_FLOAT_EQ (ruler.get<P::HorizontalRuler> (0).getTopMargin(), 10.0f);

    // Builds a fenced block with exactly n lines of code, to reach both sides of the limit from
    // which a block starts collapsed: 20 lines are shown whole, 21 are not.
    auto codeOfLines = [] (int n)
    {
        juce::String s ("```\n");

        for (int i = 0; i < n; ++i)
            s << "line " << i << "\n";

        return s + "```\n";
    };

    // The block is its component's height and 20: 20 lines and two more, or two lines of 21.
    Parsed twenty (codeOfLines (20)), twentyOne (codeOfLines (21));
    auto& whole = twenty.get<P::CodeBlock> (0);
    auto& collapsed = twentyOne.get<P::CodeBlock> (0);
    // Measured before the code component is fetched, because the measure is what makes the
    // component. Asking for the component first could give a null pointer.
    const auto wholeHeight = whole.getHeightForWidth (600.0f);
    const auto collapsedHeight = collapsed.getHeightForWidth (600.0f);
    ASSERT_NE (whole.getCodeComponent(), nullptr);
    // The line height is read from the editor, so the expected heights hold for whatever size the
    // code font has on the platform.
    const auto line = (float) whole.getCodeComponent()->getEditor()->getLineHeight();
    EXPECT_FALSE (whole.getCodeComponent()->isCollapsed());
    EXPECT_FLOAT_EQ (wholeHeight, 22.0f * line + 20.0f);
    EXPECT_TRUE (collapsed.getCodeComponent()->isCollapsed());
    EXPECT_FLOAT_EQ (collapsedHeight, 2.0f * line + 20.0f);
    EXPECT_FLOAT_EQ (whole.getTopMargin(), 30.0f);

    Parsed image ("![x](/images/missing.png)\n");
    // The parser has no provider for this picture, so the element takes the height of the
    // placeholder, which is 40. A placeholder of width 0 is an invalid image.
    EXPECT_FLOAT_EQ (image.get<P::ImageElement> (0).getHeightForWidth (300.0f), 40.0f);
    const auto placeholder = P::ImageProvider::createPlaceholder (300.0f);
    EXPECT_EQ (placeholder.getHeight(), 40);
    EXPECT_EQ (placeholder.getPixelAt (2, 2).getARGB(), 0xff808080u);
    EXPECT_FALSE (P::ImageProvider::createPlaceholder (0.0f).isValid());
}

TEST (MarkdownParser, ImageSizes)
{
    // One reading of the size text: the number it holds, the width it leaves at 1000 pixels
    // (the providers' rule) and the max-width of the HTML export.
    struct Case { const char* size; double parsed; float width; const char* style; };

    // A percentage is held as a negative number: "50%" gives -0.5 and 0.5 * 1000 = 500 pixels. A
    // number such as 0.5 is a share of the width as well, while 300 means pixels. Results above
    // the available width are cut to it, so 5000 leaves 1000, and a text without a number gives 0.
    const Case cases[] = {
        { "300px", 300.0, 300.0f, "style=\"max-width:300px;\" " },
        { "300", 300.0, 300.0f, "style=\"max-width:300px;\" " },
        { "0.5", 0.5, 500.0f, "style=\"max-width:50%;\" " },
        { "50%", -0.5, 500.0f, "style=\"max-width:1000px;\" " },
        { "5000px", 5000.0, 1000.0f, "" },
        { "2000px", 2000.0, 1000.0f, "" },
        { "abc", 0.0, 0.0f, "style=\"max-width:0%;\" " },
    };

    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (P::parseImageSize (c.size), c.parsed) << c.size;
        EXPECT_FLOAT_EQ (P::getImageWidth (c.size, 1000.0f), c.width) << c.size;

        // The size is written behind the link after a colon. It shows up in the HTML only as the
        // style, never in the source, which is the placeholder for the first link.
        Parsed p (juce::String ("![pic](/images/a.png:") + c.size + ")\n");
        ASSERT_EQ (p.parser.getNumElements(), 1) << c.size;
        EXPECT_EQ (p.parser.getElement (0)->generateHtml(),
                   juce::String ("<img ") + c.style + "src=\"{LINK0}\"></img>\n") << c.size;
    }
}

TEST (MarkdownParser, AnImageIsNarrowedOnceBySizeText)
{
    TemporaryFolder docs;
    // Twice as wide as high, so that the expected height below is simply half of the expected
    // width.
    juce::Image picture (juce::Image::ARGB, 800, 400, true);
    juce::FileOutputStream out (docs.getChildFile ("a.png"));
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    // The stream stays open until the end of the test, so its buffer has to be written out here
    // before the provider reads the file.
    out.flush();

    for (auto [size, expectedWidth] : { std::pair { "50%", 300 }, std::pair { "0.5", 300 }, std::pair { "200px", 200 } })
    {
        MarkdownParser parser (juce::String ("![pic](/a.png:") + size + ")\n");
        // The text is only stored by the constructor, which leaves time to set the provider before
        // parse() creates the elements.
        parser.setImageProvider (new P::FileBasedImageProvider (&parser, docs.getFolder()));
        parser.parse();
        ASSERT_EQ (parser.getNumElements(), 1);

        // At 600 pixels: half of them, not a quarter.
        parser.getElement (0)->getHeightForWidth (600.0f);
        EXPECT_EQ (parser.resolveImage (MarkdownLink (docs.getFolder(), juce::String ("/a.png:") + size), 600.0f).getWidth(), expectedWidth) << size;
        // With "50%" the picture is 300 wide and so 150 high. If the size were applied once by the
        // element and again by the provider, the width would be 150 and the height 75.
        EXPECT_FLOAT_EQ (parser.getElement (0)->getHeightForWidth (600.0f), (float) expectedWidth / 2.0f) << size;
    }
}

TEST (MarkdownParser, HtmlOfRunsAndLinkPlaceholders)
{
    Parsed p ("**bold** [one](a) and [two](b)\n");
    const auto html = p.get<P::TextBlock> (0).generateHtml();
    EXPECT_TRUE (html.contains ("<b>bold</b>")) << html;
    // Links are numbered in the order in which they occur in the element, starting at 0. The
    // targets "a" and "b" do not appear in the HTML; the placeholders keep their place.
    EXPECT_TRUE (html.contains ("<a href=\"{LINK0}\">one</a>")) << html;
    EXPECT_TRUE (html.contains ("<a href=\"{LINK1}\">two</a>")) << html;
    EXPECT_TRUE (html.startsWith ("<p>")) << html;

    // Inline tags end without a line break: a browser would show it as a blank before the
    // punctuation that follows them.
    Parsed punctuated ("**bold**, `code` and [one](a).\n");
    EXPECT_EQ (punctuated.get<P::TextBlock> (0).generateHtml(),
               "<p><b>bold</b>, <code>code</code> and <a href=\"{LINK0}\">one</a>.</p>\n");
}

TEST (MarkdownParser, SearchMatches)
{
    using R = juce::Range<int>;
    // The results are positions in the text with the end excluded. Matches do not overlap: in
    // "aaa" the search for "aa" goes on after the first hit at 2, where only one letter is left. A
    // search for a single letter gives no result at all.
    EXPECT_EQ (P::Element::findMatches ("abab", "ab", false), (juce::Array<R> { R (0, 2), R (2, 4) }));
    EXPECT_EQ (P::Element::findMatches ("aaa", "aa", false), (juce::Array<R> { R (0, 2) }));
    EXPECT_TRUE (P::Element::findMatches ("aaa", "a", false).isEmpty());
    // The last argument decides whether line breaks count as characters. In "x\nab" the match
    // starts at 1 without them and at 2 with them.
    EXPECT_EQ (P::Element::findMatches ("x\nab", "ab", false), (juce::Array<R> { R (1, 3) }));
    EXPECT_EQ (P::Element::findMatches ("x\nab", "ab", true), (juce::Array<R> { R (2, 4) }));
}

TEST (MarkdownParser, FooterOnRequest)
{
    MarkdownParser p ({});
    // Has to be set before setText(), which parses at once and makes the footer then. The front
    // matter has no "keywords", so no headline is made and the kinds are "PF".
    p.createFooter = true;
    p.setText ("---\nauthor: Me\nmodified: Today\n---\nText\n");
    ASSERT_EQ (kindsOf (p), "PF");
    auto* footer = dynamic_cast<P::ContentFooter*> (p.getElement (1));
    ASSERT_NE (footer, nullptr);
    EXPECT_EQ (footer->content.getText(), "Author: Me\nModified: Today");

    // Eight lines of the body font, at any width; the component (made by the measure) paints
    // the metadata below the separator.
    EXPECT_EQ (footer->getTopMargin(), 30.0f);
    EXPECT_EQ (footer->getHeightForWidth (200.0f), 144.0f);
    EXPECT_EQ (footer->getHeightForWidth (600.0f), 144.0f);
    ASSERT_NE (footer->contentComponent, nullptr);

    juce::Image image (juce::Image::ARGB, 600, 144, true);
    {
        juce::Graphics g (image);
        footer->contentComponent->paint (g);
    }

    // Tells whether any pixel in the rows from top up to, but not including, bottom has been
    // painted. The image starts fully transparent, so an alpha above 0 is enough as a sign.
    auto inkBetween = [&image] (int top, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return true;

        return false;
    };

    EXPECT_FALSE (inkBetween (0, 46));
    EXPECT_TRUE (inkBetween (46, 48)) << "the separator";
    EXPECT_TRUE (inkBetween (64, 144)) << "the author and the date";

    MarkdownLayout::StyleData smaller;
    smaller.fontSize = 12.0f;
    // A new style parses the text again, so the element is fetched anew below and the old footer
    // pointer is no longer used. Eight lines of 12 give 96, as eight of 18 gave 144.
    p.setStyleData (smaller);
    ASSERT_NE (dynamic_cast<P::ContentFooter*> (p.getElement (1)), nullptr);
    EXPECT_EQ (p.getElement (1)->getHeightForWidth (600.0f), 96.0f);
}

TEST (MarkdownParser, FileBasedImagesAreScaledDownNeverUp)
{
    TemporaryFolder root;
    auto file = root.getChildFile ("images/a.png");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    {
        // The picture is made in a scope of its own, so that the stream is closed and the file
        // complete before the provider reads it. The folder had to be created first, since the
        // stream makes only the file.
        juce::Image red (juce::Image::ARGB, 40, 20, true);
        juce::Graphics (red).fillAll (juce::Colours::red);
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (red, out));
    }

    MarkdownParser parser ({});
    P::FileBasedImageProvider provider (&parser, root.getFolder());

    struct Case { const char* link; float width; int expectedWidth; int expectedHeight; };

    // With ":50%" a width of 40 becomes 20, and the proportion of 2 to 1 gives 10 rows. With
    // ":10px" the height would be 5 and is raised to 10, so the proportion is given up there. A
    // missing file gives an invalid image, which has the size 0 x 0.
    const Case cases[] = {
        { "/images/a.png", 100.0f, 40, 20 },       // never enlarged
        { "/images/a.png", 20.0f, 20, 10 },
        { "/images/a.png:50%", 40.0f, 20, 10 },
        { "/images/a.png:10px", 100.0f, 10, 10 },  // at least 10 high
        { "/images/missing.png", 100.0f, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto img = provider.getImage (MarkdownLink (root.getFolder(), c.link), c.width);
        EXPECT_EQ (img.getWidth(), c.expectedWidth) << c.link;
        EXPECT_EQ (img.getHeight(), c.expectedHeight) << c.link;
    }
}

TEST (MarkdownParser, TableImageCells)
{
    TemporaryFolder docs;

    // Each stream ends with its round of the loop, which writes the file completely, so no flush
    // is needed here. The two colours tell later which picture was drawn where.
    for (auto [name, colour] : { std::pair { "a.png", juce::Colours::red }, std::pair { "b.png", juce::Colours::blue } })
    {
        juce::Image picture (juce::Image::ARGB, 400, 200, true);
        picture.clear (picture.getBounds(), colour);
        juce::FileOutputStream out (docs.getChildFile (name));
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
    }

    MarkdownParser parser ("| Name | ![head](/a.png) |\n| --- | --- |\n| ![cell](/b.png) | text |\n");
    parser.setImageProvider (new P::FileBasedImageProvider (&parser, docs.getFolder()));
    parser.parse();
    ASSERT_TRUE (parser.getParseResult().wasOk()) << parser.getParseResult().getErrorMessage();

    auto* table = dynamic_cast<P::MarkdownTable*> (parser.getElement (0));
    ASSERT_NE (table, nullptr);
    ASSERT_EQ (table->headerRow.cells.size(), 2);
    ASSERT_EQ (table->rows.size(), 1);
    ASSERT_EQ (table->rows[0].cells.size(), 2);
    // Trimmed, because a cell keeps the blank that stands before the closing bar.
    EXPECT_EQ (table->rows[0].cells[1].content.getText().trim(), "text");

    juce::Array<MarkdownLink> links;
    // The links come in reading order, the header row before the body rows.
    table->addImageLinks (links);
    ASSERT_EQ (links.size(), 2);
    EXPECT_EQ (links[0].toString (MarkdownLink::UrlWithAnchor), "/a.png");
    EXPECT_EQ (links[1].toString (MarkdownLink::UrlWithAnchor), "/b.png");

    // Two equal columns of 200 at width 400: the image is asked for at 200 - 16 - 4.
    const auto height = table->getHeightForWidth (400.0f);
    // The picture is valid only because the table was measured above: the measure requests the
    // images for the column width, and draw() then uses them.
    const auto& cell = table->rows[0].cells[0];
    ASSERT_TRUE (cell.image.isValid());
    EXPECT_EQ (cell.image.getWidth(), 180);
    // Scaling 400 x 200 to a width of 180 gives about 90 rows. The expectation is calculated
    // instead of written as 90, because the float result is cut to an int and may fall just below
    // it.
    EXPECT_EQ (cell.image.getHeight(), (int) (200.0f / (400.0f / 180.0f)));

    juce::Image drawn (juce::Image::ARGB, 400, (int) height, true);
    {
        juce::Graphics g (drawn);
        table->draw (g, { 0.0f, 0.0f, 400.0f, height });
    }

    // Centred in its cell of the body row, below the header row.
    const auto bodyTop = 10.0f + table->headerRow.rowHeight;
    // The columns are 200 wide, so x = 100 and x = 300 are their centres. Blue at full strength
    // alone could also be white; the check for no red on the same pixel shows that it is the
    // picture.
    EXPECT_EQ (drawn.getPixelAt (100, (int) (bodyTop + table->rows[0].rowHeight / 2)).getBlue(), 255);
    EXPECT_EQ (drawn.getPixelAt (100, (int) (bodyTop + table->rows[0].rowHeight / 2)).getRed(), 0);
    EXPECT_EQ (drawn.getPixelAt (300, (int) (10.0f + table->headerRow.rowHeight / 2)).getRed(), 255);

    const auto html = table->generateHtml();
    EXPECT_TRUE (html.contains ("<td><img src=\"b.png\"></img>\n</td>")) << html;
    EXPECT_FALSE (html.contains ("a.png")) << "header cells show no image in HTML";
}

TEST (MarkdownParser, TableCellsEndWithAnImageAndOnlyEmptyOnesAreDropped)
{
    // The cells of the table's only body row, as "text" or "[image link]".
    struct Case { const char* name; const char* row; std::vector<juce::String> cells; };

    // The blank after a bar is skipped and the one before the next bar is kept, which gives "x ".
    // A cell is dropped only if nothing remains of it, so three blanks survive as one. An image
    // closes its cell, so a caption behind it moves the later cells one place on.
    const Case cases[] = {
        { "plain cells", "| x | y |", { "x ", "y " } },
        { "an empty cell is dropped", "| x |  | y |", { "x ", "y " } },
        { "a cell of a blank is kept", "| x |   | y |", { "x ", " ", "y " } },
        { "an image alone", "| ![i](/b.png) | y |", { "[/b.png]", "y " } },
        { "text after an image is a cell of its own", "| ![i](/b.png) caption | y |", { "[/b.png]", "caption ", "y " } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each row is put below the same header and separator, so the differences in the cells
        // come from the body row alone.
        MarkdownParser parser ("| A | B |\n| --- | --- |\n" + juce::String (c.row) + "\n");
        parser.parse();
        ASSERT_TRUE (parser.getParseResult().wasOk()) << parser.getParseResult().getErrorMessage();

        auto* table = dynamic_cast<P::MarkdownTable*> (parser.getElement (0));
        ASSERT_NE (table, nullptr);
        ASSERT_EQ (table->rows.size(), 1);

        std::vector<juce::String> cells;

        // A cell is reported either by its image link, in brackets, or by its text, so one list of
        // strings can check the order of both kinds.
        for (const auto& cell : table->rows[0].cells)
            cells.push_back (cell.imageURL.isValid() ? "[" + cell.imageURL.toString (MarkdownLink::UrlWithAnchor) + "]"
                                                     : cell.content.getText());

        EXPECT_EQ (cells, c.cells);

        // Every kept cell takes the width value of its position (the third has none).
        for (int i = 0; i < table->rows[0].cells.size(); ++i)
            EXPECT_EQ (table->rows[0].cells[i].widthSpec, i < 2 ? 5 : 0) << i;
    }
}

TEST (MarkdownParser, TableWidthValuesComeFromTheSeparatorLine)
{
    // The width value of each body cell. Without a header line the separator is the table's
    // first line: its first character is passed over as a header line's end would be, so
    // its first cell counts one character less.
    struct Case { const char* name; const char* text; int headerCells; std::vector<int> widths; };

    // The value is the length of the separator cell with its blanks: " --- " has 3 dashes and 2
    // blanks, so 5. A colon adds 100000 to the number after it, which makes ":200" 100200 and a
    // colon without a number 100000. In "|---|-----|" the first cell counts 2 and the second 5.
    const Case cases[] = {
        { "dashes with blanks count the blanks", "| A | B |\n| --- | --- |\n| a | b |\n", 2, { 5, 5 } },
        { "a colon gives a fixed width", "| A | B |\n| :200 | --- |\n| a | b |\n", 2, { 100200, 5 } },
        { "a colon alone is the largest weight", "| A | B |\n| : | --- |\n| a | b |\n", 2, { 100000, 5 } },
        { "no header, no blanks", "|---|-----|\n| a | b |\n", 0, { 2, 5 } },
        { "no header, with blanks", "| --- | --- |\n| a | b |\n", 0, { 3, 5 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MarkdownParser parser (c.text);
        parser.parse();
        ASSERT_TRUE (parser.getParseResult().wasOk()) << parser.getParseResult().getErrorMessage();

        auto* table = dynamic_cast<P::MarkdownTable*> (parser.getElement (0));
        ASSERT_NE (table, nullptr);
        EXPECT_EQ (table->headerRow.cells.size(), c.headerCells);
        ASSERT_EQ (table->rows.size(), 1);

        // The values are read from the body cells, not the header, since each body cell receives
        // the value of its column from the separator.
        std::vector<int> widths;

        for (const auto& cell : table->rows[0].cells)
            widths.push_back (cell.widthSpec);

        EXPECT_EQ (widths, c.widths);
    }

    // A separator that is the whole text has no line after it.
    MarkdownParser alone ("|-");
    // The text ends with the separator, so the parser must stop with an error here instead of
    // reading on past the end.
    alone.parse();
    EXPECT_EQ (alone.getParseResult().getErrorMessage(), "Table lines needed");
}

namespace markdownParserTests
{
    /** The tokens of a block's code as its component's tokeniser reads them: text and type. */
    std::vector<std::pair<juce::String, int>> tokensOf (P::CodeBlock& block)
    {
        // Called for its effect: it creates the code component whose document is read in the next
        // line.
        block.getHeightForWidth (600.0f);
        auto& document = block.getCodeComponent()->getDocument();
        juce::CodeEditorComponent::ColourScheme scheme;
        // Makes a second tokeniser like the one of the component and fills the scheme as a side
        // effect. A language without a tokeniser gives null, and the empty list returned then
        // means plain text.
        auto tokeniser = MarkdownCodeComponentBase::createTokeniser (block.language, scheme);
        std::vector<std::pair<juce::String, int>> tokens;

        if (tokeniser == nullptr)
            return tokens;

        juce::CodeDocument::Iterator it (document);

        // readNextToken() moves the iterator, so each token is the text between the position
        // before the call and the one after it. The loop ends only because every call goes
        // forward. Tokens may include the blanks around them, so callers compare them trimmed.
        while (! it.isEOF())
        {
            const auto start = it.getPosition();
            const auto type = tokeniser->readNextToken (it);
            tokens.push_back ({ document.getTextBetween ({ document, start }, { document, it.getPosition() }), type });
        }

        return tokens;
    }
} // namespace markdownParserTests

TEST (MarkdownParser, CodeBlocksAreColouredByTheirLanguage)
{
    struct Case { const char* markdown; int tokenType; const char* word; };

    using CssTokeniser = simple_css::LanguageManager::Tokeniser;

    // A word of the code, and the token type whose colour the editor shows it in.
    const Case cases[] = {
        { "```css\np { color: red; }\n```\n", CssTokeniser::Type, "p" },
        { "```css\np { color: red; }\n```\n", CssTokeniser::Properties, "color" },
        { "```cpp\nint x = 1; // one\n```\n", juce::CPlusPlusCodeTokeniser::tokenType_keyword, "int" },
        { "```cpp\nint x = 1; // one\n```\n", juce::CPlusPlusCodeTokeniser::tokenType_comment, "// one" },
        { "```javascript\nvar x = \"s\";\n```\n", JavascriptTokeniser::tokenType_string, "\"s\"" },
    };

    for (const auto& c : cases)
    {
        Parsed p (c.markdown);
        auto& block = p.get<P::CodeBlock> (0);

        // Filled by createTokeniser() in the next line; the comparison of the colours below
        // depends on that call.
        juce::CodeEditorComponent::ColourScheme scheme;
        ASSERT_NE (MarkdownCodeComponentBase::createTokeniser (block.language, scheme), nullptr) << c.markdown;

        bool found = false;

        // Compares words without the blanks around them. Each token with that text sets the flag
        // anew, so if the word occurs twice, the last one decides; the rows use words that occur
        // once.
        for (const auto& [text, type] : tokensOf (block))
            if (text.trim() == c.word)
                found = type == c.tokenType;

        EXPECT_TRUE (found) << c.markdown << ": '" << c.word << "' is no token of its type";

        auto* editor = block.getCodeComponent()->getEditor();
        ASSERT_NE (editor, nullptr);
        // The token type is the index into the scheme's list of types, so the order of that list
        // has to follow the numbering of the tokeniser.
        EXPECT_EQ (editor->getColourForTokenType (c.tokenType), scheme.types[c.tokenType].colour) << c.markdown;
        EXPECT_TRUE (editor->isReadOnly());
        EXPECT_EQ (editor->getDocument().getAllContent(), block.code);
    }

    // The colours of C++ are the block's own.
    Parsed cpp ("```cpp\nint x;\n```\n");
    auto& cppBlock = cpp.get<P::CodeBlock> (0);
    // The measure creates the editor that the next check reads its colour from.
    cppBlock.getHeightForWidth (600.0f);
    EXPECT_EQ (cppBlock.getCodeComponent()->getEditor()->getColourForTokenType (juce::CPlusPlusCodeTokeniser::tokenType_keyword),
               juce::Colour (0xffbbbbff));

    // Without a language the code is plain, in the default text colour.
    Parsed plain ("```\nout = in * g\n```\n");
    auto& block = plain.get<P::CodeBlock> (0);
    // tokensOf() measures the block before it looks for a tokeniser, so the editor used in the
    // next line exists although no tokens are returned.
    EXPECT_TRUE (tokensOf (block).empty());
    EXPECT_EQ (block.getCodeComponent()->getEditor()->findColour (juce::CodeEditorComponent::defaultTextColourId), juce::Colour (0xffcccccc));
}

TEST (MarkdownParser, SnippetBlocksDimTheirStoredData)
{
    Parsed p ("```snippet\nA chorus patch\n{\"Data\": 1}\n```\n");
    auto& block = p.get<P::CodeBlock> (0);
    const auto tokens = tokensOf (block);
    ASSERT_FALSE (tokens.empty()) << block.code;

    // Collects whatever is not stored data. If the data were never marked as content, it would
    // land here and the comparison with "A chorus patch" would fail.
    juce::String normal;

    for (const auto& [text, type] : tokens)
    {
        // Each content token must be the whole data by itself, so splitting the braces into
        // several tokens would fail here too.
        if (type == P::SnippetTokeniser::content)
            EXPECT_EQ (text.trim(), "{\"Data\": 1}");
        else
            normal << text;
    }

    EXPECT_EQ (normal.trim(), "A chorus patch");

    juce::CodeEditorComponent::ColourScheme scheme;
    // The returned tokeniser is dropped at once; the call only serves to fill the scheme. The data
    // is given a darker grey than the description, which dims it.
    MarkdownCodeComponentBase::createTokeniser (block.language, scheme);
    EXPECT_EQ (scheme.types[P::SnippetTokeniser::normal].colour, juce::Colour (0xffaaaaaa));
    EXPECT_EQ (scheme.types[P::SnippetTokeniser::content].colour, juce::Colour (0xff555555));
}

} // namespace kobu::test
