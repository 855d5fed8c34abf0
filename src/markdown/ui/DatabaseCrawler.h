#pragma once

#include "markdown/ui/MarkdownContentProcessor.h"

#include <atomic>

#include <memory>
#include <mutex>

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

    /** Collects the images of a node's page and of its descendants into the image tree: an
        SVG as its text, any other picture as the PNG of the image shown at a width of 1000
        ("Data"); an animated GIF keeps its file's own bytes beside that ("GifData"), so that
        it can play from the cache.
    */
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

    /** A cache file ("content.dat" or "images.dat") of a folder, read once and shared by every
        resolver and provider of that folder in the process while any of them lives.

        get() reads the file again when its size or modification time changed since the last
        read, or the last read failed, so a refreshed cache reaches every user of the folder
        at the next resolver made (the holders make new ones on each rebuild). Any thread.
    */
    class SharedCacheFile
    {
    public:
        explicit SharedCacheFile (const juce::File& fileToRead) : file (fileToRead) {}

        /** The shared file of the folder, read again first when it changed. */
        static std::shared_ptr<SharedCacheFile> get (const juce::File& folder, const char* fileName);

        /** The tree last read (invalid for a missing or unreadable file). */
        juce::ValueTree getTree() const;

    private:
        void reloadIfChanged();

        const juce::File file;
        mutable std::mutex lock;
        juce::ValueTree tree;
        juce::Time modified;
        juce::int64 size = -1;

        JUCE_DECLARE_NON_COPYABLE (SharedCacheFile)
    };

    /** Pages stored in "content.dat": every node of the file's value tree, at any depth, may
        carry a page path ("URL", compared with a link's PlainUrl form), its markdown text
        ("Content") and the type of links to it ("LinkType", a MarkdownLink::Type).

        Like the image tree, the content tree of a folder is read once and shared by the
        resolvers of that folder (SharedCacheFile); a resolver made after the file changed
        reads it again for all of them.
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

        /** The shared tree of the folder's "content.dat" (invalid when nothing could be loaded). */
        juce::ValueTree getTree() const                     { return data != nullptr ? data->getTree() : juce::ValueTree(); }

        const juce::File rootDirectory;

    private:
        std::shared_ptr<SharedCacheFile> data;

        JUCE_DECLARE_NON_COPYABLE (Resolver)
    };

    /** Images stored in "images.dat": every node of the file's value tree, at any depth, may
        carry the image link ("URL", compared with the link's UrlWithAnchor form) and the
        image file's bytes ("Data"; an SVG document's text for SVG links).

        The tree of a folder is shared by the providers of that folder: the first provider
        loads it, later ones reuse it while the file is unchanged and load it again once it
        changed (a refreshed cache) or when the last load failed. Images are decoded with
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

        /** The bytes of the link's first entry whose data are an image (a PNG, JPEG or GIF
            header that declares a size; the entry getImage() takes): an animated GIF's own
            bytes where the crawler kept them ("GifData", so that it can play), else the still
            image ("Data"); empty when there is none.
        */
        juce::MemoryBlock getImageData (const MarkdownLink& url) const override;

        MarkdownParser::ImageProvider* clone (MarkdownParser* newParent) const override { return new Provider (rootDirectory, newParent); }
        int getPriority() const override                    { return 4; }
        juce::Identifier getId() const override             { return "DatabaseImageProvider"; }

        /** The shared tree of the folder's "images.dat" (invalid when nothing could be loaded). */
        juce::ValueTree getTree() const                     { return data != nullptr ? data->getTree() : juce::ValueTree(); }

        const juce::File rootDirectory;

    private:

        std::shared_ptr<SharedCacheFile> data;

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
