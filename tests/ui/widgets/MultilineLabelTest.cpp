/*
 * Checks a MultilineLabel from three sides: the type that style sheets see, what it paints in
 * password mode, and the text editor it opens. The painting is captured by RecordingGraphics, so
 * that glyph fills can be counted and colours looked up. For the editor, the label's options are
 * set before showEditor(), and the editor is then read back.
 */
#include "ui/widgets/MultilineLabel.h"

#include "support/RecordingGraphics.h"
#include "ui/css/ComponentSelectors.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (MultilineLabel, StyleSheetsAddressItAsALabel)
{
    MultilineLabel label ("Text");
    EXPECT_EQ (label.getProperties()[simple_css::ComponentPropertyIds::customType].toString(), "label");
    // The constructor argument is no initial text: a label made with "Text" starts out empty.
    EXPECT_TRUE (label.getText().isEmpty());
}

TEST (MultilineLabel, PasswordModeDrawsOneAsteriskPerCharacterAndTheOutline)
{
    struct Case { juce::String text; int expected; };

    // "café" takes five bytes of UTF-8 and four characters.
    for (const auto& c : { Case { juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")), 4 }, Case { {}, 0 } })
    {
        MultilineLabel label ("Password");
        label.setUsePasswordCharacter (true);
        label.setText (c.text, juce::dontSendNotification);
        label.setColour (juce::Label::backgroundColourId, juce::Colour (0xff101010));
        label.setColour (juce::Label::outlineColourId, juce::Colour (0xffff0000));
        label.setSize (120, 24);

        RecordingGraphics g (120, 24);
        label.paint (g.get());

        int glyphs = 0;

        // One fill of kind glyph stands for one drawn asterisk, so four characters give 4 and an
        // empty text gives 0.
        for (const auto& f : g.getFills())
            glyphs += f.kind == RecordedFill::Kind::glyph ? 1 : 0;

        EXPECT_EQ (glyphs, c.expected) << c.text;
        EXPECT_TRUE (g.usedColour (juce::Colour (0xffff0000)));
        // The first recorded fill is the background; painted later, it would cover the asterisks.
        EXPECT_EQ (g.getFills().front().getFirstColour(), juce::Colour (0xff101010));
    }
}

TEST (MultilineLabel, TheEditorTakesTheLabelsLinesJustificationAndPassword)
{
    MultilineLabel label ("Text");
    label.setSize (100, 60);
    label.setMultiline (true);
    label.setUsePasswordCharacter (true);
    label.setEditorJustification (juce::Justification::topLeft);
    label.setEditable (true);
    label.showEditor();

    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isMultiLine());
    EXPECT_TRUE (editor->getReturnKeyStartsNewLine());
    EXPECT_EQ (editor->getJustificationType(), juce::Justification (juce::Justification::topLeft));
    EXPECT_EQ (editor->getPasswordCharacter(), (juce::juce_wchar) '*');
}

} // namespace kobu::test
