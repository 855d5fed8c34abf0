// The component of a fenced code block: the code in a read-only editor, a long block
// collapsed under its "Expand this code" button until a click opens it once and for good (no
// click collapses it again), and the search marks.

#include "markdown/ui/MarkdownCodeComponentBase.h"
#include "markdown/ui/MarkdownElements.h"
#include "markdown/ui/SimpleMarkdownDisplay.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::test
{

namespace codeComponentTests
{
    /** A C++ block of that many numbered lines. */
    juce::String cppBlockOfLines (int n)
    {
        juce::String s ("```cpp\n");

        for (int i = 0; i < n; ++i)
            s << "int value" << i << " = " << i << "; // line " << i << "\n";

        return s + "```\n";
    }

    MarkdownParser::CodeBlock* firstCodeBlock (const MarkdownParser& p)
    {
        for (auto* e : p.getElements())
            if (auto* c = dynamic_cast<MarkdownParser::CodeBlock*> (e))
                return c;

        return nullptr;
    }

    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, 1, false);
    }
} // namespace codeComponentTests

TEST (MarkdownCodeComponent, ALongBlockOpensWithAClickOnItsButton)
{
    using namespace codeComponentTests;

    SimpleMarkdownDisplay display;
    display.bgColour = juce::Colour (0xff333333);
    display.resizeToFit = true;
    display.setSize (500, 100);
    display.setVisible (true);      // as in a window: the mouse meets only what is shown
    display.setText ("Some code:\n\n" + cppBlockOfLines (24) + "\nText after the code.\n");

    auto* block = firstCodeBlock (display.renderer);
    ASSERT_NE (block, nullptr);
    auto* code = block->getCodeComponent();
    ASSERT_NE (code, nullptr);
    ASSERT_EQ (code->getParentComponent() != nullptr, true) << "placed in the display";

    const auto line = code->getEditor()->getLineHeight();
    EXPECT_TRUE (code->isCollapsed());
    EXPECT_EQ (code->getHeight(), 2 * line);
    EXPECT_TRUE (code->getOverlay().isVisible());
    EXPECT_TRUE (code->getExpandButton()->isVisible());
    EXPECT_EQ (code->getExpandButton()->getButtonText(), "Expand this code");
    const auto collapsedHeight = display.getHeight();

    EXPECT_MATCHES_REFERENCE_IMAGES (display, "markdown-code-collapsed");

    // The mouse presses and releases where the button is drawn: the display's hit test finds it.
    auto* button = code->getExpandButton();
    const auto centre = display.getLocalPoint (button, button->getLocalBounds().getCentre());
    auto* hit = display.getComponentAt (centre);
    ASSERT_EQ (hit, button) << "the button is what the mouse meets, not the overlay";

    const auto local = button->getLocalBounds().getCentre().toFloat();
    hit->mouseDown (mouseAt (*hit, local));
    hit->mouseUp (mouseAt (*hit, local));

    EXPECT_FALSE (code->isCollapsed());
    EXPECT_EQ (code->getHeight(), 26 * line) << "the 24 lines and two more";
    EXPECT_FALSE (code->getOverlay().isVisible());
    EXPECT_FALSE (code->getExpandButton()->isVisible());
    EXPECT_EQ (display.getHeight(), collapsedHeight + 24 * line) << "the page was laid out again";
    EXPECT_EQ (code->getEditor()->getFirstLineOnScreen(), 0);

    EXPECT_MATCHES_REFERENCE_IMAGES (display, "markdown-code-expanded");

    // A block opens once and for good: another click where the button was, on the code, and a
    // layout of the page leave it open, without its button.
    auto* under = display.getComponentAt (centre);
    ASSERT_NE (under, nullptr);
    const auto there = under->getLocalPoint (&display, centre).toFloat();
    under->mouseDown (mouseAt (*under, there));
    under->mouseUp (mouseAt (*under, there));
    display.setSize (500, display.getHeight());
    display.renderer.getHeightForWidth (500.0f, true);

    EXPECT_FALSE (code->isCollapsed());
    EXPECT_EQ (code->getHeight(), 26 * line);
    EXPECT_FALSE (code->getExpandButton()->isVisible());
    EXPECT_EQ (display.getHeight(), collapsedHeight + 24 * line);
}

TEST (MarkdownCodeComponent, ASearchMarksWholeOccurrencesBelowTheirCharacters)
{
    using namespace codeComponentTests;

    MarkdownParser parser (cppBlockOfLines (4));
    parser.parse();
    auto* block = firstCodeBlock (parser);
    ASSERT_NE (block, nullptr);

    block->searchInContent ("e");
    EXPECT_TRUE (block->searchResults.isEmpty()) << "a single character marks nothing";

    block->searchInContent ("line 2");
    ASSERT_EQ (block->searchResults.getNumRectangles(), 1);

    block->getHeightForWidth (600.0f);
    auto* editor = block->getCodeComponent()->getEditor();
    const auto start = block->code.indexOf ("line 2");
    const auto first = editor->getCharacterBounds ({ block->getCodeComponent()->getDocument(), start });
    const auto mark = block->searchResults.getRectangle (0);
    EXPECT_FLOAT_EQ (mark.getY(), (float) first.getY() + 10.0f);
    EXPECT_FLOAT_EQ (mark.getX(), (float) first.getX());
    EXPECT_NEAR (mark.getWidth(), 6.0f * editor->getCharWidth(), 2.0f);

    // The HTML keeps the code as text.
    MarkdownParser markup ("```xml\n<a>&</a>\n```\n");
    markup.parse();
    EXPECT_EQ (firstCodeBlock (markup)->generateHtml(), "<pre><code class=\"language-xml line-numbers\">&lt;a&gt;&amp;&lt;/a&gt;</code></pre>\n");
}

} // namespace kobu::test
