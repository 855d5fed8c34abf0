// The image provider of script markdown: which entry answers a link, and at what size.

#include "scripting/graphics/ui/ScriptedMarkdownImageProvider.h"

#include <gtest/gtest.h>

namespace kobu
{

namespace
{
    ScriptGraphicsBackend::MarkdownImageEntry scriptedPathEntry (const juce::String& url)
    {
        ScriptGraphicsBackend::MarkdownImageEntry e;
        e.url = url;
        e.isPath = true;
        e.path.addRectangle (0.0f, 0.0f, 4.0f, 4.0f);
        e.colour = juce::Colours::green;
        return e;
    }

    ScriptGraphicsBackend::MarkdownImageEntry scriptedPictureEntry (const juce::String& url, int w, int h)
    {
        ScriptGraphicsBackend::MarkdownImageEntry e;
        e.url = url;
        e.image = juce::Image (juce::Image::ARGB, w, h, true);
        e.image.clear (e.image.getBounds(), juce::Colours::orange);
        return e;
    }
} // namespace

TEST (ScriptedMarkdownImageProvider, AnswersItsLinksAtTheWidth)
{
    MarkdownParser parser ("");
    ScriptedMarkdownImageProvider provider (&parser, { scriptedPathEntry (""),
                                                        scriptedPathEntry ("/icon.png"),
                                                        scriptedPictureEntry ("/small.png", 40, 20),
                                                        scriptedPictureEntry ("/large.png", 400, 200),
                                                        scriptedPictureEntry ("/tall.png", 100, 1000) });

    struct Case { const char* link; float width; int expectedWidth; int expectedHeight; };

    const Case cases[] = {
        { "/icon.png",   5.0f,   10, 10 },    // not narrower than 5: rescaled, and the floor of 10
        { "/icon.png",   64.0f,  64, 64 },
        { "/icon.png",   0.0f,   0,  0 },     // no width, no image
        { "/small.png",  100.0f, 40, 20 },    // narrower: as it is
        { "/large.png",  100.0f, 100, 50 },   // scaled down in its proportions
        { "/tall.png",   5.0f,   10, 50 },
        { "/other.png",  100.0f, 0,  0 },
        { "",            100.0f, 0,  0 },     // an entry without a url never matches
    };

    for (const auto& c : cases)
    {
        const auto image = provider.getImage (MarkdownLink ({}, c.link), c.width);
        EXPECT_EQ (image.getWidth(), c.expectedWidth) << c.link << " at " << c.width;
        EXPECT_EQ (image.getHeight(), c.expectedHeight) << c.link << " at " << c.width;
    }

    const auto icon = provider.getImage (MarkdownLink ({}, "/icon.png"), 64.0f);
    EXPECT_EQ (icon.getPixelAt (32, 32), juce::Colours::green);
    EXPECT_EQ (icon.getPixelAt (2, 2), juce::Colours::green);

    EXPECT_EQ (provider.getPriority(), 5);
    EXPECT_EQ (provider.getId().toString(), "ScriptedImageProvider");

    std::unique_ptr<MarkdownParser::ImageProvider> copy (provider.clone (&parser));
    EXPECT_EQ (copy->getImage (MarkdownLink ({}, "/large.png"), 100.0f).getWidth(), 100);
}

TEST (ScriptedMarkdownImageProvider, ASizeSuffixOnlyShrinksTheImage)
{
    MarkdownParser parser ("");
    ScriptedMarkdownImageProvider provider (&parser, { scriptedPictureEntry ("/wide.png", 2000, 1000) });

    // Asked at 800 pixels: a percentage is of that width, every other number is pixels.
    struct Case { const char* link; int expectedWidth; };

    const Case cases[] = {
        { "/wide.png",        800 },
        { "/wide.png:50%",    400 },
        { "/wide.png:300px",  300 },
        { "/wide.png:1200px", 800 },   // never wider than asked
        { "/wide.png:150%",   800 },
        { "/wide.png:300",    300 },
        { "/wide.png:1",      10 },    // one pixel (the provider's floor is 10), not the whole width
        { "/wide.png:0.5",    0 },     // half a pixel: no image
        { "/wide.png:0",      0 },
        { "/wide.png:big",    0 },     // not a number reads as 0
    };

    for (const auto& c : cases)
        EXPECT_EQ (provider.getImage (MarkdownLink ({}, c.link), 800.0f).getWidth(), c.expectedWidth) << c.link;

    // The rule itself, as both image providers use it.
    for (const auto& [suffix, expected] : { std::pair { "50%", 400.0f }, { "300px", 300.0f }, { "1200px", 800.0f },
                                            { "1", 1.0f }, { "0", 0.0f }, { "nothing", 0.0f } })
    {
        float width = 800.0f;
        MarkdownParser::ImageProvider::updateWidthFromURL (MarkdownLink ({}, juce::String ("/a.png:") + suffix), width);
        EXPECT_FLOAT_EQ (width, expected) << suffix;
    }
}

TEST (ScriptedMarkdownImageProvider, ReplacesEveryOtherProviderOfTheParser)
{
    MarkdownParser parser ("");
    EXPECT_TRUE (parser.resolveImage (MarkdownLink ({}, "/any.png"), 100.0f).isValid());    // the placeholder

    parser.clearResolvers();
    parser.setImageProvider (new ScriptedMarkdownImageProvider (&parser, { scriptedPathEntry ("/icon.png") }));

    EXPECT_EQ (parser.getImageProviderIds(), juce::StringArray ("ScriptedImageProvider"));
    EXPECT_FALSE (parser.resolveImage (MarkdownLink ({}, "/any.png"), 100.0f).isValid());
    EXPECT_TRUE (parser.resolveImage (MarkdownLink ({}, "/icon.png"), 100.0f).isValid());
}

} // namespace kobu
