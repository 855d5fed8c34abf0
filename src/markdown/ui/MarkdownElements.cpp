/*
 * Gives every parsed block its shared tools: resolving links, writing HTML, searching text and
 * drawing highlights. Links are copied from the parser when an element is constructed, and
 * assignLinkAreas() later gives them their places from a finished layout. A search stores boxes
 * relative to the element's top left corner, and drawHighlight() moves them to where the element
 * is painted. Style, resolvers and database are reached through the parent parser, which must
 * therefore outlive the element.
 */
#include "markdown/ui/MarkdownElements.h"

#include "markdown/ui/MarkdownDatabaseHolder.h"

namespace kobu
{

//==============================================================================
MarkdownParser::Element::Element (MarkdownParser* p, int line)
    : hyperLinks (p->currentLinks), parent (p), lineNumber (line)
{
}

const MarkdownLayout::StyleData& MarkdownParser::Element::style() const
{
    return parent->styleData;
}

// Throws a juce::String when there is no database holder or a link stays unresolved. Records
// handled before the throw keep their new links, so a failed export leaves the element partly
// converted.
void MarkdownParser::Element::prepareLinksForHtmlExport (const juce::String&)
{
    getHeightForWidth (850.0f);

    for (auto& record : hyperLinks)
    {
        const auto original = record.url.toString (MarkdownLink::UrlWithAnchor);
        const auto error = "Can't resolve link `" + original + "`";

        if (parent->databaseHolder == nullptr)
            throw error;

        auto link = parent->databaseHolder->getDatabase().getLink (original);

        // Each resolver receives the result of the one before it, so their order in the list
        // matters.
        for (auto* r : parent->linkResolvers)
            link = r->resolveLinkType (link);

        if (link.getType() == MarkdownLink::UnresolvedPage)
            throw error;

        record.url = link;
    }
}

juce::String MarkdownParser::Element::getHtmlTag (const juce::String& content, const juce::String& tag, const juce::String& attributes)
{
    juce::String s;
    s << "<" << tag;

    if (attributes.isNotEmpty())
        s << " " << attributes;

    s << ">" << content << "</" << tag << ">\n";
    return s;
}

juce::String MarkdownParser::Element::convertLineBreaks (const juce::AttributedString& text, int runIndex)
{
    const auto& a = text.getAttribute (runIndex);
    return text.getText().substring (a.range.getStart(), a.range.getEnd()).replace ("\n", "<br>");
}

// Turns each run into at most one tag, and the first test that fits wins: an underlined bold run
// becomes a link, not bold text. Links get numbered placeholders such as {LINK0} and {LINK1}. The
// counter belongs to the caller, so several texts can be converted with one continuous numbering.
juce::String MarkdownParser::Element::attributedStringToHtml (const juce::AttributedString& text, int& linkCounter)
{
    juce::String html;
    const auto codeName = getCodeFont (14.0f).getTypefaceName();

    // An inline tag is written without the line break that getHtmlTag() ends a block with:
    // a browser shows that break as a blank, which would stand between a bold or linked
    // word and the comma or full stop after it.

    for (int i = 0; i < text.getNumAttributes(); ++i)
    {
        const auto& a = text.getAttribute (i);
        const auto runText = convertLineBreaks (text, i);
        const auto styleName = a.font.getTypefaceStyle();

        if (a.font.isUnderlined())
            html << getHtmlTag (runText, "a", "href=\"{LINK" + juce::String (linkCounter++) + "}\"").trimEnd();
        else if (styleName.contains ("Bold"))
            html << getHtmlTag (runText, "b").trimEnd();
        else if (styleName.contains ("Italic") || styleName.contains ("Oblique"))
            html << getHtmlTag (runText, "i").trimEnd();
        else if (a.font.getTypefaceName() == codeName)
            html << getHtmlTag (runText, "code").trimEnd();
        else
            html << runText;
    }

    return html;
}

// Returns ranges that do not overlap, matched case-sensitively; a search string under two
// characters finds nothing. Without line feeds counted, "bc" in "a\nbc" gives 1 to 3; with them
// counted, 2 to 4.
juce::Array<juce::Range<int>> MarkdownParser::Element::findMatches (const juce::String& text, const juce::String& searchString, bool countLineFeeds)
{
    juce::Array<juce::Range<int>> matches;
    const auto length = searchString.length();

    if (length < 2)
        return matches;

    // Steps a character pointer along with the index k, since reaching a character by index in a
    // UTF-8 string means scanning from its start.
    auto p = text.getCharPointer();
    int k = 0;

    while (! p.isEmpty())
    {
        if (p.compareUpTo (searchString.getCharPointer(), length) == 0)
        {
            matches.add ({ k, k + length });
            p += length;
            k += length;
        }
        else
        {
            if (*p != '\n' || countLineFeeds)
                ++k;

            ++p;
        }
    }

    return matches;
}

void MarkdownParser::Element::searchInText (const juce::AttributedString& text, const juce::String& searchString)
{
    searchInText (text, searchString, lastWidth);
}

void MarkdownParser::Element::searchInText (const juce::AttributedString& text, const juce::String& searchString, float layoutWidth)
{
    // Old results go first, so an empty search string also serves to remove the highlights.
    searchResults.clear();

    if (searchString.isEmpty())
        return;

    // Line feeds are left out of the count because the ranges are used below as glyph indices in
    // the layout.
    const auto ranges = findMatches (text.getText(), searchString, false);

    if (ranges.isEmpty())
        return;

    MarkdownLayout l (text, layoutWidth, stringWidthFunction, true);
    l.addYOffset (getTopMargin());

    for (auto r : ranges)
    {
        // One box per match: a match that wraps onto a second line gets the rectangle around both
        // parts. Glyphs with empty bounds are passed over, since they would distort the union.
        juce::Rectangle<float> box;

        for (int i = r.getStart(); i < juce::jmin (r.getEnd(), l.normalText.getNumGlyphs()); ++i)
        {
            const auto& glyph = l.normalText.getGlyph (i);
            const auto b = glyph.getBounds();

            if (! b.isEmpty())
                box = box.isEmpty() ? b : box.getUnion (b);
        }

        searchResults.add (box);
    }
}

void MarkdownParser::Element::drawHighlight (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (selected)
    {
        // Weighs the channels by perceived brightness, so the tint contrasts with the background:
        // white gives 1.0 and a black tint, a grey of 0.2 gives 0.2 and a white one. The alpha of
        // 0x0d is about 5 %.
        const auto bg = style().bgColour;
        const auto r = bg.getFloatRed(), gr = bg.getFloatGreen(), b = bg.getFloatBlue();
        const auto brightness = std::sqrt (0.241f * r * r + 0.691f * gr * gr + 0.068f * b * b);
        g.setColour ((brightness >= 0.5f ? juce::Colours::black : juce::Colours::white).withAlpha ((juce::uint8) 0x0d));
        g.fillRoundedRectangle ({ area.getX(), area.getY() - 6.0f, juce::jmax (0.0f, area.getWidth()),
                                  juce::jmax (0.0f, area.getHeight() + 12.0f) }, 3.0f);
    }

    g.setColour (juce::Colour (0x80ff0000));

    for (auto r : searchResults)
    {
        const auto moved = r + area.getTopLeft();
        g.fillRoundedRectangle (moved, 3.0f);
        g.drawRoundedRectangle (moved, 3.0f, 1.0f);
    }
}

// Pairs layout areas with link records by their text range; an area without a matching record is
// ignored. The shift dy turns layout coordinates into element coordinates, for instance by adding
// the top margin.
void MarkdownParser::Element::assignLinkAreas (const MarkdownLayout& layout, float dy)
{
    for (const auto& la : layout.linkAreas)
    {
        for (auto& h : hyperLinks)
        {
            if (h.urlRange == la.range)
            {
                h.area = la.area.translated (0.0f, dy);
                break;
            }
        }
    }
}

} // namespace kobu
