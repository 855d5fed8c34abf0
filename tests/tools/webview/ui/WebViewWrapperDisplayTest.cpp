// The web-view wrapper with its real WebKitGTK view, in a window on the display: a page
// served from memory, with a style sheet from the data's resources, calls bound script
// functions and shows their answers; the window, read back from the X server as a person
// sees it, matches the reference image. Skipped without a display (run under xvfb-run).
// KOBU_KEEP_SCREENSHOT=1 keeps the window as build/screenshots/webview-wrapper-page.png.

#include "tools/webview/WebViewTCPServer.h"
#include "tools/webview/ui/WebKitGtkView.h"
#include "tools/webview/ui/WebViewWrapper.h"

#include "../../../../apps/common/XWindowCapture.h"
#include "support/MessageLoop.h"
#include "support/ReferenceImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{

using kobu::WebViewData;
using kobu::WebViewWrapper;

const char* const wrapperDisplayPage = R"HTML(<!DOCTYPE html>
<html><head><link rel="stylesheet" href="/style.css"></head>
<body><div id="left"></div><div id="right"></div><div id="answer"></div>
<script>
window.addEventListener ('load', function() {
  if (window.add === undefined) return;
  window.add (1, 2).then (function (sum) {
    document.getElementById ('answer').style.background = sum === 3 ? '#30c060' : '#000000';
    return window.nothing().then (function() { return 'resolved'; }, function() { return 'rejected'; });
  }).then (function (outcome) {
    requestAnimationFrame (function() { requestAnimationFrame (function() { window.report ('painted ' + outcome); }); });
  });
});
</script></body></html>)HTML";

const char* const wrapperDisplayStyle =
    "body { margin: 0; background: #1d3557; }\n"
    "div { position: absolute; }\n"
    "#left { left: 20px; top: 20px; width: 120px; height: 80px; background: #e63946; }\n"
    "#right { left: 180px; top: 20px; width: 120px; height: 80px; background: #f1faee; }\n"
    "#answer { left: 20px; top: 120px; width: 280px; height: 60px; background: #000000; }\n";

int countWrapperDisplayXError (Display*, XErrorEvent*)                 { return 0; }

bool isNearColour (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 24 && std::abs (a.getGreen() - b.getGreen()) <= 24
        && std::abs (a.getBlue() - b.getBlue()) <= 24;
}

/** Shows the wrapper in a small window of its own, where the other tests' windows are not,
    and makes its native view.
*/
::testing::AssertionResult showInSmallWindow (juce::Component& window, WebViewWrapper& wrapper)
{
    window.setBounds (1500, 760, 160, 100);
    window.addAndMakeVisible (wrapper);
    wrapper.setBounds (window.getLocalBounds());
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    if (auto r = kobu::test::runMessageLoopUntil ("the window", [&] { return window.isShowing() && window.getPeer() != nullptr; }); ! r)
        return r;

    wrapper.refresh();

    if (wrapper.getWebView() == nullptr || ! wrapper.getWebView()->hasNativeView())
        return ::testing::AssertionFailure() << "WebKitGTK could not make its window";

    return ::testing::AssertionSuccess();
}

struct WrapperDisplayCloser
{
    void operator() (Display* d) const                              { XCloseDisplay (d); }
};

