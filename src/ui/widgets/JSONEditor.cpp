/*
 * Shows a value as editable JSON text and hands the parsed result back on request. Edits reach the
 * editor as document events and only raise a hint. F5 and the Apply button both go to
 * executeCallback(), which parses the text, passes the value to applyCallback and can then close
 * the surrounding popup. Without an applyCallback neither of them does anything.
 */
#include "ui/widgets/JSONEditor.h"

#include "identifiers/StaticTypefaces.h"
#include "ui/tiles/FloatingTilePopup.h"
#include "update/PresetHandler.h"

namespace kobu
{

JSONEditor::JSONEditor (const juce::var& value)
    : parseFunction ([] (const juce::String& text, juce::var& result) { return juce::JSON::parse (text, result); }),
      creationTime (juce::Time::getMillisecondCounter())
{
    tokeniser = std::make_unique<JavascriptTokeniser>();

    // The text is filled in before the listener is added, so this doesn't count as an edit.
    // Clearing the undo history keeps undo from going back to the empty document. Numbers are
    // written with at most eight decimal places.
    codeDocument.replaceAllContent (juce::JSON::toString (value, false, 8));
    codeDocument.setSavePoint();
    codeDocument.clearUndoHistory();
    codeDocument.addListener (this);

    codeEditor = std::make_unique<juce::CodeEditorComponent> (codeDocument, tokeniser.get());
    addAndMakeVisible (*codeEditor);
    codeEditor->setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (0xff262626));
    codeEditor->setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (0xffcccccc));
    codeEditor->setColour (juce::CodeEditorComponent::lineNumberTextId, juce::Colour (0xffcccccc));
    codeEditor->setColour (juce::CodeEditorComponent::lineNumberBackgroundId, juce::Colour (0xff363636));
    codeEditor->setColour (juce::CodeEditorComponent::highlightColourId, juce::Colour (0xff666666));
    codeEditor->setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffdddddd));
    codeEditor->setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x3dffffff));

    // The scroll bars are the code editor's own children and read the thumb colour from
    // themselves (or the look-and-feel), never from the code editor.
    for (auto* c : codeEditor->getChildren())
        if (auto* bar = dynamic_cast<juce::ScrollBar*> (c))
            bar->setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x3dffffff));

    codeEditor->setFont (juce::Font (StaticTypefaces::findByFamilyName ("Menlo", false)).withHeight (17.0f));

    hintLabel = std::make_unique<juce::Label>();
    addAndMakeVisible (*hintLabel);
    hintLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0xff363636));
    hintLabel->setFont (StaticTypefaces::getDefaultFont (14.0f));
    hintLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    hintLabel->setEditable (false);

    applyButton = std::make_unique<juce::TextButton> ("Apply");
    addAndMakeVisible (*applyButton);
    applyButton->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    applyButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xa2616161));
    applyButton->addListener (this);

    // The limits apply to dragging the corner.
    constrainer.setMinimumSize (200, 300);
    resizer = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);
    addAndMakeVisible (*resizer);

    // Comes last because it triggers resized(), which uses all the child components made above.
    setSize (defaultWidth, defaultHeight);
}

JSONEditor::~JSONEditor()
{
    codeDocument.removeListener (this);
    applyButton->removeListener (this);

    // The code editor refers to the tokeniser and the document, so it is destroyed before the
    // tokeniser.
    codeEditor.reset();
    hintLabel.reset();
    applyButton.reset();
    tokeniser.reset();
    resizer.reset();
}

// Parses with parseFunction, or as plain JSON if that has been set to null.
void JSONEditor::executeCallback()
{
    juce::var value;
    const auto result = parseFunction != nullptr ? parseFunction (getText(), value)
                                                 : juce::JSON::parse (getText(), value);

    // On a parse error the callback isn't called and the popup stays open, so the text can be
    // corrected and applied again.
    if (result.failed())
    {
        PresetHandler::showMessageWindow ("JSON Parser Error", result.getErrorMessage(), PresetHandler::Error);
        return;
    }

    if (applyCallback != nullptr)
        applyCallback (value);

    if (closeAfterApply)
    {
        // The editor may be deleted during the 200 ms, so the timer holds a SafePointer and looks
        // for the popup only when it fires. An editor outside a FloatingTilePopup simply stays.
        juce::Component::SafePointer<JSONEditor> safeThis (this);

        juce::Timer::callAfterDelay (200, [safeThis]
        {
            if (auto* editor = safeThis.getComponent())
                if (auto* popup = editor->findParentComponentOfClass<FloatingTilePopup>())
                    popup->closeByUser();
        });
    }
}

bool JSONEditor::keyPressed (const juce::KeyPress& key)
{
    // F5 is consumed only when there is a callback; otherwise it goes on to the parent like any
    // other key.
    if (key == juce::KeyPress (juce::KeyPress::F5Key) && applyCallback != nullptr)
    {
        executeCallback();
        return true;
    }

    return false;
}

void JSONEditor::buttonClicked (juce::Button*)
{
    if (applyCallback != nullptr)
        executeCallback();
}

void JSONEditor::resized()
{
    // At 400 x 300 the bottom row is 24 high, with the button in its right 50 pixels and the hint
    // in the other 350, and the code editor gets 400 x 276. The resizer covers the corner from
    // (388, 288), over the button, and stays reachable because it was added last.
    auto area = getLocalBounds();
    auto row = area.removeFromBottom (juce::jmin (area.getHeight(), 24));

    applyButton->setBounds (row.removeFromRight (juce::jmin (row.getWidth(), 50)));
    hintLabel->setBounds (row);
    codeEditor->setBounds (area);
    resizer->setBounds (getWidth() - 12, getHeight() - 12, 12, 12);
}

void JSONEditor::showChangeHint()
{
    // Changes in the first second after construction raise no hint: one at 400 ms is ignored, one
    // at 1500 ms turns the label red and sets its text.
    if (juce::Time::getMillisecondCounter() - creationTime < 1000)
        return;

    hintLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0x22ff0000));
    hintLabel->setText ("Press F5 or Apply to apply the changes", juce::dontSendNotification);
}

void JSONEditor::codeDocumentTextInserted (const juce::String&, int)
{
    showChangeHint();
}

void JSONEditor::codeDocumentTextDeleted (int, int)
{
    showChangeHint();
}

} // namespace kobu
