#include "markdown/ui/MarkdownParser.h"

#include "markdown/ui/MarkdownElements.h"
#include "markdown/MarkdownExternalLinks.h"
#include "resources/images/ImageDecoder.h"

#include "identifiers/StaticTypefaces.h"

#include <string>

namespace kobu
{

namespace markdownParserHelpers
{
    /** Documentation links are paths below their root: "../" never reaches out of it. */
    bool isInsideRoot (const juce::File& f, const juce::File& root)
    {
        return root != juce::File() && f.isAChildOf (root);
    }

    bool endsParagraph (juce::juce_wchar c) noexcept
    {
        return c == 0 || c == '\n' || c == '!' || c == '#' || c == '-' || c == '>' || c == '|'
            || (c >= '0' && c <= '9');
    }

    bool isDigit (juce::juce_wchar c) noexcept   { return c >= '0' && c <= '9'; }
}

//==============================================================================
juce::Image MarkdownParser::ImageProvider::createPlaceholder (float width)
{
    if ((int) width <= 0)
        return {};

    juce::Image img (juce::Image::ARGB, (int) width, 40, true);
    juce::Graphics g (img);
    const juce::Rectangle<float> area (0.0f, 0.0f, width, 40.0f);
    g.fillAll (juce::Colour (0xff808080));
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (area, 1.0f);
    g.setFont (juce::Font (StaticTypefaces::getBold()).withHeight (14.0f));
    g.drawText ("Empty", area, juce::Justification::centred, true);
    return img;
}

juce::Image MarkdownParser::ImageProvider::getImage (const MarkdownLink&, float width)
{
    return createPlaceholder (width);
}

float MarkdownParser::FileBasedImageProvider::narrowWidth (const MarkdownLink& url, float width)
{
    const auto extra = url.getExtraString().trim();
    return extra.isEmpty() ? width : getImageWidth (extra, width);
}

void MarkdownParser::ImageProvider::updateWidthFromURL (const MarkdownLink& url, float& width)
{
    width = FileBasedImageProvider::narrowWidth (url, width);
}

double MarkdownParser::parseImageSize (const juce::String& sizeText)
{
    if (sizeText.contains ("%"))
        return -(sizeText.upToFirstOccurrenceOf ("%", false, false).getDoubleValue() / 100.0);

    if (sizeText.contains ("px"))
        return sizeText.upToFirstOccurrenceOf ("px", false, false).getDoubleValue();

    return sizeText.getDoubleValue();
}

float MarkdownParser::getImageWidth (const juce::String& sizeText, float availableWidth)
{
    const auto v = parseImageSize (sizeText);

    if (v < 0.0)
        return juce::jmin (availableWidth, (float) -v * availableWidth);

    if (v <= 1.0 && ! sizeText.contains ("px"))
        return (float) v * availableWidth;

    return juce::jmin (availableWidth, (float) v);
}

juce::Image MarkdownParser::FileBasedImageProvider::resizeImageToFit (const juce::Image& img, float width)
{
    if ((int) width <= 0 || ! img.isValid())
        return {};

    if (img.getWidth() < (int) width)
        return img;

    const auto ratio = (float) img.getWidth() / width;
    return img.rescaled (juce::jmax (10, (int) width), juce::jmax (10, (int) ((float) img.getHeight() / ratio)));
}

juce::Image MarkdownParser::FileBasedImageProvider::drawDrawable (juce::Drawable& drawable, float width)
{
    const auto bounds = drawable.getDrawableBounds();

    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return {};

    const auto s = juce::jmax (10.0f, width);
    const auto h = (int) (bounds.getHeight() / bounds.getWidth() * s);

    if (h <= 0)
        return {};

    juce::Image img (juce::Image::ARGB, (int) s, h, true);
    juce::Graphics g (img);
    drawable.drawWithin (g, { 0.0f, 0.0f, s, (float) h }, juce::RectanglePlacement::centred, 1.0f);
    return img;
}

juce::File MarkdownParser::FileBasedImageProvider::getImageFile (const MarkdownLink& url) const
{
    if (! url.fileExists (rootDirectory))
        return {};

    const auto file = url.resolveToFile (MarkdownLink::ImageFile, rootDirectory);
    return markdownParserHelpers::isInsideRoot (file, rootDirectory) ? file : juce::File();
}

juce::Image MarkdownParser::FileBasedImageProvider::getImage (const MarkdownLink& url, float width)
{
    width = narrowWidth (url, width);

    const auto file = getImageFile (url);

    if (file == juce::File())
        return {};

    if (url.getType() == MarkdownLink::SvgImage)
    {
        auto drawable = juce::Drawable::createFromImageFile (file);
        return drawable != nullptr ? drawDrawable (*drawable, width) : juce::Image();
    }

    // Documentation folders come from outside: a damaged file gives no image, not a crash.
    juce::Image img;
    ImageDecoder::decodeFile (file, img, ImageDecoder::defaultMaxBytes, ImageDecoder::defaultMaxPixels);
    return resizeImageToFit (img, width);
}

bool MarkdownParser::DefaultLinkResolver::linkWasClicked (const MarkdownLink& url)
{
    if (url.getType() == MarkdownLink::WebLink)
    {
        MarkdownExternalLinks::openWebLink (juce::URL (url.toString (MarkdownLink::UrlWithAnchor)));
        return true;
    }

    if (url.getType() == MarkdownLink::Anchor && parser != nullptr)
        parser->gotoLink (url);

    return false;
}

juce::String MarkdownParser::FileLinkResolver::getContent (const MarkdownLink& url)
{
    if (! url.fileExists (rootDirectory)
        || ! markdownParserHelpers::isInsideRoot (url.resolveToFile (MarkdownLink::ContentFile, rootDirectory), rootDirectory))
        return {};

    return url.toString (MarkdownLink::FileContent, rootDirectory);
}

juce::String MarkdownParser::FolderTocCreator::getContent (const MarkdownLink& url)
{
    if (url.getType() != MarkdownLink::PageFolder)
        return {};

    const auto readme = url.resolveToFile (MarkdownLink::ContentFile, {});

    if (readme.existsAsFile())
        return markdownParserHelpers::isInsideRoot (readme, rootDirectory) ? readme.loadFileAsString() : juce::String();

    const auto folder = url.resolveToFile (MarkdownLink::Directory, {});

    if (! folder.isDirectory() || ! (folder == rootDirectory || markdownParserHelpers::isInsideRoot (folder, rootDirectory)))
        return {};

    juce::String page;
    page << "## Content of " << MarkdownLink::makeTitleFromSlug (url.toString (MarkdownLink::LastPathSegment)) << "  \n";

    auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                           juce::File::FollowSymlinks::no);

