// Tools put text into the code editor nearest to them: one they sit in, else one among their
// direct children.

#include "markdown/ui/codeeditor/InsertTextInCodeEditor.h"

#include "markdown/ui/codeeditor/FullEditor.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (InsertTextInCodeEditorTest, TextGoesIntoTheEditorAboveOrElseADirectChild)
{
    vesk::FullEditor outer, inner;
    juce::Component panel, tool, unrelated, nested;

    outer.addChildComponent (panel);
    panel.addChildComponent (tool);

    EXPECT_TRUE (insertTextInCodeEditor (&tool, "a"));
    EXPECT_EQ (outer.codeDocument.getAllContent(), "a");

    // A panel outside any editor, with an editor as its child.
    unrelated.addChildComponent (inner);
    EXPECT_TRUE (insertTextInCodeEditor (&unrelated, "b"));
    EXPECT_EQ (inner.codeDocument.getAllContent(), "b");

    // Only direct children count, and nothing without an editor.
    juce::Component holder;
    holder.addChildComponent (nested);
    EXPECT_FALSE (insertTextInCodeEditor (&holder, "c"));
    EXPECT_FALSE (insertTextInCodeEditor (nullptr, "c"));

    unrelated.removeChildComponent (&inner);
    nested.addChildComponent (inner);
    EXPECT_FALSE (insertTextInCodeEditor (&holder, "c"));
    EXPECT_EQ (inner.codeDocument.getAllContent(), "b");
    EXPECT_EQ (outer.codeDocument.getAllContent(), "a");
}

} // namespace kobu::test
