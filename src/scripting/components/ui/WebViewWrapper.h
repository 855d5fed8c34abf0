#pragma once

#include "frontend/controller/ScriptWebView.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"
#include "tools/webview/ui/WebViewWrapper.h"

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a script web view: its widget is a kobu::WebViewWrapper of the component's
    web-view data, which registers with the data for its life. The native page view is made
    once the interface is built (and again after every rebuild), and follows the widget's size
    and the interface's scale.

    Native views come from the factory set with setNativeViewFactory() (WebKitGTK by default).

    Message thread only.
*/
class WebViewWrapper : public ScriptCreatedComponentWrapper,
                       private juce::ComponentListener
{
public:
    using ScriptWebView = ScriptingApi::Content::ScriptWebView;

    WebViewWrapper (ScriptContentComponent& content, int componentIndex);
    ~WebViewWrapper() override;

    void onInterfaceRebuilt() override;
    void updateWidget() override                            {}

    kobu::WebViewWrapper* getWebView() const noexcept       { return getWidgetAs<kobu::WebViewWrapper>(); }

    /** The maker of the native views of every script web view made afterwards; an empty
        function goes back to the default.
    */
    static void setNativeViewFactory (WebViewNativeView::Factory factory);

private:
    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;

    JUCE_DECLARE_NON_COPYABLE (WebViewWrapper)
};

} // namespace kobu::ScriptCreatedComponentWrappers