    struct ByPath
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            return a.getFullPathName().compareIgnoreCase (b.getFullPathName());
        }
    } comparator;

    children.sort (comparator);

    for (const auto& child : children)
    {
        if (child.getFileNameWithoutExtension().toLowerCase() == "readme")
            continue;

        const MarkdownLink childLink (url.getRoot(), child.getRelativePathFrom (rootDirectory));
        page << childLink.toString (MarkdownLink::MarkdownLinkText) << "  \n";
    }

    return page;
}

//==============================================================================
MarkdownParser::MarkdownParser (const juce::String& code, const MarkdownLayout::StringWidthFunction& f)
    : markdownCode (code.replace ("\r\n", "\n")),
      stringWidthFunction (f),
      iterator (markdownCode),
      currentParseResult (juce::Result::fail ("Nothing parsed yet"))
{
    if (! stringWidthFunction)
        stringWidthFunction = [] (const juce::Font& font, const juce::String& text) { return font.getStringWidthFloat (text); };

    setImageProvider (new ImageProvider (this));
    setLinkResolver (new DefaultLinkResolver (this));
}

MarkdownParser::~MarkdownParser()
{
    elements.clear();
    linkResolvers.clear();
    imageProviders.clear();
    masterReference.clear();
}

void MarkdownParser::setText (const juce::String& newText)
{
    resetCurrentBlock();
    elements.clear();

    auto text = newText;

    if (text.containsChar ('\r'))
        text = text.containsChar ('\n') ? text.removeCharacters ("\r") : text.replaceCharacter ('\r', '\n');

    markdownCode = text;
    iterator = Iterator (markdownCode);
    parse();
}

