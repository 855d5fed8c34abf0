// Headlines, quotes and rulers of a markdown page: their margins, heights, drawing and HTML,
// and the selection tint that every element draws.

#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/MarkdownParser.h"
#include "MarkdownElementOf.h"
#include "support/RecordingGraphics.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace markdownBlockTests
{
    using P = MarkdownParser;

    /** A page parsed with a style (the style has to be set before the text is read). */
    struct Page
    {
        explicit Page (const juce::String& text, const MarkdownLayout::StyleData& style = {})
            : parser ({})
        {
            parser.setStyleData (style);
            parser.setText (text);
        }

        template <typename T>
        T& get (int index)                  { return markdownElementOf<T> (parser, index); }

        MarkdownParser parser;
    };

    /** Draws an element into its area after measuring it, as the renderer does. */
    void drawElement (RecordingGraphics& g, P::Element& e, juce::Rectangle<float> area)
    {
        e.getHeightForWidth (area.getWidth());
        e.draw (g.get(), area);
    }
} // namespace markdownBlockTests

using namespace markdownBlockTests;

TEST (MarkdownHeadline, MarginsFollowTheLevelTheSizeTableAndThePlaceOnThePage)
{
    // 18 / 17 * (4 - level) * 5 + 15 above, 10 below; 20 more above any headline but the first.
    Page page ("# One\n\n## Two\n\n### Three\n\n#### Four\n\n##### Five\n");
    ASSERT_EQ (page.parser.getNumElements(), 5);

    struct Case { int level; float top; };
    const Case cases[] = { { 1, 18.0f / 17.0f * 15.0f + 15.0f }, { 2, 18.0f / 17.0f * 10.0f + 15.0f + 20.0f },
                           { 3, 18.0f / 17.0f * 5.0f + 15.0f + 20.0f }, { 4, 15.0f + 20.0f }, { 4, 15.0f + 20.0f } };

    for (int i = 0; i < 5; ++i)
    {
        auto& h = page.get<P::Headline> (i);
        EXPECT_EQ (h.level, cases[i].level) << i;
        EXPECT_NEAR (h.getTopMargin(), cases[i].top, 1.0e-4f) << i;
        EXPECT_FLOAT_EQ (h.bottomMargin, 10.0f) << i;
    }

    // An entry of the margin table for level 1 (key 13) gives both margins; a later headline
    // still gets the 20 above.
    MarkdownLayout::StyleData style;
    style.margins[3] = { 13, 40.0f, 7.0f };
    Page styled ("# First\n\n# Second\n\n## Third\n", style);
    EXPECT_FLOAT_EQ (styled.get<P::Headline> (0).getTopMargin(), 40.0f);
    EXPECT_FLOAT_EQ (styled.get<P::Headline> (0).bottomMargin, 7.0f);
    EXPECT_FLOAT_EQ (styled.get<P::Headline> (1).getTopMargin(), 60.0f);
    EXPECT_NEAR (styled.get<P::Headline> (2).getTopMargin(), 18.0f / 17.0f * 10.0f + 35.0f, 1.0e-4f) << "no entry for level 2";

    // A headline after a paragraph is not the first element.
    Page later ("Text\n\n# Title\n");
    EXPECT_FALSE (later.get<P::Headline> (1).isFirst);
    EXPECT_NEAR (later.get<P::Headline> (1).getTopMargin(), 18.0f / 17.0f * 15.0f + 35.0f, 1.0e-4f);
}

TEST (MarkdownHeadline, LevelsOneToThreeAreUnderlinedBelowTheText)
{
    const juce::Colour line = juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x33);

    for (int level = 1; level <= 4; ++level)
    {
        Page page (juce::String::repeatedString ("#", level) + " Heading\n");
        auto& h = page.get<P::Headline> (0);
        const juce::Rectangle<float> area (10.0f, 20.5f, 300.0f, 60.0f);
        RecordingGraphics g (400, 120);
        h.getHeightForWidth (300.0f);
        h.draw (g.get(), area);

        const RecordedFill* underline = nullptr;

        for (const auto& f : g.getFills())
            if (f.kind == RecordedFill::Kind::rectangle && f.getFirstColour() == line)
                underline = &f;

        if (level == 4)
        {
            EXPECT_EQ (underline, nullptr) << "level 4 has no line";
            continue;
        }

        ASSERT_NE (underline, nullptr) << level;
        // The bottom margin is taken off the area first: the line lies at (int) (20.5 + 60 - 10).
        EXPECT_EQ (underline->bounds, juce::Rectangle<float> (10.0f, 70.0f, 300.0f, 1.0f)) << level;
        EXPECT_FLOAT_EQ (h.anchorY, 5.5f);
    }
}

