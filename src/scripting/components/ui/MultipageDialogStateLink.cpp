/*
 * Connects a script's multi-page dialog component to the dialog engine's state object. create()
 * makes a link around a new state, and the script's calls for values, page index, reset and export
 * then pass through the link to that state. Access to the value object as a whole is guarded by
 * the state's lock. The state is reference counted, so work posted to the message thread can
 * outlive the link.
 */
#include "scripting/components/ui/MultipageDialogStateLink.h"

#include "multipage/DialogMonolith.h"
#include "update/PolledAsyncUpdater.h"

#include <juce_events/juce_events.h>

namespace kobu
{

// The component's state is this link: made on the interface's side, where the dialog engine
// is known to the script component.
ScriptingApi::Content::ScriptMultipageDialog::StateLink::Ptr ScriptingApi::Content::ScriptMultipageDialog::StateLink::create()
{
    return new MultipageDialogStateLink (new multipage::State (juce::var()));
}

MultipageDialogStateLink::MultipageDialogStateLink (multipage::State::Ptr s)
    : state (std::move (s))
{
}

MultipageDialogStateLink::~MultipageDialogStateLink()
{
    // Waits for a running job to return; never kills it.
    state->stopJobs();
}

multipage::State::Ptr MultipageDialogStateLink::getOrCreateState (ScriptMultipageDialog& component)
{
    // The link comes from create() above, so the cast is expected to succeed; being a cast to a
    // reference, it throws for a link of another type.
    auto link = component.getOrCreateStateLink();
    return dynamic_cast<MultipageDialogStateLink&> (*link).state;
}

void MultipageDialogStateLink::reset()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    // On the message thread the state can do the whole reset itself, in one step.
    if (mm != nullptr && mm->isThisTheMessageThread())
    {
        state->reset (juce::var());
        return;
    }

    // Jobs stop before the values are replaced, so that no job still running writes into the fresh
    // object.
    state->stopJobs();
    setValues (juce::var (new juce::DynamicObject()));

    // With no message manager nothing can be posted, and the reset ends with the emptied values.
    // The lambda holds its own reference to the state, which stays alive until the shutdown has
    // run even if the link is deleted first.
    if (mm != nullptr)
    {
        // After what this thread sent the dialog before (a "show", say), as it was sent.
        PolledAsyncUpdater::callAsyncAfterPoll ([s = state]
        {
            s->shutDown();
        });
    }
}

void MultipageDialogStateLink::shutDown()
{
    state->shutDown();
}

juce::var MultipageDialogStateLink::getValues() const
{
    // The lock covers copying the var; an object inside it is shared with the state, not
    // duplicated.
    const juce::ScopedLock sl (state->getStateLock());
    return state->globalState;
}

void MultipageDialogStateLink::setValues (const juce::var& newValues)
{
    const juce::ScopedLock sl (state->getStateLock());
    state->globalState = newValues;
}

void MultipageDialogStateLink::setValue (const juce::Identifier& id, const juce::var& newValue)
{
    state->setGlobalProperty (id, newValue);
}

void MultipageDialogStateLink::setCurrentPageIndex (int newIndex)
{
    state->currentPageIndex = newIndex;
}

bool MultipageDialogStateLink::isShown() const
{
    return state->getNumDialogs() > 0;
}

juce::Result MultipageDialogStateLink::writeMonolith (juce::OutputStream& out, const juce::var& description)
{
    // While a dialog is shown the monolith is written from the state alone and the description is
    // not used.
    if (isShown())
        return multipage::DialogMonolith::write (*state, out);

    return multipage::DialogMonolith::write (*state, description, out);
}

juce::Result MultipageDialogStateLink::writeMonolith (const juce::File& target, const juce::var& description)
{
    if (isShown())
        return multipage::DialogMonolith::write (*state, target);

    return multipage::DialogMonolith::write (*state, description, target);
}

} // namespace kobu