void MarkdownParser::setStyleData (const MarkdownLayout::StyleData& newStyle)
{
    styleData = newStyle;

    if (markdownCode.isNotEmpty())
        setText (markdownCode);
}

void MarkdownParser::setImageProvider (ImageProvider* newProvider)
{
    std::unique_ptr<ImageProvider> owned (newProvider);

    if (owned == nullptr)
        return;

    for (auto* p : imageProviders)
        if (p->getId() == owned->getId())
            return;

    insertByPriority (imageProviders, std::move (owned));
}

void MarkdownParser::clearResolvers()
{
    imageProviders.clear();
    linkResolvers.clear();
}

juce::StringArray MarkdownParser::getImageProviderIds() const
{
    juce::StringArray ids;

    for (auto* p : imageProviders)
        ids.add (p->getId().toString());

    return ids;
}

void MarkdownParser::setLinkResolver (LinkResolver* newResolver)
{
    std::unique_ptr<LinkResolver> owned (newResolver);

    if (owned == nullptr)
        return;

    for (auto* r : linkResolvers)
        if (r->getId() == owned->getId())
            return;

    insertByPriority (linkResolvers, std::move (owned));
}

MarkdownLink MarkdownParser::resolveLinkType (const MarkdownLink& link) const
{
    auto l = link;

    for (auto* r : linkResolvers)
        l = r->resolveLinkType (l);

    return l;
}

juce::Image MarkdownParser::resolveImage (const MarkdownLink& url, float width)
{
    for (auto* p : imageProviders)
    {
        auto img = p->getImage (url, width);

        if (img.isValid())
            return img;
    }

    return {};
}

juce::Array<ImageDecoder::GifFrame> MarkdownParser::resolveGifFrames (const MarkdownLink& url)
{
    for (auto* p : imageProviders)
    {
        const auto file = p->getImageFile (url);

        if (file == juce::File())
            continue;

        juce::MemoryBlock data;
        juce::Array<ImageDecoder::GifFrame> frames;

        // Files come from outside: limits as for the still image, a damaged one gives none.
        if (file.getSize() <= ImageDecoder::defaultMaxBytes && file.loadFileAsData (data)
            && ImageDecoder::decodeGifFrames (data.getData(), data.getSize(), frames, ImageDecoder::defaultMaxPixels).wasOk()
            && frames.size() > 1)
            return frames;

        return {};
    }

    return {};
}

void MarkdownParser::imageArrived (const MarkdownLink& url)
{
    // Compared without the size text: a headline asks for its icon with a size of its own.
    const auto address = url.toString (MarkdownLink::UrlWithAnchor);
    juce::Array<MarkdownLink> links;

    for (auto* e : elements)
    {
        links.clearQuick();
        e->addImageLinks (links);

        for (const auto& l : links)
            if (l.toString (MarkdownLink::UrlWithAnchor) == address)
                e->lastWidth = -1.0f;
    }
}

bool MarkdownParser::gotoLink (const MarkdownLink& linkToFollow)
{
    // An anchor of the current page: without this, no resolver has content for it and the
    // page would be replaced by "Can't resolve link #...".
    const auto link = linkToFollow.getType() == MarkdownLink::Anchor && lastLink.isValid()
                        ? lastLink.withAnchor (linkToFollow.toString (MarkdownLink::AnchorWithHash))
                        : linkToFollow;

    if (link.toString (MarkdownLink::PlainUrl) == lastLink.toString (MarkdownLink::PlainUrl))
    {
        lastLink = link;
        jumpToCurrentAnchor();
        return true;
    }

    const auto oldAnchor = lastLink.toString (MarkdownLink::AnchorWithHash);
    lastLink = link;

    for (auto* r : linkResolvers)
        if (r->linkWasClicked (link))
            return true;

    juce::String content;

    for (auto* r : linkResolvers)
    {
        content = r->getContent (link);

        if (content.isNotEmpty())
            break;
    }

    if (content.isEmpty())
        content = "Can't resolve link " + link.toString (MarkdownLink::UrlWithAnchor);

    setText (content.replace ("\r\n", "\n"));

    const auto newAnchor = link.toString (MarkdownLink::AnchorWithHash);

    if (newAnchor.isEmpty() || newAnchor != oldAnchor)
        jumpToCurrentAnchor();

    return true;
}

