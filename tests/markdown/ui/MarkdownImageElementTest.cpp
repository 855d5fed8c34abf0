// Image elements: fetched once per width, and the play overlay of GIF images.

#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/MarkdownRenderer.h"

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
    MarkdownParser::ImageElement::GifPlayer player;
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

} // namespace kobu::test
