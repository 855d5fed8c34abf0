// Web images of markdown documents: the cache folder, downloads in the background against a
// loopback HTTP server of the test's own, what a failed download leaves behind.

#include "markdown/ui/SimpleMarkdownDisplay.h"
#include "markdown/ui/URLImageProvider.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace urlImageProviderTests
{
    using Provider = MarkdownParser::URLImageProvider;

    // Encodes a plain blue image in memory, so that the server can send a real PNG without a file
    // on disk.
    juce::MemoryBlock pngOf (int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), juce::Colours::blue);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    /** A PNG whose header declares a size of width x height (its pixels are those of a small one). */
    juce::MemoryBlock pngDeclaring (juce::uint32 width, juce::uint32 height)
    {
        auto data = pngOf (4, 4);
        auto* p = static_cast<juce::uint8*> (data.getData());

        for (int i = 0; i < 4; ++i)
        {
            // A PNG starts with 8 bytes of signature, then the length and type of the header
            // chunk, 4 bytes each; the width follows at byte 16 and the height at byte 20. Both
            // are stored with the highest byte first: 100000 is 0x000186A0 and is written as 00 01
            // 86 A0.
            p[16 + i] = (juce::uint8) (width >> (24 - 8 * i));
            p[20 + i] = (juce::uint8) (height >> (24 - 8 * i));
        }

        return data;
    }

    /** Every file below the folder, as paths relative to it. */
    juce::StringArray filesBelow (const juce::File& folder)
    {
        juce::StringArray names;

        // Searches subfolders too but lists files only, so folders left behind without a file in
        // them still count as empty.
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            names.add (f.getRelativePathFrom (folder));

        // The order in which a folder is searched is not fixed; sorting makes the list comparable.
        names.sort (false);
        return names;
    }

    /** A display of one web image, with a URL provider caching into the folder. */
    struct ImagePage
    {
        // The provider has to be set before the text, because setText parses at once and asks for
        // the image. The height of 10 is only a start: resizeToFit lets the display follow its
        // content, and the tests read the state of the image from that height.
        ImagePage (const juce::File& cache, const juce::String& address, bool inATable = false)
        {
            display.resizeToFit = true;
            display.setSize (600, 10);
            provider = new Provider (&display.renderer, cache);
            display.renderer.setImageProvider (provider);
            display.setText (inATable ? "| Picture |\n| --- |\n| ![picture](" + address + ") |\n"
                                      : "![picture](" + address + ")");
        }

        SimpleMarkdownDisplay display;
        // Handed to the renderer in the constructor; use it only while the display lives.
        Provider* provider = nullptr;
    };

    /** An image element has a top margin of 30; the placeholder is 40 high. */
    constexpr int placeholderPageHeight = 30 + 40;
} // namespace urlImageProviderTests

TEST (URLImageProvider, CacheFileIsThePathBelowTheHostInsideTheFolder)
{
    TemporaryFolder folder;
    const auto cache = folder.getChildFile ("web");
    // Working out a cache path needs no parser, so null will do. The constructor creates the cache
    // folder, as the next check shows.
    urlImageProviderTests::Provider provider (nullptr, cache);
    ASSERT_TRUE (cache.isDirectory());

    struct Case { const char* link; const char* expected; };

    // Dots are resolved below the host: img/../b.png becomes b.png, and a size suffix such as
    // :300px is dropped. A path that climbs above the host gives no file, also when it is written
    // with backslashes, and neither does a link without a file name or without a host.
    for (const auto& c : { Case { "https://example.com/img/a.png", "img/a.png" },
                           Case { "https://example.com/img/../b.png", "b.png" },
                           Case { "https://example.com/./img//c.png", "img/c.png" },
                           Case { "http://127.0.0.1:8080/d.png:300px", "d.png" },
                           Case { "https://example.com/../../escaped.png", "" },
                           Case { "https://example.com/img/../../escaped.png", "" },
                           Case { "https://example.com/img\\..\\..\\escaped.png", "" },
                           Case { "https://example.com/", "" },
                           Case { "/images/local.png", "" } })
    {
        const auto file = provider.getCacheFile (MarkdownLink ({}, c.link));

        // A default File stands for a link that cannot be cached.
        if (juce::String (c.expected).isEmpty())
            EXPECT_EQ (file, juce::File()) << c.link;
        else
            EXPECT_EQ (file, cache.getChildFile (c.expected)) << c.link;
    }
}

