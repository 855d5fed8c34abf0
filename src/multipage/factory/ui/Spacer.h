#pragma once

#include "multipage/ui/DialogPageBase.h"

namespace kobu::multipage::factory
{

/** An element that draws nothing and only takes room by its style sheet. */
class Spacer : public Dialog::PageBase
{
public:
    static juce::Identifier getStaticId()               { return "Spacer"; }

    Spacer (Dialog& rootDialog, int width, const juce::var& infoObject)
        : Dialog::PageBase (rootDialog, width, infoObject)
    {
        setSize (width, 0);
    }

    void paint (juce::Graphics&) override               {}
    juce::Result checkGlobalState (juce::var) override  { return juce::Result::ok(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Spacer)
};

} // namespace kobu::multipage::factory
