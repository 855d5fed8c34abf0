#pragma once

#include "multipage/factory/ui/ImmediateAction.h"

namespace kobu::multipage::factory
{

/** Skips the page it is on in the direction of navigation, or, performed by a call ("OnCall"),
    jumps to the 1-based page "Target" ("CheckSubmit": checking the page on display first).
    The dialog moves in a call posted to the message thread, after the action returned.
*/
class Skip : public ImmediateAction
{
public:
    static juce::Identifier getStaticId()               { return "Skip"; }

    Skip (Dialog& rootDialog, int width, const juce::var& infoObject);

    juce::String getDescription() const override        { return "skipPage()"; }

    juce::Result onAction() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Skip)
};

} // namespace kobu::multipage::factory
