#include "scripting/components/ui/WebViewWrapper.h"

#include "core/modules/Processor.h"
#include "frontend/controller/MainController.h"

#include <mutex>

namespace kobu::ScriptCreatedComponentWrappers
{

namespace webViewWrapperHelpers
{
    std::mutex factoryLock;

    WebViewNativeView::Factory& getFactory()
    {
        static WebViewNativeView::Factory factory;
        return factory;
    }
} // namespace webViewWrapperHelpers

void WebViewWrapper::setNativeViewFactory (WebViewNativeView::Factory factory)
{
    const std::lock_guard<std::mutex> sl (webViewWrapperHelpers::factoryLock);
    webViewWrapperHelpers::getFactory() = std::move (factory);
}

WebViewWrapper::WebViewWrapper (Holder& holder, int index)
    : ScriptCreatedComponentWrapper (holder, index)
{
    WebViewNativeView::Factory factory;

    {
        const std::lock_guard<std::mutex> sl (webViewWrapperHelpers::factoryLock);
        factory = webViewWrapperHelpers::getFactory();
    }

    auto* sw = dynamic_cast<ScriptWebView*> (getScriptComponent());
    WebViewData::Ptr data (sw != nullptr ? sw->getWebViewData() : nullptr);

    widget = std::make_unique<kobu::WebViewWrapper> (data, std::move (factory));

    if (sw != nullptr)
        widget->setName (sw->getName().toString());

    widget->addComponentListener (this);
    applyAllProperties();

    auto* processor = holder.getScriptProcessor();

    if (auto* mc = processor != nullptr ? processor->getMainController() : nullptr)
    {
        settings = dynamic_cast<GlobalSettingManager*> (mc);

        if (settings != nullptr)
            settings->addScaleFactorListener (this);
    }

    if (auto* parent = holder.getWidgetContainer().getParentComponent())
    {
        viewport = dynamic_cast<ZoomableViewport*> (parent);

        if (viewport == nullptr)
            viewport = parent->findParentComponentOfClass<ZoomableViewport>();

        if (viewport != nullptr)
            viewport->addZoomListener (this);
    }
}

WebViewWrapper::~WebViewWrapper()
{
    if (viewport != nullptr)
        viewport->removeZoomListener (this);

    if (settings != nullptr)
        settings->removeScaleFactorListener (this);

    if (widget != nullptr)
        widget->removeComponentListener (this);
}

void WebViewWrapper::scaleFactorChanged (float newScaleFactor)
{
    if (auto* w = getWebView())
        w->refreshBounds (newScaleFactor);
}

void WebViewWrapper::onInterfaceRebuilt()
{
    if (auto* w = getWebView())
    {
        w->refresh();
        w->refreshBounds (kobu::WebViewWrapper::getScaleFactor (*w));
    }
}

void WebViewWrapper::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    if (! wasResized)
        return;

    if (auto* w = dynamic_cast<kobu::WebViewWrapper*> (&c))
        w->refreshBounds (kobu::WebViewWrapper::getScaleFactor (*w));
}

} // namespace kobu::ScriptCreatedComponentWrappers
