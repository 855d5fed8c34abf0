#include "markdown/ui/MarkdownElements.h"

#include "markdown/ui/MarkdownContentFooter.h"
#include "markdown/ui/MarkdownDatabaseHolder.h"

#include "scripting/api/ui/JavascriptTokeniser.h"
#include "ui/css/LanguageManager.h"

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

juce::String MarkdownParser::Element::attributedStringToHtml (const juce::AttributedString& text, int& linkCounter)
{
    juce::String html;
    const auto codeName = getCodeFont (14.0f).getTypefaceName();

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

juce::Array<juce::Range<int>> MarkdownParser::Element::findMatches (const juce::String& text, const juce::String& searchString, bool countLineFeeds)
{
    juce::Array<juce::Range<int>> matches;
    const auto length = searchString.length();

    if (length < 2)
        return matches;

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
    searchResults.clear();

    if (searchString.isEmpty())
        return;

    const auto ranges = findMatches (text.getText(), searchString, false);

    if (ranges.isEmpty())
        return;

    MarkdownLayout l (text, lastWidth, stringWidthFunction, true);
    l.addYOffset (getTopMargin());

    for (auto r : ranges)
    {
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

//==============================================================================
MarkdownParser::TextBlock::TextBlock (MarkdownParser* p, int line, const juce::AttributedString& s, const juce::Array<HyperLink>& links)
    : Element (p, line), content (s), layout (s, 0.0f)
{
    hyperLinks = links;
    stringWidthFunction = p->stringWidthFunction;
}

float MarkdownParser::TextBlock::getHeightForWidth (float width)
{
    if (width == lastLayoutWidth)
        return lastLayoutHeight;

    layout = MarkdownLayout (content, width, parent->stringWidthFunction, false);
    layout.addYOffset (getTopMargin());
    layout.styleData = style();
    assignLinkAreas (layout, getTopMargin());

    lastLayoutWidth = width;
    lastLayoutHeight = layout.getHeight() + 2.0f * padding;
    return lastLayoutHeight;
}

void MarkdownParser::TextBlock::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    area.removeFromTop (juce::jmin (padding, area.getHeight()));
    area.removeFromBottom (juce::jmin (padding, area.getHeight()));
    drawHighlight (g, area);
    layout.draw (g, area.getTopLeft());
}

juce::String MarkdownParser::TextBlock::generateHtml() const
{
    int counter = 0;
    return getHtmlTag (attributedStringToHtml (content, counter), "p");
}

//==============================================================================
MarkdownParser::Headline::Headline (MarkdownParser* p, int line, int levelToUse, const juce::String& imageText,
                                    const juce::AttributedString& s, bool first)
    : Element (p, line), content (s), level (juce::jlimit (1, 4, levelToUse)), isFirst (first),
      imageURL (imageText.isEmpty() ? MarkdownLink() : MarkdownLink ({}, imageText)), layout (s, 0.0f)
{
    stringWidthFunction = p->stringWidthFunction;
    const auto& st = style();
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
        topMargin = st.fontSize / 17.0f * (float) (4 - level) * 5.0f + 15.0f;
        bottomMargin = 10.0f;
    }

    if (! isFirst)
        topMargin += 20.0f;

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
        const auto saved = parent->styleData.textColour;
        parent->styleData.textColour = parent->styleData.headlineColour;
        img = parent->resolveImage (imageURL, layout.getHeight());
        parent->styleData.textColour = saved;
    }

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
    return getHtmlTag (body, "h" + juce::String (level), "id=\"" + anchorURL.substring (1) + "\"");
}

//==============================================================================
MarkdownParser::BulletPointList::BulletPointList (MarkdownParser* p, int line, const juce::Array<juce::AttributedString>& items,
                                                  const juce::Array<juce::Array<HyperLink>>& links)
    : Element (p, line)
{
    stringWidthFunction = p->stringWidthFunction;
    hyperLinks.clearQuick();

    for (int i = 0; i < items.size(); ++i)
        rows.add ({ items[i], MarkdownLayout (items[i], 0.0f), links[i] });
}

