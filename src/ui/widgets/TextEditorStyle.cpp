#include "ui/widgets/TextEditorStyle.h"

#include "identifiers/StaticTypefaces.h"

namespace kobu
{

void applyTextEditorStyle (juce::TextEditor& editor)
{
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x73));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff90ffb1));
    editor.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xff90ffb1));
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xcc000000));
    editor.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff90ffb1));
    editor.setFont (StaticTypefaces::getDefaultFont (14.0f));
    editor.setSelectAllWhenFocused (true);
}

} // namespace kobu
