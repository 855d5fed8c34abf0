// The script web view: its defaults, the calls it runs in the page (arguments as JSON, so a
// text can never become page code), what it serves, its WebSocket server (a free port of the
// system's choice, coalesced sends, page messages queued to the script) and the recompile
// that closes its views.

#include "ComponentTestHelpers.h"

#include "scripting/components/ScriptWebView.h"
#include "scripting/objects/ScriptFile.h"
#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"
#include "support/WebSocketTestClient.h"
#include "tools/webview/WebViewTCPServer.h"

namespace kobu::test
{

using ScriptWebView = ScriptingApi::Content::ScriptWebView;

class ScriptWebViewTest : public ContentTest
{
protected:
    ScriptWebView* webView (const char* name)       { return dynamic_cast<ScriptWebView*> (component (name)); }

    /** Makes the web view "W" with the extra onInit statements. */
    ScriptWebView* makeWebView (const juce::String& statements = {})
    {
        runInit ("const var W = Content.addWebView(\"W\", 0, 0);\n" + statements);
        return webView ("W");
    }
};

TEST_F (ScriptWebViewTest, ANewWebViewIs200By100AndRemembersItsCalls)
{
    auto* w = makeWebView();
    ASSERT_NE (w, nullptr);

    struct Expected { const char* id; juce::var value; };

    const Expected expected[] = {
        { "x", 0 }, { "y", 0 }, { "width", 200 }, { "height", 100 }, { "enablePersistence", true },
        { "scaleFactorToZoom", true }, { "enableCache", false }, { "enableDebugMode", false }, { "saveInPreset", false },
    };

    for (const auto& e : expected)
        EXPECT_EQ (w->getPropertyValue (e.id).toString(), e.value.toString()) << e.id;

    // A page has no value, range or host parameter: those are hidden, the rest stays listed.
    EXPECT_EQ (eval ("W.getAllProperties()"),
               juce::JSON::parse (R"(["visible", "enabled", "locked", "x", "y", "width", "height", "bgColour", "itemColour",
                                      "itemColour2", "textColour", "pluginParameterGroup", "deferControlCallback",
                                      "parentComponent", "enableCache", "enablePersistence", "scaleFactorToZoom",
                                      "enableDebugMode"])"));

    EXPECT_EQ (w->getObjectName().toString(), "ScriptWebView");
    EXPECT_EQ (mc.findOrAddWebViewData ("W").get(), w->getWebViewData()) << "the data is the controller's, shared by name";

    // The flags reach the data only when the properties are set.
    ASSERT_TRUE (run ("W.set(\"enablePersistence\", false); W.set(\"enableDebugMode\", true);").wasOk());
    EXPECT_FALSE (w->getWebViewData()->isPersistenceEnabled());
    EXPECT_TRUE (w->getWebViewData()->isDebugModeEnabled());
}

TEST_F (ScriptWebViewTest, CallFunctionPassesItsArgumentAsJson)
{
    auto* w = makeWebView();
    ASSERT_NE (w, nullptr);

    struct Case { const char* argument; const char* code; };

    // A quote, a backslash or a line break stays inside the string literal.
    const Case cases[] = {
        { "3", "update(3);" },
        { "\"abc\"", "update(\"abc\");" },
        { "\"a\\\"); alert(1); (\\\"\"", "update(\"a\\\"); alert(1); (\\\"\");" },
        { "\"line\\nbreak\\\\\"", "update(\"line\\nbreak\\\\\");" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (run ("W.callFunction(\"update\", " + juce::String (c.argument) + ");").wasOk()) << c.argument;
        dispatchPendingMessages();
        EXPECT_EQ (w->getWebViewData()->getPersistentCalls()["update"], juce::String (c.code)) << c.argument;
    }

    // Arrays and objects go on several lines.
    ASSERT_TRUE (run ("W.callFunction(\"update\", [1, 2]);").wasOk());
    dispatchPendingMessages();
    const auto arrayCode = w->getWebViewData()->getPersistentCalls()["update"];
    EXPECT_TRUE (arrayCode.startsWith ("update([") && arrayCode.endsWith ("]);") && arrayCode.contains ("\n")) << arrayCode;

    // An object is written when the call is made, not when the message thread runs it.
    ASSERT_TRUE (run ("var o = { \"v\": 1 }; W.callFunction(\"update\", o); o.v = 2;").wasOk());
    dispatchPendingMessages();
    const auto code = w->getWebViewData()->getPersistentCalls()["update"];
    EXPECT_TRUE (code.startsWith ("update({")) << code;
    EXPECT_TRUE (code.contains ("\"v\": 1")) << code;

    // evaluate() keeps the newest code of an identifier.
    ASSERT_TRUE (run ("W.evaluate(\"k\", \"a();\"); W.evaluate(\"k\", \"b();\");").wasOk());
    dispatchPendingMessages();
    EXPECT_EQ (w->getWebViewData()->getPersistentCalls()["k"], "b();");
}

TEST_F (ScriptWebViewTest, HtmlContentAndIndexFilesChooseWhatIsServed)
{
    auto* w = makeWebView ("W.setHtmlContent(\"<p>hi</p>\");");
    ASSERT_NE (w, nullptr);
    auto* data = w->getWebViewData();

    EXPECT_EQ (data->getServeMode(), WebViewData::ServeMode::HtmlContent);
    ASSERT_TRUE (data->serveResource ("/").has_value());

    TemporaryFolder folder;
    const auto index = folder.getChildFile ("index.html");
    ASSERT_TRUE (index.replaceWithText ("<p>file</p>"));

    // Anything but a File object changes nothing.
    w->setIndexFile ("index.html");
    EXPECT_EQ (data->getServeMode(), WebViewData::ServeMode::HtmlContent);

    w->setIndexFile (ScriptingObjects::ScriptFile::create (script, index));
    EXPECT_EQ (data->getServeMode(), WebViewData::ServeMode::RootDirectory);
    EXPECT_EQ (data->getIndexFile(), "/index.html");
    EXPECT_EQ (data->getRootDirectory(), folder.getFolder());

    w->setHtmlContent ("<p>again</p>");
    EXPECT_EQ (data->getServeMode(), WebViewData::ServeMode::HtmlContent);
    EXPECT_EQ (data->getRootDirectory(), juce::File());
}

TEST_F (ScriptWebViewTest, BoundFunctionsAnswerThePageOneEntryPerName)
{
    auto* w = makeWebView ("W.bindCallback(\"add\", function(args) { return 1; });\n"
                           "W.bindCallback(\"add\", function(args) { return args[0] + args[1]; });");
    ASSERT_NE (w, nullptr);

    const auto callbacks = w->getWebViewData()->getCallbacks();
    ASSERT_EQ (callbacks.size(), 1u);
    EXPECT_EQ (callbacks[0].name, "add");

    const auto result = callbacks[0].function (juce::Array<juce::var> { 2, 5 });
    EXPECT_EQ ((int) result, 7) << "the second binding replaced the first";
}

TEST_F (ScriptWebViewTest, TheWebSocketServerTakesAFreePortAndSendsTheLastMessageOfAnId)
{
    auto* w = makeWebView();
    ASSERT_NE (w, nullptr);

    const auto port = (int) eval ("W.setEnableWebSocket(-1)");
    ASSERT_GT (port, 0) << "the system's free port, reported to the script";
    EXPECT_EQ ((int) eval ("W.setEnableWebSocket(1)"), port) << "a second call keeps the server";

    auto* server = w->getWebViewData()->getServer();
    ASSERT_NE (server, nullptr);
    EXPECT_EQ (server->getBoundPort(), port);

    // No client yet: the three sends wait in the queue together.
    ASSERT_TRUE (run ("W.sendToWebSocket(\"a\", \"one\"); W.sendToWebSocket(\"a\", \"two\");\n"
                      "W.sendToWebSocket(\"a\", { \"n\": 3 }); W.sendToWebSocket(\"b\", 42);").wasOk());

    TestWebSocketClient client;
    ASSERT_TRUE (client.connect (port, "kobu://localhost"));

    const auto frame = client.readFrame();
    EXPECT_EQ (TestWebSocketClient::idOf (frame), "a");
    EXPECT_EQ (TestWebSocketClient::dataOf (frame), "{\"n\": 3}");

    // The number sent nothing: the next frame is a new message.
    ASSERT_TRUE (run ("W.sendToWebSocket(\"c\", \"later\");").wasOk());
    EXPECT_EQ (TestWebSocketClient::idOf (client.readFrame()), "c");

    // An empty id is sent too, as an id of no characters.
    ASSERT_TRUE (run ("W.sendToWebSocket(\"\", \"unnamed\");").wasOk());
    const auto unnamed = client.readFrame();
    EXPECT_EQ (TestWebSocketClient::idOf (unnamed), "");
    EXPECT_EQ (TestWebSocketClient::dataOf (unnamed), "unnamed");
}

TEST_F (ScriptWebViewTest, PageMessagesReachTheScriptCallbackOnlyOnceConnected)
{
    auto* w = makeWebView ("var received = [];\n"
                           "W.setWebSocketCallback(function(m) { received.push(m); });");
    ASSERT_NE (w, nullptr);

    const auto port = (int) eval ("W.setEnableWebSocket(-1)");
    ASSERT_GT (port, 0);

    TestWebSocketClient client;
    ASSERT_TRUE (client.connect (port, "kobu://localhost"));

    // A masked text frame "hi".
    auto sendText = [&client] (const std::string& text)
    {
        std::string frame { (char) 0x81, (char) (0x80 | text.size()), 1, 2, 3, 4 };

        for (size_t i = 0; i < text.size(); ++i)
            frame.push_back ((char) (text[i] ^ (char) (i % 4 + 1)));

        client.sendRaw (frame);
    };

    sendText ("early");
    runMessageLoopFor (100);
    EXPECT_EQ ((int) eval ("received.length"), 0) << "the callback was set before the server existed";

    ASSERT_TRUE (run ("W.setWebSocketCallback(function(m) { received.push(m); });").wasOk());
    sendText ("hi");

    ASSERT_TRUE (runMessageLoopUntil ("the page's message to reach the script", [this]
    {
        return (int) eval ("received.length") > 0;
    }));

    EXPECT_EQ (eval ("received[0]").toString(), "hi");
}

TEST_F (ScriptWebViewTest, ARecompileOnTheMessageThreadClosesTheViewsWithoutWaiting)
{
    auto* w = makeWebView();
    ASSERT_NE (w, nullptr);

    struct Host : public WebViewPageHost
    {
        bool evaluateInPage (const juce::String&) override      { return true; }
        void closeNativeView() override                         { ++closed; }
        int closed = 0;
    };

    Host host;
    w->getWebViewData()->registerWrapper (&host);

    const auto start = juce::Time::getMillisecondCounter();
    w->preRecompileCallback();

    EXPECT_EQ (host.closed, 1);
    EXPECT_EQ (w->getWebViewData()->getNumRegisteredWrappers(), 0);
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, (juce::uint32) ScriptWebView::maxViewCloseWaitMilliseconds);
}

} // namespace kobu::test
