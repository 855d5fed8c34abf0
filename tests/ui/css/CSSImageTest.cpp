// The CSS image component: pictures from file URLs and from a loopback HTTP server of the
// test's own, the shared cache, the limits of a load, and the geometry of "object-fit".

#include "CssTestHelpers.h"
#include "support/ComponentImage.h"
#include "support/LoopbackHttpServer.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "ui/css/CSSImage.h"
#include "ui/css/CSSImageLoader.h"
#include "ui/css/ComponentSelectors.h"
#include "ui/css/Renderer.h"

#include <filesystem>
#include <pthread.h>

namespace kobu::simple_css::test
{

namespace imageTests
{
    juce::MemoryBlock pngOf (juce::Colour c, int w = 8, int h = 4)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), c);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    /** Writes a file atomically (a temporary beside it, then a rename). */
    juce::File writeFile (const juce::File& f, const juce::MemoryBlock& data)
    {
        juce::TemporaryFile temp (f);
        EXPECT_TRUE (temp.getFile().replaceWithData (data.getData(), data.getSize()));
        EXPECT_TRUE (temp.overwriteTargetFileWithTemporary());
        return f;
    }

    /** A server that serves one body to every request on a loopback port. (Not a subclass: the
        server's thread starts in its constructor and would call run() while a subclass's
        constructor still set up the object, a data race that ThreadSanitizer reports.)
    */
    std::unique_ptr<kobu::test::LoopbackHttpServer> serverOf (const juce::MemoryBlock& body)
    {
        auto server = std::make_unique<kobu::test::LoopbackHttpServer>();
        EXPECT_TRUE (server->isListening());
        server->serveEverywhere (body);
        return server;
    }
} // namespace imageTests

