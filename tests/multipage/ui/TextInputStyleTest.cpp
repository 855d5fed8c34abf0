// The text input of a dialog page takes the framework's editing style when it is made (its
// text and background colours and its outline), and the dialog's settings over it: a focus
// leaves the text unselected, and the focused and editing outlines and the highlight are the
// dialog's headline colour.

#include "identifiers/StaticTypefaces.h"
#include "multipage/factory/ui/TextInput.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageBase.h"
#include "support/ComponentImage.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kobu::multipage::test
{

TEST (MultipageTextInputStyle, TheFrameworksStyleUnderTheDialogsFocusAndHighlight)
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

    // A multi-line input types Tab and writes in a fixed-width face until the style sheet
    // styles it on its first paint.
    auto* notes = dynamic_cast<factory::TextInput*> (dialog->findPageBaseForID ("notes"));
    ASSERT_NE (notes, nullptr);
    EXPECT_TRUE (notes->getEditor().isTabKeyUsedAsCharacter());
    EXPECT_EQ (notes->getEditor().getFont().getTypefacePtr(), kobu::StaticTypefaces::findByFamilyName ("Menlo", false));
    EXPECT_EQ (notes->getEditor().getFont().getHeight(), 14.0f);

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

        // The dialog's colours are set after the style: they stay the dialog's.
        const auto highlight = dialog->getStyleData().headlineColour;

        for (const int colourId : { (int) juce::TextEditor::focusedOutlineColourId, (int) juce::Label::outlineWhenEditingColourId,
                                     (int) juce::TextEditor::highlightColourId })
            EXPECT_EQ (editor.findColour (colourId), highlight) << juce::String::toHexString (colourId);

        ASSERT_TRUE (editor.getText().isNotEmpty());
        editor.setHighlightedRegion ({});
        editor.focusGained (juce::Component::focusChangedByMouseClick);
        EXPECT_TRUE (editor.getHighlightedText().isEmpty()) << "a focus selects nothing";

        EXPECT_TRUE (std::any_of (dialog->stateWatcher.watchedComponents.begin(), dialog->stateWatcher.watchedComponents.end(),
                                  [&] (const auto& w) { return w.component.get() == &editor; }))
            << "the style sheet's states reach the editor";
    }

    dialog.reset();
    state->shutDown();
}

} // namespace kobu::multipage::test
