// Node comments drawn by the markdown renderer: the cases of the small renderer that node help
// used before, in the markdown dialect. Where the dialect reads a comment differently, the
// case says how (a "#" directly before a word is a headline; each list is one element; lines
// of a paragraph are joined by a space; a numbered item goes on over the lines that follow it
// until an empty line or a line that starts another block, and a code fence is none).

#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/MarkdownRenderer.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::test
{

namespace markdownNodeCommentTests
{
    std::unique_ptr<MarkdownRenderer> parsed (const juce::String& text, juce::Colour colour = juce::Colours::white)
    {
        auto r = std::make_unique<MarkdownRenderer> (text);
        MarkdownLayout::StyleData style;
        style.fontSize = 15.0f;
        style.textColour = style.headlineColour = colour;
        r->setStyleData (style);
        r->parse();   // an empty text is not parsed by setStyleData()
        return r;
    }

    juce::String textOf (MarkdownParser::Element* e)
    {
        return e != nullptr ? e->getTextToCopy() : juce::String();
    }
} // namespace markdownNodeCommentTests

using namespace markdownNodeCommentTests;

TEST (MarkdownNodeComment, SplitsTheTextIntoItsElements)
{
    struct Case { const char* text; int numElements; };

    for (auto c : { Case { "", 0 },
                    Case { "one line", 1 },
                    Case { "a paragraph\nover two lines", 1 },
                    Case { "first\n\nsecond", 2 },
                    Case { "# Title\ntext", 2 },
                    Case { "#hashtag is a headline", 1 },
                    Case { "intro\n- one\n- two\n1. three", 3 },
                    Case { "```\ncode a\ncode b\n```\nafter", 2 },
                    Case { "line\r\nwith carriage return", 1 } })
    {
        const auto r = parsed (c.text);
        EXPECT_TRUE (r->getParseResult().wasOk()) << c.text;
        EXPECT_EQ (r->getNumElements(), c.numElements) << c.text;
    }
}

TEST (MarkdownNodeComment, ShowsTheTextWithoutItsMarkers)
{
    const auto r = parsed ("# The **title**\nA *styled* `code_name` and more\n- item\n2. second\n\n```\nx = *y*\n```");
    ASSERT_EQ (r->getNumElements(), 5);
    EXPECT_EQ (textOf (r->getElement (0)), "The title");
    EXPECT_EQ (textOf (r->getElement (1)), "A styled code_name and more");
    EXPECT_EQ (textOf (r->getElement (2)), "- item\n");
    EXPECT_EQ (textOf (r->getElement (3)), "1. second\n");
    EXPECT_EQ (textOf (r->getElement (4)), "x = *y*") << "code shows as written";
}

TEST (MarkdownNodeComment, NarrowerAreasMakeTheTextTaller)
{
    const auto r = parsed ("A comment long enough to wrap onto several lines when the area is narrow.");
    const auto wide = r->getHeightForWidth (1000.0f);
    EXPECT_GT (wide, 0.0f);
    EXPECT_GT (r->getHeightForWidth (100.0f), 2.0f * wide - 10.0f);

    EXPECT_GT (parsed ("# Title")->getHeightForWidth (300.0f), parsed ("Title")->getHeightForWidth (300.0f));
    EXPECT_GT (parsed ("a\n\nb")->getHeightForWidth (300.0f), parsed ("a")->getHeightForWidth (300.0f));
}

TEST (MarkdownNodeComment, DrawsInItsColourAndStopsAtTheAreasEnd)
{
    const auto r = parsed ("first\n\nsecond\n\nthird", juce::Colours::red);
    const auto firstHeight = parsed ("first")->getHeightForWidth (200.0f);
    r->getHeightForWidth (200.0f);

    juce::Image image (juce::Image::ARGB, 200, 150, true);
    {
        juce::Graphics g (image);
        r->draw (g, {}, { 0.0f, 0.0f, 200.0f, firstHeight });
    }

    bool red = false, belowFirst = false;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            if (p.getAlpha() == 0)
                continue;

            red = red || (p.getRed() > 150 && p.getGreen() < 50);
            belowFirst = belowFirst || (float) y >= firstHeight + 2.0f;
        }

    EXPECT_TRUE (red);
    EXPECT_FALSE (belowFirst) << "only the element that fits is drawn";
}

} // namespace kobu::test
