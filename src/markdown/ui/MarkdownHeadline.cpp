/*
 * Lays out and paints a heading with an optional icon, and exports it as HTML. The constructor
 * settles level, margins and anchor; getHeightForWidth() then builds the layout and fetches the
 * icon, and draw() paints what that call left behind. So draw() needs an earlier
 * getHeightForWidth() with the same width.
 */
#include "markdown/ui/MarkdownHeadline.h"

namespace kobu
{

//==============================================================================
MarkdownParser::Headline::Headline (MarkdownParser* p, int line, int levelToUse, const juce::String& imageText,
                                    const juce::AttributedString& s, bool first)
    : Element (p, line), content (s), level (juce::jlimit (1, 4, levelToUse)), isFirst (first),
      imageURL (imageText.isEmpty() ? MarkdownLink() : MarkdownLink ({}, imageText)), layout (s, 0.0f)
{
    stringWidthFunction = p->stringWidthFunction;
    const auto& st = style();
    // Levels 1 to 4 look for the keys 13 to 16 in the style's margin list; the first entry that
    // matches wins.
    const int key = 12 + level;
    bool found = false;

    for (const auto& m : st.margins)
    {
        if (m.elementType == key)
        {
            topMargin = m.top;
            bottomMargin = m.bottom;
            found = true;
            break;
        }
    }

    if (! found)
    {
        // Higher levels get more room: at font size 17, level 1 gets 3 * 5 + 15 = 30 and level 4
        // gets 15. A heading that is not the first adds 20 to either.
        topMargin = st.fontSize / 17.0f * (float) (4 - level) * 5.0f + 15.0f;
        bottomMargin = 10.0f;
    }

    if (! isFirst)
        topMargin += 20.0f;

    // "My Title" becomes "#my-title".
    anchorURL = "#" + content.getText().trim().toLowerCase().replaceCharacter (' ', '-');
}

float MarkdownParser::Headline::getHeightForWidth (float width)
{
    layout = MarkdownLayout (content, width, parent->stringWidthFunction, false);
    layout.styleData = style();
    layout.addYOffset (style().fontSize * style().headlineFontSize[level - 1]);
    layout.styleData.textColour = layout.styleData.codeColour = layout.styleData.linkColour = style().headlineColour;
    layout.styleData.codeBgColour = layout.styleData.linkBgColour = juce::Colour (0x1affffff);
    assignLinkAreas (layout, getTopMargin());

    if (imageURL.isValid())
    {
        // resolveImage() runs with the headline colour as the parser's text colour. The old value
        // must be put back, because the other elements read the same style.
        const auto saved = parent->styleData.textColour;
        parent->styleData.textColour = parent->styleData.headlineColour;
        img = parent->resolveImage (imageURL, layout.getHeight());
        parent->styleData.textColour = saved;
    }

    // draw() moves the text right of the icon: the clickable link areas move with it.
    if (img.isValid())
    {
        // A 32 wide icon in a width of 400 moves the links by 37. Both limits keep the shift
        // within the width.
        const auto iconWidth = juce::jmin ((float) img.getWidth(), width);
        const auto dx = iconWidth + juce::jmin (5.0f, width - iconWidth);

        for (auto& h : hyperLinks)
            h.area = h.area.translated (dx, 0.0f);
    }

    // Includes the bottom margin, which draw() takes off again, but not the top margin.
    return layout.getHeight() + bottomMargin;
}

void MarkdownParser::Headline::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    anchorY = area.getY() - 15.0f;
    area.removeFromBottom (juce::jmin (bottomMargin, area.getHeight()));
    float inset = 0.0f;

    if (img.isValid())
    {
        g.setOpacity (1.0f);
        g.drawImageAt (img, juce::roundToInt (area.getX()) + 5, (int) area.getY());
        area.removeFromLeft (juce::jmin ((float) img.getWidth(), area.getWidth()));
        area.removeFromLeft (juce::jmin (5.0f, area.getWidth()));
        inset = 15.0f;
    }

    drawHighlight (g, area);

    // The width test avoids a line of negative length when the icon leaves too little room.
    if (level <= 3 && area.getRight() > area.getX() + inset)
    {
        g.setColour (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x33));
        g.fillRect (juce::Rectangle<float> (area.getX() + inset, (float) (int) area.getBottom(),
                                            area.getRight() - (area.getX() + inset), 1.0f));
    }

    layout.draw (g, area.getTopLeft());
}

void MarkdownParser::Headline::addImageLinks (juce::Array<MarkdownLink>& links)
{
    if (imageURL.isValid())
        links.add (MarkdownLink ({}, imageURL.toString (MarkdownLink::UrlWithAnchor) + ":256px"));
}

juce::String MarkdownParser::Headline::generateHtml() const
{
    juce::String body;

    if (imageURL.isValid())
        body << getHtmlTag ({}, "img", "src=\"" + imageURL.toString (MarkdownLink::HtmlFilePath) + "\"");

    int counter = 0;
    body << attributedStringToHtml (content, counter);
    // The id is the anchor without its "#", so links to "#my-title" find this heading.
    return getHtmlTag (body, "h" + juce::String (level), "id=\"" + anchorURL.substring (1) + "\"");
}

} // namespace kobu