TEST (URLImageProvider, ALinkLeavingTheFolderIsNeitherFetchedNorWritten)
{
    LoopbackHttpServer server;
    ASSERT_TRUE (server.isListening());
    // Each path gets a valid image, so a request sent by mistake would succeed and show up in the
    // checks below.
    server.serveEverywhere (urlImageProviderTests::pngOf (20, 20));

    TemporaryFolder folder;
    // The cache is three folders deep, so the three steps up in the link would end in the
    // temporary folder itself, where filesBelow would find the file.
    const auto cache = folder.getChildFile ("docs/images/web");
    urlImageProviderTests::ImagePage page (cache, server.getAddress ("/../../../escaped.png"));

    EXPECT_EQ (page.provider->getNumPendingDownloads(), 0);
    EXPECT_EQ (page.display.getHeight(), urlImageProviderTests::placeholderPageHeight);
    // Gives a download that was started after all the time to reach the server before the requests
    // are counted.
    runMessageLoopFor (200);
    EXPECT_EQ (server.getRequestCount(), 0);
    EXPECT_TRUE (urlImageProviderTests::filesBelow (folder.getFolder()).isEmpty());
}

TEST (URLImageProvider, DownloadsInTheBackgroundThenLaysOutAgainAndNeverFetchesACachedImageTwice)
{
    LoopbackHttpServer server;
    ASSERT_TRUE (server.isListening());
    server.serve ("/img/blue.png", urlImageProviderTests::pngOf (50, 80));
    // Has to come before the page is made, as the page sends its request while it is being built.
    server.holdAnswers();

    TemporaryFolder folder;
    const auto cache = folder.getChildFile ("web");
    const auto address = server.getAddress ("/img/blue.png");

    {
        // The server answers only when released: a parse that waited for the download on the
        // message thread would not be back here before the download had failed.
        urlImageProviderTests::ImagePage page (cache, address);
        EXPECT_EQ (page.display.getHeight(), urlImageProviderTests::placeholderPageHeight);
        ASSERT_TRUE (waitUntil ("the request to reach the server", [&] { return server.getRequestCount() == 1; }));

        server.releaseAnswers();
        // The message loop must run here, since the new layout is made on the message thread once
        // the download is done. The page then grows from 30 + 40 to 30 + 80.
        ASSERT_TRUE (runMessageLoopUntil ("the page to show the downloaded image", [&]
        {
            return page.display.getHeight() == 30 + 80;
        }));

        EXPECT_TRUE (cache.getChildFile ("img/blue.png").existsAsFile());
        // The image must be the only file, so nothing temporary from the download may remain
        // beside it.
        EXPECT_EQ (urlImageProviderTests::filesBelow (cache), juce::StringArray ("img/blue.png"));

        // Laid out again at another width, from the cache.
        page.display.setSize (300, 10);
        // Setting the text parses again and asks for the image again. It is 50 wide and fits into
        // 300, so the height stays the same.
        page.display.setText ("![picture](" + address + ")");
        EXPECT_EQ (page.display.getHeight(), 30 + 80);
    }

    // Another document with its own provider finds the image in the cache at once.
    urlImageProviderTests::ImagePage second (cache, address);
    // No message loop runs between building the page and this check, so the image can only come
    // from the cache.
    EXPECT_EQ (second.display.getHeight(), 30 + 80);
    EXPECT_EQ (second.provider->getNumPendingDownloads(), 0);
    EXPECT_EQ (server.getRequestCount ("/img/blue.png"), 1);
    // The total is checked as well as the count for the path, which rules out requests for any
    // other path.
    EXPECT_EQ (server.getRequestCount(), 1);
}

TEST (URLImageProvider, ATableCellShowsTheImageWhenItArrives)
{
    LoopbackHttpServer server;
    ASSERT_TRUE (server.isListening());
    server.serve ("/cell.png", urlImageProviderTests::pngOf (50, 200));

    TemporaryFolder folder;
    urlImageProviderTests::ImagePage page (folder.getChildFile ("web"), server.getAddress ("/cell.png"), true);
    // The height of the table around the image is not known here, so the test compares the growth:
    // 200 - 40 = 160. It is read before the message loop runs, while the placeholder is still
    // shown.
    const auto before = page.display.getHeight();

    // The placeholder is 40 high; the image 200.
    ASSERT_TRUE (runMessageLoopUntil ("the table to grow by the image", [&] { return page.display.getHeight() == before + 160; }));
}

