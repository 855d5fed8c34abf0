#pragma once

#include "multipage/State.h"
#include "scripting/components/ScriptMultipageDialog.h"

namespace kobu
{

/** The dialog state of a script multi-page dialog: a multipage::State that the component
    makes when it first needs one (ScriptMultipageDialog::StateLink::create()), so that the
    script's calls reach the same values, page index and jobs that the dialogs show, and the
    dialog can be written as a monolith whether or not one is shown.

    The state's calls to its dialogs belong on the message thread: a reset from the script
    thread stops the jobs and empties the values there and posts the shutdown.
*/
class MultipageDialogStateLink : public ScriptingApi::Content::ScriptMultipageDialog::StateLink
{
public:
    using ScriptMultipageDialog = ScriptingApi::Content::ScriptMultipageDialog;

    explicit MultipageDialogStateLink (multipage::State::Ptr stateToUse);
    ~MultipageDialogStateLink() override;

    /** The state of the component, made when it has none. */
    static multipage::State::Ptr getOrCreateState (ScriptMultipageDialog& component);

    multipage::State& getState() const noexcept             { return *state; }

    void reset() override;
    void shutDown() override;
    juce::var getValues() const override;
    void setValues (const juce::var& newValues) override;
    void setValue (const juce::Identifier& id, const juce::var& newValue) override;
    void setCurrentPageIndex (int newIndex) override;
    bool isShown() const override;
    juce::Result writeMonolith (juce::OutputStream& out, const juce::var& description) override;
    juce::Result writeMonolith (const juce::File& target, const juce::var& description) override;

private:
    multipage::State::Ptr state;

    JUCE_DECLARE_NON_COPYABLE (MultipageDialogStateLink)
};

} // namespace kobu
