/*
 * Draws the label and prepares its text editor according to the modes set through the header.
 * These are read when painting and when an editor is created, so a changed multi-line or
 * justification setting reaches the next editor, not one that is already open.
 */
#include "ui/widgets/MultilineLabel.h"

#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu
{

MultilineLabel::MultilineLabel (const juce::String& name)
    : juce::Label (name, {})
{
    simple_css::setCustomTypeProperty (this, simple_css::Selector (simple_css::ElementType::Label));
}

MultilineLabel::~MultilineLabel()
{
    masterReference.clear();
}

void MultilineLabel::paint (juce::Graphics& g)
{
    if (! passwordMode)
    {
        juce::Label::paint (g);
        return;
    }

    // juce::Label::paint() would draw the real text, so password mode paints the background, the
    // asterisks and the outline itself.
    g.fillAll (findColour (juce::Label::backgroundColourId));

    if (! isBeingEdited())
    {
        g.setColour (findColour (juce::Label::textColourId));
        g.setFont (getFont());

        // Counts characters, not UTF-8 bytes: "añb" takes four bytes but shows three asterisks.
        const auto numCharacters = (int) getText().getCharPointer().length();
        const auto area = getBorderSize().subtractedFrom (getLocalBounds());
        g.drawFittedText (juce::String::repeatedString ("*", numCharacters), area, getJustificationType(), 1);
    }

    g.setColour (findColour (juce::Label::outlineColourId));
    g.drawRect (getLocalBounds(), 2);
}

juce::TextEditor* MultilineLabel::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();

    editor->setMultiLine (multiLine, true);

    if (editor->getJustificationType() != editorJustification)
    {
        editor->setJustification (editorJustification);
        editor->resized();
        editor->repaint();
    }

    if (auto* root = simple_css::CSSRootComponent::find (this))
        root->stateWatcher.registerComponent (editor);

    // The look-and-feel set on the label or its nearest parent that has one (else the
    // desktop's default, which getLookAndFeel() falls back to).
    editor->setLookAndFeel (&getLookAndFeel());
    editor->setReturnKeyStartsNewLine (multiLine);

    // During editing paint() draws no asterisks, so the editor has to mask the text itself.
    if (passwordMode)
        editor->setPasswordCharacter ('*');

    return editor;
}

} // namespace kobu
