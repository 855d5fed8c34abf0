// The markdown of node comments: its blocks, their inline styles and their height.

#include "nodegraph/ui/CommentRenderer.h"

#include <gtest/gtest.h>

namespace vantra
{

namespace
{
    // Since parse() takes no argument, the text has to be set before it is called. The renderer is
    // returned by value, so each test gets its own.
    CommentRenderer parsed (const juce::String& text)
    {
        CommentRenderer r;
        r.setText (text);
        r.parse();
        return r;
    }
} // namespace

TEST (CommentRenderer, SplitsTheTextIntoItsBlocks)
{
    struct Case { const char* text; int numBlocks; };

    // A list item or a heading ends the block before it without a blank line, so "intro", two
    // bullets and a numbered item make four. Each code line is a block of its own and the fences
    // add none, hence three for two code lines and "after". A "#" without a space after it starts
    // no heading.
    for (auto c : { Case { "", 0 },
                    Case { "one line", 1 },
                    Case { "a paragraph\nover two lines", 1 },
                    Case { "first\n\nsecond", 2 },
                    Case { "# Title\ntext", 2 },
                    Case { "#hashtag is text", 1 },
                    Case { "intro\n- one\n- two\n1. three", 4 },
                    Case { "```\ncode a\ncode b\n```\nafter", 3 },
                    Case { "line\r\nwith carriage return", 1 } })
        EXPECT_EQ (parsed (c.text).getNumBlocks(), c.numBlocks) << c.text;
}

TEST (CommentRenderer, ShowsTheTextWithoutItsMarkers)
{
    const auto r = parsed ("# The **title**\nA *styled* `code_name` and _more_\njoined\n- item\n2. second\n```\nx = *y*\n```");
    ASSERT_EQ (r.getNumBlocks(), 5);
    EXPECT_EQ (r.getBlockText (0), "The title");
    EXPECT_EQ (r.getBlockText (1), "A styled code_name and more joined");
    // The dash is replaced by a bullet character, while a numbered item keeps its number. The
    // bullet is not ASCII, so its bytes have to go through fromUTF8.
    EXPECT_EQ (r.getBlockText (2), juce::String::fromUTF8 ("\xe2\x80\xa2 item"));
    EXPECT_EQ (r.getBlockText (3), "2. second");
    EXPECT_EQ (r.getBlockText (4), "x = *y*") << "code shows as written";
}

TEST (CommentRenderer, NarrowerAreasMakeTheTextTaller)
{
    const auto r = parsed ("A comment long enough to wrap onto several lines when the area is narrow.");
    const auto wide = r.getHeightForWidth (1000.0f);
    EXPECT_GT (wide, 0.0f);
    EXPECT_GT (r.getHeightForWidth (100.0f), 2.0f * wide);

    // A heading is taller than a line of text, and a second block adds its gap.
    EXPECT_GT (parsed ("# Title").getHeightForWidth (300.0f), parsed ("Title").getHeightForWidth (300.0f));
    // Without a gap, two one-line blocks would be exactly twice as tall as one, so the strict
    // comparison proves the gap.
    EXPECT_GT (parsed ("a\n\nb").getHeightForWidth (300.0f), 2.0f * parsed ("a").getHeightForWidth (300.0f));
}

TEST (CommentRenderer, DrawsInItsColourAndStopsAtTheAreasEnd)
{
    CommentRenderer r;
    r.setText ("first\n\nsecond\n\nthird");
    r.setTextColour (juce::Colours::red);
    r.parse();

    // Measured at the width drawn below, so the area holds exactly the first block, while the
    // taller image leaves room for a second one to show up.
    const auto lineHeight = parsed ("first").getHeightForWidth (200.0f);

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (image);
        r.draw (g, { 0.0f, 0.0f, 200.0f, lineHeight });
    }

    bool red = false, belowFirst = false;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            if (p.getAlpha() == 0)
                continue;

            red = red || (p.getRed() > 200 && p.getGreen() < 50);
            // A row that the area covers only in part is not counted: with a line height of 17.6,
            // row 17 still belongs to the first block and row 18 does not.
            belowFirst = belowFirst || (float) y >= lineHeight;
        }

    EXPECT_TRUE (red);
    EXPECT_FALSE (belowFirst) << "only the block that fits is drawn";
}

} // namespace vantra