float MarkdownParser::BulletPointList::getHeightForWidth (float width)
{
    if (width == lastLayoutWidth)
        return lastLayoutHeight;

    lastLayoutWidth = width;
    lastLayoutHeight = 0.0f;
    hyperLinks.clearQuick();

    const auto indent = 1.2f * style().fontSize;

    for (auto& row : rows)
    {
        row.layout = MarkdownLayout (row.content, width - indent, parent->stringWidthFunction, false);
        row.layout.addXOffset (indent);
        row.layout.styleData = style();
        lastLayoutHeight += rowGap;

        for (const auto& la : row.layout.linkAreas)
            for (auto& h : row.rowLinks)
                if (h.urlRange == la.range)
                {
                    h.area = la.area.translated (0.0f, lastLayoutHeight + getTopMargin() + listPadding);
                    break;
                }

        lastLayoutHeight += row.layout.getHeight();
        hyperLinks.addArray (row.rowLinks);
    }

    lastLayoutHeight += 2.0f * listPadding;
    return lastLayoutHeight;
}

void MarkdownParser::BulletPointList::drawMarker (juce::Graphics& g, int, float x, float baseline)
{
    const auto size = style().fontSize / 17.0f * 5.0f;
    g.setColour (style().textColour.withAlpha ((juce::uint8) 0xcc));
    g.fillEllipse (x + size * 0.5f, baseline - style().fontSize * 0.35f - size * 0.5f, size, size);
}

void MarkdownParser::BulletPointList::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    drawHighlight (g, area);
    float y = area.getY() + listPadding;

    for (int i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows.getReference (i);
        y += rowGap;
        // A row's first baseline lies at its layout's y = 0, about one ascent below its top.
        const auto baseline = y + style().fontSize * 0.8f;
        drawMarker (g, i, area.getX(), baseline);
        row.layout.draw (g, { area.getX(), baseline });
        y += row.layout.getHeight();
    }
}

juce::String MarkdownParser::BulletPointList::getTextToCopy() const
{
    juce::String s;

    for (const auto& row : rows)
        s << "- " << row.content.getText() << "\n";

    return s;
}

juce::String MarkdownParser::BulletPointList::generateHtml() const
{
    juce::String items;
    int counter = 0;

    for (const auto& row : rows)
        items << getHtmlTag (attributedStringToHtml (row.content, counter), "li");

    return getHtmlTag (items, getListTag());
}

juce::String MarkdownParser::EnumerationList::getTextToCopy() const
{
    juce::String s;

    for (int i = 0; i < rows.size(); ++i)
        s << juce::String (i + 1) << ". " << rows.getReference (i).content.getText() << "\n";

    return s;
}

void MarkdownParser::EnumerationList::drawMarker (juce::Graphics& g, int rowIndex, float x, float baseline)
{
    g.setColour (style().textColour.withAlpha ((juce::uint8) 0xcc));
    const auto f = getBoldFont (style().font.withHeight (style().fontSize));
    g.setFont (MarkdownLayout::getGlyphFont (f));
    g.drawSingleLineText (juce::String (rowIndex + 1) + ".", juce::roundToInt (x), juce::roundToInt (baseline));
}

//==============================================================================
MarkdownParser::CodeBlock::CodeBlock (MarkdownParser* p, int line, const juce::String& codeToShow, CodeLanguage l)
    : Element (p, line), code (codeToShow), language (l)
{
}

MarkdownParser::CodeBlock::~CodeBlock()
{
    // The renderer's target may still hold the component.
    if (component != nullptr)
        if (auto* p = component->getParentComponent())
            p->removeChildComponent (component.get());

    component.reset();
}

