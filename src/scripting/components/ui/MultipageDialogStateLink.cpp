#include "scripting/components/ui/MultipageDialogStateLink.h"

#include "multipage/DialogMonolith.h"

#include <juce_events/juce_events.h>

namespace kobu
{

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
    if (auto* link = dynamic_cast<MultipageDialogStateLink*> (component.getStateLink().get()))
        return link->state;

    multipage::State::Ptr s (new multipage::State (juce::var()));
    component.setStateLink (new MultipageDialogStateLink (s));
    return s;
}

void MultipageDialogStateLink::reset()
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm != nullptr && mm->isThisTheMessageThread())
    {
        state->reset (juce::var());
        return;
    }

    state->stopJobs();
    setValues (juce::var (new juce::DynamicObject()));

    if (mm != nullptr)
    {
        juce::MessageManager::callAsync ([s = state]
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

juce::Result MultipageDialogStateLink::writeMonolith (juce::OutputStream& out)
{
    return multipage::DialogMonolith::write (*state, out);
}

juce::Result MultipageDialogStateLink::writeMonolith (const juce::File& target)
{
    return multipage::DialogMonolith::write (*state, target);
}

} // namespace kobu
