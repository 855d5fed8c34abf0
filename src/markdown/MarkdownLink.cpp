/*
 * Splits a link's text once, in the constructor, into type, url, anchor, extra text and, where the
 * disk has it, a file; the other methods derive paths and texts from these. The type of a page
 * depends on what lies under the root folder at that moment, and copies keep it. Paths are looked
 * up by findFileForUrl(), which resolveToFile() uses again for other roots. The content formats of
 * toString() go through getContent() to resolveToFile(), which in turn takes its HTML path from
 * toString().
 */
#include "markdown/MarkdownLink.h"

#include "update/MarkdownLinkHelpers.h"

namespace kobu
{

namespace markdownLinkHelpers
{
    bool isExistingFolder (const juce::File& f)
    {
        // On POSIX systems JUCE calls an empty File a directory, so it is ruled out first.
        return f != juce::File() && f.isDirectory();
    }

    bool isExistingFile (const juce::File& f)
    {
        return f != juce::File() && f.existsAsFile();
    }

    /** The text after its first ":", empty when it has none. */
    juce::String afterFirstColon (const juce::String& s)
    {
        return s.fromFirstOccurrenceOf (":", false, false);
    }

    /** The length of a port ("//host:8080") at the start of the text after a web link's
        scheme, including its ":"; 0 when the host has no port. Only digits up to the path's
        "/" (or the end) are a port: "//host:300px" has none, its ":" starts the extra text.
    */
    int getPortLength (const juce::String& rest)
    {
        if (! rest.startsWith ("//"))
            return 0;

        const auto colon = rest.indexOfChar (2, ':');
        auto slash = rest.indexOfChar (2, '/');

        if (slash < 0)
            slash = rest.length();

        // No port without a ":", with the first ":" behind the path's "/", or with nothing between
        // the two.
        if (colon < 0 || colon > slash || colon + 1 == slash)
            return 0;

        return rest.substring (colon + 1, slash).containsOnly ("0123456789") ? slash - colon : 0;
    }
} // namespace markdownLinkHelpers

MarkdownLink::MarkdownLink (const juce::File& rootFolder, const juce::String& text)
    : root (rootFolder),
      linkText (text)
{
    using namespace markdownLinkHelpers;

    if (text.isEmpty())
    {
        type = Invalid;
        return;
    }

    if (text.startsWithChar ('#'))
    {
        // The anchor keeps its "#", here and below; url and file stay empty.
        anchor = text;
        type = Anchor;
        return;
    }

    if (text.startsWith ("http"))
    {
        const auto schemeEnd = text.indexOfIgnoreCase (":");
        const auto scheme = text.substring (0, schemeEnd + 1);
        const auto rest = text.substring (schemeEnd + 1);

        // A port stays in the address: "http://127.0.0.1:8080/a.png:300px" is the address
        // up to ".png" with the size "300px".
        const auto hostEnd = rest.indexOfChar (2, '/');
        const auto portLength = getPortLength (rest);
        const auto splitFrom = portLength > 0 ? hostEnd : 0;
        const auto colon = splitFrom >= 0 ? rest.indexOfChar (splitFrom, ':') : -1;

        url = scheme + (colon < 0 ? rest : rest.substring (0, colon));
        extraString = colon < 0 ? juce::String() : rest.substring (colon + 1);
        type = WebLink;
        return;
    }

    // Tested before the image endings, so that an icon is never looked up on disk here.
    if (text.startsWith ("/images/icon_"))
    {
        url = makeUrlPath (text.upToFirstOccurrenceOf (":", false, false));
        extraString = afterFirstColon (text);
        type = Icon;
        return;
    }

    extraString = afterFirstColon (text);

    // The extra text goes first, so that "a.png:300px" still ends in ".png" when the image endings
    // are tested.
    const auto u = makeUrlPath (text.upToFirstOccurrenceOf (":", false, false));

    if (u.containsChar ('#'))
        anchor = u.fromFirstOccurrenceOf ("#", true, false);

    // makeUrlPath() guarantees the leading "/" that later calls of substring (1) remove.
    url = makeUrlPath (u.upToFirstOccurrenceOf ("#", false, false));

    const auto rootExists = isExistingFolder (root);

    // Looks at the whole text, extra text included, and comes before the other image endings.
    if (text.contains (".svg"))
    {
        type = SvgImage;

        if (rootExists)
            file = findFileForUrl (root, url, 2);
    }
    else if (url.endsWith (".jpg") || url.endsWith (".gif") || url.endsWith (".png"))
    {
        type = Image;

        if (rootExists)
            file = findFileForUrl (root, url, 2);
    }
    else if (rootExists)
    {
        // Mode 1 returns a folder as itself; mode 2 would name its Readme.md and hide that the
        // link means a folder.
        const auto f = findFileForUrl (root, url, 1);

        if (f.isDirectory())
        {
            file = f;
            type = PageFolder;
        }
        else if (f.existsAsFile())
        {
            file = findFileForUrl (root, url, 2);
            type = PageFile;
        }
        else
        {
            type = UnresolvedPage;
        }
    }
    else
    {
        type = UnresolvedPage;
    }
}

juce::String MarkdownLink::makeUrlPath (const juce::String& text)
{
    auto id = MarkdownLinkHelpers::toPathId (text);

    if (! id.startsWithChar ('/'))
        id = "/" + id;

    return id;
}

// Finds the path for a url: a folder first (itself in mode 1, otherwise its Readme.md), then a
// file of that exact name, then the name with the extension ".md". The last two folder and
// extension results may not exist, so callers have to check.
juce::File MarkdownLink::findFileForUrl (const juce::File& rootFolder, const juce::String& u, int folderMode)
{
    // getChildFile() takes a path with a leading "/" as absolute and would ignore the root folder.
    const auto p = u.startsWithChar ('/') ? u.substring (1) : u;
    const auto f = rootFolder.getChildFile (p);

    if (f.isDirectory())
        return folderMode == 1 ? f : f.getChildFile ("Readme.md");

    if (f.existsAsFile())
        return f;

    // An existing extension is replaced, not extended: a missing "a.html" becomes "a.md".
    return rootFolder.getChildFile (p).withFileExtension (".md");
}

// Turns "getting-started" into "Getting Started"; letters inside a word keep their case.
juce::String MarkdownLink::makeTitleFromSlug (const juce::String& slug)
{
    auto s = slug.replaceCharacter ('-', ' ');
    juce::String result;
    auto upper = true;

    for (auto p = s.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        result << juce::String::charToString (upper ? juce::CharacterFunctions::toUpperCase (c) : c);
        upper = c == ' ';
    }

    return result;
}

juce::File MarkdownLink::resolveToFile (FileType fileType, const juce::File& rootToUse) const
{
    using namespace markdownLinkHelpers;

    // The file found by the constructor answers every fileType while the root is the same. A
    // PageFolder holds a directory, which is no existing file, and goes on to the switch.
    if (isExistingFile (file) && rootToUse.getFullPathName() == root.getFullPathName())
        return file;

    const auto r = isExistingFolder (rootToUse) ? rootToUse : root;

    switch (fileType)
    {
        case HtmlFile:
            // The HTML path may carry an anchor, which is no part of a file name:
            // "docs/intro.html#setup" becomes "docs/intro.html".
            return r.getChildFile (toString (HtmlFilePath).upToFirstOccurrenceOf ("#", false, false));

        case ContentFile:
        {
            const auto f = findFileForUrl (r, url, 2);

            if (f.existsAsFile())
                return f;

            const auto g = findFileForUrl (r, url, 1);

            if (g.isDirectory())
                return g.getChildFile ("Readme.md");

            if (linkText.containsChar ('.'))
            {
                // Tries the link as it was written, since url has been through toPathId().
                const auto named = r.getChildFile (linkText.startsWithChar ('/') ? linkText.substring (1) : linkText);

                if (named.existsAsFile())
                    return named;
            }

            // Nothing exists at this point; the path is still returned, and fileExists() and
            // getContent() test it.
            return f;
        }

        case Directory:
            return r.getChildFile (url.substring (1));

        case ImageFile:
        {
            auto p = url.startsWithChar ('/') ? url.substring (1) : url;

            // An icon's url has no ending of its own; HtmlFilePath adds the same one.
            if (type == Icon)
                p << ".png";

            return r.getChildFile (p);
        }
    }

    return {};
}

bool MarkdownLink::fileExists (const juce::File& rootToUse) const
{
    if (type == WebLink || type == Icon)
        return false;

    return resolveToFile (ContentFile, rootToUse).existsAsFile();
}

MarkdownLink MarkdownLink::withAnchor (const juce::String& newAnchor) const
{
    // Type, url and file are kept, so nothing is looked up again. "setup" and "#setup" give the
    // same anchor, and an empty text removes it.
    auto copy = *this;

    if (newAnchor.isEmpty())
        copy.anchor = {};
    else
        copy.anchor = newAnchor.startsWithChar ('#') ? newAnchor : "#" + newAnchor;

    return copy;
}

juce::String MarkdownLink::getContent (const juce::File& rootToUse) const
{
    if (type == WebLink || type == Icon)
        return {};

    // The fallback to root is made before the call, so that resolveToFile() sees equal roots and
    // can use the file it already has.
    const auto r = markdownLinkHelpers::isExistingFolder (rootToUse) ? rootToUse : root;
    const auto f = resolveToFile (ContentFile, r);

    if (! f.existsAsFile())
        return {};

    // The header formats search for "---\n", which would miss the markers of a file with "\r\n"
    // line ends.
    return f.loadFileAsString().replace ("\r\n", "\n");
}

juce::String MarkdownLink::toString (Format format, const juce::File& rootToUse) const
{
    switch (format)
    {
        case Complete:
        {
            // Puts the parts together in the order in which the constructor takes them apart.
            auto s = url + anchor;

            if (extraString.isNotEmpty())
                s << ":" << extraString;

            return s;
        }

        case UrlWithAnchor:     return url + anchor;
        case LastPathSegment:   return url.fromLastOccurrenceOf ("/", false, false);
        case PlainUrl:          return url;
        case PathAfterHost:     return juce::URL (url).getSubPath();
        case AnchorWithHash:    return anchor;
        case AnchorText:        return anchor.substring (1);

        case HtmlFilePath:
        {
            if (type == WebLink)
                return url;

            auto s = url;

            // Images and unresolved pages get no ending.
            if (type == PageFile)           s << ".html";
            else if (type == PageFolder)    s << "/index.html";
            else if (type == Icon)          s << ".png";

            if (anchor.isNotEmpty() && anchor != "#")
                s << anchor;

            // Makes the path relative: a PageFile "/docs/intro" with the anchor "#setup" gives
            // "docs/intro.html#setup".
            return s.substring (1);
        }

        case MarkdownLinkText:
        {
            juce::String title;

            // The title comes from the page's own header; without a root, a file or a title, the
            // last path segment stands in.
            if (markdownLinkHelpers::isExistingFolder (root))
                title = MarkdownYamlHeader::fromText (toString (FileHeader, root)).getTitle();

            if (title.isEmpty())
                title = makeTitleFromSlug (toString (LastPathSegment));

            return "[" + title + "](" + toString (UrlWithAnchor) + ")";
        }

        case MarkdownImageText:
            return "!" + toString (MarkdownLinkText);

        case IconName:
            return url.contains ("/images/icon_") ? url.fromFirstOccurrenceOf ("/images/icon_", false, false) : juce::String();

        case FileContent:
            return getContent (rootToUse);

        case FileBody:
        {
            const auto content = getContent (rootToUse);

            if (! content.contains ("---\n"))
                return content;

            // Cuts at the same marker as FileHeader, so that header and body joined give the
            // content again: "---\ntitle: A\n---\nText" has the body "Text".
            return content.fromLastOccurrenceOf ("---\n", false, false);
        }

        case FileHeader:
        {
            const auto content = getContent (rootToUse);

            if (! content.contains ("---"))
                return {};

            // A "---" without a line feed after it closes nothing, and the whole content counts as
            // header.
            if (! content.contains ("---\n"))
                return content;

            return content.upToLastOccurrenceOf ("---\n", true, false);
        }

        case numFormats:
            break;
    }

    return {};
}

} // namespace kobu
