// Images of "images.dat", the documentation crawler's compressed image file; the crawl of a
// documentation folder into "content.dat" and "images.dat" and back; the web export.

#include "markdown/ui/DatabaseCrawler.h"
#include "resources/zstd/ZCompressor.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "support/TestGif.h"

#include "DocumentationFolder.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace databaseCrawlerTests
{
    // Writes small documentation folders and data files into temporary folders, reads them back
    // through the crawler's providers, resolvers and web export, and compares the results. The
    // provider and resolver tests compress hand-made trees; most crawl tests go through
    // crawlInto(), which builds the content and image trees from a holder and writes both files,
    // after which another holder or crawler loads that cache. Other tests hand single items to the
    // content pass or the export to check one rule at a time. The order matters throughout:
    // database, content tree, image tree, files.
    juce::MemoryBlock pngOf (int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), juce::Colours::red);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        // getMemoryBlock() copies the bytes written so far, so the result outlives the stream.
        return out.getMemoryBlock();
    }

    // Makes an item in the form that the provider looks up: the link in "URL", the encoded picture
    // in "Data". A void var leaves "Data" out altogether, so passing {} gives an entry without a
    // picture.
    juce::ValueTree entry (const juce::String& url, const juce::var& data)
    {
        juce::ValueTree t ("Image");
        t.setProperty ("URL", url, nullptr);

        if (! data.isVoid())
            t.setProperty ("Data", data, nullptr);

        return t;
    }

    /** Writes the tree as "images.dat" into the folder. */
    void writeImagesFile (const juce::File& folder, const juce::ValueTree& tree)
    {
        juce::MemoryBlock frame;
        zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
        // A failed ASSERT leaves only this helper, which must return void for that; the calling
        // test carries on.
        ASSERT_TRUE (compressor.compress (tree, frame).wasOk());
        ASSERT_TRUE (folder.getChildFile ("images.dat").replaceWithData (frame.getData(), frame.getSize()));
    }
} // namespace databaseCrawlerTests

// The PNG's link occurs three times inside a folder and the SVG lies one level higher, so the
// search has to go down into children and come back up again.
TEST (DatabaseImageProvider, FindsTheFirstEntryWithAnImageDepthFirst)
{
    using namespace databaseCrawlerTests;

    // The drawing is twice as wide as it is high, so a requested width of 60 must give the height
    // of 30 checked at the end.
    const juce::String svg ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"><rect width=\"20\" height=\"10\" fill=\"blue\"/></svg>");

    juce::ValueTree root ("Images");
    juce::ValueTree folder ("Folder");
    // The first entry of the link has no data, the second damaged data: the search goes on.
    folder.appendChild (entry ("/images/a.png", {}), nullptr);
    // Thirty bytes hold the PNG signature and only a part of the header chunk: the data starts
    // like a PNG, and only decoding shows that it is unusable.
    folder.appendChild (entry ("/images/a.png", juce::MemoryBlock (pngOf (40, 20).getData(), 30)), nullptr);
    folder.appendChild (entry ("/images/a.png", pngOf (40, 20)), nullptr);
    root.appendChild (folder, nullptr);
    // getNumBytesAsUTF8() does not count the terminating null, so the entry holds the SVG text
    // alone.
    root.appendChild (entry ("/images/b.svg", juce::MemoryBlock (svg.toRawUTF8(), svg.getNumBytesAsUTF8())), nullptr);

    TemporaryFolder docs;
    writeImagesFile (docs.getFolder(), root);

    DatabaseCrawler::Provider provider (docs.getFolder(), nullptr);
    // Without a tree every lookup would give 0, and the cases that expect 0 would pass for the
    // wrong reason, so the test stops here.
    ASSERT_TRUE (provider.getTree().isValid());

    struct Case { const char* link; float width; int expectedWidth; };

    // The width is the space at hand. The 40 pixel PNG keeps its size in 100 and shrinks to 20 in
    // 20. With ":50%" it gets half of the available 60, which is 30, and not half of its own 40.
    // The SVG is 20 wide by nature but fills all 60, as a vector drawing can be enlarged.
    for (const auto& c : { Case { "/images/a.png", 100.0f, 40 },     // never enlarged
                           Case { "/images/a.png", 20.0f, 20 },
                           Case { "/images/a.png:50%", 60.0f, 30 },
                           Case { "/images/a.png", 0.0f, 0 },
                           Case { "/images/b.svg", 60.0f, 60 },
                           Case { "/images/missing.png", 100.0f, 0 } })
    {
        const auto img = provider.getImage (MarkdownLink ({}, c.link), c.width);
        // An invalid image counts as width 0, so one number covers both "no image" and the size of
        // a found one.
        EXPECT_EQ (img.isValid() ? img.getWidth() : 0, c.expectedWidth) << c.link << " at " << c.width;
    }

    EXPECT_EQ (provider.getImage (MarkdownLink ({}, "/images/b.svg"), 60.0f).getHeight(), 30);
}

