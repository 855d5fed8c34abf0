// Image elements: fetched once per width, drawn 15 pixels above their area, and the play
// overlay that every link to a ".gif" name (in lower case as written) gets over its still
// picture, which a click leaves as it is.

#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "markdown/ui/SimpleMarkdownDisplay.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "support/TemporaryFolder.h"
#include "support/TestGif.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace imageElementTests
{
    /** Serves a 40 x 30 picture for every link and counts the requests; the bytes it is
        given are the image's own (empty: it keeps only the picture).
    */
    struct CountingProvider : public MarkdownParser::ImageProvider
    {
        CountingProvider (MarkdownParser* p, int& countToUse, juce::MemoryBlock bytesToKeep = {})
            : ImageProvider (p), count (countToUse), bytes (std::move (bytesToKeep)) {}

        juce::Image getImage (const MarkdownLink&, float) override
        {
            ++count;
            juce::Image img (juce::Image::ARGB, 40, 30, true);
            img.clear (img.getBounds(), juce::Colours::red);
            return img;
        }

        juce::MemoryBlock getImageData (const MarkdownLink&) const override { return bytes; }

        int getPriority() const override            { return 10; }
        juce::Identifier getId() const override     { return "Counting"; }

        int& count;
        juce::MemoryBlock bytes;
    };

    /** A GIF of 40 x 30 whose frames fill it with red, blue, red ... each for 100 ms. */
    juce::MemoryBlock redBlueGif (int numFrames)
    {
        std::vector<TestGifFrame> frames;

        for (int i = 0; i < numFrames; ++i)
            frames.push_back ({ { 0, 0, 40, 30 }, [i] (int, int) { return i % 2; }, 10 });

        return writeTestGif (40, 30, { 0xff0000u, 0x0000ffu }, frames);
    }

    /** One frame of a test GIF: a rectangle of the canvas in one colour of the palette. */
    struct GifRect
    {
        int left, top, width, height;
        juce::uint8 colourIndex;
        int delayCentiseconds;
        int disposal = 1;
    };

    /** A GIF89a file (JUCE writes none) with the palette red, blue, black, white. Every pixel
        code follows a clear code, so that the code size stays 3 bits.
    */
    juce::MemoryBlock makeGif (int width, int height, std::initializer_list<GifRect> frames)
    {
        juce::MemoryOutputStream out;
        writeGifHeader (out, width, height, { 0xff0000u, 0x0000ffu, 0x000000u, 0xffffffu });

        for (const auto& f : frames)
        {
            writeGifFrameStart (out, { f.left, f.top, f.width, f.height }, f.delayCentiseconds, f.disposal, 2);

            juce::MemoryOutputStream packed;
            juce::uint32 bits = 0;
            int numBits = 0;

            const auto code = [&] (int c)
            {
                bits |= (juce::uint32) c << numBits;
                numBits += 3;

                while (numBits >= 8)
                {
                    packed.writeByte ((char) (bits & 0xff));
                    bits >>= 8;
                    numBits -= 8;
                }
            };

            for (int i = 0; i < f.width * f.height; ++i)
            {
                code (4);
                code (f.colourIndex);
            }

            code (5);

            if (numBits > 0)
                packed.writeByte ((char) (bits & 0xff));

            writeGifSubBlocks (out, packed.getMemoryBlock());
        }

        out.writeByte (0x3b);
        return out.getMemoryBlock();
    }

    juce::MouseEvent clickOn (juce::Component& c)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier,
                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), { 10.0f, 10.0f },
                                 juce::Time::getCurrentTime(), 1, false);
    }
} // namespace imageElementTests

TEST (MarkdownImageElement, EveryGifLinkIsFiftyHigherAndGetsAPlayer)
{
    struct Case { const char* link; juce::MemoryBlock bytes; float expectedHeight; bool hasPlayer; };

    const Case cases[] = {
        { "/images/anim.gif", imageElementTests::redBlueGif (2), 80.0f, true },
        { "/images/still.gif", {}, 80.0f, true },                                   // the provider keeps only a picture
        { "/images/one.gif", imageElementTests::redBlueGif (1), 80.0f, true },      // a GIF of one frame
        { "/images/still.png", {}, 30.0f, false },
        // Only a name that ends with "gif" as written: the link's own path is lower-cased.
        { "/images/ANIM.GIF", imageElementTests::redBlueGif (2), 30.0f, false },
        { "/images/anim.Gif:300px", imageElementTests::redBlueGif (2), 30.0f, false },
        { "/Images/Anim.gif:50%", imageElementTests::redBlueGif (2), 80.0f, true },
    };

    for (const auto& c : cases)
    {
        int count = 0;
        MarkdownRenderer r ({});
        r.setImageProvider (new imageElementTests::CountingProvider (&r, count, c.bytes));
        r.setText (juce::String ("![a](") + c.link + ")\n");

        auto* e = dynamic_cast<MarkdownParser::ImageElement*> (r.getElement (0));
        ASSERT_NE (e, nullptr) << c.link;
        EXPECT_EQ (r.getHeightForWidth (600.0f), 30.0f + c.expectedHeight) << c.link;

        auto* player = e->createComponent (600);
        EXPECT_EQ (player != nullptr, c.hasPlayer) << c.link;

        if (player != nullptr)
        {
            // The picture is narrower than 51: the player keeps 50.
            EXPECT_EQ (player->getWidth(), 50);
            EXPECT_EQ (player->getHeight(), 80);
            EXPECT_EQ (e->createComponent (600), player) << "made once";
        }
    }
}

