#include "scripting/components/ui/WebViewWrapper.h"

#include "scripting/components/ui/ScriptContentComponent.h"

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

WebViewWrapper::WebViewWrapper (ScriptContentComponent& content, int index)
    : ScriptCreatedComponentWrapper (content, index)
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
}

WebViewWrapper::~WebViewWrapper()
{
    if (widget != nullptr)
        widget->removeComponentListener (this);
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