// A failed load must neither break the provider that met it nor be remembered: once the file is
// replaced, creating another provider for the folder is enough to get the images.
TEST (DatabaseImageProvider, ADamagedFileGivesNoImagesAndTheNextProviderTriesAgain)
{
    using namespace databaseCrawlerTests;

    TemporaryFolder docs;
    ASSERT_TRUE (docs.getChildFile ("images.dat").replaceWithText ("not a zstd frame"));

    DatabaseCrawler::Provider first (docs.getFolder(), nullptr);
    EXPECT_FALSE (first.getTree().isValid());
    EXPECT_FALSE (first.getImage (MarkdownLink ({}, "/images/a.png"), 100.0f).isValid());

    juce::ValueTree tree ("Images");
    tree.appendChild (entry ("/images/a.png", pngOf (8, 8)), nullptr);
    writeImagesFile (docs.getFolder(), tree);

    // The tree is shared: the second provider's load serves the first one too.
    DatabaseCrawler::Provider second (docs.getFolder(), nullptr);
    EXPECT_TRUE (second.getTree().isValid());
    EXPECT_EQ (first.getImage (MarkdownLink ({}, "/images/a.png"), 100.0f).getWidth(), 8);
}

// The widths 8, 12 and 20 tell which file an image came from. All of them lie below the requested
// 100, so nothing is scaled and the picture's own width comes out.
TEST (DatabaseImageProvider, ARefreshedCacheFileIsReadAgainAndEachFolderKeepsItsOwnTree)
{
    using namespace databaseCrawlerTests;

    const auto imagesOf = [] (int w)
    {
        juce::ValueTree tree ("Images");
        tree.appendChild (entry ("/images/a.png", pngOf (w, w)), nullptr);
        return tree;
    };

    const auto widthFrom = [] (DatabaseCrawler::Provider& p)
    {
        const auto img = p.getImage (MarkdownLink ({}, "/images/a.png"), 100.0f);
        return img.isValid() ? img.getWidth() : 0;
    };

    // Both folders hold the same link under the same file name, so a tree looked up by either of
    // these alone would be served to the wrong folder.
    TemporaryFolder one, two;
    writeImagesFile (one.getFolder(), imagesOf (8));
    writeImagesFile (two.getFolder(), imagesOf (12));

    DatabaseCrawler::Provider first (one.getFolder(), nullptr);
    DatabaseCrawler::Provider other (two.getFolder(), nullptr);
    EXPECT_EQ (widthFrom (first), 8);
    EXPECT_EQ (widthFrom (other), 12) << "another folder is not served the first folder's tree";

    // Unchanged, the file is read once for every provider of the folder.
    DatabaseCrawler::Provider same (one.getFolder(), nullptr);
    // ValueTree's == compares the shared node and not the content, so two separately loaded trees
    // would differ here even with equal entries.
    EXPECT_TRUE (same.getTree() == first.getTree());

    // The updater replaces the file: the next provider reads it, and the older ones see it too.
    writeImagesFile (one.getFolder(), imagesOf (20));
    const auto file = one.getFolder().getChildFile ("images.dat");
    // Both writes can fall within the time resolution of the file system. Moving the time on by
    // five seconds makes the replacement visible as a newer file in any case.
    file.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::seconds (5));

    DatabaseCrawler::Provider refreshed (one.getFolder(), nullptr);
    EXPECT_EQ (widthFrom (refreshed), 20);
    EXPECT_EQ (widthFrom (first), 20);
    EXPECT_EQ (widthFrom (other), 12);
}

TEST (DatabaseResolver, ARefreshedContentFileIsReadAgainOnceNoResolverHoldsIt)
{
    // Stores one page with just "URL" and "Content"; getContent() needs neither the file path nor
    // the link type that a real crawl adds.
    const auto writeContent = [] (const juce::File& folder, const juce::String& text)
    {
        juce::ValueTree tree ("Content");
        juce::ValueTree page ("Item");
        page.setProperty ("URL", "/guide", nullptr);
        page.setProperty ("Content", text, nullptr);
        tree.appendChild (page, nullptr);

        juce::MemoryBlock frame;
        zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
        ASSERT_TRUE (compressor.compress (tree, frame).wasOk());
        ASSERT_TRUE (folder.getChildFile ("content.dat").replaceWithData (frame.getData(), frame.getSize()));
    };

    TemporaryFolder docs;
    // "old page" and "new page" both have eight characters, so the length of the text does not
    // tell the two versions apart.
    writeContent (docs.getFolder(), "old page");

    {
        // The enclosing block destroys this resolver before the file is written again. That is the
        // condition under test: nobody holds the old pages when the next resolver is made.
        DatabaseCrawler::Resolver resolver (docs.getFolder());
        EXPECT_EQ (resolver.getContent (MarkdownLink ({}, "/guide")), "old page");
    }

    // Same size, the same modification time: a file that nobody holds is read afresh anyway.
    writeContent (docs.getFolder(), "new page");
    DatabaseCrawler::Resolver later (docs.getFolder());
    EXPECT_EQ (later.getContent (MarkdownLink ({}, "/guide")), "new page");

    // The resolver `later` is still alive at this point, so the missing file has to count for more
    // than pages that another resolver has already loaded.
    ASSERT_TRUE (docs.getFolder().getChildFile ("content.dat").deleteFile());
    DatabaseCrawler::Resolver none (docs.getFolder());
    EXPECT_FALSE (none.getTree().isValid()) << "a removed file gives no pages";
    EXPECT_TRUE (none.getContent (MarkdownLink ({}, "/guide")).isEmpty());
}

