#pragma once

#include "markdown/MarkdownYamlHeader.h"

namespace kobu
{

/** A link of the markdown system: a page with an optional anchor, an anchor of the current
    page, a web address, an icon or an image.

    It is made from the link text as an author writes it and the documentation root folder
    it is relative to (which may be empty). The constructor classifies the text, normalises a
    page path into a lower-case path id ("/Docs/My Page.md" is "/docs/my-page"), splits off
    the anchor and the extra text after the first ":" (image sizes: "300px", "50%") and, when
    the root exists, finds the file or folder it names. A link does not change afterwards;
    copies are cheap.

    @code
    MarkdownLink link (docRoot, "/Guide/Intro.md#First Steps:300px");
    link.getType();                                    // PageFile, when docRoot/guide/intro.md exists
    link.toString (MarkdownLink::UrlWithAnchor);       // "/guide/intro#first-steps"
    link.toString (MarkdownLink::HtmlFilePath);        // "guide/intro.html#first-steps"
    @endcode
*/
class MarkdownLink
{
public:
    /** The kinds of links; the numbers are stored in documentation databases. */
    enum Type
    {
        Invalid = 0,
        UnresolvedPage = 2,
        PageFile,
        PageFolder,
        Anchor,
        WebLink,
        Icon,
        Image,
        SvgImage
    };

    /** What resolveToFile() looks for. */
    enum FileType
    {
        HtmlFile,
        ContentFile,
        Directory,
        ImageFile
    };

    /** The string forms of toString(). */
    enum Format
    {
        Complete,
        UrlWithAnchor,
        LastPathSegment,
        PlainUrl,
        PathAfterHost,
        AnchorWithHash,
        AnchorText,
        HtmlFilePath,
        MarkdownLinkText,
        MarkdownImageText,
        IconName,
        FileContent,
        FileBody,
        FileHeader,
        numFormats
    };

    MarkdownLink() = default;
    MarkdownLink (const juce::File& rootFolder, const juce::String& linkText);

    Type getType() const noexcept                           { return type; }
    bool isValid() const noexcept                           { return type != Invalid; }

    const juce::File& getRoot() const noexcept              { return root; }
    const juce::String& getLinkText() const noexcept        { return linkText; }
    const juce::String& getExtraString() const noexcept     { return extraString; }

    /** The file or folder the constructor found; empty when it found none. */
    const juce::File& getFile() const noexcept              { return file; }

    /** The link in one of its forms. The content forms read the file under the root given,
        or under the link's own root when that is not an existing folder; an unknown format
        gives an empty text.
    */
    juce::String toString (Format format, const juce::File& rootToUse = {}) const;

    /** The file of that kind under the root (the link's own root when the given one is not an
        existing folder).
    */
    juce::File resolveToFile (FileType fileType, const juce::File& rootToUse) const;

    /** True when the link's content file exists under the root; never for web links and
        icons.
    */
    bool fileExists (const juce::File& rootToUse) const;

    /** A copy with another anchor ("#" put in front when missing; empty clears it). */
    MarkdownLink withAnchor (const juce::String& newAnchor) const;

    /** A copy of another type (a documentation database knows the types of its pages). */
    MarkdownLink withType (Type newType) const              { auto l = *this; l.type = newType; return l; }

    /** The link text made again against another root folder. */
    MarkdownLink withRoot (const juce::File& newRoot) const  { return { newRoot, linkText }; }

    /** True when the parent is a folder or an unresolved page and this link's path starts
        with the parent's.
    */
    bool isChildOf (const MarkdownLink& parent) const
    {
        return (parent.type == PageFolder || parent.type == UnresolvedPage)
            && toString (PlainUrl).startsWith (parent.toString (PlainUrl));
    }

    /** The path id of the text with a leading "/". */
    static juce::String makeUrlPath (const juce::String& text);

    /** The file for a page url under the root: the file itself, a folder (folderMode 1) or
        the folder's "Readme.md" (folderMode 2), else the path with the extension ".md".
    */
    static juce::File findFileForUrl (const juce::File& rootFolder, const juce::String& url, int folderMode);

    /** "first-steps" gives "First Steps". */
    static juce::String makeTitleFromSlug (const juce::String& slug);

    bool operator== (const MarkdownLink& other) const       { return toString (Complete) == other.toString (Complete) && type == other.type; }
    bool operator!= (const MarkdownLink& other) const       { return ! operator== (other); }

private:
    juce::String getContent (const juce::File& rootToUse) const;

    juce::File root;
    Type type = Invalid;
    juce::String linkText, url, anchor, extraString;
    juce::File file;
};

} // namespace kobu
