// Image elements: fetched once per width, and the play overlay of GIF images, which plays the
// GIF's frames when it is clicked.

#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/MarkdownRenderer.h"
#include "markdown/ui/SimpleMarkdownDisplay.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace imageElementTests
{
    /** Serves a 40 x 30 picture for every link and counts the requests. */
    struct CountingProvider : public MarkdownParser::ImageProvider
    {
        CountingProvider (MarkdownParser* p, int& countToUse) : ImageProvider (p), count (countToUse) {}

        juce::Image getImage (const MarkdownLink&, float) override
        {
            ++count;
            juce::Image img (juce::Image::ARGB, 40, 30, true);
            img.clear (img.getBounds(), juce::Colours::red);
            return img;
        }

        int getPriority() const override            { return 10; }
        juce::Identifier getId() const override     { return "Counting"; }

        int& count;
    };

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
        out.write ("GIF89a", 6);
        out.writeShort ((short) width);
        out.writeShort ((short) height);
        out.writeByte ((char) 0x81);    // a global palette of 4 colours
        out.writeByte (0);
        out.writeByte (0);

        for (juce::uint32 c : { 0xff0000u, 0x0000ffu, 0x000000u, 0xffffffu })
        {
            out.writeByte ((char) (c >> 16));
            out.writeByte ((char) (c >> 8));
            out.writeByte ((char) c);
        }

        for (const auto& f : frames)
        {
            const unsigned char control[] = { 0x21, 0xf9, 4, (unsigned char) (f.disposal << 2),
                                              (unsigned char) f.delayCentiseconds, (unsigned char) (f.delayCentiseconds >> 8), 0, 0 };
            out.write (control, sizeof (control));

            out.writeByte (0x2c);
            out.writeShort ((short) f.left);
            out.writeShort ((short) f.top);
            out.writeShort ((short) f.width);
            out.writeShort ((short) f.height);
            out.writeByte (0);
            out.writeByte (2);      // the smallest code size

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

            const auto* data = static_cast<const char*> (packed.getData());

            for (size_t pos = 0; pos < packed.getDataSize(); pos += 255)
            {
                const auto n = juce::jmin ((size_t) 255, packed.getDataSize() - pos);
                out.writeByte ((char) n);
                out.write (data + pos, n);
            }

            out.writeByte (0);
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

TEST (MarkdownImageElement, AGifIsFiftyHigherAndGetsAPlayer)
{
    struct Case { const char* link; float expectedHeight; bool hasPlayer; };

    for (const auto& c : { Case { "/images/anim.gif", 80.0f, true },
                           Case { "/images/still.png", 30.0f, false } })
    {
        int count = 0;
        MarkdownRenderer r ({});
        r.setImageProvider (new imageElementTests::CountingProvider (&r, count));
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
    r.setImageProvider (new imageElementTests::CountingProvider (&r, count));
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

    // A click as the mouse gives it starts the frames, the first one at once.
    player->mouseDown (clickOn (*player));
    ASSERT_TRUE (player->isPlaying());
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

} // namespace kobu::test