//==============================================================================
juce::Font MarkdownParser::getBoldFont (const juce::Font& f)
{
    if (f.getTypefaceStyle().contains ("Bold"))
        return f;

    if (f.getTypefaceName().startsWith ("Oxygen"))
        return juce::Font ("Lato", "Bold", f.getHeight());

    if (f.getTypefaceName().startsWith ("Source"))
        return getCodeFont (f.getHeight());

    return f.boldened();
}

juce::Font MarkdownParser::getCodeFont (float height)
{
    return juce::Font ("Menlo", height, juce::Font::plain);
}

juce::Font MarkdownParser::bodyFont() const
{
    return styleData.font.withHeight (styleData.fontSize);
}

juce::Font MarkdownParser::headlineFont (float height) const
{
    if (styleData.useSpecialBoldFont)
        return styleData.boldFont.withHeight (height);

    return getBoldFont (styleData.font.withHeight (styleData.fontSize)).withHeight (height);
}

void MarkdownParser::resetCurrentBlock()
{
    currentText = {};
    currentText.setLineSpacing (8.0f);
    currentText.setJustification (juce::Justification::left);
    currentText.setWordWrap (juce::AttributedString::byWord);
    currentLinks.clearQuick();
}

void MarkdownParser::skipMarker()
{
    if (iterator.isAtEnd())
        return;

    iterator.next();
    iterator.advanceIfNext (' ');
}

//==============================================================================
void MarkdownParser::parse()
{
    hasLinks = false;

    try
    {
        if (iterator.startsWith ("---"))
            parseFrontMatter();

        while (! iterator.isAtEnd())
        {
            const auto c = iterator.peek();

            switch (c)
            {
                case '\n':  iterator.match ('\n'); break;
                case '!':
                    if (iterator.startsWith ("!["))
                        elements.add (parseImage());
                    else
                        parseText();
                    break;
                case '#':   parseHeadline(); break;
                case '$':   parseActionButton(); break;
                case '*': case '-': case '_':
                {
                    const auto start = iterator.peekString (3);

                    if (start == "---" || start == "___" || start == "***")
                        parseRuler();
                    else if (c == '-')
                        parseBulletList();
                    else
                        parseText();
                    break;
                }
                case '>':   parseComment(); break;
                case '`':
                    if (iterator.startsWith ("```"))
                        parseCodeBlock();
                    else
                        parseText();
                    break;
                case '|':   parseTable(); break;
                default:
                    if (c >= '1' && c <= '9')
                        parseEnumerationList();
                    else
                        parseText();
                    break;
            }
        }
    }
    catch (const juce::String& error)
    {
        currentParseResult = juce::Result::fail (error);
        return;
    }

    if (createFooter && (elements.isEmpty() || dynamic_cast<ContentFooter*> (elements.getLast()) == nullptr))
    {
        juce::AttributedString footer;
        footer.append ("Author: " + header.getFirstValue ("author") + "\n", juce::Colour (0xff808080));
        footer.append ("Modified: " + header.getFirstValue ("modified"), juce::Colour (0xff808080));
        elements.add (new ContentFooter (this, iterator.getLine(), footer));
    }

    currentParseResult = juce::Result::ok();
}

