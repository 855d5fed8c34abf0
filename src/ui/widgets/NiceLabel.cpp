/*
 * Turns Return and finished edits into change notifications: textEditorReturnKeyPressed() handles
 * unchanged text itself and leaves changed text to juce::Label.
 */
#include "ui/widgets/NiceLabel.h"

namespace kobu
{

NiceLabel::NiceLabel (const juce::String& name, const juce::String& text)
    : juce::Label (name, text)
{
}

juce::TextEditor* NiceLabel::createEditorComponent()
{
    auto* ed = juce::Label::createEditorComponent();

    if (ed->getLeftIndent() != 4 || ed->getTopIndent() != 7)
        ed->setIndents (4, 7);

    return ed;
}

void NiceLabel::textWasEdited()
{
    if (forwardEdits)
        textWasChanged();
}

void NiceLabel::textEditorReturnKeyPressed (juce::TextEditor& ed)
{
    if (ed.getText() == getText())
    {
        juce::Component::SafePointer<juce::Component> safeThis (this);
        // Passing true discards the editor's contents, which equal the label's text here; the base
        // then reports no edit, so textWasEdited() is called below.
        hideEditor (true);

        if (safeThis == nullptr)
            return;

        textWasEdited();

        if (safeThis != nullptr)
            callChangeListeners();

        return;
    }

    juce::Label::textEditorReturnKeyPressed (ed);
}

} // namespace kobu