TEST (WebViewWrapperDisplayTest, APageServedFromMemoryShowsInTheWrapper)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
        || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run)";

    std::unique_ptr<Display, WrapperDisplayCloser> display (XOpenDisplay (nullptr));
    ASSERT_NE (display, nullptr);
    XSetErrorHandler (countWrapperDisplayXError);

    WebViewData::Ptr data = new WebViewData (nullptr, {});
    data->setHtmlContent (wrapperDisplayPage);
    data->addResource ("/style.css", "text/css", wrapperDisplayStyle);

    juce::StringArray reports;
    data->bindCallback ("add", [] (const juce::var& args) { return juce::var ((int) args[0] + (int) args[1]); });
    data->bindCallback ("nothing", [] (const juce::var&) { return juce::var::undefined(); });
    data->bindCallback ("report", [&] (const juce::var& args) { reports.add (args[0].toString()); return juce::var(); });

    // The window stands where the other tests' windows do not, and takes no focus from them.
    juce::Component window;
    window.setOpaque (true);
    window.setBounds (1500, 760, 320, 200);

    WebViewWrapper wrapper (data);
    window.addAndMakeVisible (wrapper);
    wrapper.setBounds (window.getLocalBounds());
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the window", [&] { return window.isShowing() && window.getPeer() != nullptr; }));

    wrapper.refresh();

    auto* view = dynamic_cast<kobu::WebKitGtkView*> (wrapper.getWebView());
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (view->hasNativeView()) << "WebKitGTK could not make its window";

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the page to call its functions and paint their answers",
                                                  [&] { return ! reports.isEmpty(); }));
    EXPECT_EQ (reports, juce::StringArray ("painted rejected"));
    EXPECT_EQ (view->getLastLoadedAddress(), kobu::WebViewNativeView::getHomePageAddress());

    const auto windowId = (Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
    juce::Image shot;

    // The child paints into its own window; the server shows it a moment after the page said
    // it painted.
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the window to show the page", [&]
    {
        shot = kobu::tool::captureXWindow (display.get(), windowId);
        return shot.getWidth() == 320 && shot.getHeight() == 200
            && isNearColour (shot.getPixelAt (80, 60), juce::Colour (0xffe63946))
            && isNearColour (shot.getPixelAt (160, 150), juce::Colour (0xff30c060))
            && isNearColour (shot.getPixelAt (160, 10), juce::Colour (0xff1d3557))
            // The corners and the left edge too: on a busy machine the server shows the
            // child's window a part at a time (a black strip at the left and the bottom).
            && isNearColour (shot.getPixelAt (30, 60), juce::Colour (0xffe63946))
            && isNearColour (shot.getPixelAt (30, 150), juce::Colour (0xff30c060))
            && isNearColour (shot.getPixelAt (5, 5), juce::Colour (0xff1d3557))
            && isNearColour (shot.getPixelAt (5, 195), juce::Colour (0xff1d3557))
            && isNearColour (shot.getPixelAt (315, 195), juce::Colour (0xff1d3557));
    })) << "the window shows " << shot.getPixelAt (80, 60).toDisplayString (false)
        << " and " << shot.getPixelAt (160, 150).toDisplayString (false);

    kobu::test::keepScreenshotIfAsked (shot, "webview-wrapper-page.png");
    EXPECT_TRUE (kobu::test::matchesReferenceImage (shot, "webview-wrapper-page.png"));

    // Closing the data's wrappers ends the view and its process.
    data->closeAllWrappers();
    EXPECT_EQ (wrapper.getWebView(), nullptr);
    EXPECT_EQ (wrapper.getNumChildComponents(), 0);
}

TEST (WebViewWrapperDisplayTest, TextsWithoutACharsetShowTheirCharacters)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
        || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run)";

    // A page and a script of its own as a script writes them: no meta charset, characters
    // beyond ASCII and beyond one byte.
    const auto text = juce::String::fromUTF8 ("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9");

    WebViewData::Ptr data = new WebViewData (nullptr, {});
    data->setHtmlContent ("<!DOCTYPE html><html><head><script src=\"/page.js\"></script></head>"
                          "<body><p id=\"t\">" + text + "</p></body></html>");
    data->addResource ("/page.js", "text/javascript",
                       ("window.addEventListener ('load', function() { window.report (document.getElementById ('t').textContent, '"
                        + text + "'); });").toStdString());

    juce::StringArray reports;
    data->bindCallback ("report", [&] (const juce::var& args)
    {
        reports.add (args[0].toString());
        reports.add (args[1].toString());
        return juce::var();
    });

    juce::Component window;
    WebViewWrapper wrapper (data);
    ASSERT_TRUE (showInSmallWindow (window, wrapper));

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the page to report its texts", [&] { return reports.size() >= 2; }));
    EXPECT_EQ (reports[0], text) << "the page";
    EXPECT_EQ (reports[1], text) << "the script";

    data->closeAllWrappers();
}