void MarkdownParser::parseFrontMatter()
{
    header.read (iterator);

    const auto title = header.getTitle();

    if (title.isNotEmpty())
    {
        juce::AttributedString s;
        s.setLineSpacing (0.0f);
        s.append (title, headlineFont (styleData.fontSize * 1.5f + 21.0f), styleData.headlineColour);
        elements.add (new Headline (this, iterator.getLine(), 1, header.getFirstValue ("icon"), s, true));
    }
}

void MarkdownParser::parseHeadline()
{
    resetCurrentBlock();
    const auto line = iterator.getLine();
    currentColour = juce::Colour (0xff90ffb1);

    int level = 0;

    while (iterator.advanceIfNext ('#'))
        ++level;

    level = juce::jlimit (1, 4, level);
    currentFont = headlineFont (styleData.fontSize * styleData.headlineFontSize[level - 1]);

    while (! iterator.isAtEnd() && juce::CharacterFunctions::isWhitespace (iterator.peek()))
        iterator.next();

    std::wstring icon;

    if (iterator.peek() == '!')
    {
        iterator.match ('!');
        iterator.match ('[');

        while (! iterator.isAtEnd() && iterator.next() != ']')
        {}

        iterator.match ('(');

        while (! iterator.isAtEnd() && iterator.peek() != ')')
            icon.push_back ((wchar_t) iterator.next());

        iterator.advanceIfNext (')');
    }

    parseLine();
    isBold = false;

    const bool first = elements.isEmpty();
    elements.add (new Headline (this, line, level, juce::String (icon.c_str(), icon.size()), currentText, first));
}

void MarkdownParser::parseRuler()
{
    iterator.readLine();
    elements.add (new HorizontalRuler (this, iterator.getLine()));
}

void MarkdownParser::parseBulletList()
{
    const auto line = iterator.getLine();
    juce::Array<juce::AttributedString> items;
    juce::Array<juce::Array<HyperLink>> links;

    while (iterator.peek() == '-')
    {
        skipMarker();
        resetCurrentBlock();
        currentFont = bodyFont();
        currentColour = styleData.textColour;
        resetCurrentBlock();
        parseLine();
        items.add (currentText);
        links.add (currentLinks);
    }

    elements.add (new BulletPointList (this, line, items, links));
    currentFont = bodyFont();
}

void MarkdownParser::parseEnumerationList()
{
    const auto line = iterator.getLine();
    juce::Array<juce::AttributedString> items;
    juce::Array<juce::Array<HyperLink>> links;

    for (;;)
    {
        if (! markdownParserHelpers::isDigit (iterator.peek()))
            break;

        while (markdownParserHelpers::isDigit (iterator.peek()))
        {
            iterator.next();
            iterator.advanceIfNext (' ');
        }

        if (iterator.isAtEnd() || iterator.peek() != '.')
        {
            // Digits without a "." (a year at the start of a line): the items read so far stay
            // a list, the line becomes a paragraph.
            if (! items.isEmpty())
                elements.add (new EnumerationList (this, line, items, links));

            currentFont = bodyFont();
            parseText();
            return;
        }

        skipMarker();
        resetCurrentBlock();
        currentFont = bodyFont();
        currentColour = styleData.textColour;
        resetCurrentBlock();

        do
        {
            parseLine();
        }
        while (! iterator.isAtEnd() && ! markdownParserHelpers::endsParagraph (iterator.peek()));

        items.add (currentText);
        links.add (currentLinks);
    }

    elements.add (new EnumerationList (this, line, items, links));
    currentFont = bodyFont();
}

void MarkdownParser::parseCodeBlock()
{
    const auto line = iterator.getLine();

    for (int i = 0; i < 3; ++i)
        iterator.match ('`');

    std::wstring rawChars;
    int backticks = 0;
    bool closed = false;

    while (! iterator.isAtEnd())
    {
        const auto c = iterator.next();
        rawChars.push_back ((wchar_t) c);
        backticks = (c == '`') ? backticks + 1 : 0;

        if (backticks == 3)
        {
            closed = true;
            break;
        }
    }

    if (! closed)
        throw juce::String ("end tag ``` missing");

    auto raw = juce::String (rawChars.c_str(), rawChars.size() - 3);

    struct LanguageEntry { const char* word; CodeLanguage language; };

    static const LanguageEntry table[] = {
        { "cpp", Cpp }, { "javascript", Javascript }, { "!javascript", JavascriptBang },
        { "!!javascript", JavascriptDoubleBang }, { "floating-tile", FloatingTile }, { "css", Css },
        { "xml", Xml }, { "snippet", Snippet }, { "scriptcontent", ScriptContent }
    };

    auto language = Undefined;

    for (const auto& e : table)
    {
        if (raw.startsWith (e.word))
        {
            language = e.language;
            raw = raw.substring ((int) strlen (e.word));
            break;
        }
    }

    elements.add (new CodeBlock (this, line, raw.trim(), language));
}

