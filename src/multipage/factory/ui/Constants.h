#pragma once

#include "multipage/ui/DialogPageBase.h"

namespace kobu::multipage::factory
{

/** The base of elements that show nothing but put values into the dialog's state each time
    their page is built (the operating system, plug-in folders, project data, saved settings).
    They take no room in the layout and never hold the dialog on its page.
*/
class Constants : public Dialog::PageBase
{
public:
    Constants (Dialog& rootDialog, int width, const juce::var& infoObject);

    /** The label drawn after "Constants: ". */
    virtual juce::String getDescription() const = 0;

    /** Writes the element's values into the state. */
    virtual void loadConstants() = 0;

    void postInit() override                                    { loadConstants(); }
    juce::Result checkGlobalState (juce::var) override          { return juce::Result::ok(); }
    void paint (juce::Graphics& g) override;

    /** Writes one value into the global object directly and logs it as a value change. */
    void setConstant (const juce::Identifier& name, const juce::var& value);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Constants)
};

} // namespace kobu::multipage::factory