SnapshotMarkdownCodeComponent* MarkdownParser::CodeBlock::getSnapshotComponent() const noexcept
{
    return dynamic_cast<SnapshotMarkdownCodeComponent*> (component.get());
}

void MarkdownParser::CodeBlock::setUseSnapshot (bool shouldUseSnapshot)
{
    if (useSnapshot == shouldUseSnapshot)
        return;

    useSnapshot = shouldUseSnapshot;
    lastWidth = -1.0f;

    if (component != nullptr)
    {
        if (auto* p = component->getParentComponent())
            p->removeChildComponent (component.get());

        component.reset();
    }
}

std::unique_ptr<MarkdownCodeComponentBase> MarkdownParser::CodeBlock::createCodeComponent()
{
    const auto size = style().fontSize;
    std::unique_ptr<MarkdownCodeComponentBase> c;

    if (useSnapshot)
        c = std::make_unique<SnapshotMarkdownCodeComponent> (language, code, parent, size);
    else
        c = std::make_unique<MarkdownCodeComponentBase> (language, code, parent, size);

    c->initialiseEditor();
    c->addChildren();
    return c;
}

juce::Component* MarkdownParser::CodeBlock::createComponent (int maxWidth)
{
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    if (! lock.lockWasGained())
        return component.get();

    if (component == nullptr)
        component = createCodeComponent();

    component->setSize (juce::jmax (0, maxWidth), component->getPreferredHeight());
    component->resized();
    return component.get();
}

void MarkdownParser::CodeBlock::addImageLinks (juce::Array<MarkdownLink>& links)
{
    // Only the snapshot shows images.
    if (useSnapshot)
        if (createComponent (800) != nullptr)
            component->addImageLinks (links);
}

void MarkdownParser::CodeBlock::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (component == nullptr || component->getParentComponent() != nullptr || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    g.setOrigin (area.getTopLeft().toInt());
    component->paintEntireComponent (g, false);
}

float MarkdownParser::CodeBlock::getHeightForWidth (float width)
{
    createComponent ((int) width);
    return component != nullptr ? (float) component->getPreferredHeight() + 20.0f : 20.0f;
}

void MarkdownParser::CodeBlock::searchInContent (const juce::String& s)
{
    if (! code.contains (s))
        return;

    searchResults.clear();

    // A component of its own measures the characters' places.
    std::unique_ptr<MarkdownCodeComponentBase> measure;

    {
        const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

        if (! lock.lockWasGained())
            return;

        measure = createCodeComponent();
    }

    auto* editor = measure->getEditor();

    if (editor == nullptr)
        return;

    auto& document = measure->getDocument();

    for (const auto& range : findMatches (code, s, true))
    {
        juce::Rectangle<int> bounds;

        for (int i = range.getStart(); i < range.getEnd(); ++i)
        {
            const auto r = editor->getCharacterBounds ({ document, i });
            bounds = i == range.getStart() ? r : bounds.getUnion (r);
        }

        searchResults.add (bounds.toFloat());
    }

    searchResults.offsetAll (0.0f, 10.0f);

    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
    measure.reset();
}

juce::String MarkdownParser::CodeBlock::generateHtml() const
{
    if (useSnapshot)
        return SnapshotMarkdownCodeComponent::createSnapshotHtml (language, code);

    return MarkdownCodeComponentBase::createHtml (language, code);
}

//==============================================================================
int MarkdownParser::SnippetTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    if (source.nextChar() == '{')
    {
        source.skipToEndOfLine();
        return content;
    }

    return normal;
}

juce::CodeEditorComponent::ColourScheme MarkdownParser::SnippetTokeniser::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    scheme.set ("normal", juce::Colour (0xffaaaaaa));
    scheme.set ("content", juce::Colour (0xff555555));
    return scheme;
}

