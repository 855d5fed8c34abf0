#include "scripting/api/ui/JSONEditor.h"

#include "identifiers/StaticTypefaces.h"

namespace kobu
{

JSONEditor::JSONEditor (const juce::var& value)
{
    editor.setMultiLine (true, false);
    editor.setReadOnly (true);
    editor.setScrollbarsShown (true);
    editor.setCaretVisible (false);
    editor.setFont (juce::Font (StaticTypefaces::get (StaticTypefaces::Face::code)).withHeight (14.0f));
    editor.setText (juce::JSON::toString (value, false), false);
    addAndMakeVisible (editor);

    setSize (defaultWidth, defaultHeight);
}

void JSONEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF262626));
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (getTitle(), getLocalBounds().removeFromTop (titleHeight).reduced (6, 0), juce::Justification::centredLeft, true);
}

void JSONEditor::resized()
{
    editor.setBounds (getLocalBounds().withTrimmedTop (titleHeight));
}

} // namespace kobu
