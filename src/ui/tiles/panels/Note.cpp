/*
 * Shows a text editor that itself holds the note's only copy of the text. fromDynamicObject()
 * fills it from the layout and toDynamicObject() reads it back; both let the base class handle its
 * own keys first.
 */
#include "ui/tiles/panels/Note.h"

#include "identifiers/StaticTypefaces.h"

namespace kobu
{

Note::Note (FloatingTile* parentTile)
    : FloatingTileContent (parentTile)
{
    editor = std::make_unique<juce::TextEditor> (juce::String());
    addAndMakeVisible (*editor);

    // TextEditor gives its font and text colour only to text inserted afterwards, so both are set
    // while the editor is still empty.
    editor->setFont (StaticTypefaces::getDefaultFont (14.0f));
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::textColourId, juce::Colour (0xccffffff));
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x80ffffff));
    editor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff90ffb1));
    editor->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);

    editor->addListener (this);
    editor->setReturnKeyStartsNewLine (true);
    editor->setMultiLine (true, true);
    editor->setLookAndFeel (&popupLookAndFeel);
}

Note::~Note()
{
    // The editor lets go of this listener and of popupLookAndFeel while both still exist.
    editor->removeListener (this);
    editor->setLookAndFeel (nullptr);
    editor.reset();
}

juce::Identifier Note::getDefaultablePropertyId (int index) const
{
    // Text is 7, the first index after the base's own 0 to 6; index 8 gets an empty Identifier.
    if (index == Text)
        return "Text";

    return index < FloatingTileContent::numPropertyIds ? FloatingTileContent::getDefaultablePropertyId (index)
                                                        : juce::Identifier();
}

juce::var Note::getDefaultProperty (int index) const
{
    if (index == Text)
        return juce::String();

    return index < FloatingTileContent::numPropertyIds ? FloatingTileContent::getDefaultProperty (index) : juce::var();
}

juce::var Note::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();
    storePropertyInObject (object, Text, editor->getText(), juce::String());
    return object;
}

void Note::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);
    editor->setText (getPropertyWithDefault (object, Text).toString(), juce::sendNotification);
}

void Note::resized()
{
    // A panel 10 pixels high would give -6, so the height stops at 0.
    editor->setBounds (0, 16, getWidth(), juce::jmax (0, getHeight() - 16));
}

} // namespace kobu