namespace databaseCrawlerCrawlTests
{
    // Keeps the messages in the order they arrive, so that a test can look for an exact line. The
    // crawler is handed a pointer only; the object belongs to the test.
    struct LineLogger : public DatabaseCrawler::Logger
    {
        void logMessage (const juce::String& m) override { lines.add (m); }
        juce::StringArray lines;
    };

    /** Crawls the source folder of the holder and writes both data files into the folder. */
    void crawlInto (TestDocHolder& holder, const juce::File& target)
    {
        // The content tree is made from the holder's database, so this has to come before the
        // crawl.
        holder.rebuildDatabase();
        DatabaseCrawler crawler (holder);
        crawler.clearResolvers();
        holder.addContentProcessor (&crawler);
        crawler.createContentTree();
        // Images are found through the page texts in the content tree, so this pass has to follow
        // createContentTree(); with no page texts it would have nothing to collect.
        crawler.createImageTree();
        ASSERT_TRUE (crawler.writeDataFiles (target).wasOk());
    }

    // Checks the item itself and then its children, depth first, and returns the first match or an
    // invalid tree. The result refers to the node in the searched tree and is no copy.
    juce::ValueTree findByUrl (const juce::ValueTree& v, const juce::String& url)
    {
        if (v["URL"].toString() == url)
            return v;

        for (const auto& c : v)
            if (auto f = findByUrl (c, url); f.isValid())
                return f;

        return {};
    }

    /** Runs the content pass of a crawler on its own thread. */
    struct CrawlThread : public juce::Thread
    {
        CrawlThread (DatabaseCrawler& c) : juce::Thread ("crawl"), crawler (c) {}
        void run() override
        {
            // Signalled right before the pass, so that a waiting test knows the thread is running
            // and does not stop it before it has begun.
            started.signal();
            crawler.addContentToValueTree (crawler.contentTree);
        }
        // Held by reference, so the crawler has to be declared before the thread and outlive it.
        DatabaseCrawler& crawler;
        juce::WaitableEvent started;
    };
} // namespace databaseCrawlerCrawlTests

// Compares the documentation at three stages: the item tree made from the source with the one
// loaded from the cache, then the page texts with the source files, and last the stored images.
TEST (DatabaseCrawler, CrawlWrittenAndLoadedBackGivesTheSameDocumentation)
{
    using namespace databaseCrawlerCrawlTests;

    TemporaryFolder docs;
    const auto source = docs.getChildFile ("source");
    const auto cache = docs.getChildFile ("cache");
    makeDocFolder (source);

    TestDocHolder generated (source, cache);
    crawlInto (generated, cache);
    ASSERT_TRUE (cache.getChildFile ("content.dat").existsAsFile());
    ASSERT_TRUE (cache.getChildFile ("images.dat").existsAsFile());

    TestDocHolder cached (source, cache);
    // Has to be set before rebuildDatabase(), which decides between the cache and the source
    // folder.
    cached.forceCachedDatabase = true;
    cached.rebuildDatabase();
    // Rules out that the comparison below succeeds merely because the file was not found and the
    // holder generated its items from the source again.
    EXPECT_FALSE (cached.contentFileMissing);

    // Joined into one text per tree, so that a failure prints both trees and not just a differing
    // line count.
    EXPECT_EQ (describeTree (cached.getDatabase().rootItem).joinIntoString ("\n"),
               describeTree (generated.getDatabase().rootItem).joinIntoString ("\n"));

    // Page texts and images come out of the two files.
    DatabaseCrawler reader (cached);
    reader.loadDataFiles (cache);
    ASSERT_TRUE (reader.contentTree.isValid());
    ASSERT_TRUE (reader.imageTree.isValid());

    // Loading again, with both trees in place, reads and adds nothing.
    const auto numResolvers = reader.linkResolvers.size();
    const auto numProviders = reader.imageProviders.size();
    reader.loadDataFiles (cache);
    EXPECT_EQ (reader.linkResolvers.size(), numResolvers);
    EXPECT_EQ (reader.imageProviders.size(), numProviders);

    DatabaseCrawler::Resolver resolver (cache);
    // The stored text is the whole source file, unchanged.
    EXPECT_EQ (resolver.getContent (MarkdownLink ({}, "/guide/setup")), source.getChildFile ("guide/setup.md").loadFileAsString());
    // The URL of a folder is answered with the Readme.md inside it.
    EXPECT_EQ (resolver.getContent (MarkdownLink ({}, "/guide")), source.getChildFile ("guide/Readme.md").loadFileAsString());

    const auto setup = findByUrl (reader.contentTree, "/guide/setup");
    // The path is stored relative to the source folder and with the separator of the platform that
    // ran the crawl.
    EXPECT_EQ (setup["FilePath"].toString(), juce::String ("guide") + juce::File::getSeparatorString() + "setup.md");
    EXPECT_EQ ((int) setup["LinkType"], (int) MarkdownLink::PageFile);

    // Two pages show pic.png: one entry. The SVG keeps the file's own bytes.
    EXPECT_EQ (reader.imageTree.getNumChildren(), 2);
    const auto svg = reader.imageTree.getChildWithProperty ("URL", "/images/logo.svg");
    ASSERT_TRUE (svg.isValid());
    // getBinaryData() gives null for a property that is missing or not binary; stopping here keeps
    // the next line from dereferencing it.
    ASSERT_NE (svg["Data"].getBinaryData(), nullptr);
    EXPECT_EQ (svg["Data"].getBinaryData()->toString(), juce::String (testSvgText()));

    DatabaseCrawler::Provider provider (cache, nullptr);
    const auto pic = provider.getImage (MarkdownLink ({}, "/images/pic.png"), 100.0f);
    ASSERT_TRUE (pic.isValid());
    EXPECT_EQ (pic.getWidth(), 40);
    EXPECT_EQ (pic.getPixelAt (3, 3), juce::Colours::red);
}