void MarkdownParser::parseComment()
{
    currentFont = bodyFont();
    currentColour = styleData.textColour;
    resetCurrentBlock();
    skipMarker();
    const auto line = iterator.getLine();
    parseLine();
    elements.add (new Comment (this, line, currentText));
}

void MarkdownParser::parseActionButton()
{
    iterator.match ('$');
    iterator.match ('[');

    std::wstring text, link;

    while (! iterator.isAtEnd() && iterator.peek() != ']')
        text.push_back ((wchar_t) iterator.next());

    if (! iterator.isAtEnd())
    {
        iterator.match (']');
        iterator.match ('(');

        while (! iterator.isAtEnd() && iterator.peek() != ')')
            link.push_back ((wchar_t) iterator.next());

        iterator.advanceIfNext (')');
    }

    elements.add (new ActionButton (this, iterator.getLine(), juce::String (text.c_str(), text.size()),
                                    juce::String (link.c_str(), link.size())));
}

void MarkdownParser::parseText()
{
    currentFont = bodyFont();
    currentColour = styleData.textColour;
    resetCurrentBlock();
    currentColour = styleData.textColour.withAlpha ((juce::uint8) 0xcc);
    const auto line = iterator.getLine();

    do
    {
        parseLine();
    }
    while (! markdownParserHelpers::endsParagraph (iterator.peek()));

    elements.add (new TextBlock (this, line, currentText, currentLinks));
}

MarkdownParser::Element* MarkdownParser::parseImage()
{
    iterator.match ('!');
    iterator.match ('[');

    const auto name = iterator.peekUpTo (']');
    iterator.advance (name.length());
    iterator.match (']');
    iterator.match ('(');

    const auto url = iterator.peekUpTo (')');
    iterator.advance (url.length());
    iterator.match (')');

    auto* e = new ImageElement (this, iterator.getLine(), name, MarkdownLink ({}, url));

    HyperLink h;
    h.valid = true;
    h.url = e->imageURL;
    h.displayString = name;
    e->hyperLinks.add (h);
    return e;
}

MarkdownLink MarkdownParser::readCellImage()
{
    if (iterator.peek() != '!' || iterator.peekNext() != '[')
        return {};

    // The image element is read for its link only; the rest of the cell up to its "|" follows.
    std::unique_ptr<Element> e (parseImage());
    return static_cast<ImageElement*> (e.get())->imageURL;
}

