#pragma once

#include "multipage/ui/Dialog.h"

namespace kobu::multipage
{

/** The content of a "Placeholder" element: a component that embedding code puts into a dialog
    page. The concrete class is a juce::Component as well; the placeholder owns it, lays it out
    and hands it the page's post-initialisation and check.
*/
class PlaceholderContentBase
{
public:
    PlaceholderContentBase (Dialog& d, const juce::var& info) : rootDialog (d), infoObject (info) {}
    virtual ~PlaceholderContentBase() = default;

    /** Called once after the placeholder was placed on its page. */
    virtual void postInit() = 0;

    /** The check before the dialog leaves the page. */
    virtual juce::Result checkGlobalState (juce::var globalState) = 0;

    Dialog& rootDialog;
    juce::var infoObject;

private:
    JUCE_DECLARE_NON_COPYABLE (PlaceholderContentBase)
};

} // namespace kobu::multipage