TEST (CssImage, ObjectFitGeometry)
{
    struct Case { int fit; int iw, ih; juce::Rectangle<float> area; juce::Rectangle<float> expected; };

    const Case cases[] = {
        { 0, 100, 50, { 0, 0, 200, 200 }, { 0, 0, 200, 200 } },
        { 1, 100, 50, { 0, 0, 200, 200 }, { 0, 50, 200, 100 } },
        { 2, 100, 50, { 0, 0, 200, 200 }, { -100, 0, 400, 200 } },
        { 3, 100, 50, { 0, 0, 200, 200 }, { 50, 75, 100, 50 } },
        { 4, 100, 50, { 0, 0, 200, 200 }, { 50, 75, 100, 50 } },
        { 4, 400, 400, { 0, 0, 200, 100 }, { 50, 0, 100, 100 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Renderer::getImageBounds (c.area, c.iw, c.ih, c.fit), c.expected) << c.fit << " " << c.iw;
}

TEST (CssImage, UrlOfAProperty)
{
    struct Case { const char* value; const char* url; };

    for (const auto& c : { Case { "url('img/a.png')", "img/a.png" }, Case { "url(img/a.png)", "img/a.png" },
                           Case { "linear-gradient(red, blue)", "" } })
    {
        const auto sheet = buildFirstSheet (juce::String ("p { background-image: ") + c.value + "; }");
        EXPECT_EQ (sheet->getURLFromProperty ({ "background-image", PseudoState (0) }), c.url) << c.value;
    }
}

TEST (CssImage, LoadsFileURLsAndSharesTheCache)
{
    kobu::test::TemporaryFolder folder;
    const auto file = imageTests::writeFile (folder.getChildFile ("red.png"), imageTests::pngOf (juce::Colours::red));

    RootComponent root;
    root.setCSS ("div { object-fit: fill; }");

    CSSImage first;
    root.addAndMakeVisible (first);
    first.setBounds (0, 0, 40, 20);
    first.setImage (juce::URL (file));
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the picture to load", [&] { return ! first.isLoading(); }));
    ASSERT_TRUE (first.getImage().isValid());
    EXPECT_EQ (kobu::test::paintIntoImage (first).getPixelAt (20, 10).getARGB(), 0xffff0000);

    // The second component finds the picture in the cache: no load runs.
    CSSImage second;
    second.setImage (juce::URL (file));
    EXPECT_FALSE (second.isLoading());
    EXPECT_TRUE (second.getImage().isValid());
}

TEST (CssImage, LoadsFromALoopbackServer)
{
    const auto server = imageTests::serverOf (imageTests::pngOf (juce::Colours::blue, 5, 7));

    CSSImage image;
    image.setImage (server->getURL ("/blue.png"));
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the picture to load", [&] { return ! image.isLoading(); }));
    ASSERT_TRUE (image.getImage().isValid());
    EXPECT_EQ (image.getImage().getWidth(), 5);
    EXPECT_EQ (image.getImage().getPixelAt (2, 2).getARGB(), 0xff0000ff);
    EXPECT_EQ (server->getRequestCount(), 1);
}

TEST (CssImage, AFailedLoadIsReplacedByALaterOneAndKeepsOneEntry)
{
    kobu::test::TemporaryFolder folder;
    const auto file = folder.getChildFile ("late.png");
    imageTests::writeFile (file, juce::MemoryBlock ("not a picture", 13));

    juce::SharedResourcePointer<CSSImageCache> cache;
    const auto entriesBefore = cache->getNumEntries();

    CSSImage image;
    image.setImage (juce::URL (file));
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the load to fail", [&] { return ! image.isLoading(); }));
    EXPECT_FALSE (image.getImage().isValid());

    imageTests::writeFile (file, imageTests::pngOf (juce::Colours::green));
    image.setImage (juce::URL (file));
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the second load", [&] { return ! image.isLoading(); }));
    EXPECT_TRUE (image.getImage().isValid());
    EXPECT_EQ (cache->getNumEntries(), entriesBefore + 1);
}

TEST (CssImage, RefusesPicturesAboveTheSizeLimitAndMissingFiles)
{
    kobu::test::TemporaryFolder folder;
    const auto big = folder.getChildFile ("big.png");
    imageTests::writeFile (big, imageTests::pngOf (juce::Colours::red));
    std::filesystem::resize_file (big.getFullPathName().toStdString(), (std::uintmax_t) CSSImage::maxImageBytes + 1);

    EXPECT_FALSE (CSSImage::loadFromURL (juce::URL (big)).isValid());
    EXPECT_FALSE (CSSImage::loadFromURL (juce::URL (folder.getChildFile ("missing.png"))).isValid());

    // A cut-off picture gives no image rather than ending the process in the PNG reader.
    const auto whole = imageTests::pngOf (juce::Colours::red, 64, 64);
    const auto cut = imageTests::writeFile (folder.getChildFile ("cut.png"), juce::MemoryBlock (whole.getData(), whole.getSize() / 2));
    EXPECT_FALSE (CSSImage::loadFromURL (juce::URL (cut)).isValid());

    std::atomic<bool> stop { true };
    const auto ok = imageTests::writeFile (folder.getChildFile ("ok.png"), imageTests::pngOf (juce::Colours::red));
    EXPECT_TRUE (CSSImage::loadFromURL (juce::URL (ok)).isValid());
    EXPECT_FALSE (CSSImage::loadFromURL (juce::URL (ok), &stop).isValid());
}

TEST (CssImage, DeletingALoadingComponentDoesNotWait)
{
    const auto server = imageTests::serverOf (imageTests::pngOf (juce::Colours::blue));

    {
        CSSImage image;
        image.setImage (server->getURL ("/a.png"));
        // Deleted at once: the load finishes on its own and its result is dropped.
    }

    CSSImage other;
    other.setImage (server->getURL ("/b.png"));
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the other picture", [&] { return ! other.isLoading(); }));
    EXPECT_TRUE (other.getImage().isValid());
}

TEST (CssImage, ALoadRunsOnAThreadNamedLoadImage)
{
    // The name the thread shows in a debugger or a profiler, read by the load itself.
    auto name = std::make_shared<std::string>();
    bool delivered = false;

    auto load = CSSImageLoader::getInstance()->start ([name] (const std::atomic<bool>&)
    {
        char buffer[32] = {};
        pthread_getname_np (pthread_self(), buffer, sizeof (buffer));
        *name = buffer;
        return juce::Image();
    },
    [&delivered] (const juce::Image&) { delivered = true; });

    ASSERT_NE (load, nullptr);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the load to end", [&] { return delivered; }));
    EXPECT_EQ (*name, "Load image");
}

} // namespace kobu::simple_css::test
