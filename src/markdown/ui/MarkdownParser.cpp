/*
 * Holds a document's text and elements between parses and turns a followed link into new text.
 * Providers and resolvers sit in owned lists of descending priority; image and content lookups
 * stop at the first one that answers. gotoLink() records the link, offers the click to the
 * resolvers, then passes the content it finds to setText(), which deletes the elements and parses
 * again. Changing the style takes the same path, so an element pointer must not be kept across
 * either call.
 */
#include "markdown/ui/MarkdownParser.h"

#include "resources/images/ImageDecoder.h"

/*  The parser's lists of image providers and link resolvers, the links it follows and its fonts.
    The block readers are in MarkdownParserBlocks.cpp, the inline rules in MarkdownParserInline.cpp,
    and the providers and resolvers themselves in MarkdownParserResolvers.cpp.
*/

namespace kobu
{

//==============================================================================
MarkdownParser::MarkdownParser (const juce::String& code, const MarkdownLayout::StringWidthFunction& f)
    : markdownCode (code.replace ("\r\n", "\n")),
      stringWidthFunction (f),
      iterator (markdownCode),
      currentParseResult (juce::Result::fail ("Nothing parsed yet"))
{
    if (! stringWidthFunction)
        stringWidthFunction = [] (const juce::Font& font, const juce::String& text) { return font.getStringWidthFloat (text); };

    // The base provider has priority 0, so a provider of priority 1 added later is still asked
    // before it.
    setImageProvider (new ImageProvider (this));
    setLinkResolver (new DefaultLinkResolver (this));
}

MarkdownParser::~MarkdownParser()
{
    // Elements go first, while the providers and resolvers still exist; clearing the master
    // reference makes weak references to the parser read null.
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

    // Leaves "\n" as the only line break: "a\r\nb" and "a\rb" both become "a\nb".
    if (text.containsChar ('\r'))
        text = text.containsChar ('\n') ? text.removeCharacters ("\r") : text.replaceCharacter ('\r', '\n');

    markdownCode = text;
    // parse() continues from the reading position, so new text needs a fresh iterator.
    iterator = Iterator (markdownCode);
    parse();
}

void MarkdownParser::setStyleData (const MarkdownLayout::StyleData& newStyle)
{
    styleData = newStyle;

    // setText() copies its argument before it assigns markdownCode, so passing the member itself
    // works.
    if (markdownCode.isNotEmpty())
        setText (markdownCode);
}

void MarkdownParser::setImageProvider (ImageProvider* newProvider)
{
    // Ownership is taken at once, so a provider refused below is deleted on return and the caller
    // must not use it again.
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

    // The first resolver with an id stays; a later one with the same id is dropped, even if it was
    // set up differently.
    for (auto* r : linkResolvers)
        if (r->getId() == owned->getId())
            return;

    insertByPriority (linkResolvers, std::move (owned));
}

void MarkdownParser::addCopiedLinkResolver (LinkResolver* copy)
{
    if (copy != nullptr)
        insertAfterEqualPriorities (linkResolvers, std::unique_ptr<LinkResolver> (copy));
}

void MarkdownParser::addCopiedImageProvider (ImageProvider* copy)
{
    if (copy != nullptr)
        insertAfterEqualPriorities (imageProviders, std::unique_ptr<ImageProvider> (copy));
}

MarkdownLink MarkdownParser::resolveLinkType (const MarkdownLink& link) const
{
    auto l = link;

    // Each resolver gets the link as the one before it left it, so list order can affect the
    // result.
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

juce::MemoryBlock MarkdownParser::resolveImageData (const MarkdownLink& url) const
{
    for (auto* p : imageProviders)
        if (auto data = p->getImageData (url); ! data.isEmpty())
            return data;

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

    // On the same page only the anchor changes, so the text is not loaded or parsed again and the
    // elements survive.
    if (link.toString (MarkdownLink::PlainUrl) == lastLink.toString (MarkdownLink::PlainUrl))
    {
        lastLink = link;
        jumpToCurrentAnchor();
        return true;
    }

    // The old anchor has to be read before lastLink is overwritten, as it is compared after
    // loading.
    const auto oldAnchor = lastLink.toString (MarkdownLink::AnchorWithHash);
    lastLink = link;

    // All resolvers are offered the click before any is asked for content; one that handles it
    // leaves the current text in place.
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

    // An unresolved link still replaces the page, with this message as its text, and the call
    // returns true.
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

    // Such a typeface gets the plain code font at the same height instead of a bold cut.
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

    // The bold variant is picked at body size and scaled afterwards, as getBoldFont() keeps the
    // height it is given.
    return getBoldFont (styleData.font.withHeight (styleData.fontSize)).withHeight (height);
}

} // namespace kobu