//==============================================================================
MarkdownParser::MarkdownTable::MarkdownTable (MarkdownParser* p, int line, const Row& header, const juce::Array<Row>& bodyRows)
    : Element (p, line), headerRow (header), rows (bodyRows)
{
    stringWidthFunction = p->stringWidthFunction;
    hyperLinks.clearQuick();
}

void MarkdownParser::MarkdownTable::layoutRow (Row& row, float& y, float width)
{
    row.rowHeight = 0.0f;

    if (row.cells.isEmpty())
        return;

    float totalLength = 0.0f;

    for (const auto& c : row.cells)
        if (c.widthSpec <= 100000)
            totalLength += (float) c.widthSpec;

    float x = 0.0f;

    for (auto& cell : row.cells)
    {
        float columnWidth = 0.0f;

        if (cell.widthSpec > 100000)
            columnWidth = (float) (cell.widthSpec - 100000);
        else if (totalLength >= 1.0f)
            columnWidth = (float) cell.widthSpec / totalLength * width;

        const auto contentWidth = juce::jmax (0.0f, columnWidth - 2.0f * cellInset);
        cell.layout = MarkdownLayout (cell.content, contentWidth, parent->stringWidthFunction, false);
        cell.layout.styleData = style();
        auto h = cell.layout.getHeight();

        if (cell.imageURL.isValid())
        {
            cell.image = parent->resolveImage (cell.imageURL, contentWidth - 4.0f);
            h = cell.image.isValid() ? (float) cell.image.getHeight() : 0.0f;
        }

        row.rowHeight = juce::jmax (row.rowHeight, h + 2.0f * cellInset);
        cell.layout.addYOffset (2.0f * cellInset + 10.0f);
        cell.layout.addXOffset (cellInset + x);

        for (const auto& la : cell.layout.linkAreas)
            for (auto& l : cell.cellLinks)
                if (l.urlRange == la.range)
                {
                    l.area = la.area.translated (0.0f, 2.0f * cellInset + y);
                    break;
                }

        cell.x = x;
        cell.width = columnWidth;
        x += columnWidth;
    }

    y += row.rowHeight;
}

float MarkdownParser::MarkdownTable::getHeightForWidth (float width)
{
    // Laid out again when the parser cleared the renderer's measure (an image arrived).
    if (width == layoutWidth && lastWidth == width)
        return layoutHeight;

    layoutWidth = width;
    layoutHeight = 20.0f;
    hyperLinks.clearQuick();
    float y = 0.0f;

    auto addRow = [&] (Row& r)
    {
        layoutRow (r, y, width);

        for (const auto& c : r.cells)
            hyperLinks.addArray (c.cellLinks);

        layoutHeight += r.rowHeight;
    };

    addRow (headerRow);

    for (auto& r : rows)
        addRow (r);

    return layoutHeight;
}

void MarkdownParser::MarkdownTable::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    drawHighlight (g, area);
    const auto top = area.getY();
    area.removeFromTop (juce::jmin (10.0f, area.getHeight()));
    area.removeFromBottom (juce::jmin (10.0f, area.getHeight()));

    g.setColour (style().tableBgColour);
    g.fillRect (area);

    if (headerRow.rowHeight > 0.0f)
    {
        g.setColour (style().tableHeaderBgColour);
        g.fillRect (area.withHeight (juce::jmin (headerRow.rowHeight, area.getHeight())));
    }

    g.setColour (style().tableLineColour);
    auto y = area.getY();

    auto drawRow = [&] (const Row& r)
    {
        for (const auto& c : r.cells)
        {
            if (c.imageURL.isValid())
            {
                if (c.image.isValid())
                {
                    g.setOpacity (1.0f);
                    g.drawImageAt (c.image, (int) (area.getX() + c.x + (c.width - (float) c.image.getWidth()) * 0.5f),
                                   (int) (y + (r.rowHeight - (float) c.image.getHeight()) * 0.5f));
                }
            }
            else
            {
                c.layout.draw (g, { area.getX(), top + (y - area.getY()) });
            }

            g.setColour (style().tableLineColour);
            g.fillRect (juce::Rectangle<float> (area.getX() + c.x, y, 1.0f, r.rowHeight));
        }

        y += r.rowHeight;
        g.fillRect (juce::Rectangle<float> (area.getX(), y, area.getWidth(), 1.0f));
    };

    drawRow (headerRow);

    for (const auto& r : rows)
        drawRow (r);

    g.drawRect (area, 1.0f);
}

