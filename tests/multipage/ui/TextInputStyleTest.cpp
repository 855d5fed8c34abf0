// The text input of a dialog page takes the framework's editing style when it is made: a
// focus selects the whole text, the outline and the editing outline are the framework's, and
// the dialog's own highlight, caret and style sheet still apply over it.

#include "multipage/factory/ui/TextInput.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageBase.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

TEST (MultipageTextInputStyle, AFocusSelectsTheWholeTextAndTheOutlinesAreTheFrameworks)
{
    const auto description = juce::JSON::parse (R"({"Children": [{"Type": "List", "Children": [
        {"Type": "TextInput", "ID": "name", "Text": "Name"},
        {"Type": "TextInput", "ID": "notes", "Text": "Notes", "Multiline": true}]}]})");

    State::Ptr state (new State (description));
    state->setGlobalProperty ("name", "FilterCutoff");
    state->setGlobalProperty ("notes", "two\nlines");

    juce::Component window;
    window.setSize (900, 700);
    auto dialog = std::make_unique<Dialog> (description, *state);
    window.addAndMakeVisible (*dialog);
    dialog->setBounds (window.getLocalBounds());
    ASSERT_TRUE (dialog->loadStyleFromLayoutData().wasOk());   // the built-in sheet
    dialog->refreshCurrentPage();

    // The page as it looks, for a reader to check that the dialog's sheet still draws it.
    const auto folder = kobu::test::getActualImageFolder();
    folder.createDirectory();

    if (auto out = folder.getChildFile ("multipage-text-inputs.png").createOutputStream())
    {
        out->setPosition (0);
        out->truncate();
        juce::PNGImageFormat().writeImageToStream (kobu::test::paintIntoImage (window), *out);
    }

    for (const auto* id : { "name", "notes" })
    {
        SCOPED_TRACE (id);
        auto* input = dynamic_cast<factory::TextInput*> (dialog->findPageBaseForID (id));
        ASSERT_NE (input, nullptr);
        auto& editor = input->getEditor();

        EXPECT_EQ (editor.findColour (juce::TextEditor::outlineColourId), juce::Colour (0xcc000000));
        EXPECT_EQ (editor.findColour (juce::Label::outlineWhenEditingColourId), juce::Colour (0xff90ffb1));

        // The dialog's highlight colour is set after the style: it stays the dialog's.
        const auto highlight = dialog->getStyleData().headlineColour;
        EXPECT_EQ (editor.findColour (juce::CaretComponent::caretColourId), highlight);

        ASSERT_TRUE (editor.getText().isNotEmpty());
        editor.setHighlightedRegion ({});
        editor.focusGained (juce::Component::focusChangedByMouseClick);
        EXPECT_EQ (editor.getHighlightedText(), editor.getText());
    }

    dialog.reset();
    state->shutDown();
}

} // namespace kobu::multipage::test