// Covers the three kinds of entry: an animated GIF gets a PNG of its first frame in "Data" and its
// own bytes in "GifData", a GIF with one frame gets the PNG only, and a picture that is a PNG
// already has no "GifData" either.
TEST (DatabaseCrawler, AGifIsStoredAsAPngAndAnAnimatedOneKeepsItsOwnBytesToPlayFromTheCache)
{
    using namespace databaseCrawlerCrawlTests;

    TemporaryFolder docs;
    const auto source = docs.getChildFile ("source");
    const auto cache = docs.getChildFile ("cache");
    makeDocFolder (source);

    std::vector<TestGifFrame> frames;

    // Draws stripes five pixels wide whose two colours swap with each frame. At x = 2 the index is
    // (0 + i) % 2: 0, red, in the first frame and 1, blue, in the second. The pixel read at (2, 2)
    // further down therefore tells these two apart.
    for (int i = 0; i < 3; ++i)
        frames.push_back ({ { 0, 0, 30, 20 }, [i] (int x, int) { return (x / 5 + i) % 2; } });

    const auto gif = writeTestGif (30, 20, { 0xff0000u, 0x0000ffu }, frames);
    ASSERT_TRUE (source.getChildFile ("images/anim.gif").replaceWithData (gif.getData(), gif.getSize()));
    const auto stillGif = writeTestGif (30, 20, { 0xff0000u, 0x0000ffu }, { frames[0] });
    ASSERT_TRUE (source.getChildFile ("images/still.gif").replaceWithData (stillGif.getData(), stillGif.getSize()));
    // The image pass follows the page texts, so both GIFs need a page that shows them, and it has
    // to be written before the crawl.
    writeDocFile (source, "guide/anim.md", "---\nkeywords: Anim\nsummary: A GIF\n---\n\n![](/images/anim.gif)\n\n![](/images/still.gif)\n");

    TestDocHolder generated (source, cache);
    crawlInto (generated, cache);

    DatabaseCrawler reader (generated);
    reader.loadDataFiles (cache);
    const auto entry = reader.imageTree.getChildWithProperty ("URL", "/images/anim.gif");
    ASSERT_TRUE (entry.isValid());
    const auto* still = entry["Data"].getBinaryData();
    ASSERT_NE (still, nullptr);
    // With false the stream reads the block in place and makes no copy. The block belongs to the
    // tree's entry, which outlives the stream.
    juce::MemoryInputStream stillStream (*still, false);
    EXPECT_TRUE (juce::PNGImageFormat().canUnderstand (stillStream)) << "the data file keeps a PNG";
    ASSERT_NE (entry["GifData"].getBinaryData(), nullptr);
    // MemoryBlock's == compares length and bytes, so this holds only if the GIF was stored without
    // being encoded again.
    EXPECT_TRUE (*entry["GifData"].getBinaryData() == gif) << "and the file's own bytes beside it";

    const auto pic = reader.imageTree.getChildWithProperty ("URL", "/images/pic.png");
    ASSERT_TRUE (pic.isValid());
    // The frame count is 0 for data that is no GIF, here a PNG.
    EXPECT_EQ (ImageDecoder::countGifFrames (pic["Data"].getBinaryData()->getData(), pic["Data"].getBinaryData()->getSize()), 0);
    EXPECT_FALSE (pic.hasProperty ("GifData"));

    // A GIF of one frame has nothing to play: its PNG only.
    const auto one = reader.imageTree.getChildWithProperty ("URL", "/images/still.gif");
    ASSERT_TRUE (one.isValid());
    ASSERT_NE (one["Data"].getBinaryData(), nullptr);
    juce::MemoryInputStream oneStream (*one["Data"].getBinaryData(), false);
    EXPECT_TRUE (juce::PNGImageFormat().canUnderstand (oneStream));
    EXPECT_FALSE (one.hasProperty ("GifData"));

    // The cache serves the still first frame and, to a player, the bytes of all three.
    DatabaseCrawler::Provider provider (cache, nullptr);
    const auto firstFrame = provider.getImage (MarkdownLink ({}, "/images/anim.gif"), 100.0f);
    ASSERT_TRUE (firstFrame.isValid());
    EXPECT_EQ (firstFrame.getWidth(), 30);
    EXPECT_EQ (firstFrame.getPixelAt (2, 2).getARGB(), 0xffff0000u);

    // Unlike getImage(), this hands out the encoded bytes. Three frames can be counted only in the
    // "GifData", as the PNG beside it would give 0.
    const auto bytes = provider.getImageData (MarkdownLink ({}, "/images/anim.gif"));
    EXPECT_EQ (ImageDecoder::countGifFrames (bytes.getData(), bytes.getSize()), 3);
    EXPECT_TRUE (provider.getImageData (MarkdownLink ({}, "/images/missing.gif")).isEmpty());
}

