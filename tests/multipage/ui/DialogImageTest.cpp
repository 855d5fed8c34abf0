// How dialogs look: pages painted into images and compared with reference images.

#include "multipage/ui/Dialog.h"
#include "multipage/ui/DialogPageBase.h"
#include "support/ComponentImage.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

namespace kobu::multipage::test
{

namespace
{
    struct PaintedDialog
    {
        explicit PaintedDialog (const juce::String& json)
            : description (juce::JSON::parse (json)),
              state (new State (description)),
              dialog (description, *state)
        {
            dialog.loadStyleFromLayoutData();
            dialog.refreshCurrentPage();
        }

        ~PaintedDialog()                { state->shutDown(); }

        juce::var description;
        State::Ptr state;
        Dialog dialog;
    };
}

TEST (MultipageDialogImage, EmptyDescription)
{
    PaintedDialog p ("{}");
    EXPECT_MATCHES_REFERENCE_IMAGES (p.dialog, "dialog-empty");
}

TEST (MultipageDialogImage, PageWithInputsAndAFailedCheck)
{
    PaintedDialog p (R"({"Properties": {"Header": "Install", "Subtitle": "Choose where the samples go"},
                         "GlobalState": {"user": "Ann"},
                         "Children": [{"Type": "List", "Children": [
                             {"Type": "MarkdownText", "Text": "### Welcome, $user\nPlease fill in the fields below."},
                             {"Type": "TextInput", "ID": "name", "Text": "Name", "Required": true},
                             {"Type": "TextInput", "ID": "folder", "Text": "Folder", "EmptyText": "/path/to/samples"}]},
                           {"Type": "List"}]})");
    p.dialog.navigate (true);
    EXPECT_MATCHES_REFERENCE_IMAGES (p.dialog, "dialog-failed-check");
}

TEST (MultipageDialogImage, WithoutStyleSheetsTheDialogIsRed)
{
    const auto description = juce::JSON::parse ("{}");
    State::Ptr state (new State (description));
    Dialog dialog (description, *state);
    dialog.refreshCurrentPage();

    const auto image = kobu::test::paintIntoImage (dialog);
    EXPECT_EQ (image.getPixelAt (400, 300).getARGB(), 0xffff0000u);
    state->shutDown();
}

} // namespace kobu::multipage::test
