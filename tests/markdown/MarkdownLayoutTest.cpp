// The markdown layout: where the runs of a styled paragraph land on a line.

#include "markdown/MarkdownLayout.h"
#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/MarkdownParser.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace markdownLayoutTests
{
    /** The styled text of a one-paragraph page, as the parser makes it. */
    juce::AttributedString paragraphOf (const juce::String& markdown)
    {
        MarkdownParser parser (markdown);
        parser.parse();

        if (auto* block = dynamic_cast<MarkdownParser::TextBlock*> (parser.getElement (0)))
            return block->content;

        return {};
    }
} // namespace markdownLayoutTests

// Source text, the character whose glyph is measured, and its distance from the end of the
// glyph before it.
struct RunJoinCase
{
    const char* markdown;
    const char* character;
    float expectedGap;
};

void PrintTo (const RunJoinCase& c, std::ostream* os)
{
    *os << '"' << c.markdown << '"';
}

class MarkdownLayoutRunJoin : public ::testing::TestWithParam<RunJoinCase> {};

TEST_P (MarkdownLayoutRunJoin, PunctuationAfterAStyledRunStartsAtItsLastGlyph)
{
    const auto& c = GetParam();
    const auto text = markdownLayoutTests::paragraphOf (c.markdown);
    const auto index = text.getText().indexOf (c.character);
    ASSERT_GT (index, 0) << c.markdown;

    // Wide enough for one line, every glyph in text order.
    MarkdownLayout layout (text, 2000.0f, {}, true);
    ASSERT_EQ (layout.normalText.getNumGlyphs(), text.getText().length());

    const auto& before = layout.normalText.getGlyph (index - 1);
    const auto& glyph = layout.normalText.getGlyph (index);

    EXPECT_EQ (glyph.getBaselineY(), before.getBaselineY()) << c.markdown;
    EXPECT_NEAR (glyph.getLeft() - before.getRight(), c.expectedGap, 0.01f)
        << c.markdown << ": '" << c.character << "' at " << glyph.getLeft() << ", the glyph before ends at " << before.getRight();
}

INSTANTIATE_TEST_SUITE_P (Cases, MarkdownLayoutRunJoin, ::testing::Values (
    RunJoinCase { "A **bold**, then", ",", 0.0f },
    RunJoinCase { "An *italic*. Then", ".", 0.0f },
    RunJoinCase { "Is it **bold**? Yes", "?", 0.0f },
    RunJoinCase { "(**bold**) then", ")", 0.0f },
    // A space between them in the source, a letter, or a run with a box keep the distance.
    RunJoinCase { "**bold** , then", " ", 2.0f },
    RunJoinCase { "A **bold**er word", "e", 2.0f },
    RunJoinCase { "A `code`, then", ",", 2.0f },
    RunJoinCase { "A [link](/docs/page), then", ",", 2.0f }));

} // namespace kobu::test