// Uses hand-made items so that each rule shows by itself: an item with an anchor ends the walk for
// everything below it, a page that is found gets its text and the walk goes on to its children,
// and an unknown page is counted and logged but gets no content.
TEST (DatabaseCrawler, ContentPassSkipsAnchorsAndLogsUnknownPages)
{
    using namespace databaseCrawlerCrawlTests;

    TemporaryFolder docs;
    makeDocFolder (docs.getFolder());
    // The empty second argument leaves this holder without a cache folder.
    TestDocHolder holder (docs.getFolder(), {});
    holder.rebuildDatabase();

    LineLogger log;
    DatabaseCrawler crawler (holder);
    crawler.logger = &log;

    juce::ValueTree root ("Item");
    root.setProperty ("URL", "/guide/intro#details", nullptr);
    juce::ValueTree below ("Item");
    // This page exists in the source folder, so it can stay without content only because its
    // parent was skipped.
    below.setProperty ("URL", "/guide/setup", nullptr);
    root.appendChild (below, nullptr);
    juce::ValueTree page ("Item");
    page.setProperty ("URL", "/guide/intro", nullptr);
    juce::ValueTree missing ("Item");
    missing.setProperty ("URL", "/guide/missing", nullptr);
    page.appendChild (missing, nullptr);

    crawler.addContentToValueTree (root);
    crawler.addContentToValueTree (page);

    EXPECT_FALSE (root.hasProperty ("Content"));
    EXPECT_FALSE (root.hasProperty ("FilePath"));
    EXPECT_FALSE (below.hasProperty ("Content"));
    EXPECT_TRUE (page["Content"].toString().contains ("# Intro"));
    EXPECT_FALSE (missing.hasProperty ("Content"));
    // Of the four items two are counted: the intro page as resolved and the missing one as
    // unresolved. The anchor item and its child appear in neither number.
    EXPECT_EQ (crawler.numResolved, 1);
    EXPECT_EQ (crawler.numUnresolved, 1);
    EXPECT_TRUE (log.lines.contains ("Can't resolve URL /guide/missing"));
}

TEST (DatabaseCrawler, ProgressNeedsATotalAndAFolderWithoutImagesStillGetsBothSources)
{
    using namespace databaseCrawlerCrawlTests;

    TemporaryFolder docs;
    const auto source = docs.getChildFile ("source");
    const auto cache = docs.getChildFile ("cache");
    makeDocFolder (source);

    TestDocHolder holder (source, cache);
    holder.rebuildDatabase();

    // Each round has its own crawler, so counters and trees start afresh, while the holder is
    // shared by both rounds.
    for (const bool withTotal : { false, true })
    {
        SCOPED_TRACE (withTotal ? "with a total" : "without a total");
        // Starts outside the range of a progress value, so that finding exactly 0 later proves
        // that the image pass has written it. Declared before the crawler, which keeps a pointer
        // to it.
        std::atomic<double> progress { -1.0 };
        DatabaseCrawler crawler (holder);
        crawler.clearResolvers();
        holder.addContentProcessor (&crawler);
        crawler.progress = &progress;
        crawler.numTotal = withTotal ? holder.getDatabase().getFlatItems().size() : 0;
        crawler.contentTree = holder.getDatabase().rootItem.createValueTree();

        crawler.addContentToValueTree (crawler.contentTree);
        // The content pass counts its items with or without a total; only the reported progress
        // depends on it.
        EXPECT_GT (crawler.numDone, 0);
        EXPECT_EQ (progress.load() > 0.0, withTotal) << progress.load();

        crawler.createImageTree();
        // Without a total the count must be 0 here although the content pass has just left it
        // above 0, so the image pass has to reset it before it starts.
        EXPECT_EQ (crawler.numDone > 0, withTotal) << "the image pass counts only while it reports";

        if (! withTotal)
        {
            EXPECT_EQ (progress.load(), 0.0) << "the image pass starts at 0";
        }

        // A logger that is gone hears nothing, and logging goes on.
        auto gone = std::make_unique<LineLogger>();
        crawler.logger = gone.get();
        // Nothing resets crawler.logger after this, so the crawler has to notice by itself that
        // the logger was deleted.
        gone.reset();
        crawler.logMessage ("after the logger went");

        // Takes the crawler off the shared holder before it goes out of scope at the end of the
        // round.
        holder.removeContentProcessor (&crawler);
    }

    crawlInto (holder, cache);
    // Leaves a cache with pages but without images.
    ASSERT_TRUE (cache.getChildFile ("images.dat").deleteFile());

    DatabaseCrawler reader (holder);
    const auto numResolvers = reader.linkResolvers.size();
    const auto numProviders = reader.imageProviders.size();
    reader.loadDataFiles (cache);
    EXPECT_TRUE (reader.contentTree.isValid());
    EXPECT_FALSE (reader.imageTree.isValid());
    // One resolver and one provider are added for the folder, although it has no image file and
    // the image tree stays invalid.
    EXPECT_EQ (reader.linkResolvers.size(), numResolvers + 1);
    EXPECT_EQ (reader.imageProviders.size(), numProviders + 1);
    EXPECT_EQ (DatabaseCrawler::Resolver (cache).getContent (MarkdownLink ({}, "/guide/setup")),
               source.getChildFile ("guide/setup.md").loadFileAsString());
}

