// Image elements: fetched once per width, and the play overlay of GIF images, which plays the
// GIF's frames when it is clicked, decoded off the message thread; a GIF that cannot play (its
// provider keeps only a picture, it has one frame, its frames do not decode) has none.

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

TEST (MarkdownImageElement, AGifIsFiftyHigherAndGetsAPlayerWhenItCanPlay)
{
    struct Case { const char* link; juce::MemoryBlock bytes; float expectedHeight; bool hasPlayer; };

    const Case cases[] = {
        { "/images/anim.gif", imageElementTests::redBlueGif (2), 80.0f, true },
        { "/images/still.gif", {}, 80.0f, false },                                  // the provider keeps only a picture
        { "/images/one.gif", imageElementTests::redBlueGif (1), 80.0f, false },     // a GIF of one frame
        { "/images/still.png", {}, 30.0f, false },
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

    // An image that arrives anew is fetched again at the same width.
    r.imageArrived (MarkdownLink ({}, "/images/a.png"));
    EXPECT_EQ (count, 3);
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

TEST (MarkdownImageElement, AClickOnThePlayerPlaysTheGifInTheDocument)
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

    EXPECT_MATCHES_REFERENCE_IMAGES (display, "markdown-gif-stopped");

    // A click as the mouse gives it starts the frames, the first one as soon as they are decoded.
    player->mouseDown (clickOn (*player));
    ASSERT_TRUE (runMessageLoopUntil ("the frames", [&] { return player->isPlaying(); }));
    EXPECT_EQ (player->getNumFrames(), 2);
    EXPECT_EQ (player->getCurrentFrameIndex(), 0);
    EXPECT_MATCHES_REFERENCE_IMAGES (display, "markdown-gif-playing");

    const auto origin = player->getPosition();
    ASSERT_TRUE (runMessageLoopUntil ("the second frame", [&] { return player->getCurrentFrameIndex() == 1; }));
    const auto img = paintAtScale (display, 1.0f);
    EXPECT_EQ (img.getPixelAt (origin.x + 20, origin.y + 20).getARGB(), 0xffff0000u);
    EXPECT_EQ (img.getPixelAt (origin.x + 120, origin.y + 20).getARGB(), 0xff0000ffu);
    ASSERT_TRUE (runMessageLoopUntil ("the loop back to the first frame", [&] { return player->getCurrentFrameIndex() == 0; }));

    // The next click stops it: the overlay again.
    player->mouseDown (clickOn (*player));
    EXPECT_FALSE (player->isPlaying());
    const auto stopped = paintAtScale (display, 1.0f);
    EXPECT_NE (stopped.getPixelAt (origin.x + 120, origin.y + 20).getARGB(), 0xff0000ffu);
}

namespace imageElementTests
{
    /** A display of 300 wide showing the GIF file "anim.gif" of a documentation folder. */
    struct GifPage
    {
        explicit GifPage (const juce::MemoryBlock& gif)
        {
            docs.getChildFile ("anim.gif").replaceWithData (gif.getData(), gif.getSize());
            display.resizeToFit = true;
            display.setSize (300, 100);
            display.renderer.setImageProvider (new MarkdownParser::FileBasedImageProvider (&display.renderer, docs.getFolder()));
            display.setText ("An animation:\n\n![anim](/anim.gif)\n");
        }

        MarkdownParser::ImageElement* element()
        {
            return dynamic_cast<MarkdownParser::ImageElement*> (display.renderer.getElement (1));
        }

        TemporaryFolder docs;
        SimpleMarkdownDisplay display;
    };

    /** Stripes that move one step to the right with each frame. */
    juce::MemoryBlock movingStripes (int width, int height, int numFrames)
    {
        std::vector<TestGifFrame> frames;

        for (int i = 0; i < numFrames; ++i)
            frames.push_back ({ { 0, 0, width, height }, [i] (int x, int) { return ((x + i) / 8) % 4; }, 4 });

        return writeTestGif (width, height, { 0xff0000u, 0x0000ffu, 0x000000u, 0xffffffu }, frames);
    }
} // namespace imageElementTests

TEST (MarkdownImageElement, TheFramesAreDecodedOffTheMessageThread)
{
    using namespace imageElementTests;
    GifPage page (movingStripes (160, 100, 24));
    auto* e = page.element();
    ASSERT_NE (e, nullptr);
    ASSERT_TRUE (e->canPlay());
    auto* player = e->getGifPlayer();
    ASSERT_NE (player, nullptr);

    // The click only starts the work; the frames are decoded while this, the message thread,
    // waits without delivering a message, and reach the player when messages run again.
    player->mouseDown (clickOn (*player));
    EXPECT_TRUE (player->isDecoding());
    EXPECT_FALSE (player->isPlaying());
    ASSERT_TRUE (waitUntil ("the frames decoded while the message thread waits", [&] { return player->hasDecodingFinished(); }));
    EXPECT_FALSE (player->isPlaying()) << "handed over on the message thread";

    ASSERT_TRUE (runMessageLoopUntil ("the frames to arrive", [&] { return player->isPlaying(); }));
    EXPECT_FALSE (player->isDecoding());
    EXPECT_EQ (player->getNumFrames(), 24);
    EXPECT_EQ (player->getCurrentFrameIndex(), 0);

    // Stopped and started again, it plays at once from the frames it has.
    player->mouseDown (clickOn (*player));
    EXPECT_FALSE (player->isPlaying());
    player->mouseDown (clickOn (*player));
    EXPECT_TRUE (player->isPlaying());
}

TEST (MarkdownImageElement, AClickBeforeTheFramesArriveTakesTheWishBackAndAPageMayCloseMeanwhile)
{
    using namespace imageElementTests;

    {
        GifPage page (movingStripes (160, 100, 8));
        auto* player = page.element()->getGifPlayer();
        ASSERT_NE (player, nullptr);

        player->mouseDown (clickOn (*player));
        player->mouseDown (clickOn (*player));
        EXPECT_FALSE (player->isAskedToPlay());
        ASSERT_TRUE (runMessageLoopUntil ("the frames to arrive", [&] { return ! player->isDecoding(); }));
        EXPECT_FALSE (player->isPlaying());
        EXPECT_EQ (player->getNumFrames(), 8);
    }

    // A page closed while its GIF is decoded waits for the decoding thread, which stops at
    // its next frame; nothing reaches the player that is gone.
    const auto large = movingStripes (300, 200, 40);

    for (int i = 0; i < 2; ++i)
    {
        GifPage page (large);
        auto* player = page.element()->getGifPlayer();
        ASSERT_NE (player, nullptr);
        player->mouseDown (clickOn (*player));
    }

    runMessageLoopFor (50);
}

TEST (MarkdownImageElement, AGifWhoseFramesDoNotDecodeLosesItsPlayer)
{
    using namespace imageElementTests;

    // The second frame's code size is damaged: its blocks count, its pixels do not decode.
    auto gif = redBlueGif (2);
    auto* bytes = static_cast<juce::uint8*> (gif.getData());
    size_t pos = 13 + 4 * 3;
    int descriptors = 0;

    while (pos < gif.getSize() && bytes[pos] != 0x3b)
    {
        const auto block = bytes[pos++];
        pos += block == 0x21 ? 1 : 9;   // the extension's label, or the image descriptor

        if (block == 0x2c && ++descriptors == 2)
            bytes[pos] = 0;

        if (block == 0x2c)
            ++pos;                      // the code size

        while (pos < gif.getSize() && bytes[pos] != 0)
            pos += (size_t) bytes[pos] + 1;

        ++pos;
    }

    ASSERT_EQ (descriptors, 2);
    ASSERT_EQ (ImageDecoder::countGifFrames (gif.getData(), gif.getSize()), 2);

    GifPage page (gif);
    auto* e = page.element();
    ASSERT_NE (e, nullptr);
    auto* player = e->getGifPlayer();
    ASSERT_NE (player, nullptr);
    ASSERT_NE (player->getParentComponent(), nullptr);

    player->mouseDown (clickOn (*player));
    ASSERT_TRUE (runMessageLoopUntil ("the frames to arrive", [&] { return ! player->isDecoding(); }));
    EXPECT_FALSE (player->isPlaying());
    EXPECT_FALSE (e->canPlay());
    EXPECT_EQ (player->getParentComponent(), nullptr) << "no overlay for a picture that cannot play";
    EXPECT_EQ (e->createComponent (300), nullptr);

    // Laid out again (a new width), it stays without one.
    page.display.setSize (280, 100);
    e->getHeightForWidth (280.0f);
    EXPECT_EQ (e->createComponent (280), nullptr);
}

} // namespace kobu::test
