#pragma once

#include "multipage/ui/DialogPageBase.h"
#include "multipage/ui/EventConsole.h"

namespace kobu::multipage::factory
{

/** Shows the dialog state's event log in a console of height 200 inside the page. */
class EventLogger : public Dialog::PageBase
{
public:
    static juce::Identifier getStaticId()               { return "EventLogger"; }

    EventLogger (Dialog& rootDialog, int width, const juce::var& infoObject);

    void resized() override                             { console.setBounds (getLocalBounds()); }
    juce::Result checkGlobalState (juce::var) override  { return juce::Result::ok(); }

    EventConsole console;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventLogger)
};

} // namespace kobu::multipage::factory
