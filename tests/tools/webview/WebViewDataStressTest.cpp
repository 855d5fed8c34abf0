// The web-view data and its server under concurrent use: the script thread edits the data
// while the message thread serves and binds from it, and the script sends to the server while
// its threads read from and write to a client. Run clean under ThreadSanitizer.

#include "tools/webview/WebViewPageCalls.h"
#include "scripting/processors/VariantBuffer.h"
#include "tools/webview/WebViewTCPServer.h"

#include "support/MessageLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

using kobu::WebViewData;

struct StressPageHost : public kobu::WebViewPageHost
{
    bool evaluateInPage (const juce::String&) override   { ++evaluated; return true; }
    void closeNativeView() override                       {}
    int evaluated = 0;
};

TEST (WebViewDataStressTest, ScriptEditsAndPageReadsDoNotRace)
{
    kobu::test::TemporaryFolder folder;
    ASSERT_TRUE (folder.getChildFile ("site").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("site/index.html").replaceWithText ("<p/>"));

    WebViewData::Ptr data = new WebViewData (nullptr, {});
    std::atomic<int> logged { 0 };
    std::atomic<bool> scriptDone { false };

    std::thread script ([&]
    {
        for (int i = 0; i < 2000; ++i)
        {
            data->addResource (std::string ("/r").append (std::to_string (i % 10)), "text/plain", "content");
            data->bindCallback (std::string ("f").append (std::to_string (i % 5)), [i] (const juce::var&) { return juce::var (i); });
            data->setLogFunction ([&logged] (const juce::String&) { ++logged; });

            if (i % 3 == 0)
                data->setIndexFile (folder.getChildFile ("site/index.html"));
            else if (i % 3 == 1)
                data->setHtmlContent ("<b/>");

            data->setEnableCache (i % 4 != 0);
            data->reset();
        }

        scriptDone = true;
    });

    kobu::WebViewPageCalls calls;
    StressPageHost host;

    // This thread stands for the message thread.
    auto readRound = [&]
    {
        data->registerWrapper (&host);
        data->serveResource ("/");
        data->serveResource ("/r3");
        data->serveResource ("/missing");
        calls.bind (*data);
        calls.handleMessage ("{\"id\": 2, \"fn\": \"f1\", \"params\": []}", "kobu://localhost/");
        data->evaluate ("id", "code");
        data->closeAllWrappers();
    };

    while (! scriptDone)
        readRound();

    // Once more after the last edit, whenever the script thread happened to run: the checks
    // below depend on the final state only.
    readRound();

    script.join();
    EXPECT_GT (host.evaluated, 0);
    EXPECT_GT (logged.load(), 0);
}

TEST (WebViewDataStressTest, TheScriptSendsWhileTheServerThreadsRun)
{
    WebViewData::Ptr data = new WebViewData (nullptr, {});
    data->setLogFunction ([] (const juce::String&) {});
    data->setEnableWebSocket (0);
    auto* server = data->getServer();
    ASSERT_TRUE (server->isListening());

    juce::StreamingSocket client;
    ASSERT_TRUE (client.connect ("127.0.0.1", server->getBoundPort(), 5000));
    const std::string request = "GET / HTTP/1.1\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
    ASSERT_EQ (client.write (request.data(), (int) request.size()), (int) request.size());
    ASSERT_TRUE (kobu::test::waitUntil ("the client", [&] { return server->getNumClients() == 1; }));

    std::atomic<int> received { 0 };
    std::atomic<bool> sending { true };

    std::thread script ([&]
    {
        juce::VariantBuffer::Ptr buffer = new juce::VariantBuffer (256);

        for (int i = 0; i < 2000; ++i)
        {
            server->sendText (juce::Identifier ("t" + juce::String (i % 7)), "text");
            server->sendBuffer ("b", *buffer);
            server->addBuffer ((uint8_t) (i % 3), buffer);
            server->updateBuffer ((uint8_t) (i % 3));
            server->setMessageCallback ([&received] (const juce::var&) { ++received; return juce::var(); });
        }

        sending = false;
    });

    // The page: sends text frames and drains whatever comes back.
    const char frame[] = { (char) 0x81, 2, 'h', 'i' };
    char sink[4096];

    while (sending)
    {
        client.write (frame, 4);

        while (client.waitUntilReady (true, 0) == 1 && client.read (sink, sizeof (sink), false) > 0)
        {
        }
    }

    script.join();

    client.write (frame, 4);
    ASSERT_TRUE (kobu::test::waitUntil ("a message to arrive", [&] { return received.load() > 0; }));
}

} // namespace