juce::String MarkdownParser::MarkdownTable::getTextToCopy() const
{
    juce::String s;

    auto add = [&s] (const Row& r)
    {
        s << "|";

        for (const auto& c : r.cells)
            s << " " << c.content.getText().trim() << " |";

        s << "\n";
    };

    add (headerRow);

    for (const auto& r : rows)
        add (r);

    return s;
}

void MarkdownParser::MarkdownTable::addImageLinks (juce::Array<MarkdownLink>& links)
{
    for (const auto& c : headerRow.cells)
        if (c.imageURL.isValid())
            links.add (c.imageURL);

    for (const auto& r : rows)
        for (const auto& c : r.cells)
            if (c.imageURL.isValid())
                links.add (c.imageURL);
}

juce::String MarkdownParser::MarkdownTable::generateHtml() const
{
    int counter = 0;
    juce::String head, body;

    // Header cells never show an image.
    for (const auto& c : headerRow.cells)
        head << getHtmlTag (c.imageURL.isValid() ? juce::String() : attributedStringToHtml (c.content, counter), "th");

    for (const auto& r : rows)
    {
        juce::String cells;

        for (const auto& c : r.cells)
        {
            const auto inner = c.imageURL.isValid()
                                 ? getHtmlTag ({}, "img", "src=\"" + c.imageURL.toString (MarkdownLink::HtmlFilePath) + "\"")
                                 : attributedStringToHtml (c.content, counter);
            cells << getHtmlTag (inner, "td");
        }

        body << getHtmlTag (cells, "tr");
    }

    return getHtmlTag (getHtmlTag (getHtmlTag (head, "tr"), "thead") + getHtmlTag (body, "tbody"), "table");
}

//==============================================================================
MarkdownParser::ImageElement::ImageElement (MarkdownParser* p, int line, const juce::String& name, const MarkdownLink& url)
    : Element (p, line), imageName (name), imageURL (url)
{
    hyperLinks.clearQuick();
}

float MarkdownParser::ImageElement::getHeightForWidth (float width)
{
    isGif = imageURL.toString (MarkdownLink::LastPathSegment).endsWith ("gif");

    // The renderer clears lastWidth when the image arrived anew (MarkdownParser::imageArrived()).
    // The providers narrow the width by the link's size text themselves.
    if (! (img.isValid() && width == requestedWidth && lastWidth == width))
    {
        requestedWidth = width;
        img = parent->resolveImage (imageURL, width);
    }

    if (! img.isValid())
        return 0.0f;

    return (float) img.getHeight() + (isGif ? 50.0f : 0.0f);
}

juce::Component* MarkdownParser::ImageElement::createComponent (int)
{
    if (! isGif && gifPlayer == nullptr)
        return nullptr;

    if (gifPlayer == nullptr)
        gifPlayer = std::make_unique<GifPlayer> (*this);

    const auto w = img.isValid() && img.getWidth() >= 51 ? img.getWidth() : 50;
    const auto h = img.isValid() && img.getHeight() > 0 ? img.getHeight() + 50 : 50;
    gifPlayer->setSize (w, h);
    return gifPlayer.get();
}

MarkdownParser::ImageElement::GifPlayer::GifPlayer (ImageElement& owner) : element (owner) {}

void MarkdownParser::ImageElement::GifPlayer::mouseDown (const juce::MouseEvent&)
{
    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
    {
        if (auto* viewport = dynamic_cast<ViewportWithScrollCallback*> (p))
        {
            viewport->addScrollListener (this);
            break;
        }
    }

    setMouseCursor (juce::MouseCursor::NormalCursor);
    setPlaying (! playing);
}

