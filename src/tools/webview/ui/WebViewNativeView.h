#pragma once

#include "tools/webview/WebViewData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kobu
{

/** A native web view as the web-view wrapper uses it.

    It is made with its options and loads its home page at once; the wrapper adds the scripts
    that every later page load runs, evaluates code in the current page, navigates, and asks for
    the component that shows the view inside the interface. The view answers the requests of
    its own scheme ("kobu://") through the resource function and passes what pages post to the
    message handler "external" to the message function, both on the message thread.

    When the platform can't make the native view, hasNativeView() is false and the operations
    do nothing.
*/
class WebViewNativeView
{
public:
    using ResourceFunction = std::function<std::optional<WebViewData::Resource> (const std::string& path)>;

    /** Called with the text a page posted and the address of that page. */
    using MessageFunction = std::function<void (const juce::String& body, const juce::String& pageAddress)>;

    struct Options
    {
        bool debugMode = false;
        bool transparentBackground = true;
        ResourceFunction resourceFunction;
        MessageFunction messageFunction;
    };

    using Factory = std::function<std::unique_ptr<WebViewNativeView> (const Options&)>;

    virtual ~WebViewNativeView() = default;

    virtual bool hasNativeView() const = 0;

    /** Adds a script that runs at the start of every later document load of the main frame.
        Returns false when it could not be added.
    */
    virtual bool addInitScript (const juce::String& code) = 0;

    /** Runs the code in the current page; nothing comes back. */
    virtual void evaluate (const juce::String& code) = 0;

    /** Loads the address; an empty one loads the home page. */
    virtual void navigate (const juce::String& url) = 0;

    /** A new component that shows the native view (an empty one when there is none). */
    virtual std::unique_ptr<juce::Component> createHolderComponent() = 0;

    /** The page that a view shows first, and that an empty address navigates to. */
    static juce::String getHomePageAddress()
    {
        return juce::String (WebViewData::pageScheme) + "://localhost/";
    }
};

} // namespace kobu
