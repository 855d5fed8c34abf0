#pragma once

#include "update/LambdaBroadcaster.h"
#include "ui/css/FlexboxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu::multipage::factory
{

/** The inner component of a file selector: a path editor and a "Browse" button that opens
    the system's file chooser (asynchronously). Every newly chosen file goes out through
    fileBroadcaster. When a choice is made or a typed path taken, the dialog gets the keyboard
    focus back.
*/
class BetterFileSelector : public simple_css::FlexboxComponent,
                           private juce::TextEditor::Listener
{
public:
    BetterFileSelector (const juce::String& name, bool isDirectory, bool isSave, const juce::String& wildcard);
    ~BetterFileSelector() override;

    /** Shows the file and, unless told not to, sends it. */
    void setCurrentFile (const juce::File& f, juce::NotificationType notification);

    /** Opens the chooser of the mode (folder, file to save, file to open). */
    void browse();

    /** Takes an absolute path typed into the editor (an empty text clears the file). */
    void applyTypedPath();

    LambdaBroadcaster<juce::File> fileBroadcaster;
    juce::File currentFile;
    juce::TextEditor pathEditor;
    juce::TextButton browseButton { "Browse" };

private:
    /** The folder chooser; a reopened one (after the user did not want a folder that is not
        empty) ends the whole choice when it is cancelled.
    */
    void chooseFolder (bool reopened);

    /** Hands the keyboard back to the dialog that holds this selector. Back from a chooser or
        message box of its own, the selector's window first takes the desktop's keyboard back
        from that window when it has not got it.
    */
    void giveFocusToDialog (bool backFromOwnWindow);

    /** Moves the focus into the dialog before a window of its own (a chooser, a message box)
        takes the keyboard, as a click on the browse button would. When that window closes, the
        framework gives the dialog's window back its focus and with it the component that had it
        before: the dialog then, not an input outside it (which the hand-over afterwards would
        take for the user's own later choice, and leave it the focus).
    */
    void holdFocusInDialog();

    bool directory, save;
    juce::String wildcard;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (BetterFileSelector)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetterFileSelector)
};

} // namespace kobu::multipage::factory
