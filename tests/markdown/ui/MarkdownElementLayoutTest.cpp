// How the block elements of a page measure and draw themselves in the renderer: paragraphs,
// lists (their markers and the links in their rows), tables (frame, text and HTML) and the
// footer of a documentation page.

#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "markdown/ui/MarkdownTableCells.h"
#include "support/RecordingGraphics.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kobu::test
{

namespace markdownElementLayoutTests
{
    using P = MarkdownParser;

    /** A page laid out at a width and painted, with what the painting drew. */
    struct PaintedPage
    {
        PaintedPage (const juce::String& text, float pageWidth = 600.0f,
                     std::function<void (MarkdownLayout::StyleData&)> changeStyle = {})
            : renderer ({}), width (pageWidth)
        {
            if (changeStyle)
            {
                auto s = renderer.getStyleData();
                changeStyle (s);
                renderer.setStyleData (s);
            }

            renderer.setText (text);
            height = renderer.getHeightForWidth (width);
            graphics = std::make_unique<RecordingGraphics> ((int) width, (int) std::ceil (height));
            renderer.draw (graphics->get(), {}, { 0.0f, 0.0f, width, height });
        }

        /** The glyphs drawn, in drawing order. */
        std::vector<RecordedFill> glyphs() const
        {
            std::vector<RecordedFill> list;

            for (const auto& f : graphics->getFills())
                if (f.kind == RecordedFill::Kind::glyph)
                    list.push_back (f);

            return list;
        }

        /** The glyphs drawn in a colour. */
        std::vector<RecordedFill> glyphsIn (juce::Colour c) const
        {
            std::vector<RecordedFill> list;

            for (const auto& g : glyphs())
                if (g.getFirstColour() == c)
                    list.push_back (g);

            return list;
        }

        template <typename ElementType>
        ElementType& get (int index) const
        {
            auto* e = dynamic_cast<ElementType*> (renderer.getElement (index));

            if (e == nullptr)
                throw std::runtime_error ("unexpected element type");

            return *e;
        }

        juce::Rectangle<float> area() const     { return { 0.0f, 0.0f, width, height }; }

        MarkdownRenderer renderer;
        float width, height = 0.0f;
        std::unique_ptr<RecordingGraphics> graphics;
    };

    int glyphNumberOf (const juce::Font& f, const juce::String& character)
    {
        juce::Array<int> numbers;
        juce::Array<float> offsets;
        f.getGlyphPositions (character, numbers, offsets);
        return numbers.isEmpty() ? -1 : numbers.getFirst();
    }
} // namespace markdownElementLayoutTests

using namespace markdownElementLayoutTests;

TEST (MarkdownElementLayout, AParagraphHasFivePixelsAboveAndBelowItsText)
{
    PaintedPage page ("One line of text.\n");
    auto& block = page.get<P::TextBlock> (0);
    const auto& style = page.renderer.getStyleData();
    const auto font = style.font.withHeight (style.fontSize);

    // Moved down by its top margin, the line reaches from 0 to 10 + the descent; the padding
    // adds 2 x 5: 28 pixels at the default size of 18.
    const auto expected = juce::jmax (font.getHeight(), 10.0f + font.getDescent()) + 10.0f;
    EXPECT_FLOAT_EQ (block.getHeightForWidth (600.0f), expected);
    EXPECT_FLOAT_EQ (expected, 28.0f);
    EXPECT_FLOAT_EQ (page.height, 10.0f + expected);

    // The text's first baseline: the element's top margin, the padding and the layout's 10.
    const auto glyphs = page.glyphs();
    ASSERT_FALSE (glyphs.empty());
    EXPECT_FLOAT_EQ (glyphs.front().origin.y, 10.0f + 5.0f + 10.0f);

    // An empty paragraph is its padding alone.
    P parser ({});
    P::TextBlock empty (&parser, 0, {}, {});
    EXPECT_FLOAT_EQ (empty.getHeightForWidth (300.0f), 10.0f);
}

TEST (MarkdownElementLayout, ALinkInAListIsClickedWhereItsTextIsDrawn)
{
    const struct { const char* name; const char* text; } cases[] = {
        { "paragraph", "See [the target](/docs/target) here.\n" },
        { "bullets", "- first row\n- see [the target](/docs/target) here\n" },
        { "numbers", "1. first row\n2. see [the target](/docs/target) here\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PaintedPage page (c.text);
        const auto& style = page.renderer.getStyleData();
        const auto linkGlyphs = page.glyphsIn (style.linkColour);
        ASSERT_FALSE (linkGlyphs.empty());

        // A point inside the first letter of the drawn link text.
        const auto font = style.font.withHeight (style.fontSize);
        const auto first = linkGlyphs.front().origin;
        const juce::Point<float> onText (first.x + 3.0f, first.y - font.getAscent() * 0.4f);

        EXPECT_EQ (page.renderer.getLinkForPosition (onText, page.area()).toString (MarkdownLink::UrlWithAnchor), "/docs/target")
            << "link text drawn with its baseline at " << first.y;
    }
}

TEST (MarkdownElementLayout, ListRowsAreTenPixelsApartBehindABulletOrABoldNumber)
{
    PaintedPage bullets ("- first row\n- second row\n");
    const auto& style = bullets.renderer.getStyleData();
    const auto font = style.font.withHeight (style.fontSize);
    const auto indent = 1.2f * style.fontSize;
    auto& list = bullets.get<P::BulletPointList> (0);

    // The first glyph of each row's text: its first baseline.
    std::vector<juce::Point<float>> rowStarts, markers;

    for (const auto& g : bullets.glyphsIn (style.textColour))
        (g.origin.x < indent ? markers : rowStarts).push_back (g.origin);

    // The rows' baselines, top to bottom.
    std::vector<float> baselines;

    for (auto p : rowStarts)
        if (std::find (baselines.begin(), baselines.end(), p.y) == baselines.end())
            baselines.push_back (p.y);

    std::sort (baselines.begin(), baselines.end());
    ASSERT_EQ (baselines.size(), 2u);
    const auto firstBaseline = baselines[0], secondBaseline = baselines[1];

    // Top margin 10, list padding 8, the gap of 10 above each row.
    EXPECT_FLOAT_EQ (firstBaseline, 10.0f + 8.0f + 10.0f);
    EXPECT_FLOAT_EQ (secondBaseline - firstBaseline, list.rows.getReference (0).layout.getHeight() + 10.0f);
    EXPECT_FLOAT_EQ (list.getHeightForWidth (600.0f),
                     8.0f + 10.0f + list.rows.getReference (0).layout.getHeight() + 10.0f + list.rows.getReference (1).layout.getHeight() + 8.0f);

    // The bullet is the text " \u2022 " in the body font, its top a font height above the row's
    // baseline; no dot is painted.
    const auto bulletGlyph = glyphNumberOf (font, juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa2")));
    int numBullets = 0;

    for (const auto& g : bullets.glyphs())
        if (g.glyph == bulletGlyph && g.origin.x < indent)
        {
            ++numBullets;
            EXPECT_FLOAT_EQ (g.font.getHeight(), style.fontSize);
            EXPECT_NEAR (g.origin.y, firstBaseline - font.getHeight() + font.getAscent(), 0.01f) << "first row's bullet";
            break;
        }

    EXPECT_EQ (numBullets, 1);

    for (const auto& f : bullets.graphics->getFills())
        EXPECT_NE (f.kind, RecordedFill::Kind::path) << "a dot at " << f.bounds.toString();

    // Drawn into an area that ends 4 pixels below the first row, the second row's gap is what
    // is left of the area: each row takes its gap and its height off the area.
    {
        const auto firstRowBottom = 8.0f + 10.0f + list.rows.getReference (0).layout.getHeight();
        RecordingGraphics shortArea (600, (int) std::ceil (firstRowBottom + 4.0f));
        list.draw (shortArea.get(), { 0.0f, 0.0f, 600.0f, firstRowBottom + 4.0f });

        std::vector<float> shortBaselines;

        for (const auto& f : shortArea.getFills())
            if (f.kind == RecordedFill::Kind::glyph && f.getFirstColour() == style.textColour && f.origin.x >= indent
                && std::find (shortBaselines.begin(), shortBaselines.end(), f.origin.y) == shortBaselines.end())
                shortBaselines.push_back (f.origin.y);

        std::sort (shortBaselines.begin(), shortBaselines.end());
        ASSERT_EQ (shortBaselines.size(), 2u);
        EXPECT_FLOAT_EQ (shortBaselines[0], 8.0f + 10.0f);
        EXPECT_FLOAT_EQ (shortBaselines[1], firstRowBottom + 4.0f);
    }

    // A search finds a word of the second row where that row lies, behind the indent.
    list.searchInContent ("second");
    ASSERT_EQ (list.searchResults.getNumRectangles(), 1);
    const auto hit = list.searchResults.getRectangle (0);
    EXPECT_GE (hit.getX(), indent);
    EXPECT_GT (hit.getCentreY(), 10.0f + list.rows.getReference (0).layout.getHeight());
    list.searchInContent ({});
    EXPECT_TRUE (list.searchResults.isEmpty());

    // Numbers are set in the bold font at 80 % of the text's alpha; a special bold font keeps
    // its own height.
    for (const bool special : { false, true })
    {
        SCOPED_TRACE (special ? "special bold font" : "bold body font");
        PaintedPage numbers ("1. one\n2. two\n", 600.0f, [special] (MarkdownLayout::StyleData& s)
        {
            s.useSpecialBoldFont = special;
            s.boldFont = s.boldFont.withHeight (30.0f);
        });

        const auto& st = numbers.renderer.getStyleData();
        const auto numberColour = st.textColour.withAlpha ((juce::uint8) 204);
        const auto drawn = numbers.glyphsIn (numberColour);
        ASSERT_GE (drawn.size(), 4u) << "1. and 2.";
        EXPECT_FLOAT_EQ (drawn.front().font.getHeight(), special ? 30.0f : st.fontSize);
        EXPECT_TRUE (special || drawn.front().font.getTypefaceStyle().contains ("Bold"));
        EXPECT_FLOAT_EQ (drawn.front().origin.x, 5.0f);
    }
}

TEST (MarkdownElementLayout, ListsCopyAndExportTheirRowsNumberedFromOne)
{
    struct Case { const char* text; const char* copied; const char* html; };

    const Case cases[] = {
        { "- one\n- see [a](/docs/a) and [b](/docs/b)\n- [c](/docs/c)\n",
          "- one\n- see a and b\n- c\n",
          "<ul><li>one</li>\n<li>see <a href=\"{LINK0}\">a</a> and <a href=\"{LINK1}\">b</a></li>\n<li><a href=\"{LINK2}\">c</a></li>\n</ul>\n" },
        { "3. one\n7. two\n7. three\n",
          "1. one\n2. two\n3. three\n",
          "<ol><li>one</li>\n<li>two</li>\n<li>three</li>\n</ol>\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        P parser ({});
        parser.setText (c.text);
        auto* list = dynamic_cast<P::BulletPointList*> (parser.getElement (0));
        ASSERT_NE (list, nullptr);
        EXPECT_EQ (list->getTextToCopy(), juce::String (c.copied));
        EXPECT_EQ (list->generateHtml(), juce::String (c.html));
    }
}

TEST (MarkdownElementLayout, AListKeepsItsLinksForTheSameWidthAndRebuildsThemForANewOne)
{
    P parser ({});
    parser.setText ("- see [a](/docs/a)\n- and [b](/docs/b)\n");
    auto* list = dynamic_cast<P::BulletPointList*> (parser.getElement (0));
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->hyperLinks.size(), 2) << "the rows' links, from the start";

    const auto height = list->getHeightForWidth (600.0f);
    ASSERT_EQ (list->hyperLinks.size(), 2);
    const auto firstArea = list->hyperLinks.getReference (0).area;
    EXPECT_FALSE (firstArea.isEmpty());
    EXPECT_GT (list->hyperLinks.getReference (1).area.getY(), firstArea.getY());

    EXPECT_EQ (list->getHeightForWidth (600.0f), height);
    EXPECT_EQ (list->hyperLinks.size(), 2) << "a cached height adds no links";

    list->getHeightForWidth (60.0f);
    EXPECT_EQ (list->hyperLinks.size(), 2) << "a new width rebuilds the list from the rows";

    // Built with fewer link lists than items: the extra rows have no links.
    juce::Array<juce::AttributedString> items;
    items.add (juce::AttributedString ("first"));
    items.add (juce::AttributedString ("second"));
    P::HyperLink link;
    link.url = MarkdownLink ({}, "/docs/a");
    juce::Array<juce::Array<P::HyperLink>> links;
    links.add ({ link });

    P::BulletPointList built (&parser, 0, items, links);
    ASSERT_EQ (built.rows.size(), 2);
    EXPECT_EQ (built.rows.getReference (0).rowLinks.size(), 1);
    EXPECT_TRUE (built.rows.getReference (1).rowLinks.isEmpty());
    EXPECT_EQ (built.hyperLinks.size(), 1);

    // No rows: the padding above and below.
    P::EnumerationList empty (&parser, 0, {}, {});
    EXPECT_FLOAT_EQ (empty.getHeightForWidth (300.0f), 16.0f);
}

TEST (MarkdownElementLayout, ASearchHitLiesOnTheWordWhereAnIndentedTextDrawsIt)
{
    // The found word is the last text of the page; its highlight box is the box of its glyphs
    // as a list row or a quoted remark draws them (a font's ascent above the baseline, a font
    // height high), also where the text wraps to further lines at its own width, the page's
    // less the indent or the remark's padding.
    juce::StringArray words;

    for (int i = 0; i < 60; ++i)
        words.add ("w" + juce::String (i % 10) + juce::String::repeatedString ("o", i % 7));

    const auto longText = words.joinIntoString (" ");

    const struct
    {
        const char* name;
        juce::String text;
    } cases[] = {
        { "a one-row list", "- alpha beta\n" },
        { "the second row", "- alpha\n- gamma beta\n" },
        { "a wrapped row", "- " + longText + " beta\n" },
        { "a wrapped numbered row", "1. alpha\n2. " + longText + " beta\n" },
        { "a wrapped quoted remark", "> " + longText + " beta\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PaintedPage page (c.text, 400.0f);
        const auto& style = page.renderer.getStyleData();
        const auto font = style.font.withHeight (style.fontSize);

        for (int i = 0; i < page.renderer.getNumElements(); ++i)
            page.renderer.getElement (i)->searchInContent ("beta");

        page.graphics = std::make_unique<RecordingGraphics> ((int) page.width, (int) std::ceil (page.height));
        page.renderer.draw (page.graphics->get(), {}, page.area());

        juce::Rectangle<float> hit;

        for (const auto& f : page.graphics->getFills())
            if (f.kind != RecordedFill::Kind::glyph && f.getFirstColour() == juce::Colour (0x80ff0000))
                hit = hit.isEmpty() ? f.bounds : hit.getUnion (f.bounds);

        const auto text = page.glyphsIn (style.textColour);
        ASSERT_GE (text.size(), 4u);
        ASSERT_FALSE (hit.isEmpty()) << "no highlight drawn";

        const auto& b = text[text.size() - 4];
        const auto& a = text.back();

        // The outline's half pixel of stroke lies around the glyph box.
        EXPECT_NEAR (hit.getX(), b.origin.x, 1.0f) << "highlight " << hit.toString();
        EXPECT_NEAR (hit.getY(), b.origin.y - font.getAscent(), 1.0f) << "highlight " << hit.toString()
                                                                       << ", word's baseline at " << b.origin.y;
        EXPECT_NEAR (hit.getBottom(), b.origin.y - font.getAscent() + font.getHeight(), 1.0f);
        EXPECT_GT (hit.getRight(), a.origin.x);
        EXPECT_FLOAT_EQ (a.origin.y, b.origin.y) << "the word is drawn on one line";
    }
}

TEST (MarkdownElementLayout, ATableIsFramedAndGivesItsHtmlAndTheWordTable)
{
    PaintedPage page ("| Name | Value |\n| --- | --- |\n| gain | 0.5 |\n| pan | -1 |\n");
    auto& table = page.get<P::MarkdownTable> (0);
    const auto& style = page.renderer.getStyleData();

    EXPECT_EQ (table.getTextToCopy(), "Table");
    EXPECT_EQ (table.generateHtml(),
               "<table><thead><td><b>Name </b></td>\n<td><b>Value </b></td>\n</thead>\n"
               "<tr><td>gain </td>\n<td>0.5 </td>\n</tr>\n<tr><td>pan </td>\n<td>-1 </td>\n</tr>\n</table>\n");

    // The frame, in the table's line colour: the header band's outline, the column lines from
    // its bottom to the table's bottom, and a line under each body row.
    const auto top = 10.0f + 10.0f;
    const auto headerBottom = top + table.headerRow.rowHeight;
    const auto bottom = page.height - 10.0f;
    std::vector<juce::Rectangle<float>> lines;

    for (const auto& f : page.graphics->getFills())
        if (f.kind == RecordedFill::Kind::rectangle && f.getFirstColour() == style.tableLineColour)
            lines.push_back (f.bounds);

    auto drawn = [&lines] (juce::Rectangle<float> r)
    {
        for (auto l : lines)
            if (l.getTopLeft().getDistanceFrom (r.getTopLeft()) < 0.01f
                && std::abs (l.getWidth() - r.getWidth()) < 0.01f && std::abs (l.getHeight() - r.getHeight()) < 0.01f)
                return true;

        return false;
    };

    const auto columnX = (float) (int) (table.headerRow.cells[0].x + table.headerRow.cells[0].width);
    EXPECT_TRUE (drawn ({ 0.0f, headerBottom, 1.0f, bottom - headerBottom })) << "left edge";
    EXPECT_TRUE (drawn ({ columnX, headerBottom, 1.0f, bottom - headerBottom })) << "between the columns";
    EXPECT_TRUE (drawn ({ 599.0f, headerBottom, 1.0f, bottom - headerBottom })) << "right edge";
    EXPECT_TRUE (drawn ({ 0.0f, (float) (int) (headerBottom + table.rows[0].rowHeight), 600.0f, 1.0f })) << "under the first row";
    EXPECT_TRUE (drawn ({ 0.0f, top, 600.0f, table.headerRow.rowHeight })) << "the header band's outline";

    // The header's text stands 20 - the font size higher than the cell's laid-out place: its
    // first baseline is the table's top + 2 x 8 + 10 - (20 - 18).
    const auto glyphs = page.glyphs();
    ASSERT_FALSE (glyphs.empty());
    EXPECT_FLOAT_EQ (glyphs.front().origin.y, top + 26.0f - (20.0f - style.fontSize));

    // The header is set in the bold version of the body font, or in a style's own bold font
    // as it is (its own height); the body cells keep the body font.
    for (const bool special : { false, true })
    {
        SCOPED_TRACE (special ? "special bold font" : "bold body font");
        PaintedPage styled ("| Name | Value |\n| --- | --- |\n| gain | 0.5 |\n", 600.0f, [special] (MarkdownLayout::StyleData& s)
        {
            s.useSpecialBoldFont = special;
            s.boldFont = s.boldFont.withHeight (30.0f);
        });

        auto& t = styled.get<P::MarkdownTable> (0);
        const auto headerFont = t.headerRow.cells[0].content.getAttribute (0).font;
        EXPECT_FLOAT_EQ (headerFont.getHeight(), special ? 30.0f : styled.renderer.getStyleData().fontSize);
        EXPECT_TRUE (special || headerFont.getTypefaceStyle().contains ("Bold"));
        EXPECT_FLOAT_EQ (t.rows[0].cells[0].content.getAttribute (0).font.getHeight(), styled.renderer.getStyleData().fontSize);
    }
}

TEST (MarkdownElementLayout, ATableCellsTextStaysInItsColumn)
{
    // The separator's weights hold while the text fits. A column too narrow for a word takes
    // room from the others (first what they hold beyond one line of text); where there is not
    // room enough, or the column's width is fixed, the word goes on on the next line.
    enum class Widths { asWeighted, widened, kept };

    struct Case
    {
        const char* name;
        const char* text;
        float width;
        Widths widths;
        std::vector<float> expectedWidths;  // of the first body row, where they are known
    };

    const juce::String contentTable ("| Type | Items | Size |\n| ===== | == | == |\n"
                                     "| **AdditionalSourceCode** | 2 | `0.0 MB` |\n| **AudioFiles** | 1 | `1.5 MB` |\n");

    const Case cases[] = {
        { "text that fits", "| Name | Value |\n| --- | --- |\n| gain | 0.5 |\n", 600.0f, Widths::asWeighted, { 300.0f, 300.0f } },
        { "a long word widens its column", contentTable.toRawUTF8(), 330.0f, Widths::widened, {} },
        { "no room to widen", "| A | B |\n| --- | --- |\n| Supercalifragilisticexpialidocious | Antidisestablishmentarianism |\n",
          200.0f, Widths::asWeighted, { 100.0f, 100.0f } },
        { "a fixed column", "| A | B |\n| :90 | --- |\n| Supercalifragilisticexpialidocious | b |\n", 400.0f, Widths::kept, { 90.0f, 400.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PaintedPage page (c.text, c.width);
        auto& table = page.get<P::MarkdownTable> (0);
        ASSERT_FALSE (table.rows.isEmpty());
        const auto& row = table.rows.getReference (0);

        const auto outside = findCellsOutsideTheirColumns (table);
        EXPECT_TRUE (outside.isEmpty()) << outside.joinIntoString ("\n");

        // Weighted columns share the table's width (a fixed one comes on top of it).
        if (c.widths != Widths::kept)
        {
            auto total = 0.0f;

            for (const auto& cell : row.cells)
                total += cell.width;

            EXPECT_NEAR (total, c.width, 0.01f) << "the columns fill the table";
        }

        for (size_t i = 0; i < c.expectedWidths.size(); ++i)
            EXPECT_NEAR (row.cells[(int) i].width, c.expectedWidths[i], 0.01f) << "column " << i;

        // The header's columns line up with the body's.
        for (int i = 0; i < juce::jmin (row.cells.size(), table.headerRow.cells.size()); ++i)
            EXPECT_FLOAT_EQ (table.headerRow.cells[i].width, row.cells[i].width) << "column " << i;

        if (c.widths == Widths::widened)
        {
            EXPECT_GT (row.cells[0].width, 7.0f / 15.0f * 330.0f) << "wider than its weight";
            EXPECT_FLOAT_EQ (row.rowHeight, table.rows[1].rowHeight) << "the long word stays on one line";
        }
        else if (c.widths == Widths::kept || std::string (c.name) == "no room to widen")
        {
            EXPECT_GT (row.rowHeight, 2.0f * page.renderer.getStyleData().fontSize + 16.0f) << "the word goes on on further lines";
        }
    }

    // As it looks: the content table at 330 pixels, and words too long for a narrow table.
    for (const auto& [text, width, name] : { std::tuple<juce::String, float, std::string> { contentTable, 330.0f, "markdown-table-long-word.png" },
                                             { cases[2].text, 200.0f, "markdown-table-broken-words.png" } })
    {
        MarkdownRenderer renderer ({});
        renderer.setText (text);
        const auto height = renderer.getHeightForWidth (width);
        juce::Image image (juce::Image::ARGB, (int) width, (int) std::ceil (height), true);
        {
            juce::Graphics g (image);
            g.fillAll (renderer.getStyleData().bgColour);
            renderer.draw (g, {}, { 0.0f, 0.0f, width, height });
        }

        EXPECT_TRUE (matchesReferenceImage (image, name));
    }
}

TEST (MarkdownElementLayout, ATableWhoseLaterWordsFitKeepsItsWeights)
{
    // The longest word of a cell comes after a blank, and the column is wide enough for it on
    // a line of its own, with less than a blank to spare: the word wraps and fits, so the
    // columns keep the widths of their weights. (The blank it wrapped at stays on the line
    // before it.)
    const juce::String word ("Supercalifragilistic");
    const PaintedPage alone ("| A | B |\n| --- | --- |\n| " + word + " | b |\n", 2000.0f);
    const auto& aloneCell = alone.get<P::MarkdownTable> (0).rows.getReference (0).cells.getReference (0);
    const auto wordRight = getDrawnExtent (aloneCell).getEnd() - aloneCell.x;

    const auto column = wordRight + P::MarkdownTable::cellInset + 1.0f;
    PaintedPage page ("| A | B |\n| --- | --- |\n| x " + word + " | b |\n", 2.0f * column);
    const auto& table = page.get<P::MarkdownTable> (0);
    const auto& row = table.rows.getReference (0);

    EXPECT_NEAR (row.cells[0].width, column, 0.01f);
    EXPECT_NEAR (row.cells[1].width, column, 0.01f);

    const auto outside = findCellsOutsideTheirColumns (table);
    EXPECT_TRUE (outside.isEmpty()) << outside.joinIntoString ("\n");

    // A line of text and the next one 1.5 font heights below it; a third would add another 1.5.
    const auto fontSize = page.renderer.getStyleData().fontSize;
    EXPECT_GT (row.rowHeight, 2.0f * fontSize + 2.0f * P::MarkdownTable::cellInset) << "the word goes on the second line";
    EXPECT_LT (row.rowHeight, 3.5f * fontSize + 2.0f * P::MarkdownTable::cellInset) << "and there whole";
}

TEST (MarkdownElementLayout, TheFooterMakesItsComponentWhenMeasuredAndPaintsTheMetadata)
{
    MarkdownRenderer renderer ({});
    renderer.createFooter = true;
    renderer.setText ("---\nkeywords: Page\nauthor: The team\nmodified: 2026-12-01\n---\n\nText.\n");

    P::ContentFooter* footer = nullptr;

    for (auto* e : renderer.getElements())
        if (auto* f = dynamic_cast<P::ContentFooter*> (e))
            footer = f;

    ASSERT_NE (footer, nullptr);
    ASSERT_EQ (footer->contentComponent, nullptr);

    // Measuring makes the component, at the width and 8 lines high.
    EXPECT_FLOAT_EQ (footer->getHeightForWidth (500.0f), 144.0f);
    ASSERT_NE (footer->contentComponent, nullptr);
    auto& content = *footer->contentComponent;
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 500, 144));

    // The next button is as wide as the next page's title and 6 lines.
    const auto& font = content.buttonLookAndFeel.font;
    EXPECT_EQ (content.nextButton.getWidth(), (int) std::ceil (font.getStringWidthFloat (content.nextTitle)) + 6 * 18);
    EXPECT_EQ (content.editButton.getWidth(), (int) std::ceil (font.getStringWidthFloat ("Edit on GitHub")) + 6 * 18);

    // The element draws nothing; the component paints the separator and the metadata.
    RecordingGraphics element (500, 144);
    footer->draw (element.get(), { 0.0f, 0.0f, 500.0f, 144.0f });
    EXPECT_TRUE (element.getFills().empty());

    RecordingGraphics painted (500, 144);
    content.paint (painted.get());

    const auto separatorColour = renderer.getStyleData().textColour.withAlpha ((juce::uint8) 0x33);
    bool separator = false;

    for (const auto& f : painted.getFills())
        if (f.kind == RecordedFill::Kind::rectangle && f.getFirstColour() == separatorColour)
            separator = f.bounds == juce::Rectangle<float> (0.0f, 2.0f * 18.0f + 10.0f, 500.0f, 2.0f);

    EXPECT_TRUE (separator);

    int metadataGlyphs = 0;

    for (const auto& f : painted.getFills())
        if (f.kind == RecordedFill::Kind::glyph && f.getFirstColour() == juce::Colour (0xff808080))
        {
            ++metadataGlyphs;
            EXPECT_GE (f.origin.x, 10.0f);
            EXPECT_GT (f.origin.y, 2.0f * 18.0f + 10.0f + 2.0f + 6.0f + 10.0f);
        }

    EXPECT_GE (metadataGlyphs, juce::String ("Author:TheteamModified:2026-12-01").length());
}

} // namespace kobu::test
