#pragma once

#include "multipage/ui/Dialog.h"
#include "scripting/components/ScriptMultipageDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu::ScriptingApi
{

//==============================================================================
/**
    The widget of a script multi-page dialog: while the dialog is hidden it holds nothing;
    when it is shown it darkens the component's area and hosts the dialog, centred at the
    size that "DialogWidth" and "DialogHeight" give.

    It listens to the component's messages (show builds the dialog anew, close deletes it,
    refresh rebuilds the current page) and carries out the calls that the script posts to an
    open dialog (a changed element property builds again only what it needs: the element,
    its container or its page). The dialog is built from the pages the script collected, or from the data
    file given to loadFromDataFile(); a data file that can't be read shows its error in the
    backdrop instead of a dialog.

    With "ConfirmClose" off, a click on the darkened area closes the dialog.

    Message thread only.
*/
class Content::ScriptMultipageDialog::Backdrop : public juce::Component,
                                                  public ScriptMultipageDialog::DialogHost
{
public:
    explicit Backdrop (ScriptMultipageDialog& component);
    ~Backdrop() override;

    /** Acts on one message of the component. */
    void onMessage (BackdropMessage message);

    /** Builds the dialog anew from the component and shows it. */
    void showDialog();

    multipage::Dialog* getDialog() const noexcept           { return dialog.get(); }

    /** The CSS text that the dialog got (empty when it got none). */
    const juce::String& getStyleSheetCode() const noexcept  { return styleSheetCode; }

    /** The message shown instead of a dialog whose data file failed (empty otherwise). */
    const juce::String& getErrorMessage() const noexcept    { return errorMessage; }

    /** The CSS text for a "StyleSheet" choice: a reference "${id}" to a text asset of the
        state, else one of the built-in choices; the style text follows in both cases. Empty
        for a name that is neither.
    */
    static juce::String createStyleSheetCode (const juce::String& styleSheet, const juce::String& style,
                                              const multipage::State* state);

    bool closesOnBackgroundClick() const noexcept           { return closeOnBackgroundClick; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void navigateTo (int pageIndex, bool submit) override;
    void elementPropertyChanged (const juce::var& element, const juce::Identifier& property) override;
    void elementValueChanged (const juce::var& element) override;
    void showModalPage (int index, const juce::var& page, const juce::var& stateValue) override;

private:
    void deleteDialog();

    bool closeOnBackgroundClick = false;
    juce::WeakReference<ScriptMultipageDialog> scriptComponent;
    std::unique_ptr<multipage::Dialog> dialog;
    juce::String styleSheetCode, errorMessage;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Backdrop)
    JUCE_DECLARE_NON_COPYABLE (Backdrop)
};

} // namespace kobu::ScriptingApi
