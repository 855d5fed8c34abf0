/*
 * Keeps a native web view and the component that shows it in step with one data object. refresh()
 * rebuilds both in a fixed order: the old view goes, the new one is made, scripts are added, scale
 * or size is sent, and the home page is loaded last so that the scripts apply to it. Page messages
 * come in through handlePageMessage(), which evaluates the answer in the view. Once
 * closeNativeView() has cleared the data, refreshing does nothing.
 */
#include "tools/webview/ui/WebViewWrapper.h"

#include "tools/webview/ui/WebKitGtkView.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace kobu
{

WebViewWrapper::WebViewWrapper (WebViewData::Ptr d, WebViewNativeView::Factory f)
    : data (std::move (d)),
      factory (f ? std::move (f) : WebKitGtkView::getFactory())
{
    if (data != nullptr)
        data->registerWrapper (this);
}

WebViewWrapper::~WebViewWrapper()
{
    // Unregistering comes first, so that the data no longer knows this wrapper while its views are
    // taken down.
    if (data != nullptr)
        data->unregisterWrapper (this);

    nativeView.reset();
    webView.reset();
    data = nullptr;
}

//==============================================================================
float WebViewWrapper::getScaleFactor (const juce::Component& c)
{
    float scale = 1.0f;

    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        if (! p->isTransformed())
            continue;

        // Without rotation these are the x and y scales, and unequal ones are averaged. A
        // component scaled by 1.5 in a parent scaled by 2 gives 3.
        const auto t = p->getTransform();
        scale *= (std::abs (t.mat00) + std::abs (t.mat11)) * 0.5f;
    }

    return scale;
}

juce::String WebViewWrapper::formatScaleFactor (double scaleFactor)
{
    std::ostringstream s;
    // A new stream takes the global locale, which may write a decimal comma; the script would read
    // 1,25 as two expressions.
    s.imbue (std::locale::classic());
    s.precision (6);
    s << scaleFactor;
    return s.str();
}

//==============================================================================
void WebViewWrapper::refresh()
{
    if (data == nullptr)
        return;

    juce::Component::SafePointer<juce::Component> focused (juce::Component::getCurrentlyFocusedComponent());

    WebViewNativeView::Options options;
    options.debugMode = data->isDebugModeEnabled();
    options.transparentBackground = true;
    options.resourceFunction = [d = data] (const std::string& path) { return d->serveResource (path); };

    // Held weakly, so that a message arriving after the wrapper's deletion is dropped.
    juce::Component::SafePointer<WebViewWrapper> safeThis (this);
    options.messageFunction = [safeThis] (const juce::String& body, const juce::String& pageAddress)
    {
        if (safeThis != nullptr)
            safeThis->handlePageMessage (body, pageAddress);
    };

    // The holder goes first: it lets go of the child's window before the child ends.
    nativeView.reset();
    webView.reset();

    webView = factory (options);
    pageCalls = std::make_shared<WebViewPageCalls>();

    if (webView != nullptr && webView->hasNativeView())
    {
        const auto persistentCalls = data->getPersistentCalls();

        // Init scripts run at the start of a load, before the body is parsed, so the calls wait
        // for DOMContentLoaded.
        if (data->isPersistenceEnabled())
            for (const auto& call : persistentCalls.getAllValues())
                webView->addInitScript ("document.addEventListener('DOMContentLoaded', function() {" + call + " }, false);");

        pageCalls->bind (*data);

        for (const auto& c : data->getCallbacks())
        {
            if (! c.function)
                continue;

            // The script is needed twice: as an init script for later loads, and evaluated for the
            // page that is current now.
            const auto script = WebViewPageCalls::getBindingScript (c.name);
            webView->addInitScript (script);
            webView->evaluate (script);
        }
    }

    nativeView = webView != nullptr ? webView->createHolderComponent() : nullptr;

    // An empty component stands in, so that the calls below have something to work on.
    if (nativeView == nullptr)
        nativeView = std::make_unique<juce::Component>();

    addAndMakeVisible (nativeView.get());
    nativeView->toFront (false);

    refreshBounds (getScaleFactor (*this));

    // Focus goes back from a later message. The component may be deleted by then, hence the second
    // check inside.
    if (focused != nullptr)
        juce::MessageManager::callAsync ([focused]
        {
            if (focused != nullptr)
                focused->grabKeyboardFocus();
        });

    if (webView != nullptr && webView->hasNativeView())
        webView->navigate ({});
}

void WebViewWrapper::refreshBounds (float scaleFactor)
{
    if (data == nullptr)
        return;

    auto w = getWidth(), h = getHeight();

    if (nativeView != nullptr)
    {
        // A new holder has no size yet and takes the wrapper's; one that has a size keeps it for
        // the script below.
        if (nativeView->getWidth() < 1 || nativeView->getHeight() < 1)
            nativeView->setBounds (0, 0, w, h);

        w = nativeView->getWidth();
        h = nativeView->getHeight();
    }

    // A factor of 1.5 gives "document.body.style.zoom = 1.5;". Without zooming, a 600 by 400 view
    // gives "window.resizeTo(600, 400);".
    const auto script = data->shouldScaleFactorZoom()
                          ? "document.body.style.zoom = " + formatScaleFactor ((double) scaleFactor) + ";"
                          : "window.resizeTo(" + juce::String (w) + ", " + juce::String (h) + ");";

    data->evaluate ("scaleFactor", script);

    if (webView != nullptr && webView->hasNativeView())
        webView->addInitScript ("document.addEventListener('DOMContentLoaded', function() { " + script + "}, false);");

    resized();
}

void WebViewWrapper::resized()
{
    if (nativeView != nullptr)
        nativeView->setBounds (getLocalBounds());
}

//==============================================================================
bool WebViewWrapper::evaluateInPage (const juce::String& code)
{
    if (webView == nullptr || ! webView->hasNativeView())
        return false;

    webView->evaluate (code);
    return true;
}

void WebViewWrapper::closeNativeView()
{
    nativeView.reset();
    webView.reset();
    pageCalls.reset();
    // With the data cleared, the destructor skips unregistering too.
    data = nullptr;
}

void WebViewWrapper::handlePageMessage (const juce::String& body, const juce::String& pageAddress)
{
    // The bound function may close this wrapper, delete it or make its view again: the calls
    // stay alive for the call, and the answer goes only to the view that asked.
    const auto calls = pageCalls;
    // Only compared later, never dereferenced, as the call below may delete the view.
    auto* askingView = webView.get();

    if (calls == nullptr)
        return;

    juce::Component::SafePointer<WebViewWrapper> safeThis (this);
    const auto answer = calls->handleMessage (body, pageAddress);

    // safeThis is tested first, because webView is a member and gone if the wrapper was deleted.
    if (safeThis != nullptr && answer.isNotEmpty() && webView != nullptr && webView.get() == askingView)
        webView->evaluate (answer);
}

} // namespace kobu