TEST (MarkdownHeadline, AnIconThatNoProviderServesLeavesTheLineFullWidth)
{
    // The parser's own provider answers every link with a placeholder: without providers
    // nothing answers.
    MarkdownParser parser ({});
    parser.clearResolvers();
    parser.setText ("# ![icon](/images/none.png) With Icon\n");
    auto* headline = dynamic_cast<P::Headline*> (parser.getElement (0));
    ASSERT_NE (headline, nullptr);
    auto& h = *headline;
    ASSERT_TRUE (h.imageURL.isValid());

    RecordingGraphics g (300, 120);
    drawElement (g, h, { 0.0f, 0.0f, 200.0f, 80.0f });

    for (const auto& f : g.getFills())
        EXPECT_NE (f.kind, RecordedFill::Kind::image) << "no icon is drawn";

    bool fullWidthLine = false;

    for (const auto& f : g.getFills())
        fullWidthLine = fullWidthLine || (f.kind == RecordedFill::Kind::rectangle && f.bounds.getX() == 0.0f && f.bounds.getWidth() == 200.0f
                                          && f.bounds.getHeight() == 1.0f);

    EXPECT_TRUE (fullWidthLine) << "the underline starts at the area's left edge";

    juce::Array<MarkdownLink> links;
    h.addImageLinks (links);
    ASSERT_EQ (links.size(), 1);
    EXPECT_EQ (links[0].getExtraString(), "256px");
    EXPECT_EQ (links[0].toString (MarkdownLink::UrlWithAnchor), h.imageURL.toString (MarkdownLink::UrlWithAnchor));
}

TEST (MarkdownHeadline, HtmlIsAHeadingWithTheAnchorAsItsId)
{
    struct Case { const char* markdown; const char* html; };

    const Case cases[] = {
        // Headlines are set in the bold face, so their runs are bold.
        { "# Hello World\n", "<h1 id=\"hello-world\"><b>Hello World</b></h1>\n" },
        { "### A.B (c)\n", "<h3 id=\"a.b-(c)\"><b>A.B (c)</b></h3>\n" },
        // A bold italic run is written as bold.
        { "###### Deep *it*\n", "<h4 id=\"deep-it\"><b>Deep </b><b>it</b></h4>\n" },
    };

    for (const auto& c : cases)
    {
        Page page (c.markdown);
        auto& h = page.get<P::Headline> (0);
        EXPECT_EQ (h.generateHtml(), c.html) << c.markdown;
        EXPECT_EQ (h.anchorURL, "#" + juce::String (c.html).fromFirstOccurrenceOf ("id=\"", false, false).upToFirstOccurrenceOf ("\"", false, false));
    }

    Page icon ("## ![icon](/images/i.png) Title\n");
    const auto html = icon.get<P::Headline> (0).generateHtml();
    // The blank after the icon stays in the text; the anchor is made of the trimmed text.
    EXPECT_EQ (html, "<h2 id=\"title\"><img src=\"images/i.png\"></img>\n<b> Title</b></h2>\n");
}