void MarkdownParser::ImageElement::GifPlayer::setPlaying (bool shouldPlay)
{
    if (shouldPlay && ! framesRead)
    {
        framesRead = true;
        frames = element.parent->resolveGifFrames (element.imageURL);
    }

    playing = shouldPlay && frames.size() > 1;
    currentFrame = 0;

    if (playing)
        startTimer (frames.getReference (0).durationMs);
    else
        stopTimer();

    repaint();
}

void MarkdownParser::ImageElement::GifPlayer::timerCallback()
{
    currentFrame = (currentFrame + 1) % frames.size();
    startTimer (frames.getReference (currentFrame).durationMs);
    repaint();
}

void MarkdownParser::ImageElement::GifPlayer::paint (juce::Graphics& g)
{
    if (playing)
    {
        // The frame in place of the still image, at its size.
        const auto& still = element.getImage();
        const auto area = still.isValid() ? still.getBounds() : getLocalBounds().withTrimmedBottom (50);
        g.setOpacity (1.0f);
        g.drawImage (frames.getReference (currentFrame).image, area.toFloat());
        return;
    }

    const auto w = getWidth(), h = getHeight();
    g.fillAll (juce::Colour (0x80808080));

    const juce::Rectangle<float> circle ((float) ((w - 100) / 2), (float) ((h - 100) / 2), 100.0f, 100.0f);
    g.setColour (juce::Colour (0x80000000));
    g.fillEllipse (circle);

    juce::Path play;
    play.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    const auto area = circle.reduced (25.0f).translated (5.0f, 0.0f);
    g.setColour (juce::Colour (0x80ffffff));
    g.fillPath (play, play.getTransformToScaleToFit (area, true));
}

void MarkdownParser::ImageElement::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    if (! img.isValid())
        return;

    g.setOpacity (1.0f);
    g.drawImageAt (img, (int) area.getX(), (int) area.getY());
}

juce::String MarkdownParser::ImageElement::generateHtml() const
{
    auto maxWidth = 2000.0;

    if (const auto extra = imageURL.getExtraString(); extra.isNotEmpty())
    {
        const auto v = parseImageSize (extra);
        maxWidth = juce::jmin (v > 0.0 ? v : v * -2000.0, 2000.0);
    }

    juce::String attributes;

    if (maxWidth != 2000.0)
    {
        attributes << "style=\"max-width:";

        if (maxWidth <= 1.0)
            attributes << juce::roundToInt (maxWidth * 100.0) << "%;";
        else
            attributes << juce::roundToInt (maxWidth) << "px;";

        attributes << "\" ";
    }

    attributes << "src=\"{LINK0}\" alt=\"" << imageName << "\"";
    return getHtmlTag ({}, "img", attributes);
}

//==============================================================================
MarkdownParser::ActionButton::ActionButton (MarkdownParser* p, int line, const juce::String& t, const juce::String& u)
    : Element (p, line), text (t), url ({}, u)
{
    hyperLinks.clearQuick();
}

MarkdownParser::ActionButton::~ActionButton()
{
    masterReference.clear();
}

juce::Component* MarkdownParser::ActionButton::createComponent (int)
{
    if (button == nullptr)
    {
        button = std::make_unique<juce::TextButton> (text);
        button->addListener (this);
        button->setSize (juce::jmax (60, juce::roundToInt (juce::Font (15.0f).getStringWidthFloat (text)) + 40), 38);
    }

    return button.get();
}

void MarkdownParser::ActionButton::buttonClicked (juce::Button*)
{
    // The click is handled after the current event: a parse in between may delete this element,
    // which the weak reference notices.
    juce::WeakReference<ActionButton> safeThis (this);

    juce::MessageManager::callAsync ([safeThis]
    {
        if (auto* b = safeThis.get())
            if (b->parent != nullptr && b->url.isValid())
                b->parent->gotoLink (b->url);
    });
}