TEST (MarkdownImageElement, TheImageIsDrawnFifteenPixelsAboveItsAreaAndCopiesAsItsName)
{
    int count = 0;
    MarkdownRenderer r ("![the red one](/images/a.png)\n");
    r.setImageProvider (new imageElementTests::CountingProvider (&r, count));
    r.parse();
    auto* e = dynamic_cast<MarkdownParser::ImageElement*> (r.getElement (0));
    ASSERT_NE (e, nullptr);
    ASSERT_EQ (e->getHeightForWidth (600.0f), 30.0f);
    EXPECT_EQ (e->getTextToCopy(), "the red one");

    juce::Image image (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (image);
        e->draw (g, { 10.7f, 40.6f, 80.0f, 30.0f });
    }

    // The top-left corner lands at (10, 40 - 15): the whole numbers of the area's corner.
    EXPECT_EQ (image.getPixelAt (10, 25).getARGB(), 0xffff0000u);
    EXPECT_EQ (image.getPixelAt (49, 54).getARGB(), 0xffff0000u);
    EXPECT_EQ (image.getPixelAt (9, 25).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 24).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 55).getAlpha(), 0) << "nothing in the lower part of the area";
}

TEST (MarkdownImageElement, FetchedOncePerWidth)
{
    int count = 0;
    MarkdownRenderer r ("![a](/images/a.png)\n");
    r.setImageProvider (new imageElementTests::CountingProvider (&r, count));
    r.parse();

    r.getHeightForWidth (600.0f);
    r.getHeightForWidth (600.0f, true);
    EXPECT_EQ (count, 1);

    r.getHeightForWidth (300.0f);
    EXPECT_EQ (count, 2);

    // Asked directly, twice at one width, the element fetches once more only.
    auto* e = r.getElement (0);
    ASSERT_NE (e, nullptr);
    e->getHeightForWidth (450.0f);
    e->getHeightForWidth (450.0f);
    EXPECT_EQ (count, 3);
    e->getHeightForWidth (300.0f);
    EXPECT_EQ (count, 4);

    // An image that arrives anew is fetched again at the same width.
    r.imageArrived (MarkdownLink ({}, "/images/a.png"));
    EXPECT_EQ (count, 5);
}

TEST (MarkdownImageElement, ThePlayerIsATranslucentPlaySymbol)
{
    int count = 0;
    MarkdownRenderer r ("![a](/images/anim.gif)\n");
    r.setImageProvider (new imageElementTests::CountingProvider (&r, count, imageElementTests::redBlueGif (2)));
    r.parse();
    auto* e = dynamic_cast<MarkdownParser::ImageElement*> (r.getElement (0));
    ASSERT_NE (e, nullptr);
    e->getHeightForWidth (600.0f);
    ASSERT_NE (e->createComponent (600), nullptr);

    auto& player = *e->getGifPlayer();
    player.setSize (200, 150);

    juce::Image image (juce::Image::ARGB, 200, 150, true);
    {
        juce::Graphics g (image);
        player.paint (g);
    }

    const auto corner = image.getPixelAt (2, 2);
    EXPECT_EQ (corner.getAlpha(), 0x80);
    EXPECT_NEAR (corner.getRed(), 0x80, 1);

    // The circle darkens the middle; the triangle right of its centre lightens it again.
    const auto circleOnly = image.getPixelAt (100, 35);
    const auto triangle = image.getPixelAt (105, 75);
    EXPECT_LT (circleOnly.getBrightness(), image.getPixelAt (2, 2).getBrightness());
    EXPECT_GT (triangle.getBrightness(), circleOnly.getBrightness());
}

