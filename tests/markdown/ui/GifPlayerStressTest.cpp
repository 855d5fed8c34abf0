// GIF players whose frames are decoded on their own threads while the message thread clicks
// them on and off and closes their pages at every stage: before the decoding ends, after it
// ended but before the frames were handed over, and while the GIF plays. Every page closes
// without waiting on a thread that waits for it, no frames reach a player that is gone, and a
// player kept to the end plays all of its frames.

#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/SimpleMarkdownDisplay.h"
#include "support/MessageLoop.h"
#include "support/TestGif.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

namespace
{
    /** Keeps the bytes of one GIF and serves its first frame for every link. */
    struct GifBytesProvider : public MarkdownParser::ImageProvider
    {
        GifBytesProvider (MarkdownParser* p, const juce::MemoryBlock& gifToServe) : ImageProvider (p), gif (gifToServe) {}

        juce::Image getImage (const MarkdownLink&, float) override
        {
            juce::Image img;
            ImageDecoder::decode (gif.getData(), gif.getSize(), img, ImageDecoder::defaultMaxPixels);
            return img;
        }

        juce::MemoryBlock getImageData (const MarkdownLink&) const override  { return gif; }
        int getPriority() const override                                     { return 10; }
        juce::Identifier getId() const override                              { return "GifBytes"; }

        const juce::MemoryBlock gif;
    };

    struct StressPage
    {
        explicit StressPage (const juce::MemoryBlock& gif)
        {
            display.resizeToFit = true;
            display.setSize (300, 100);
            display.renderer.setImageProvider (new GifBytesProvider (&display.renderer, gif));
            display.setText ("![anim](/anim.gif)\n");
        }

        MarkdownParser::ImageElement::GifPlayer* player()
        {
            auto* e = dynamic_cast<MarkdownParser::ImageElement*> (display.renderer.getElement (0));
            return e != nullptr ? e->getGifPlayer() : nullptr;
        }

        SimpleMarkdownDisplay display;
    };

    juce::MouseEvent clickOnPlayer (juce::Component& c)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier,
                                 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { 5.0f, 5.0f }, now, 1, false);
    }
} // namespace

TEST (GifPlayerStress, PagesCloseAtEveryStageOfTheirDecoding)
{
    constexpr int numFrames = 30;
    std::vector<TestGifFrame> frames;

    for (int i = 0; i < numFrames; ++i)
        frames.push_back ({ { 0, 0, 120, 90 }, [i] (int x, int y) { return ((x + y + i) / 6) % 4; }, 2 });

    const auto gif = writeTestGif (120, 90, { 0xff0000u, 0x00ff00u, 0x0000ffu, 0xffffffu }, frames);
    juce::Random random (146);
    int played = 0;

    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE (round);
        std::vector<std::unique_ptr<StressPage>> pages;

        for (int i = 0; i < 4; ++i)
        {
            pages.push_back (std::make_unique<StressPage> (gif));
            auto* player = pages.back()->player();
            ASSERT_NE (player, nullptr);
            player->mouseDown (clickOnPlayer (*player));

            // Some are clicked off again before their frames arrive.
            if (random.nextInt (4) == 0)
                player->mouseDown (clickOnPlayer (*player));
        }

        switch (round % 4)
        {
            case 0:     break;      // closed while decoding
            case 1:                 // decoded, the hand-over still queued
                for (auto& p : pages)
                    ASSERT_TRUE (waitUntil ("the decoding", [&] { return p->player()->hasDecodingFinished(); }));
                break;
            case 2:                 // some closed at once, the others handed their frames
                pages.erase (pages.begin(), pages.begin() + 2);
                ASSERT_TRUE (runMessageLoopUntil ("the frames", [&]
                {
                    for (auto& p : pages)
                        if (p->player()->isDecoding())
                            return false;

                    return true;
                }));
                break;
            default:                // kept until those asked to play do
                ASSERT_TRUE (runMessageLoopUntil ("the GIFs to play", [&]
                {
                    for (auto& p : pages)
                        if (p->player()->isDecoding() || p->player()->isAskedToPlay() != p->player()->isPlaying())
                            return false;

                    return true;
                }));

                for (auto& p : pages)
                {
                    EXPECT_EQ (p->player()->getNumFrames(), numFrames);
                    played += p->player()->isPlaying() ? 1 : 0;
                }

                break;
        }

        pages.clear();

        // What was posted to the players that are gone is delivered to nobody.
        dispatchPendingMessages();
    }

    EXPECT_GT (played, 0);
}

} // namespace kobu::test
