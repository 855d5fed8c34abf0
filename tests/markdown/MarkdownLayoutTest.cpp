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

// Source text and the character whose glyph is measured: the first glyph of a run lies 2
// pixels after the end of the glyph before it, whatever the run begins with and whatever
// kind of run ends before it.
struct RunGapCase
{
    const char* markdown;
    const char* character;
};

void PrintTo (const RunGapCase& c, std::ostream* os)
{
    *os << '"' << c.markdown << '"';
}

class MarkdownLayoutRunGap : public ::testing::TestWithParam<RunGapCase> {};

TEST_P (MarkdownLayoutRunGap, EveryRunStartsTwoPixelsAfterThePreviousOne)
{
    const auto& c = GetParam();
    const auto text = markdownLayoutTests::paragraphOf (c.markdown);
    const auto index = text.getText().indexOf (c.character);
    ASSERT_GT (index, 0) << c.markdown;
    ASSERT_GT (text.getNumAttributes(), 1) << c.markdown << ": the measured character starts a run of its own";

    // Wide enough for one line, every glyph in text order.
    MarkdownLayout layout (text, 2000.0f, {}, true);
    ASSERT_EQ (layout.normalText.getNumGlyphs(), text.getText().length());

    const auto& before = layout.normalText.getGlyph (index - 1);
    const auto& glyph = layout.normalText.getGlyph (index);

    EXPECT_EQ (glyph.getBaselineY(), before.getBaselineY()) << c.markdown;
    EXPECT_NEAR (glyph.getLeft() - before.getRight(), 2.0f, 0.01f)
        << c.markdown << ": '" << c.character << "' at " << glyph.getLeft() << ", the glyph before ends at " << before.getRight();
}

INSTANTIATE_TEST_SUITE_P (Cases, MarkdownLayoutRunGap, ::testing::Values (
    // Punctuation straight after a bold or italic run.
    RunGapCase { "A **bold**, then", "," },
    RunGapCase { "An *italic*. Then", "." },
    RunGapCase { "Is it **bold**? Yes", "?" },
    RunGapCase { "Say **this**; then", ";" },
    RunGapCase { "Note **this**: then", ":" },
    RunGapCase { "Go **now**! Then", "!" },
    RunGapCase { "(**bold**) then", ")" },
    // A plain run after a styled one.
    RunGapCase { "**bold** , then", " " },
    RunGapCase { "A **bold**er word", "e" },
    // After code and links.
    RunGapCase { "A `code`, then", "," },
    RunGapCase { "A [link](/docs/page), then", "," }));

TEST (MarkdownStyleData, JsonForm)
{
    using Style = MarkdownLayout::StyleData;
    const auto loader = [] (const juce::String& name) { return juce::Font (name, 20.0f, juce::Font::plain); };

    // An empty object: the built-in fonts and the bold-font flag; size and colours stay.
    Style style;
    style.fontSize = 22.0f;
    style.textColour = juce::Colour (0xff123456);
    style.fromDynamicObject (juce::var (new juce::DynamicObject()), loader);
    EXPECT_EQ (style.font.getHeight(), 13.0f);
    EXPECT_EQ (style.boldFont.getHeight(), 14.0f);
    EXPECT_TRUE (style.useSpecialBoldFont);
    EXPECT_EQ (style.fontSize, 22.0f);
    EXPECT_EQ (style.textColour, juce::Colour (0xff123456));

    // Numbers round-trip; hexadecimal texts that start with a letter read as 0.
    style.headlineColour = juce::Colour (0xff90ffb1);
    style.codeColour = juce::Colour (0x12abcdef);

    Style numbers;
    numbers.fromDynamicObject (style.toDynamicObject (false), loader);
    EXPECT_EQ (numbers.textColour, style.textColour);
    EXPECT_EQ (numbers.headlineColour, style.headlineColour);
    EXPECT_EQ (numbers.codeColour, style.codeColour);
    EXPECT_EQ (numbers.fontSize, 22.0f);

    const auto texts = style.toDynamicObject (true);
    EXPECT_EQ (texts["headlineColour"].toString(), "ff90ffb1");
    EXPECT_EQ (texts["codeColour"].toString(), "12abcdef");

    Style fromTexts;
    fromTexts.fromDynamicObject (texts, loader);
    EXPECT_EQ (fromTexts.headlineColour.getARGB(), 0u);

    // A named font comes from the loader; without one the style keeps its font.
    juce::var named (new juce::DynamicObject());
    named.getDynamicObject()->setProperty ("Font", "Some Face");
    Style loaded;
    loaded.fromDynamicObject (named, loader);
    EXPECT_EQ (loaded.font.getTypefaceName(), "Some Face");

    Style unloaded;
    const auto before = unloaded.font;
    EXPECT_NO_THROW (unloaded.fromDynamicObject (named, {}));
    EXPECT_EQ (unloaded.font, before);
}

} // namespace kobu::test