TEST (DatabaseCrawler, ContentPassGivesUpTheLockWhenItsThreadIsStopped)
{
    using namespace databaseCrawlerCrawlTests;

    TemporaryFolder docs;
    makeDocFolder (docs.getFolder());
    TestDocHolder holder (docs.getFolder(), {});
    holder.rebuildDatabase();

    DatabaseCrawler crawler (holder);
    // The tree is prepared here, so that the other thread has only the content pass to run.
    crawler.contentTree = holder.getDatabase().rootItem.createValueTree();

    // This (message) thread does not dispatch: the pass waits for the lock until it is
    // told to stop, instead of for ever.
    CrawlThread thread (crawler);
    thread.startThread();
    // The 30 seconds are an upper bound for slow machines and no delay: the call returns as soon
    // as the event is signalled.
    ASSERT_TRUE (thread.started.wait (30000));
    // stopThread() gives true only if the thread ends by itself in time. A pass that went on
    // waiting for the lock would run into the timeout and give false.
    EXPECT_TRUE (thread.stopThread (30000));
    // No page can be looked up without the lock, so a count above 0 would mean that the pass went
    // on without it.
    EXPECT_EQ (crawler.numResolved, 0);
}

// An unreadable cache must not leave the holder without a database: although told to use the
// cache, it has to end up with the same items as one that generated them from the source.
TEST (DatabaseCrawler, DamagedContentFileGivesTheGeneratorPass)
{
    TemporaryFolder docs;
    const auto source = docs.getChildFile ("source");
    const auto cache = docs.getChildFile ("cache");
    makeDocFolder (source);

    TestDocHolder generated (source, cache);
    databaseCrawlerCrawlTests::crawlInto (generated, cache);

    juce::MemoryBlock good;
    ASSERT_TRUE (cache.getChildFile ("content.dat").loadFileAsData (good));

    juce::MemoryBlock flipped (good);
    // XOR with a value other than 0 changes the byte whatever it was, so this copy surely differs
    // from the good file.
    static_cast<char*> (flipped.getData())[flipped.getSize() / 2] ^= 0x5a;

    // Four kinds of damage: a file cut in half, one changed byte, text that is no compressed
    // frame, and an empty file. The 11 is the length of the text without its null.
    for (const auto& damaged : { juce::MemoryBlock (good.getData(), good.getSize() / 2), flipped,
                                 juce::MemoryBlock ("not a frame", 11), juce::MemoryBlock() })
    {
        ASSERT_TRUE (cache.getChildFile ("content.dat").replaceWithData (damaged.getData(), damaged.getSize()));

        // A new holder for each kind of damage, so that no items of an earlier round can stand in
        // for a failed load.
        TestDocHolder holder (source, cache);
        holder.forceCachedDatabase = true;
        holder.rebuildDatabase();

        EXPECT_EQ (describeTree (holder.getDatabase().rootItem).joinIntoString ("\n"),
                   describeTree (generated.getDatabase().rootItem).joinIntoString ("\n")) << damaged.getSize();
    }
}

TEST (DatabaseCrawler, WritingFailsWithThePathOfTheFile)
{
    TemporaryFolder docs;
    TestDocHolder holder (docs.getFolder(), {});
    DatabaseCrawler crawler (holder);

    EXPECT_TRUE (crawler.writeDataFiles (docs.getFolder()).failed());   // no trees yet

    // Both trees are empty but valid. This gets past the refusal checked above, so that the next
    // failure comes from writing the file.
    crawler.contentTree = juce::ValueTree ("Item");
    crawler.imageTree = juce::ValueTree ("Images");
    // Nothing can be created below a plain file, whatever rights the user has, which a folder
    // without write permission would not guarantee.
    docs.getChildFile ("blocked").replaceWithText ("a file, not a folder");

    const auto r = crawler.writeDataFiles (docs.getChildFile ("blocked"));
    EXPECT_TRUE (r.failed());
    EXPECT_TRUE (r.getErrorMessage().contains ("blocked")) << r.getErrorMessage();
}