TEST (MarkdownComment, APaddedBoxWithABarItsCachedHeightAndItsHtml)
{
    Page page ("> A quote with [a link](/x)\n");
    auto& c = page.get<P::Comment> (0);
    const float p = 18.0f / 17.0f * 12.0f;

    EXPECT_FLOAT_EQ (c.getTopMargin(), p);
    const auto h = c.getHeightForWidth (400.0f);
    EXPECT_GT (h, 3.0f * p);
    EXPECT_FLOAT_EQ (c.getHeightForWidth (400.0f), h);
    EXPECT_EQ (c.getTextToCopy(), "A quote with a link");
    EXPECT_EQ (c.generateHtml(), "<p class=\"comment\">A quote with <a href=\"{LINK0}\">a link</a></p>\n");

    // The box: the area less 2p at the bottom, filled, and the bar filled over it.
    RecordingGraphics g (500, 200);
    const juce::Rectangle<float> area (5.0f, 10.0f, 400.0f, h);
    c.draw (g.get(), area);
    const auto grey = juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x33);
    std::vector<juce::Rectangle<float>> greys;

    for (const auto& f : g.getFills())
        if (f.getFirstColour() == grey)
            greys.push_back (f.bounds);

    ASSERT_EQ (greys.size(), 2u);
    EXPECT_EQ (greys[0], area.withTrimmedBottom (2.0f * p));
    EXPECT_EQ (greys[1], area.withTrimmedBottom (2.0f * p).withWidth (18.0f / 17.0f * 3.0f));

    // The link is clicked where it is drawn: the text's first baseline lies 2p into the area,
    // which starts one top margin (p) into the element.
    ASSERT_EQ (c.hyperLinks.size(), 1);
    const auto& linkFont = c.content.getAttribute (c.content.getNumAttributes() - 1).font;
    EXPECT_NEAR (c.hyperLinks[0].area.getY(), 3.0f * p - linkFont.getAscent(), 0.5f);
    EXPECT_GT (c.hyperLinks[0].area.getX(), p);
}

TEST (MarkdownRuler, AFixedLineThatCopiesAndExportsNothing)
{
    MarkdownLayout::StyleData style;
    style.fontSize = 30.0f;
    style.tableLineColour = juce::Colour (0xff123456);

    for (const auto* text : { "---\n", "___\n", "*** trailing\n" })
    {
        // (A "---" that opens the page starts its front matter.)
        Page page ("Before\n\n" + juce::String (text) + "After\n", style);
        ASSERT_EQ (page.parser.getNumElements(), 3) << text;
        EXPECT_EQ (page.parser.getElement (2)->getTextToCopy(), "After") << "the rest of the ruler's line is dropped";
        auto& r = page.get<P::HorizontalRuler> (1);
        EXPECT_FLOAT_EQ (r.getHeightForWidth (500.0f), 22.0f);
        EXPECT_FLOAT_EQ (r.getTopMargin(), 10.0f);
        EXPECT_EQ (r.getTextToCopy(), "");
        EXPECT_EQ (r.generateHtml(), "");

        RecordingGraphics g (300, 60);
        drawElement (g, r, { 3.0f, 4.5f, 200.0f, 22.0f });
        ASSERT_EQ (g.getFills().size(), 1u);
        EXPECT_EQ (g.getFills()[0].getFirstColour(), juce::Colour (0xff123456));
        EXPECT_EQ (g.getFills()[0].bounds, juce::Rectangle<float> (3.0f, 5.0f, 200.0f, 1.0f));
    }
}

TEST (MarkdownElement, ASelectedElementIsTintedAgainstItsBackground)
{
    struct Case { juce::Colour background, tint; };

    for (const auto c : { Case { juce::Colour (0xffeeeeee), juce::Colour (0x0d000000) },
                          Case { juce::Colour (0xff333333), juce::Colour (0x0dffffff) },
                          Case { juce::Colour (0xffb4b4b4), juce::Colour (0x0d000000) },     // brightness 0.706
                          Case { juce::Colour (0xff0000ff), juce::Colour (0x0dffffff) } })   // sqrt (0.068): dark
    {
        MarkdownLayout::StyleData style;
        style.bgColour = c.background;
        Page page ("> quoted\n", style);
        auto& e = page.get<P::Comment> (0);
        e.selected = true;

        RecordingGraphics g (400, 120);
        drawElement (g, e, { 10.0f, 20.0f, 300.0f, 50.0f });
        ASSERT_FALSE (g.getFills().empty());
        EXPECT_EQ (g.getFills()[0].getFirstColour(), c.tint) << c.background.toDisplayString (true);
        EXPECT_EQ (g.getFills()[0].path.getBounds(), juce::Rectangle<float> (10.0f, 14.0f, 300.0f, 50.0f - 2.0f * 18.0f / 17.0f * 12.0f + 12.0f));
    }
}

} // namespace kobu::test
