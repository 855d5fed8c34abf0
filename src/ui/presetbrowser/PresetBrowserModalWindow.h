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

    A preset added over an existing one is saved into "tempFileBeforeMove.preset" first; the
    replacement that follows keeps the old preset's notes and tags, and never removes the old
    file before the new one is in its place. When a replacement fails, the old preset stays
    and so does the temporary file, with the new content.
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
        juce::File file, tempFile;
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
    void confirmReplacement (const juce::File& tempFile, const juce::File& target);

    /** Shows the top action (or hides the window). */
    void refreshModalWindow();

    PendingAction getCurrentAction() const                          { return actions.isEmpty() ? PendingAction() : actions.getLast(); }
    int getNumPendingActions() const noexcept                       { return actions.size(); }

    juce::String getTitleText() const;
    juce::String getMessageText() const;

    BetterLabel& getInputLabel() noexcept                           { return *inputLabel; }
    juce::TextButton& getOkButton() noexcept                        { return *okButton; }
    juce::TextButton& getCancelButton() noexcept                    { return *cancelButton; }

    static constexpr const char* tempFileName = "tempFileBeforeMove.preset";

private:
    void perform (const PendingAction& a, const juce::String& text);

    std::unique_ptr<juce::LookAndFeel> buttonLookAndFeel;
    std::unique_ptr<juce::TextButton> okButton, cancelButton;
    std::unique_ptr<BetterLabel> inputLabel;
    juce::Array<PendingAction> actions;

    JUCE_DECLARE_NON_COPYABLE (ModalWindow)
};

} // namespace kobu