TEST (DatabaseCrawler, HtmlExportWritesEveryPageWithWorkingLinks)
{
    using namespace databaseCrawlerCrawlTests;

    TemporaryFolder docs;
    const auto source = docs.getChildFile ("source");
    const auto cache = docs.getChildFile ("cache");
    const auto html = docs.getChildFile ("html");
    makeDocFolder (source);
    // Has to exist before the crawl, as the export takes its pages from the content tree and not
    // from the source folder.
    writeDocFile (source, "scripting/broken.md", "---\nkeywords: Broken\n---\n\nSee [nowhere](/no/such/page).\n");

    TestDocHolder generated (source, cache);
    crawlInto (generated, cache);

    // The export puts the header before each page and the footer after it. {DESCRIPTION} stands in
    // it twice to show that more than its first occurrence is filled in.
    writeDocFile (html, "template/header.html", "<title>{TITLE_SUFFIX}</title><meta content=\"{DESCRIPTION}\">{DESCRIPTION}\n");
    writeDocFile (html, "template/footer.html", "</body>\n");

    TestDocHolder cached (source, cache);
    cached.forceCachedDatabase = true;
    cached.rebuildDatabase();

    LineLogger log;
    DatabaseCrawler exporter (cached);
    exporter.logger = &log;
    exporter.htmlDirectory = html;
    exporter.loadDataFiles (cache);
    exporter.numTotal = 100;

    // Hands over the items two levels below the root. Pages further down, such as the engine page
    // below scripting, are written through the recursion that the argument true asks for.
    for (const auto& top : exporter.contentTree)
        for (const auto& section : top)
            exporter.createHtmlFile (section, true);

    const auto engine = html.getChildFile ("scripting/engine.html");
    ASSERT_TRUE (engine.existsAsFile());
    const auto enginePage = engine.loadFileAsString();
    // The title of a page begins with that of its section, "Scripting | Engine", while the section
    // itself has a single part and is written as index.html.
    EXPECT_TRUE (enginePage.startsWith ("<title>Scripting | Engine</title><meta content=\"The engine object\">The engine object")) << enginePage;
    EXPECT_TRUE (enginePage.endsWith ("</body>\n"));
    EXPECT_TRUE (html.getChildFile ("scripting/index.html").loadFileAsString().startsWith ("<title>Scripting</title>"));

    // No placeholder is left, and every page link of every page finds its file.
    juce::Array<juce::File> pages;

    // The header and footer templates end in .html too, but they are no pages and must count
    // neither for the number of pages nor for the link check.
    for (const auto& f : html.findChildFiles (juce::File::findFiles, true, "*.html"))
        if (! f.isAChildOf (html.getChildFile ("template")))
            pages.add (f);

    // With an empty list the loop below would check nothing and still pass.
    EXPECT_GE (pages.size(), 5);

    for (const auto& page : pages)
    {
        const auto text = page.loadFileAsString();

        // The link of this page has no target on purpose; the page is checked by itself at the
        // end.
        if (page.getFileName() == "broken.html")
            continue;

        EXPECT_FALSE (text.contains ("{LINK")) << page.getFullPathName();

        // Visits each link in turn by searching on from the position after the last match. The 6
        // skips href=" with its quote, so that the target starts at the address itself.
        for (auto pos = text.indexOf ("href=\""); pos >= 0; pos = text.indexOf (pos + 1, "href=\""))
        {
            const auto target = text.substring (pos + 6).upToFirstOccurrenceOf ("\"", false, false)
                                    .upToFirstOccurrenceOf ("#", false, false);

            // Image files are copied into the site by the updater, not by the page export.
            if (target.startsWith ("http") || target.isEmpty() || target.endsWith (".png") || target.endsWith (".svg"))
                continue;

            // Targets are looked up from the export's root folder and not from the folder of the
            // page they stand in.
            EXPECT_TRUE (html.getChildFile (target).existsAsFile()) << target << " in " << page.getFullPathName();
        }
    }

    // A page whose link does not resolve is still written, and the error names it.
    const auto broken = html.getChildFile ("scripting/broken.html");
    EXPECT_TRUE (broken.existsAsFile());
    // indexOf() gives -1 when no line equals the text, so the whole message has to match, with the
    // path of the page and the link.
    EXPECT_GE (log.lines.indexOf ("ERROR: " + broken.getFullPathName() + " : Can't resolve link `/no/such/page`"), 0)
        << log.lines.joinIntoString ("\n");
}

TEST (DatabaseCrawler, HtmlExportWritesImageTagsWithStyleAndSourceOnly)
{
    using namespace databaseCrawlerCrawlTests;

    TemporaryFolder docs;
    const auto source = docs.getChildFile ("source");
    const auto cache = docs.getChildFile ("cache");
    const auto html = docs.getChildFile ("html");
    makeDocFolder (source);

    // An image name with quotes in it stays out of the tag.
    writeDocFile (source, "scripting/pictures.md",
                  "---\nkeywords: Pictures\n---\n\n![x\" onerror=\"alert(1)](/images/pic.png:300px)\n\n![plain](/images/pic.png)\n");

    TestDocHolder generated (source, cache);
    crawlInto (generated, cache);

    writeDocFile (html, "template/header.html", "<title>{TITLE_SUFFIX}</title>\n");
    writeDocFile (html, "template/footer.html", "</body>\n");

    TestDocHolder cached (source, cache);
    cached.forceCachedDatabase = true;
    cached.rebuildDatabase();

    DatabaseCrawler exporter (cached);
    exporter.htmlDirectory = html;
    exporter.loadDataFiles (cache);
    exporter.numTotal = 100;

    for (const auto& top : exporter.contentTree)
        for (const auto& section : top)
            exporter.createHtmlFile (section, true);

    const auto page = html.getChildFile ("scripting/pictures.html");
    ASSERT_TRUE (page.existsAsFile());
    const auto text = page.loadFileAsString();

    juce::StringArray tags;

    // Takes each tag up to and including its first ">", so anything written after the source is
    // still part of the checked text.
    for (auto pos = text.indexOf ("<img"); pos >= 0; pos = text.indexOf (pos + 1, "<img"))
        tags.add (text.substring (pos).upToFirstOccurrenceOf (">", true, false));

    ASSERT_EQ (tags.size(), 2) << text;

    for (int i = 0; i < tags.size(); ++i)
    {
        const auto& tag = tags[i];
        // The ":300px" behind the first address becomes a max-width style. The second image has no
        // size and must get no style attribute at all.
        const juce::String expectedStart (i == 0 ? "<img style=\"max-width:300px;\" src=\"" : "<img src=\"");
        EXPECT_TRUE (tag.startsWith (expectedStart)) << tag;
        // Cuts out the value of the source and compares only what follows its last slash, so the
        // folder in front of the name is left open.
        EXPECT_EQ (tag.fromFirstOccurrenceOf ("src=\"", false, false).upToFirstOccurrenceOf ("\"", false, false)
                       .fromLastOccurrenceOf ("/", false, false), "pic.png") << tag;
        EXPECT_TRUE (tag.endsWith ("\">")) << "nothing follows the source: " << tag;
        EXPECT_FALSE (tag.contains ("onerror")) << tag;
        EXPECT_FALSE (tag.contains ("alt=")) << tag;
    }
}