TEST (WebViewWrapperDisplayTest, WhenGtkCannotOpenTheDisplayTheWrapperShowsAnEmptyChild)
{
    // The child process can't reach this display: it reports that it has no window, and the
    // view goes without one (no scripts, no navigation) instead of hanging or failing.
    const auto previous = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    ::setenv ("DISPLAY", ":65000", 1);

    WebViewData::Ptr data = new WebViewData (nullptr, {});
    data->setHtmlContent ("<p>unseen</p>");
    WebViewWrapper wrapper (data);
    wrapper.setSize (100, 100);
    wrapper.refresh();

    if (previous.isNotEmpty())
        ::setenv ("DISPLAY", previous.toRawUTF8(), 1);
    else
        ::unsetenv ("DISPLAY");

    ASSERT_NE (wrapper.getWebView(), nullptr);
    EXPECT_FALSE (wrapper.getWebView()->hasNativeView());
    EXPECT_FALSE (wrapper.evaluateInPage ("1"));
    ASSERT_EQ (wrapper.getNumChildComponents(), 1);
    EXPECT_EQ (wrapper.getChildComponent (0)->getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
}

TEST (WebViewWrapperDisplayTest, WithoutTheWebViewProgramTheViewGoesWithoutAWindowAtOnce)
{
    // The view execs its program in the child; when that program is missing the channel
    // closes at once (no waiting for a window that never comes).
    ::setenv ("KOBU_WEBVIEW_CHILD", "/nonexistent/kobu-webview-child", 1);

    WebViewData::Ptr data = new WebViewData (nullptr, {});
    data->setHtmlContent ("<p>unseen</p>");
    WebViewWrapper wrapper (data);
    wrapper.setSize (100, 100);

    const auto start = juce::Time::getMillisecondCounter();
    wrapper.refresh();
    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    ::unsetenv ("KOBU_WEBVIEW_CHILD");

    ASSERT_NE (wrapper.getWebView(), nullptr);
    EXPECT_FALSE (wrapper.getWebView()->hasNativeView());
    EXPECT_LT (elapsed, 10000u);
}

TEST (WebViewWrapperDisplayTest, APageTalksToTheLocalWebSocketServer)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
        || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: run under Xvfb (xvfb-run)";

    std::mutex receivedLock;
    juce::StringArray received;

    WebViewData::Ptr data = new WebViewData (nullptr, {});
    data->setEnableWebSocket (0);
    auto* server = data->getServer();
    ASSERT_NE (server, nullptr);
    ASSERT_TRUE (server->isListening());

    server->setMessageCallback ([&] (const juce::var& v)
    {
        const std::lock_guard<std::mutex> sl (receivedLock);
        received.add (v.toString());
        return juce::var();
    });

    auto getReceived = [&]
    {
        const std::lock_guard<std::mutex> sl (receivedLock);
        return received;
    };

    // The page of the web view's own scheme loads the client library from the data and
    // connects; the server answers its handshake (its origin is the view's own).
    data->setHtmlContent ("<!DOCTYPE html><html><body><script src=\"/kobuwebsocket-min.js\"></script><script>\n"
                          "const server = new KobuWebSocketServer (" + juce::String (server->getBoundPort()) + ");\n"
                          "server.addEventListener (function (id, data) { server.send ('echo ' + id + ' ' + data); });\n"
                          "server.send ('hello from the page');\n"
                          "</script></body></html>");

    juce::Component window;
    WebViewWrapper wrapper (data);
    ASSERT_TRUE (showInSmallWindow (window, wrapper));

    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the page's first message", [&] { return getReceived().contains ("hello from the page"); }));

    server->sendText ("greeting", "hi");
    ASSERT_TRUE (kobu::test::runMessageLoopUntil ("the page's echo", [&] { return getReceived().contains ("echo greeting hi"); }));

    data->closeAllWrappers();
}

} // namespace
