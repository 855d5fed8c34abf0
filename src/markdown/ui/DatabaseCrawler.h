#pragma once

#include "markdown/ui/MarkdownParser.h"

namespace kobu
{

/** The documentation crawler, which writes the compressed documentation files "content.dat"
    and "images.dat" of a documentation folder.

    So far it holds the reader side of both files: the resolver of "content.dat" and the
    image provider of "images.dat".
*/
class DatabaseCrawler
{
public:
    /** Pages stored in "content.dat": every node of the file's value tree, at any depth, may
        carry a page path ("URL", compared with a link's PlainUrl form), its markdown text
        ("Content") and the type of links to it ("LinkType", a MarkdownLink::Type).

        Like the image tree, the content tree is one per process, loaded by the first resolver
        constructed while it is not valid, from that resolver's folder.
    */
    class Resolver : public MarkdownParser::LinkResolver
    {
    public:
        explicit Resolver (const juce::File& rootToUse);

        /** The first non-empty "Content" of a node of the link's path, depth first. */
        juce::String getContent (const MarkdownLink& url) override;

        /** The link with the "LinkType" of the first node of its path. */
        MarkdownLink resolveLinkType (const MarkdownLink& url) override;

        MarkdownParser::LinkResolver* clone (MarkdownParser*) const override { return new Resolver (rootDirectory); }
        juce::Identifier getId() const override             { return "CompressedDatabaseResolver"; }
        int getPriority() const override                    { return 4; }

        juce::ValueTree getTree() const                     { return data->tree; }

        const juce::File rootDirectory;

    private:
        struct SharedTree
        {
            juce::ValueTree tree;
        };

        juce::SharedResourcePointer<SharedTree> data;

        JUCE_DECLARE_NON_COPYABLE (Resolver)
    };

    /** Images stored in "images.dat": every node of the file's value tree, at any depth, may
        carry the image link ("URL", compared with the link's UrlWithAnchor form) and the
        image file's bytes ("Data"; an SVG document's text for SVG links).

        The tree is one per process, shared by every provider: it is loaded by the first
        provider constructed while it is not valid (never loaded, or the last load failed),
        from that provider's folder, and not loaded again once valid. Images are decoded with
        ImageDecoder, so a damaged entry gives no image rather than a crash.
    */
    class Provider : public MarkdownParser::ImageProvider
    {
    public:
        Provider (const juce::File& rootToUse, MarkdownParser* parentToUse);

        /** The first image found for the link, depth first and parents before children,
            narrowed by the link's size text and scaled down (never up) to the width; an entry
            without data, or whose data do not decode, lets the search go on.
        */
        juce::Image getImage (const MarkdownLink& url, float width) override;

        MarkdownParser::ImageProvider* clone (MarkdownParser* newParent) const override { return new Provider (rootDirectory, newParent); }
        int getPriority() const override                    { return 4; }
        juce::Identifier getId() const override             { return "DatabaseImageProvider"; }

        /** The shared tree (invalid when nothing could be loaded). */
        juce::ValueTree getTree() const                     { return data->tree; }

        const juce::File rootDirectory;

    private:
        struct SharedTree
        {
            juce::ValueTree tree;
        };

        juce::Image findIn (const juce::ValueTree& node, const MarkdownLink& url, const juce::String& urlText, float width) const;

        juce::SharedResourcePointer<SharedTree> data;

        JUCE_DECLARE_NON_COPYABLE (Provider)
    };
};

} // namespace kobu