//==============================================================================
void MarkdownParser::parseTable()
{
    using Table = MarkdownTable;
    const auto line = iterator.getLine();

    auto atLineEnd = [this] { const auto c = iterator.peek(); return c == 0 || c == '\n' || c == '\r'; };

    Table::Row headerRow;
    bool hasHeader = true;

    // A header line, unless it is a separator already.
    {
        bool firstCell = true;

        while (! atLineEnd())
        {
            skipMarker();

            if (firstCell && (iterator.peek() == '-' || iterator.peek() == '='))
            {
                hasHeader = false;
                break;
            }

            firstCell = false;
            currentFont = bodyFont();
            currentColour = styleData.textColour;
            const auto image = readCellImage();
            resetCurrentBlock();
            parseCellText();
            currentText.setFont (styleData.useSpecialBoldFont ? styleData.boldFont.withHeight (styleData.fontSize)
                                                              : getBoldFont (bodyFont()));

            if (image.isValid())
            {
                Table::Cell cell;
                cell.imageURL = image;
                headerRow.cells.add (cell);
            }
            else if (currentText.getText().trim().isNotEmpty())
            {
                Table::Cell cell;
                cell.content = currentText;
                headerRow.cells.add (cell);
            }
        }

        if (hasHeader)
        {
            iterator.advance (1);

            if (iterator.isAtEnd())
                throw juce::String ("Table lines needed");
        }
    }

    juce::Array<int> widths;

    // The separator: column widths by the number of dashes, or fixed after a ":".
    while (! atLineEnd())
    {
        resetCurrentBlock();
        parseCellText();
        const auto t = currentText.getText();
        int value = 0;

        if (t.containsChar (':'))
            value = t.fromFirstOccurrenceOf (":", false, false).getIntValue() + 100000;
        else if (t.containsOnly ("-=_ "))
            value = t.length();
        else
            throw juce::String ("Table lines illegal text: " + t);

        if (value != 0)
            widths.add (value);
    }

    iterator.advance (1);

    if (iterator.isAtEnd())
        throw juce::String ("No table rows defined");

    juce::Array<Table::Row> rows;

    while (iterator.peek() == '|')
    {
        Table::Row row;

        while (! atLineEnd())
        {
            skipMarker();

            if (atLineEnd())
                break;

            currentFont = bodyFont();
            currentColour = styleData.textColour;
            const auto image = readCellImage();
            resetCurrentBlock();
            parseCellText();

            if (image.isValid())
            {
                Table::Cell cell;
                cell.imageURL = image;
                row.cells.add (cell);
            }
            else if (currentText.getText().trim().isNotEmpty())
            {
                Table::Cell cell;
                cell.content = currentText;
                cell.cellLinks = currentLinks;
                row.cells.add (cell);
            }
        }

        iterator.advance (1);
        rows.add (row);
    }

    auto assignColumns = [&widths] (Table::Row& r)
    {
        for (int i = 0; i < r.cells.size(); ++i)
        {
            r.cells.getReference (i).columnIndex = i;
            r.cells.getReference (i).widthSpec = widths[i];
        }
    };

    assignColumns (headerRow);

    for (auto& r : rows)
        assignColumns (r);

    elements.add (new MarkdownTable (this, line, headerRow, rows));
}

//==============================================================================
void MarkdownParser::appendText (const juce::String& text)
{
    if (text.isEmpty())
        return;

    if (currentText.getNumAttributes() >= maxRunsPerBlock)
        currentText.append (text);
    else
        currentText.append (text, currentFont, currentColour);
}

void MarkdownParser::parseLine()      { parseInline (false); }
void MarkdownParser::parseCellText()  { parseInline (true); }

void MarkdownParser::parseInline (bool stopBeforeLineEnd)
{
    // Characters are collected and appended as one run at each change of style: a
    // juce::AttributedString merges its runs on every append, which costs as much as it has
    // runs. Beyond maxRunsPerBlock runs the styles still switch but the text continues the
    // last run, so that a hostile page of a million emphasis marks stays quick.
    std::wstring pending;

    auto flush = [&] (bool force)
    {
        if (pending.empty() || (! force && currentText.getNumAttributes() >= maxRunsPerBlock))
            return;

        appendText (juce::String (pending.c_str(), pending.size()));
        pending.clear();
    };

    for (;;)
    {
        const auto c = iterator.peek();

        if (c == 0)
            break;

        if (c == '\n' || c == '\r')
        {
            if (! stopBeforeLineEnd)
                iterator.next();

            break;
        }

        iterator.next();

        if (c == '|')
        {
            if (! isCode)
                break;

            pending.push_back (L'|');
            continue;
        }

        if (c == ' ')
        {
            pending.push_back (iterator.advanceIfNext (' ') ? L'\n' : L' ');
            continue;
        }

        if (c == '*' && ! isCode)
        {
            flush (false);

            if (iterator.advanceIfNext ('*'))
                toggleBold();
            else
                toggleItalic();

            continue;
        }

        if (c == '`')
        {
            flush (false);
            toggleCode();
            continue;
        }

        if (c == '[' && ! isCode)
        {
            flush (true);
            parseLink();
            continue;
        }

        pending.push_back ((wchar_t) c);
    }

    flush (true);
}

