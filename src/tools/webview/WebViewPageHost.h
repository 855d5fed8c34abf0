#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** What the web-view data sees of a component that shows it in a native web view.

    The data lives in the engine and keeps weak references to the components that show it;
    the components themselves belong to the interface and implement this interface, so that
    the data can run code in their pages and close their views without knowing their classes.

    Both operations are called on the message thread only.
*/
class WebViewPageHost
{
public:
    virtual ~WebViewPageHost()                                      { masterReference.clear(); }

    /** Runs the JavaScript code in the page, with no answer. Returns false when the host has
        no native web view at the moment (nothing was run).
    */
    virtual bool evaluateInPage (const juce::String& code) = 0;

    /** Deletes the native view and its web view and lets go of the data. */
    virtual void closeNativeView() = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (WebViewPageHost)
};

} // namespace kobu
