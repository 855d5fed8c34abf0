#pragma once

#include "tools/webview/WebViewData.h"
#include "tools/webview/WebViewPageCalls.h"
#include "tools/webview/WebViewPageHost.h"
#include "tools/webview/ui/WebViewNativeView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu
{

/** The interface component that shows one web-view data object in a native web view.

    It registers with the data for its whole life, so that the data can run code in its page
    and close it. refresh() makes the native view again: the view serves the data's resources,
    replays its persistent calls, binds its callbacks as global functions of the page, and
    gets the interface scale as the page's zoom (or its window size). Until then, and after
    the data closed it, nothing is shown.

    The native view comes from a factory (a WebKitGTK view by default); tests give one that
    records what the wrapper asks of it.

    Message thread only.
*/
class WebViewWrapper : public juce::Component,
                       public WebViewPageHost
{
public:
    explicit WebViewWrapper (WebViewData::Ptr dataToShow,
                             WebViewNativeView::Factory factoryToUse = {});
    ~WebViewWrapper() override;

    /** Makes the native web view again and loads the home page. Does nothing once the data
        closed this wrapper.
    */
    void refresh();

    /** Fits the native view and sends the scale to the page: as its zoom when the data says
        so, otherwise as the window size.
    */
    void refreshBounds (float scaleFactor);

    void resized() override;

    /** The product of the transform scales of the component and its parents. */
    static float getScaleFactor (const juce::Component& c);

    /** A scale factor as the page's script text: up to six significant digits, no trailing
        zeros, a point as decimal separator (2, 1.25).
    */
    static juce::String formatScaleFactor (double scaleFactor);

    WebViewData* getData() const noexcept                            { return data.get(); }
    WebViewNativeView* getWebView() const noexcept                   { return webView.get(); }
    juce::Component* getNativeView() const noexcept                  { return nativeView.get(); }

    //==============================================================================
    bool evaluateInPage (const juce::String& code) override;
    void closeNativeView() override;

private:
    void handlePageMessage (const juce::String& body, const juce::String& pageAddress);

    WebViewData::Ptr data;
    std::unique_ptr<WebViewNativeView> webView;
    std::unique_ptr<juce::Component> nativeView;

    WebViewNativeView::Factory factory;
    std::shared_ptr<WebViewPageCalls> pageCalls;

    JUCE_DECLARE_WEAK_REFERENCEABLE (WebViewWrapper)
    JUCE_DECLARE_NON_COPYABLE (WebViewWrapper)
};

} // namespace kobu
