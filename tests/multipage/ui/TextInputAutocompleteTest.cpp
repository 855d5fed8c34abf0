// Suggestions of text inputs: the "Items" of the description, or "{DYNAMIC}" ones from the
// nearest enclosing provider; accepting one stores it as the input's value.

#include "multipage/factory/ui/TextInput.h"
#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageBase.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace kobu::multipage::test
{

namespace textInputAutocompleteTests
{
    /** A host of the dialog that supplies suggestions for an input by its "ID". */
    struct Provider : public juce::Component,
                      public TextEditorWithAutocompleteComponent::Parent
    {
        // Records who was asked before answering, so a test can check both that the provider was
        // consulted and with which key. The two answers differ in their first letter: for "name"
        // they are "x-name" and "y-name", which lets a typed "x" show that the list is filtered.
        juce::StringArray getItemsForKey (const juce::Identifier& key) override
        {
            asked.add (key.toString());
            return { "x-" + key.toString(), "y-" + key.toString() };
        }

        juce::StringArray asked;
    };

    struct InputFixture
    {
        // The argument is pasted into the description as raw JSON, so it must be a complete JSON
        // value: an array such as ["Apple"] or a string with its own quotes.
        explicit InputFixture (const juce::String& items)
            : description (juce::JSON::parse (R"({"Children": [{"Type": "List", "Children": [
                  {"Type": "TextInput", "ID": "name", "Text": "Name", "Items": )" + items + "}]}]}")),
              state (new State (description)),
              dialog (std::make_unique<Dialog> (description, *state))
        {
            provider.setSize (900, 700);
            // The dialog becomes a child of the provider, which is what makes the provider an
            // enclosing one for the inputs inside it.
            provider.addAndMakeVisible (*dialog);
            dialog->refreshCurrentPage();
        }

        ~InputFixture()
        {
            // The dialog was built on *state, so it goes first and the state is shut down after
            // it.
            dialog.reset();
            state->shutDown();
        }

        factory::TextInput& input()     { return dynamic_cast<factory::TextInput&> (*dialog->findPageBaseForID ("name")); }

        Provider provider;
        juce::var description;
        State::Ptr state;
        std::unique_ptr<Dialog> dialog;
    };
}

TEST (MultipageTextInputAutocomplete, TheItemsAreOfferedAndAcceptingStoresTheValue)
{
    textInputAutocompleteTests::InputFixture f (R"(["Apple", "Apricot", "Banana"])");
    auto& input = f.input();
    EXPECT_FALSE (input.useDynamicItems);

    // The text is set without a notification, and the popup is then refreshed by hand, so the test
    // does not depend on a typing callback.
    input.getEditor().setText ("ap", false);
    input.refreshPopup ("ap");
    auto* popup = input.getPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getShownItems(), juce::StringArray ({ "Apple", "Apricot" }));

    // Row 1 counts within the shown items, not within all three: the second match for "ap" is
    // "Apricot".
    popup->selectRow (1);
    popup->dismiss();
    // The accepted value is checked only once the pending messages have run.
    kobu::test::dispatchPendingMessages();

    EXPECT_EQ (input.getEditor().getText(), "Apricot");
    EXPECT_EQ (f.state->getGlobalProperty ("name").toString(), "Apricot");
    EXPECT_TRUE (f.provider.asked.isEmpty()) << "fixed items need no provider";
}

TEST (MultipageTextInputAutocomplete, DynamicItemsComeFromTheEnclosingProvider)
{
    textInputAutocompleteTests::InputFixture f (R"("{DYNAMIC}")");
    auto& input = f.input();
    EXPECT_TRUE (input.useDynamicItems);

    input.getEditor().setText ("x", false);
    input.refreshPopup ("x");
    EXPECT_EQ (f.provider.asked, juce::StringArray ({ "name" })) << "asked by the input's ID";
    ASSERT_NE (input.getPopup(), nullptr);
    EXPECT_EQ (input.getPopup()->getShownItems(), juce::StringArray ({ "x-name" }));

    // Without a provider there is nothing to offer.
    input.closePopup();
    // The dialog stays alive and is only taken out of its parent, so the same input now finds no
    // provider above it.
    f.provider.removeChildComponent (f.dialog.get());
    input.refreshPopup ("x");
    EXPECT_EQ (input.getPopup(), nullptr);
}

} // namespace kobu::multipage::test