TEST (URLImageProvider, AFailedDownloadLeavesNothingThatBlocksTheImage)
{
    using namespace urlImageProviderTests;

    struct Case { const char* what; juce::MemoryBlock body; int status; };

    // The first case sends a valid image, so the status alone has to make it fail. The cut-off PNG
    // keeps 60 bytes, enough for the signature and the header chunk (33 bytes), so its size can be
    // read but its pixels are incomplete. The last body is one byte over the limit.
    const Case cases[] = {
        { "a missing image", pngOf (10, 10), 404 },
        { "a text that is no image", juce::MemoryBlock ("hello", 5), 200 },
        { "an empty answer", {}, 200 },
        { "a PNG that declares 100000 x 100000 pixels", pngDeclaring (100000, 100000), 200 },
        { "a PNG whose pixels are cut off", juce::MemoryBlock (pngOf (64, 64).getData(), 60), 200 },
        { "more than the size limit", juce::MemoryBlock ((size_t) Provider::maxImageBytes + 1, true), 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets its own server and folder, so the request counts start at zero and no
        // file is carried over.
        LoopbackHttpServer server;
        ASSERT_TRUE (server.isListening());
        server.serve ("/a.png", c.body, c.status);

        TemporaryFolder folder;
        const auto cache = folder.getChildFile ("web");
        const auto address = server.getAddress ("/a.png");

        {
            ImagePage page (cache, address);
            ASSERT_TRUE (runMessageLoopUntil ("the download to end", [&]
            {
                // Both conditions are needed: the request must have arrived and the provider must
                // have finished with it.
                return server.getRequestCount() == 1 && page.provider->getNumPendingDownloads() == 0;
            }));

            // Runs what the end of the download may have posted, so that a late layout would show
            // in the height checked next.
            dispatchPendingMessages();
            EXPECT_EQ (page.display.getHeight(), placeholderPageHeight);
            // Looks through the whole temporary folder and not just the cache, so files written
            // beside the cache are found too.
            EXPECT_TRUE (filesBelow (folder.getFolder()).isEmpty()) << filesBelow (folder.getFolder()).joinIntoString (", ");

            // The same provider does not ask again.
            page.display.setText ("![picture](" + address + ")");
            EXPECT_EQ (page.provider->getNumPendingDownloads(), 0);
            EXPECT_EQ (server.getRequestCount(), 1);
        }

        // Once the server has the image, the next document gets it.
        server.serve ("/a.png", pngOf (20, 60));
        // The failure is remembered by the provider, not on disk: the first page is gone with its
        // provider, and this new one asks again. That makes two requests in all, one failed and
        // one answered.
        ImagePage next (cache, address);
        ASSERT_TRUE (runMessageLoopUntil ("the image to arrive", [&] { return next.display.getHeight() == 30 + 60; }));
        EXPECT_EQ (server.getRequestCount(), 2);
    }
}

TEST (URLImageProvider, ACacheFileThatDoesNotDecodeIsReplaced)
{
    using namespace urlImageProviderTests;

    LoopbackHttpServer server;
    ASSERT_TRUE (server.isListening());
    server.serve ("/img/a.png", pngOf (20, 60));

    TemporaryFolder folder;
    const auto cached = folder.getChildFile ("web/img/a.png");
    // Creates an empty file along with its parent folders: the cache has an entry for the link,
    // but one that cannot be decoded.
    ASSERT_TRUE (cached.create());

    ImagePage page (folder.getChildFile ("web"), server.getAddress ("/img/a.png"));
    ASSERT_TRUE (runMessageLoopUntil ("the image to arrive", [&] { return page.display.getHeight() == 30 + 60; }));
    // The height shows that the page has the image; this shows that the file on disk was replaced
    // too.
    EXPECT_TRUE (Provider::checkImageFile (cached).wasOk());
}

TEST (URLImageProvider, DestroyedWhileTheServerIsSlow)
{
    using namespace urlImageProviderTests;

    LoopbackHttpServer server;
    ASSERT_TRUE (server.isListening());
    server.serve ("/a.png", pngOf (20, 60));
    // Keeps the download unfinished, so the page is destroyed at the end of the block below while
    // its request is still open.
    server.holdAnswers();

    TemporaryFolder folder;

    {
        ImagePage page (folder.getChildFile ("web"), server.getAddress ("/a.png"));
        ASSERT_TRUE (waitUntil ("the request to reach the server", [&] { return server.getRequestCount() == 1; }));
    }

    // The download was cancelled with its provider: nothing arrives, nothing is left.
    server.releaseAnswers();
    // Leaves time for a late answer to be written, which the check for files would then find.
    runMessageLoopFor (100);
    EXPECT_TRUE (filesBelow (folder.getChildFile ("web")).isEmpty());
}

TEST (URLImageProvider, OtherLinksAndZeroWidthGiveNoImage)
{
    TemporaryFolder folder;
    urlImageProviderTests::Provider provider (nullptr, folder.getChildFile ("web"));

    EXPECT_FALSE (provider.getImage (MarkdownLink ({}, "/images/a.png"), 100.0f).isValid());
    // This link could be fetched, but a width of zero leaves no room to show it; the pending count
    // below confirms that no download was started for it.
    EXPECT_FALSE (provider.getImage (MarkdownLink ({}, "https://example.com/a.png"), 0.0f).isValid());
    EXPECT_EQ (provider.getNumPendingDownloads(), 0);

    // clone returns a new object that the caller owns.
    std::unique_ptr<MarkdownParser::ImageProvider> copy (provider.clone (nullptr));
    ASSERT_NE (dynamic_cast<urlImageProviderTests::Provider*> (copy.get()), nullptr);
    // The copy uses the same cache folder, so images fetched by one provider can be found by the
    // other.
    EXPECT_EQ (dynamic_cast<urlImageProviderTests::Provider*> (copy.get())->imageDirectory, provider.imageDirectory);
}

} // namespace kobu::test
