#pragma once

#include "markdown/ui/MarkdownContentProcessor.h"

#include <atomic>

namespace kobu
{

/** The documentation crawler: it walks a documentation database and collects every page's
    markdown text (the content tree) and every image the pages show (the image tree), writes
    both as the compressed files "content.dat" and "images.dat", reads them back and serves
    pages and images from them, and exports the documentation as a static web site.

    The passes run on the documentation updater's background thread: each call into a
    resolver or image provider holds the message-manager lock, and a pass ends early (giving
    up the wait for the lock) when its thread is asked to exit.

    @code
    DatabaseCrawler crawler (holder);
    crawler.createContentTree();       // content pass over the holder's database
    crawler.createImageTree();
    crawler.writeDataFiles (folder);   // "content.dat" and "images.dat"
    @endcode
*/
class DatabaseCrawler : public MarkdownContentProcessor
{
public:
    /** Receives the crawler's log lines. */
    class Logger
    {
    public:
        virtual ~Logger() { masterReference.clear(); }
        virtual void logMessage (const juce::String&) {}

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Logger)
    };

    explicit DatabaseCrawler (MarkdownDatabaseHolder& holderToUse);
    ~DatabaseCrawler() override;

    /** Sets the content tree to the database's root item and runs the content pass on it. */
    void createContentTree();

    /** The content pass: adds "FilePath", "LinkType" and "Content" to the page nodes. */
    void addContentToValueTree (juce::ValueTree& v);

    /** The image pass over the content tree (nothing when the image tree exists). */
    void createImageTree();

    /** Collects the images of a node's page and of its descendants into the image tree. */
    void addImagesFromContent (const juce::ValueTree& v);

    /** Reads "content.dat" and "images.dat" of the folder (a damaged or oversized file leaves
        its tree invalid) and adds the file-backed resolver and provider.
    */
    void loadDataFiles (const juce::File& folder);

    /** Writes the two trees into the folder, each file replaced atomically; fails with the
        path of the file that could not be written, or when a tree is missing.
    */
    juce::Result writeDataFiles (const juce::File& folder) const;

    /** Writes the web page of the node and of its descendants below htmlDirectory. */
    void createHtmlFile (const juce::ValueTree& v, bool isTopLevel);

    void logMessage (const juce::String& message);

    std::atomic<double>* progress = nullptr;
    int numTotal = 0;
    int numDone = 0;
    MarkdownLayout::StyleData styleData;
    juce::String baseURL;
    juce::File htmlDirectory;
    juce::WeakReference<Logger> logger;
    juce::String sectionTitle;
    juce::ValueTree contentTree, imageTree;
    int numResolved = 0;
    int numUnresolved = 0;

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

private:
    static bool threadShouldStop();
    void reportProgress();

    std::unique_ptr<Logger> defaultLogger;
    MarkdownDataBase& database;

    JUCE_DECLARE_NON_COPYABLE (DatabaseCrawler)
};

} // namespace kobu