//==============================================================================
MarkdownParser::Comment::Comment (MarkdownParser* p, int line, const juce::AttributedString& s)
    : Element (p, line), content (s), layout (s, 0.0f)
{
    stringWidthFunction = p->stringWidthFunction;
}

float MarkdownParser::Comment::getPadding() const
{
    return style().fontSize / 17.0f * 12.0f;
}

float MarkdownParser::Comment::getHeightForWidth (float width)
{
    const auto p = getPadding();
    const auto w = width - 2.0f * p;

    if (w == lastLayoutWidth)
        return lastLayoutHeight;

    lastLayoutWidth = w;
    layout = MarkdownLayout (content, w - p, parent->stringWidthFunction, false);
    layout.addYOffset (getTopMargin() + p);
    layout.addXOffset (p);
    layout.styleData = style();
    assignLinkAreas (layout, getTopMargin());
    lastLayoutHeight = 3.0f * p + layout.getHeight();
    return lastLayoutHeight;
}

void MarkdownParser::Comment::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto p = getPadding();
    area.removeFromBottom (juce::jmin (2.0f * p, area.getHeight()));
    drawHighlight (g, area);
    g.setColour (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x33));
    g.fillRect (area);
    g.fillRect (area.withWidth (juce::jmax (0.0f, style().fontSize / 17.0f * 3.0f)));
    layout.draw (g, area.getTopLeft());
}

void MarkdownParser::Comment::searchInContent (const juce::String& s)
{
    searchInText (content, s);
    const auto p = getPadding();
    juce::RectangleList<float> moved;

    for (auto r : searchResults)
        moved.add (r.translated (p, p));

    searchResults = moved;
}

juce::String MarkdownParser::Comment::generateHtml() const
{
    int counter = 0;
    return getHtmlTag (attributedStringToHtml (content, counter), "p", "class=\"comment\"");
}

//==============================================================================
void MarkdownParser::HorizontalRuler::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (style().tableLineColour);

    if (area.getRight() > area.getX())
        g.fillRect (juce::Rectangle<float> (area.getX(), (float) (int) (area.getY() + 1.0f), area.getWidth(), 1.0f));
}

//==============================================================================
MarkdownParser::ContentFooter::ContentFooter (MarkdownParser* p, int line, const juce::AttributedString& s)
    : Element (p, line), content (s), layout (s, 0.0f)
{
}

int MarkdownParser::ContentFooter::getLineHeight() const
{
    return (int) style().font.withHeight (style().fontSize).getHeight();
}

float MarkdownParser::ContentFooter::getHeightForWidth (float width)
{
    // A row of two lines for the page buttons, the separator and the metadata below it.
    const auto L = (float) getLineHeight();
    const auto textWidth = juce::jmax (0.0f, width - 20.0f);

    layout = MarkdownLayout (content, textWidth, parent->stringWidthFunction, false);
    layout.styleData = style();
    layout.styleData.textColour = juce::Colour (0xff808080);
    layout.addYOffset (style().fontSize);
    return 8.0f * L;
}

void MarkdownParser::ContentFooter::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto L = (float) getLineHeight();
    auto cut = [&area] (float h) { return area.removeFromTop (juce::jmin (h, area.getHeight())); };

    cut (2.0f * L);
    cut (10.0f);
    g.setColour (style().textColour.withAlpha ((juce::uint8) 0x33));
    g.fillRect (cut (2.0f));
    cut (6.0f);

    const auto text = area.reduced (juce::jmin (10.0f, area.getWidth() * 0.5f), juce::jmin (10.0f, area.getHeight() * 0.5f));
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (text.getSmallestIntegerContainer());
    layout.draw (g, text.getTopLeft());
}

} // namespace kobu