TEST (DatabaseCrawler, HtmlExportSkipsAnchorItemsAndReportsFilesItCannotWrite)
{
    using namespace databaseCrawlerCrawlTests;

    TemporaryFolder docs;
    makeDocFolder (docs.getFolder());
    TestDocHolder holder (docs.getFolder(), {});
    holder.rebuildDatabase();

    LineLogger log;
    DatabaseCrawler exporter (holder);
    exporter.logger = &log;
    exporter.htmlDirectory = docs.getChildFile ("html");
    // Creates html only, because the next line needs the name guide for a plain file. The export
    // then cannot create intro.html below it.
    docs.getChildFile ("html/guide").getParentDirectory().createDirectory();
    docs.getChildFile ("html/guide").replaceWithText ("a file where a folder belongs");

    juce::ValueTree anchorItem ("Item");
    anchorItem.setProperty ("URL", "/scripting#part", nullptr);
    anchorItem.setProperty ("LinkType", (int) MarkdownLink::PageFolder, nullptr);
    juce::ValueTree below ("Item");
    below.setProperty ("URL", "/scripting/engine", nullptr);
    // The child is an ordinary page that could be exported, so a missing file shows that the
    // recursion stops at the anchor item as well.
    below.setProperty ("LinkType", (int) MarkdownLink::PageFile, nullptr);
    anchorItem.appendChild (below, nullptr);

    exporter.createHtmlFile (anchorItem, true);
    EXPECT_FALSE (docs.getChildFile ("html/scripting").exists());

    juce::ValueTree page ("Item");
    page.setProperty ("URL", "/guide/intro", nullptr);
    page.setProperty ("LinkType", (int) MarkdownLink::PageFile, nullptr);
    page.setProperty ("Content", "# Intro\n", nullptr);

    exporter.createHtmlFile (page, true);
    const auto target = docs.getChildFile ("html/guide/intro.html");
    // Only the start of the message is compared; the text after the path is left open.
    EXPECT_TRUE (log.lines.joinIntoString ("\n").contains ("ERROR: " + target.getFullPathName())) << log.lines.joinIntoString ("\n");
}

TEST (DatabaseCrawler, FileLinksStayInsideTheirRootFolder)
{
    using namespace databaseCrawlerCrawlTests;

    TemporaryFolder docs;
    const auto source = docs.getChildFile ("source");
    makeDocFolder (source);
    // This file and the SVG lie beside the source folder and really exist, so an empty result
    // cannot come from a missing file.
    writeDocFile (docs.getFolder(), "secret.md", "---\nkeywords: Secret\n---\n\nNot documentation.\n");
    docs.getChildFile ("secret.svg").replaceWithText (testSvgText());
    writeDocFile (source, "guide/escape.md", "![](/../../secret.svg)\n");

    TestDocHolder holder (source, {});
    holder.rebuildDatabase();

    DatabaseCrawler crawler (holder);
    juce::ValueTree outside ("Item");
    // Taken from the source folder, this address would lead to the secret.md next to it.
    outside.setProperty ("URL", "/../secret", nullptr);
    crawler.addContentToValueTree (outside);
    EXPECT_FALSE (outside.hasProperty ("FilePath"));
    // Other content would be accepted here, but not the text of the file outside the root.
    EXPECT_FALSE (outside["Content"].toString().contains ("Not documentation")) << outside["Content"].toString();

    crawler.contentTree = juce::ValueTree ("Item");
    juce::ValueTree page ("Item");
    page.setProperty ("URL", "/guide/escape", nullptr);
    // Counted from the guide folder, the two steps up reach the secret.svg beside the source
    // folder. The text is set by hand, so no content pass is needed before the image pass.
    page.setProperty ("Content", "![](/../../secret.svg)\n", nullptr);
    crawler.contentTree.appendChild (page, nullptr);
    crawler.createImageTree();

    // An entry for the link may exist as long as it carries no data; a tree without entries passes
    // too.
    for (const auto& image : crawler.imageTree)
        EXPECT_FALSE (image.hasProperty ("Data")) << image["URL"].toString();

    // The web export writes nothing outside its folder.
    LineLogger log;
    crawler.logger = &log;
    crawler.htmlDirectory = docs.getChildFile ("html");
    juce::ValueTree evil ("Item");
    evil.setProperty ("URL", "/../../evil", nullptr);
    evil.setProperty ("LinkType", (int) MarkdownLink::PageFile, nullptr);
    evil.setProperty ("Content", "text", nullptr);
    crawler.createHtmlFile (evil, true);

    // Looks one step above the html folder here and two steps above it in the next line, where the
    // address would lead if both steps were followed.
    EXPECT_FALSE (docs.getChildFile ("evil.html").exists());
    EXPECT_FALSE (docs.getFolder().getParentDirectory().getChildFile ("evil.html").exists());
}

} // namespace kobu::test