TEST (MarkdownImageElement, TheFramesOfAGifAreComposedWithTheirDelays)
{
    using imageElementTests::makeGif;

    // Red, then blue over the right half (kept), then the canvas cleared after a white dot.
    const auto gif = makeGif (40, 30, { { 0, 0, 40, 30, 0, 20 }, { 20, 0, 20, 30, 1, 0 }, { 5, 5, 2, 2, 3, 5, 2 } });
    juce::Array<ImageDecoder::GifFrame> frames;
    ASSERT_TRUE (ImageDecoder::decodeGifFrames (gif.getData(), gif.getSize(), frames, ImageDecoder::defaultMaxPixels).wasOk());
    ASSERT_EQ (frames.size(), 3);

    const struct { int frame, x, y; juce::uint32 argb; } pixels[] = {
        { 0, 30, 10, 0xffff0000 },
        { 1, 10, 10, 0xffff0000 }, { 1, 30, 10, 0xff0000ff },
        { 2, 5, 5, 0xffffffff }, { 2, 30, 10, 0xff0000ff },
    };

    for (const auto& p : pixels)
        EXPECT_EQ (frames[p.frame].image.getPixelAt (p.x, p.y).getARGB(), p.argb) << p.frame << ": " << p.x << ", " << p.y;

    EXPECT_EQ (frames[0].durationMs, 200);
    EXPECT_EQ (frames[1].durationMs, 100) << "no delay is shown as 100 ms";
    EXPECT_EQ (frames[2].durationMs, 50);

    // Only as many frames as the pixel limit holds; the first frame alone is what the still
    // image decoder gives.
    ASSERT_TRUE (ImageDecoder::decodeGifFrames (gif.getData(), gif.getSize(), frames, 40 * 30 * 2).wasOk());
    EXPECT_EQ (frames.size(), 2);

    juce::Image still;
    ASSERT_TRUE (ImageDecoder::decode (gif.getData(), gif.getSize(), still, ImageDecoder::defaultMaxPixels).wasOk());
    EXPECT_EQ (still.getPixelAt (30, 10).getARGB(), 0xffff0000u);

    // A file cut off in its second frame keeps the first and what arrived of the second.
    auto cut = gif;
    cut.setSize (gif.getSize() - 230);
    ASSERT_TRUE (ImageDecoder::decodeGifFrames (cut.getData(), cut.getSize(), frames, ImageDecoder::defaultMaxPixels).wasOk());
    ASSERT_EQ (frames.size(), 2);
    EXPECT_EQ (frames[1].image.getPixelAt (30, 0).getARGB(), 0xff0000ffu);
    EXPECT_EQ (frames[1].image.getPixelAt (30, 29).getARGB(), 0xffff0000u) << "the rows that did not arrive stay as they were";
}

TEST (MarkdownImageElement, AClickOnThePlayerChangesNothingInTheDocument)
{
    using namespace imageElementTests;

    TemporaryFolder docs;
    const auto gif = makeGif (160, 100, { { 0, 0, 160, 100, 0, 10 }, { 80, 0, 80, 100, 1, 10 } });
    ASSERT_TRUE (docs.getChildFile ("anim.gif").replaceWithData (gif.getData(), gif.getSize()));

    SimpleMarkdownDisplay display;
    display.bgColour = juce::Colour (0xff333333);
    display.resizeToFit = true;
    display.setSize (300, 100);
    display.renderer.setImageProvider (new MarkdownParser::FileBasedImageProvider (&display.renderer, docs.getFolder()));
    display.setText ("An animation:\n\n![anim](/anim.gif)\n");

    auto* e = dynamic_cast<MarkdownParser::ImageElement*> (display.renderer.getElement (1));
    ASSERT_NE (e, nullptr);
    auto* player = e->getGifPlayer();
    ASSERT_NE (player, nullptr);
    ASSERT_NE (player->getParentComponent(), nullptr) << "placed in the display";
    EXPECT_EQ (player->getBounds().getHeight(), 150);

    EXPECT_MATCHES_REFERENCE_IMAGES (display, "markdown-gif-still");

    // Clicked twice, as the mouse gives it, and given time, the page stays as it was.
    const auto before = paintAtScale (display, 1.0f);
    player->mouseDown (clickOn (*player));
    player->mouseDown (clickOn (*player));
    runMessageLoopFor (150);
    const auto after = paintAtScale (display, 1.0f);

    ASSERT_EQ (before.getBounds(), after.getBounds());
    int differing = 0;

    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
    EXPECT_EQ (e->getGifPlayer(), player);
}

} // namespace kobu::test
