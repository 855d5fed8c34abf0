#pragma once

#include "markdown/MarkdownLayout.h"
#include "markdown/MarkdownLink.h"
#include "markdown/MarkdownTextIterator.h"
#include "markdown/MarkdownYamlHeader.h"
#include "resources/images/ImageDecoder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace kobu
{

class MarkdownDatabaseHolder;

/** Turns a text of the framework's markdown dialect into a list of elements.

    Parsing is one pass from left to right: the first character of each line picks a block
    reader (headline, list, code block, ruler, image, table, comment, action button or
    paragraph), which styles the line's text with the inline rules (bold, italic, code spans,
    links, forced line breaks) and appends one element per block. Each element measures,
    draws, searches and writes itself as HTML.

    Markdown comes from outside: no text makes the parser crash or hang. A syntax error ends
    the parse with a failed result naming the line; the elements read before it stay.

    @code
    MarkdownParser parser ("# Title\n\nSome *text*.");
    parser.parse();
    parser.getParseResult().wasOk();    // true
    parser.getNumElements();            // 2
    @endcode
*/
class MarkdownParser
{
public:
    using Iterator = MarkdownTextIterator;

    /** The kinds of fenced code; the numbers are stored. */
    enum CodeLanguage
    {
        Undefined = 0,
        Cpp,
        Javascript,
        JavascriptBang,
        JavascriptDoubleBang,
        FloatingTile,
        Xml,
        Snippet,
        ScriptContent,
        Css
    };

    /** A link inside an element: its target, its text and (once laid out) its clickable area. */
    struct HyperLink
    {
        bool valid = false;
        juce::Rectangle<float> area;
        MarkdownLink url;
        juce::String tooltip;
        juce::String displayString;
        juce::Range<int> urlRange;
    };

    //==============================================================================
    /** Asked for the images of image elements, headline icons and table cells. The base
        provider makes the grey "Empty" placeholder of an image that nobody can deliver.
    */
    class ImageProvider
    {
    public:
        explicit ImageProvider (MarkdownParser* parentToUse) : parent (parentToUse) {}
        virtual ~ImageProvider() = default;

        /** The image of the link at the width, or null when this provider has none. */
        virtual juce::Image getImage (const MarkdownLink& url, float width);

        /** Lowers the width to the link's size suffix, the text after ":" (the image
            providers of script markdown objects and multi-page dialogs share this rule):
            "50%" is half the width, "300px" and a plain "300" are pixels. The width becomes
            the smaller of that and the width given; a suffix of 0, or one that is not a
            number, gives 0.
        */
        static void updateWidthFromURL (const MarkdownLink& url, float& width);

        /** A new provider of the same kind (and folder) for another parser, owned by the caller. */
        virtual ImageProvider* clone (MarkdownParser* newParent) const { return new ImageProvider (newParent); }

        /** The file that holds the link's image, for providers that read files; File() when
            this provider has none for the link.
        */
        virtual juce::File getImageFile (const MarkdownLink& /*url*/) const { return {}; }

        /** The bytes of the link's image as this provider keeps them, the file's own (an
            animated GIF's frames come from them); empty when it has none. By default those
            of getImageFile(), read when the file is at most ImageDecoder::defaultMaxBytes.
        */
        virtual juce::MemoryBlock getImageData (const MarkdownLink& url) const;

        /** Providers of higher priority are asked first. */
        virtual int getPriority() const                     { return 0; }
        virtual juce::Identifier getId() const              { return "EmptyImageProvider"; }

        /** The placeholder: 40 pixels high and as wide as given, grey 0xff808080 in a black
            frame with the word "Empty"; null for a width below 1.
        */
        static juce::Image createPlaceholder (float width);

    protected:
        MarkdownParser* parent = nullptr;
    };

    /** Image and SVG files under a documentation root folder. */
    class FileBasedImageProvider : public ImageProvider
    {
    public:
        FileBasedImageProvider (MarkdownParser* parentToUse, const juce::File& root)
            : ImageProvider (parentToUse), rootDirectory (root) {}

        juce::Image getImage (const MarkdownLink& url, float width) override;
        ImageProvider* clone (MarkdownParser* newParent) const override { return new FileBasedImageProvider (newParent, rootDirectory); }

        /** The link's file inside the root folder; File() for one that is missing or outside. */
        juce::File getImageFile (const MarkdownLink& url) const override;
        int getPriority() const override                    { return 1; }
        juce::Identifier getId() const override             { return "FileBasedImageProvider"; }

        /** The width a link's size text ("300px", "50%", "0.5") leaves of the width given:
            getImageWidth() of its extra text, or the whole width when it has none.
        */
        static float narrowWidth (const MarkdownLink& url, float width);

        /** A drawable (an SVG) drawn centred at max (10, width) wide, in its proportions. */
        static juce::Image drawDrawable (juce::Drawable& drawable, float width);

        /** Scales an image down to the width (never up); null for a width below 1. */
        static juce::Image resizeImageToFit (const juce::Image& img, float width);

        juce::File rootDirectory;
    };

    class URLImageProvider;
    class GlobalPathProvider;

    /** Loads the content of page links, or handles a click itself. */
    class LinkResolver
    {
    public:
        virtual ~LinkResolver() = default;

        /** The markdown text of the page the link leads to; empty when this resolver cannot
            serve the link.
        */
        virtual juce::String getContent (const MarkdownLink& url) = 0;

        /** A resolver of the same kind (and folder) for another parser, owned by the caller;
            null for a resolver that cannot be copied.
        */
        virtual LinkResolver* clone (MarkdownParser* /*newParser*/) const { return nullptr; }

        virtual juce::Identifier getId() const = 0;

        /** The link with the type it really has (a page of a documentation database). */
        virtual MarkdownLink resolveLinkType (const MarkdownLink& url) { return url; }

        /** Resolvers of higher priority are asked first. */
        virtual int getPriority() const                     { return 0; }

        /** True when the resolver handled the click itself and navigation stops. */
        virtual bool linkWasClicked (const MarkdownLink&)   { return false; }
    };

    /** Every parser has one: web links open in the browser (through the SystemOpener),
        anchor links move inside the current page. It serves no page content.
    */
    class DefaultLinkResolver : public LinkResolver
    {
    public:
        explicit DefaultLinkResolver (MarkdownParser* parentToUse) : parser (parentToUse) {}

        juce::String getContent (const MarkdownLink&) override  { return {}; }
        LinkResolver* clone (MarkdownParser* newParser) const override { return new DefaultLinkResolver (newParser); }
        juce::Identifier getId() const override             { return "DefaultLinkResolver"; }
        bool linkWasClicked (const MarkdownLink& url) override;

    private:
        MarkdownParser* parser = nullptr;
    };

    /** Markdown files under a documentation root folder. */
    class FileLinkResolver : public LinkResolver
    {
    public:
        explicit FileLinkResolver (const juce::File& root) : rootDirectory (root) {}

        /** The file's text ("\r\n" as "\n") when the link's file exists under the root. */
        juce::String getContent (const MarkdownLink& url) override;
        LinkResolver* clone (MarkdownParser*) const override { return new FileLinkResolver (rootDirectory); }
        juce::Identifier getId() const override             { return "FileLinkResolver"; }
        int getPriority() const override                    { return 1; }

        const juce::File rootDirectory;
    };

    /** Links to folders: the folder's "Readme.md", or a generated list of its pages headed
        "## Content of <title>".
    */
    class FolderTocCreator : public LinkResolver
    {
    public:
        explicit FolderTocCreator (const juce::File& root) : rootDirectory (root) {}

        juce::String getContent (const MarkdownLink& url) override;
        LinkResolver* clone (MarkdownParser*) const override { return new FolderTocCreator (rootDirectory); }
        juce::Identifier getId() const override             { return "FolderTocCreator"; }
        int getPriority() const override                    { return 1; }

        const juce::File rootDirectory;
    };

    //==============================================================================
    /** One block of a parsed document. The renderer stacks the elements vertically: each has a
        free space above it (getTopMargin()) and a height at a width, and draws itself into
        exactly that area.
    */
    class Element
    {
    public:
        Element (MarkdownParser* parentToUse, int lineNumberToUse);
        virtual ~Element() = default;

        virtual void draw (juce::Graphics& g, juce::Rectangle<float> area) = 0;
        virtual float getHeightForWidth (float width) = 0;
        virtual float getTopMargin() = 0;
        virtual juce::Component* createComponent (int /*maxWidth*/) { return nullptr; }
        virtual void searchInContent (const juce::String& /*searchString*/) {}
        virtual void addImageLinks (juce::Array<MarkdownLink>& /*links*/) {}
        virtual juce::String getTextToCopy() const = 0;
        virtual juce::String generateHtml() const           { return {}; }

        /** Points each link at the page of the parser's documentation database that has it,
            with the type the resolvers give it, for the web export. Throws the text
            "Can't resolve link `<link>`" for a link that stays unresolved, or when the parser
            has no database.
        */
        void prepareLinksForHtmlExport (const juce::String& baseURL);

        /** "<tag attributes>content</tag>" and a line feed. */
        static juce::String getHtmlTag (const juce::String& content, const juce::String& tag, const juce::String& attributes = {});

        /** The runs of the text as HTML: links as "a" tags with the placeholders "{LINK<n>}",
            bold as "b", italic as "i", code as "code".
        */
        static juce::String attributedStringToHtml (const juce::AttributedString& text, int& linkCounter);

        /** The text of one run with its line feeds as "<br>". */
        static juce::String convertLineBreaks (const juce::AttributedString& text, int runIndex);

        /** The non-overlapping ranges of the search string (2 characters or more) in the text. */
        static juce::Array<juce::Range<int>> findMatches (const juce::String& text, const juce::String& searchString, bool countLineFeeds);

        juce::Array<HyperLink> hyperLinks;
        bool selected = false;
        juce::RectangleList<float> searchResults;
        MarkdownLayout::StringWidthFunction stringWidthFunction;
        MarkdownParser* parent = nullptr;
        float lastWidth = -1.0f;
        float cachedHeight = 0.0f;
        int lineNumber = 0;

    protected:
        void searchInText (const juce::AttributedString& text, const juce::String& searchString);

        /** The same, with the text laid out at a width of its own (an indented row). */
        void searchInText (const juce::AttributedString& text, const juce::String& searchString, float layoutWidth);

        void drawHighlight (juce::Graphics& g, juce::Rectangle<float> area);
        void assignLinkAreas (const MarkdownLayout& layout, float dy);

        const MarkdownLayout::StyleData& style() const;

        JUCE_DECLARE_NON_COPYABLE (Element)
    };

    class TextBlock;
    class Headline;
    class BulletPointList;
    class EnumerationList;
    class CodeBlock;
    class MarkdownTable;
    class ImageElement;
    class ActionButton;
    class Comment;
    class HorizontalRuler;
    class ContentFooter;
    class SnippetTokeniser;

    //==============================================================================
    MarkdownParser (const juce::String& markdownCode, const MarkdownLayout::StringWidthFunction& f = {});
    virtual ~MarkdownParser();

    /** Reads the text from the reading position on and appends its elements. */
    virtual void parse();

    /** Scrolls to the anchor of the page shown; the renderer does that. */
    virtual void jumpToCurrentAnchor() {}

    /** Loads the page of a link through the resolvers. An anchor link ("#first-steps") is
        taken as that anchor of the current page: it moves inside the page.
    */
    virtual bool gotoLink (const MarkdownLink& link);

    /** Passes the link through every resolver's resolveLinkType(), in list order. */
    MarkdownLink resolveLinkType (const MarkdownLink& link) const;

    /** Told on the message thread when a provider has an image that it could not give
        before (a download arrived): the elements that show the link lay out again at their
        next measure. The renderer lays the document out again.
    */
    virtual void imageArrived (const MarkdownLink& url);

    /** Replaces the text and parses it afresh. */
    void setText (const juce::String& newText);

    void setStyleData (const MarkdownLayout::StyleData& newStyle);
    void setImageProvider (ImageProvider* newProvider);
    void setLinkResolver (LinkResolver* newResolver);

    /** Takes ownership of a copy of a content processor's resolver (provider) as that
        processor's list holds it: after every one of the same or higher priority, none
        refused, so several of one kind are all asked, in the processor's order.
    */
    void addCopiedLinkResolver (LinkResolver* copy);
    void addCopiedImageProvider (ImageProvider* copy);

    /** Removes every image provider and link resolver, the default ones included: images
        then resolve to nothing and links go nowhere until others are set.
    */
    void clearResolvers();

    /** The ids of the image providers, highest priority first. */
    juce::StringArray getImageProviderIds() const;

    /** Inserts a resolver or provider into a list of descending priorities: a binary search
        puts it directly after the entry of the same priority it meets, else before the first
        entry of lower priority. Three items of priorities 1, 3 and 3, added in that order,
        end up as the first 3, the second 3, then 1; three of one priority added as a, b, c
        end up as a, c, b. The parser's own lists are kept so (setLinkResolver(),
        setImageProvider()); a content processor's keep the order of equal priorities
        (insertAfterEqualPriorities()).
    */
    template <typename Item>
    static void insertByPriority (juce::OwnedArray<Item>& list, std::unique_ptr<Item> item)
    {
        const auto priority = item->getPriority();
        int lo = 0, hi = list.size();

        while (lo < hi)
        {
            if (list.getUnchecked (lo)->getPriority() == priority)
            {
                list.insert (lo + 1, item.release());
                return;
            }

            const auto mid = (lo + hi) / 2;

            if (mid == lo)
            {
                list.insert (list.getUnchecked (lo)->getPriority() >= priority ? lo + 1 : lo, item.release());
                return;
            }

            if (list.getUnchecked (mid)->getPriority() >= priority)
                lo = mid;
            else
                hi = mid;
        }

        list.insert (lo, item.release());
    }

    /** Inserts a resolver or provider into a list of descending priorities after every entry
        of the same or a higher priority (a binary search for the first lower one): among
        equal priorities the items keep the order they were added in, however many there are.
    */
    template <typename Item>
    static void insertAfterEqualPriorities (juce::OwnedArray<Item>& list, std::unique_ptr<Item> item)
    {
        const auto priority = item->getPriority();
        int lo = 0, hi = list.size();

        while (lo < hi)
        {
            const auto mid = (lo + hi) / 2;

            if (list.getUnchecked (mid)->getPriority() >= priority)
                lo = mid + 1;
            else
                hi = mid;
        }

        list.insert (lo, item.release());
    }

    /** The image of the link from the first provider that has one. */
    juce::Image resolveImage (const MarkdownLink& url, float width);

    /** The bytes of the link's image as the first image provider (in priority order) that
        has any keeps them (getImageData()); empty when none has. The crawler stores a GIF's
        own bytes from them.
    */
    juce::MemoryBlock resolveImageData (const MarkdownLink& url) const;

    const juce::Result& getParseResult() const noexcept     { return currentParseResult; }
    int getNumElements() const noexcept                     { return elements.size(); }
    Element* getElement (int index) const noexcept          { return elements[index]; }
    const juce::OwnedArray<Element>& getElements() const noexcept { return elements; }
    const MarkdownLayout::StyleData& getStyleData() const noexcept { return styleData; }
    const MarkdownLayout::StringWidthFunction& getStringWidthFunction() const noexcept { return stringWidthFunction; }
    const MarkdownYamlHeader& getHeader() const noexcept    { return header; }
    const MarkdownLink& getLastLink() const noexcept        { return lastLink; }
    bool containsLinks() const noexcept                     { return hasLinks; }
    const juce::String& getMarkdownCode() const noexcept    { return markdownCode; }

    /** Reads an image size text: "300px" and "300" give 300 (pixels), "50%" gives -0.5 (a
        negative number is a share of the available width), "0.5" gives 0.5; a text without a
        number gives 0.
    */
    static double parseImageSize (const juce::String& sizeText);

    /** The width of an image with that size text at the available width: a share of it ("50%",
        or a plain number of at most 1, which HTML writes as a percentage), or that many pixels
        but not more than the width; 0 for a size of 0.
    */
    static float getImageWidth (const juce::String& sizeText, float availableWidth);

    /** The bold variant of a font. */
    static juce::Font getBoldFont (const juce::Font& f);

    /** The code font: "Menlo" at the height. */
    static juce::Font getCodeFont (float height);

    /** Style runs of one block beyond this continue the last run's style (see parseLine()). */
    static constexpr int maxRunsPerBlock = 1024;

    MarkdownDatabaseHolder* databaseHolder = nullptr;
    bool createFooter = false;

protected:
    juce::OwnedArray<Element> elements;
    juce::String markdownCode;
    MarkdownYamlHeader header;
    MarkdownLink lastLink;
    bool hasLinks = false;

    bool isBold = false, isItalic = false, isCode = false;
    juce::Colour currentColour { 0x00000000 };
    juce::Font currentFont;
    MarkdownLayout::StyleData styleData;
    MarkdownLayout::StringWidthFunction stringWidthFunction;
    Iterator iterator;
    juce::Result currentParseResult;
    juce::OwnedArray<ImageProvider> imageProviders;
    juce::AttributedString currentText;

    /** The text that continues the block's last run once it has maxRunsPerBlock runs, kept
        here and appended to currentText in one go at the end of the line: each append to a
        juce::AttributedString copies its whole text (a juce::String grows to the exact length),
        and a line of a hundred thousand links took seconds.
    */
    std::wstring unstyledTail;

    /** Set when the last line read ended at a line break right after a word. */
    bool softBreakPending = false;
    juce::Array<HyperLink> currentLinks;
    juce::OwnedArray<LinkResolver> linkResolvers;

    void resetCurrentBlock();
    void skipMarker();
    void parseLine();
    void parseText();
    /** The inline rules over one table cell: up to a "|" (consumed) or the line end (left). */
    void parseCellText();
    void parseTable();
    Element* parseImage();

    /** The image link of a table cell that starts with "![", read up to its ")"; an invalid
        link for a text cell, which is left unread.
    */
    MarkdownLink readCellImage();

private:
    void parseFrontMatter();
    void parseHeadline();
    void parseBulletList();
    void parseEnumerationList();
    void parseCodeBlock();
    void parseComment();
    void parseActionButton();
    void parseRuler();

    void toggleBold();
    void toggleItalic();
    void toggleCode();
    void parseLink();
    void parseInline (bool stopBeforeLineEnd);

    /** Before a further line of a paragraph or a numbered item: a space when the line before
        ended in a word at its line break.
    */
    void appendSoftBreak();
    void appendText (const juce::String& text);
    void appendUnstyled (const juce::String& text);
    void flushUnstyledTail();

    juce::Font bodyFont() const;
    juce::Font headlineFont (float height) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MarkdownParser)
    JUCE_DECLARE_NON_COPYABLE (MarkdownParser)
};

} // namespace kobu
