#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/presetbrowser/BetterLabel.h"
#include "ui/presetbrowser/PresetBrowser.h"
#include "ui/presetbrowser/PresetBrowserChildComponentBase.h"

#include <memory>

namespace kobu
{

/** The window that the preset browser lays over itself to ask for names and confirmations.

    It keeps a stack of pending actions (rename, add, delete, replace) and shows the one on
    top: a title, a message, for rename and add an input field, and "OK" and "Cancel". Either
    button takes the action off the stack and shows the next one; the window hides when the
    stack is empty. Return answers "OK" and Escape "Cancel".

    A preset saved or added over an existing one asks first. Until the answer the new state
    waits in the question itself, as the preset tree of the moment the user asked for the
    save: no file is written, so nothing of it is left in the preset folders (or listed there)
    when the question ends without an answer, the window or the instance being closed. "OK"
    writes it in the old preset's place, keeping that preset's notes and tags, through a
    temporary file that replaces the old one only once it is whole; "Cancel" drops it. When
    the write fails the old preset stays as it was. A rename onto an existing preset moves the
    renamed file there the same way, once confirmed.
*/
class PresetBrowser::ModalWindow : public juce::Component,
                                   private PresetBrowserChildComponentBase,
                                   public juce::Button::Listener
{
public:
    enum class Action
    {
        None = 0,
        Rename,
        Add,
        Delete,
        Replace
    };

    struct PendingAction
    {
        Action type = Action::None;
        juce::File file;            // the file to delete, or the preset to be replaced
        juce::File tempFile;        // Replace: the preset file that a rename moves onto file
        juce::ValueTree newPreset;  // Replace: the preset tree that a save writes as file
        int columnIndex = -1;
        int rowIndex = -1;
    };

    explicit ModalWindow (PresetBrowser* browser);
    ~ModalWindow() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void updateLook() override                                      {}
    void buttonClicked (juce::Button* b) override;

    void addActionToStack (Action type, const juce::String& preEnteredText, int columnIndex, int rowIndex);
    void confirmDelete (int columnIndex, const juce::File& file);
    /** Asks before the source file (a preset that is renamed) is moved onto the target. */
    void confirmReplacement (const juce::File& tempFile, const juce::File& target);

    /** Asks before the preset tree is written as the target, in place of the preset there. */
    void confirmReplacement (const juce::ValueTree& newPreset, const juce::File& target);

    /** Shows the top action (or hides the window). */
    void refreshModalWindow();

    PendingAction getCurrentAction() const                          { return actions.isEmpty() ? PendingAction() : actions.getLast(); }
    int getNumPendingActions() const noexcept                       { return actions.size(); }

    juce::String getTitleText() const;
    juce::String getMessageText() const;

    BetterLabel& getInputLabel() noexcept                           { return *inputLabel; }
    juce::TextButton& getOkButton() noexcept                        { return *okButton; }
    juce::TextButton& getCancelButton() noexcept                    { return *cancelButton; }

private:
    void perform (const PendingAction& a, const juce::String& text);

    /** Carries out a confirmed replacement. */
    void replace (const PendingAction& a);

    std::unique_ptr<juce::LookAndFeel> buttonLookAndFeel;
    std::unique_ptr<juce::TextButton> okButton, cancelButton;
    std::unique_ptr<BetterLabel> inputLabel;
    juce::Array<PendingAction> actions;

    JUCE_DECLARE_NON_COPYABLE (ModalWindow)
};

} // namespace kobu
