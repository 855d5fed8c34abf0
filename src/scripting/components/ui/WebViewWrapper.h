#pragma once

#include "scripting/components/ScriptWebView.h"
#include "core/settings/GlobalSettingManager.h"
#include "scripting/components/ui/ScriptCreatedComponentWrapper.h"
#include "tools/webview/ui/WebViewWrapper.h"
#include "ui/widgets/ZoomableViewport.h"

namespace kobu::ScriptCreatedComponentWrappers
{

//==============================================================================
/**
    Shows a script web view: its widget is a kobu::WebViewWrapper of the component's
    web-view data, which registers with the data for its life. The native page view is made
    once the interface is built (and again after every rebuild), and follows the widget's size,
    the global scale factor and the zoom of the viewport that holds the interface.

    Native views come from the factory set with setNativeViewFactory() (WebKitGTK by default).

    Message thread only.
*/
class WebViewWrapper : public ScriptCreatedComponentWrapper,
                       public GlobalSettingManager::ScaleFactorListener,
                       public ZoomableViewport::ZoomListener,
                       private juce::ComponentListener
{
public:
    using ScriptWebView = ScriptingApi::Content::ScriptWebView;

    WebViewWrapper (Holder& holder, int componentIndex);
    ~WebViewWrapper() override;

    void onInterfaceRebuilt() override;
    void updateWidget() override                            {}

    kobu::WebViewWrapper* getWebView() const noexcept       { return getWidgetAs<kobu::WebViewWrapper>(); }

    /** The maker of the native views of every script web view made afterwards; an empty
        function goes back to the default.
    */
    static void setNativeViewFactory (WebViewNativeView::Factory factory);

    /** The page gets the scale (as its zoom or its window size, as the data says). */
    void scaleFactorChanged (float newScaleFactor) override;
    void zoomChanged (float newZoomFactor) override         { scaleFactorChanged (newZoomFactor); }

private:
    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;

    GlobalSettingManager* settings = nullptr;
    juce::Component::SafePointer<ZoomableViewport> viewport;

    JUCE_DECLARE_NON_COPYABLE (WebViewWrapper)
};

} // namespace kobu::ScriptCreatedComponentWrappers