void MarkdownParser::toggleBold()
{
    const auto h = currentFont.getHeight();
    isBold = ! isBold;

    if (isBold)
        currentFont = (styleData.useSpecialBoldFont ? styleData.boldFont : getBoldFont (bodyFont())).withHeight (h);
    else
        currentFont = styleData.font.withHeight (h);
}

void MarkdownParser::toggleItalic()
{
    const auto h = currentFont.getHeight();
    const auto name = currentFont.getTypefaceName();
    isItalic = ! isItalic;

    if (isItalic)
    {
        const auto styleName = currentFont.getTypefaceStyle();

        if (styleName.contains ("Italic") || styleName.contains ("Oblique"))
            return;

        if (name.startsWith ("Oxygen"))
            currentFont = juce::Font ("Lato", "Bold", h);
        else if (name.startsWith ("Source"))
            currentFont = getCodeFont (h);
        else
            currentFont = currentFont.italicised();
    }
    else
    {
        if (name.startsWith ("Oxygen"))
            currentFont = juce::Font ("Lato", "Regular", h);
        else if (name.startsWith ("Source"))
            currentFont = getCodeFont (h);
        else if (currentFont.isBold() || currentFont.isItalic())
            currentFont = currentFont.withStyle (juce::Font::plain);
    }
}

void MarkdownParser::toggleCode()
{
    const auto h = currentFont.getHeight();
    const bool bold = currentFont.isBold(), italic = currentFont.isItalic(), underlined = currentFont.isUnderlined();
    isCode = ! isCode;

    if (isCode)
    {
        currentFont = getCodeFont (14.0f);
        currentColour = styleData.textColour;
    }
    else
    {
        currentFont = bodyFont();
        currentColour = styleData.textColour.withAlpha ((juce::uint8) 0xcc);
    }

    currentFont.setHeight (h);
    currentFont.setBold (bold);
    currentFont.setItalic (italic);
    currentFont.setUnderline (underlined);
}

void MarkdownParser::parseLink()
{
    std::wstring linkChars;
    juce::String target;
    bool codeLink = false, complete = false;

    while (! iterator.isAtEnd() && iterator.peek() != ']')
    {
        const auto c = iterator.next();

        if (c == '`')
            codeLink = true;
        else
            linkChars.push_back ((wchar_t) c);
    }

    auto linkText = juce::String (linkChars.c_str(), linkChars.size());

    if (iterator.advanceIfNext (']') && iterator.advanceIfNext ('('))
    {
        std::wstring targetChars;

        while (! iterator.isAtEnd() && iterator.peek() != ')')
            targetChars.push_back ((wchar_t) iterator.next());

        target = juce::String (targetChars.c_str(), targetChars.size());
        complete = iterator.advanceIfNext (')');
    }

    if (linkText.toLowerCase().startsWith ("button: "))
        linkText = linkText.substring (8);

    if (! complete)
    {
        currentText.append ("[" + linkText + "]");
        return;
    }

    if (currentText.getNumAttributes() >= maxRunsPerBlock)
    {
        currentText.append (linkText);
        return;
    }

    currentFont = (codeLink ? getCodeFont (styleData.fontSize) : bodyFont()).withHeight (styleData.fontSize);
    currentFont.setUnderline (true);

    HyperLink h;
    h.valid = true;
    h.url = MarkdownLink ({}, target);
    h.displayString = linkText;
    h.urlRange = { currentText.getText().length(), currentText.getText().length() + linkText.length() };

    currentText.append (linkText, currentFont, juce::Colour (0xff90ffb1));
    currentLinks.add (h);
    hasLinks = true;

    currentFont = (isCode ? getCodeFont (styleData.fontSize) : bodyFont());
    currentFont.setUnderline (false);
}

} // namespace kobu
