/*
 * Builds the text field of the search bar and keeps it clear of the strip on the left, while the
 * browser's look-and-feel paints everything around it.
 */
#include "ui/presetbrowser/PresetBrowserSearchBar.h"

#include "ui/laf/PresetBrowserLookAndFeelMethods.h"

namespace kobu
{

PresetBrowserSearchBar::PresetBrowserSearchBar (PresetBrowser* b)
    : PresetBrowserChildComponentBase (b)
{
    inputLabel = std::make_unique<BetterLabel> (b);
    addAndMakeVisible (*inputLabel);
    inputLabel->setEditable (true, true, false);
    inputLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    inputLabel->setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    inputLabel->setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    inputLabel->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    inputLabel->setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    inputLabel->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    // Only a tag on the component; nothing in this class reads it back.
    inputLabel->getProperties().set ("class", ".search");
}

void PresetBrowserSearchBar::paint (juce::Graphics& g)
{
    // Without a look-and-feel nothing is drawn behind the label, which still paints itself as a
    // child.
    if (auto* laf = getPresetBrowserLookAndFeel())
        laf->drawPresetBrowserSearchBar (g, *inputLabel, getLocalBounds());
}

void PresetBrowserSearchBar::resized()
{
    // A bar 200 pixels wide gives a label 176 wide; below 24 the width stays at 0 instead of going
    // negative.
    inputLabel->setBounds (24, 0, juce::jmax (0, getWidth() - 24), getHeight());
}

} // namespace kobu
