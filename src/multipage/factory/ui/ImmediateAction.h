#pragma once

#include "multipage/factory/ui/Action.h"

namespace kobu::multipage::factory
{

/** The base of actions that do their work at once on the message thread and take no room in
    the layout (copying, writing settings, skipping a page...). Subclasses implement onAction().

    Besides the condition that perform() checks, the work itself is skipped when the value
    under "ID" is false (true with "SkipIfTrue"); a missing value counts as false here, so an
    action whose "ID" holds nothing is logged as performed and then skipped. "OnCall" actions
    and actions without "ID" always do their work.
*/
class ImmediateAction : public Action
{
public:
    ImmediateAction (Dialog& rootDialog, int width, const juce::var& infoObject);

    /** The work of the action. */
    virtual juce::Result onAction() = 0;

private:
    juce::Result runImmediately (const juce::var& globalState);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImmediateAction)
};

} // namespace kobu::multipage::factory
