#include "multipage/factory/ui/ImmediateAction.h"

#include "multipage/State.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu::multipage::factory
{

ImmediateAction::ImmediateAction (Dialog& d, int width, const juce::var& info)
    : Action (d, width, info)
{
    action = [this] (Dialog::PageBase*, juce::var globalState) { return runImmediately (globalState); };

    // The action's own inline style replaces the one its "Style" gave it: whatever that says,
    // the action takes no room.
    getProperties().set (simple_css::ComponentPropertyIds::inlineStyle, "display:none;");
    simple_css::refreshComponentStyle (this);
}

juce::Result ImmediateAction::runImmediately (const juce::var& globalState)
{
    if (triggerType == TriggerType::OnCall || id.isNull() || ! usesStateAsCondition())
        return onAction();

    bool value = false;

    {
        const juce::ScopedLock sl (rootDialog.getState().getStateLock());
        value = globalState.hasProperty (id) && (bool) globalState[id];
    }

    if (value == (bool) infoObject["SkipIfTrue"])
    {
        rootDialog.getState().log (MessageType::ActionEvent, "Skip because value is false");
        return juce::Result::ok();
    }

    return onAction();
}

} // namespace kobu::multipage::factory
