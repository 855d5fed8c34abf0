#include "scripting/processors/VariantBuffer.h"
#include "tools/webview/WebViewTCPServer.h"

#include "support/MessageLoop.h"
#include "support/WebSocketTestClient.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <cstring>
#include <mutex>

namespace
{

using kobu::WebViewData;
using Server = kobu::WebViewData::TCPServer;

std::vector<uint8_t> tcpTestBytes (const juce::MemoryOutputStream& out)
{
    auto* p = static_cast<const uint8_t*> (out.getData());
    return std::vector<uint8_t> (p, p + out.getDataSize());
}

// A client frame as a browser sends it: final, masked.
std::string tcpTestClientFrame (int opcode, const std::string& payload, bool masked = true, int forceLengthCode = -1)
{
    std::string f;
    f.push_back ((char) (0x80 | opcode));
    const uint8_t mask[4] = { 0x12, 0x34, 0x56, 0x78 };
    const auto size = payload.size();
    const int maskBit = masked ? 0x80 : 0;

    if (forceLengthCode == 127 || size > 65535)
    {
        f.push_back ((char) (maskBit | 127));
        for (int i = 7; i >= 0; --i)
            f.push_back ((char) (uint8_t) ((uint64_t) size >> (8 * i)));
    }
    else if (size > 125)
    {
        f.push_back ((char) (maskBit | 126));
        f.push_back ((char) (uint8_t) (size >> 8));
        f.push_back ((char) (uint8_t) size);
    }
    else
    {
        f.push_back ((char) (maskBit | (int) size));
    }

    if (masked)
        f.append ((const char*) mask, 4);

    for (size_t i = 0; i < size; ++i)
        f.push_back ((char) (payload[i] ^ (masked ? mask[i & 3] : 0)));

    return f;
}

std::string tcpTestFloats (std::initializer_list<float> values)
{
    std::string s;
    for (auto v : values)
        s.append ((const char*) &v, 4);
    return s;
}

std::vector<Server::IncomingMessage> tcpTestDecode (const std::string& bytes, Server::DecodeResult* result = nullptr)
{
    std::vector<Server::IncomingMessage> messages;
    auto r = Server::decodeFrames ((const uint8_t*) bytes.data(), bytes.size(), messages);
    if (result != nullptr)
        *result = r;
    return messages;
}

//==============================================================================
TEST (WebViewTCPServerTest, MessageFramesUseTheLengthFormOfTheirSize)
{
    // The payload is the data plus 8 bytes of header plus the id ("a": 1 byte).
    struct Case { size_t payload; int lengthCode; size_t headerSize; };
    const Case cases[] = { { 125, 125, 2 }, { 126, 126, 4 }, { 65535, 126, 4 }, { 65536, 127, 10 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.payload);
        Server::Data d ("a");
        const std::string text (c.payload - 9, 'x');
        d.writeMessage (true, text.data(), text.size());
        const auto f = tcpTestBytes (d.frame);

        ASSERT_EQ (f.size(), c.headerSize + c.payload);
        EXPECT_EQ (f[0], 0x82);
        EXPECT_EQ (f[1], c.lengthCode);

        uint64_t length = c.payload <= 125 ? f[1] : 0;
        for (size_t i = 2; i < c.headerSize; ++i)
            length = (length << 8) | f[i];

        EXPECT_EQ (length, c.payload);
        EXPECT_EQ (d.dataOffset, c.headerSize + 8 + 1);
    }
}

TEST (WebViewTCPServerTest, MessagePayloadsCountUtf8Bytes)
{
    Server::Data text ("a");
    const auto e = juce::String::fromUTF8 ("\xc3\xa9");
    text.writeMessage (true, e.toRawUTF8(), 2);
    EXPECT_EQ (tcpTestBytes (text.frame), (std::vector<uint8_t> { 0x82, 11, 1, 2, 0, 'a', 0, 2, 0, 0, 0, 0xc3, 0xa9 }));

    Server::Data named (juce::Identifier (juce::String::fromUTF8 ("\xc3\xbc" "b")));
    const float samples[] = { 1.0f };
    named.writeMessage (false, samples, 4);
    const auto f = tcpTestBytes (named.frame);
    ASSERT_EQ (f.size(), 2u + 4 + 8 + 3);
    EXPECT_EQ (f[1], 15);
    EXPECT_EQ (f[2], 2);
    EXPECT_EQ (f[3], 4);
    EXPECT_EQ (std::string ((const char*) f.data() + 5, 3), "\xc3\xbc" "b");
    EXPECT_EQ (f[8], 0);
    EXPECT_EQ (named.dataOffset, 13u);
    float back;
    std::memcpy (&back, f.data() + 13, 4);
    EXPECT_EQ (back, 1.0f);
}

TEST (WebViewTCPServerTest, HandshakesAreAnsweredForOwnPagesWithAKeyOnly)
{
    struct Case { const char* request; bool answered; };
    const Case cases[] = {
        { "GET / HTTP/1.1\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n", true },
        { "GET / HTTP/1.1\r\nOrigin: kobu://localhost\r\nSec-WebSocket-Key:  dGhlIHNhbXBsZSBub25jZQ== \r\n\r\n", true },
        { "GET / HTTP/1.1\r\norigin: https://example.org\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n", false },
        { "GET / HTTP/1.1\r\nOrigin: null\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n", false },
        { "GET / HTTP/1.1\r\nsec-websocket-key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n", false },
        { "GET / HTTP/1.1\r\nSec-WebSocket-Key:   \r\n\r\n", false },
        { "GET / HTTP/1.1\r\n\r\n", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.request);
        juce::String response;
        ASSERT_EQ (Server::createHandshakeResponse (c.request, std::strlen (c.request), response), c.answered);

        if (c.answered)
        {
            EXPECT_EQ (response, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                 "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n");
        }
    }
}

TEST (WebViewTCPServerTest, ReceivedFramesBecomeTextsObjectsAndBuffers)
{
    const auto bytes = tcpTestClientFrame (2, tcpTestFloats ({ 0.5f }) + "xy")
                     + tcpTestClientFrame (1, "{\"a\": 1}")
                     + tcpTestClientFrame (1, "{broken", false)
                     + tcpTestClientFrame (1, " {\"a\": 1}")
                     + tcpTestClientFrame (2, tcpTestFloats ({ 1.0f, -2.0f, 3.0f }) + std::string (70000, 'z'));

    Server::DecodeResult r;
    const auto messages = tcpTestDecode (bytes, &r);
    ASSERT_EQ (messages.size(), 5u);
    EXPECT_EQ (r.numBytesUsed, bytes.size());

    auto* first = juce::VariantBuffer::fromVar (messages[0].toVar());
    ASSERT_NE (first, nullptr);
    ASSERT_EQ (first->size(), 1);
    EXPECT_EQ (first->getReadPointer()[0], 0.5f);
    EXPECT_EQ ((int) messages[1].toVar()["a"], 1);
    EXPECT_TRUE (messages[2].toVar().isVoid());
    EXPECT_EQ (messages[3].toVar().toString(), " {\"a\": 1}");

    auto* large = juce::VariantBuffer::fromVar (messages[4].toVar());
    ASSERT_NE (large, nullptr);
    EXPECT_EQ (large->size(), 3 + 70000 / 4);
    EXPECT_EQ (large->getReadPointer()[1], -2.0f);
}

TEST (WebViewTCPServerTest, DecodingStopsAtWhatItCannotTake)
{
    // A ping: logged, the rest of the batch dropped.
    {
        Server::DecodeResult r;
        const auto bytes = tcpTestClientFrame (1, "before") + tcpTestClientFrame (9, "") + tcpTestClientFrame (1, "after");
        const auto m = tcpTestDecode (bytes, &r);
        ASSERT_EQ (m.size(), 2u);
        EXPECT_EQ (m[0].text, "before");
        EXPECT_EQ (m[1].result.getErrorMessage(), "Unsupported opcode: 9");
        EXPECT_EQ (r.numBytesUsed, bytes.size());
    }

    // A frame split across reads: nothing of it is taken until it is complete.
    {
        const auto whole = tcpTestClientFrame (1, "first") + tcpTestClientFrame (1, std::string (300, 'q'));
        const auto firstSize = tcpTestClientFrame (1, "first").size();

        for (size_t cut : { firstSize + 1, firstSize + 3, firstSize + 7, whole.size() - 1 })
        {
            SCOPED_TRACE (cut);
            Server::DecodeResult r;
            const auto m = tcpTestDecode (whole.substr (0, cut), &r);
            ASSERT_EQ (m.size(), 1u);
            EXPECT_EQ (r.numBytesUsed, firstSize);
        }
    }

    // A close frame ends the pass; what came before it is delivered.
    {
        Server::DecodeResult r;
        const auto m = tcpTestDecode (tcpTestClientFrame (1, "bye") + tcpTestClientFrame (8, "") + tcpTestClientFrame (1, "never"), &r);
        ASSERT_EQ (m.size(), 1u);
        EXPECT_TRUE (r.closeReceived);
    }

    // A frame that claims more than the cap is refused before its bytes are awaited.
    {
        std::string huge = "\x82\xff";
        for (int i = 7; i >= 0; --i)
            huge.push_back ((char) (uint8_t) (0xffffffffffull >> (8 * i)));
        Server::DecodeResult r;
        EXPECT_TRUE (tcpTestDecode (huge, &r).empty());
        EXPECT_TRUE (r.frameTooLarge);
    }
}

using kobu::test::TestWebSocketClient;

// A data object with a running server on a port of the system's choice.
class WebViewServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data->setLogFunction ([this] (const juce::String& m) { const std::lock_guard<std::mutex> l (logMutex); log.add (m); });
        data->setEnableWebSocket (0);
        server = data->getServer();
        ASSERT_NE (server, nullptr);
        ASSERT_TRUE (server->isListening());
        port = server->getBoundPort();

        server->setMessageCallback ([this] (const juce::var& v) {
            const std::lock_guard<std::mutex> l (logMutex);
            received.add (v.isString() ? v.toString() : juce::JSON::toString (v, true));
            return juce::var();
        });
    }

    bool logContains (const juce::String& line)
    {
        const std::lock_guard<std::mutex> l (logMutex);
        return log.contains (line);
    }

    juce::StringArray getReceived()
    {
        const std::lock_guard<std::mutex> l (logMutex);
        return received;
    }

    // Declared before the data, whose server threads log until the data is gone.
    std::mutex logMutex;
    juce::StringArray log, received;
    WebViewData::Ptr data = new WebViewData (nullptr, {});
    Server* server = nullptr;
    int port = 0;
};

TEST_F (WebViewServerTest, PagesAndTheScriptExchangeMessages)
{
    // Sent before anyone listens: waits for the first client.
    server->sendText ("early", "waiting");

    TestWebSocketClient client;
    ASSERT_TRUE (client.connect (port, "kobu://localhost"));
    EXPECT_TRUE (logContains ("Client connected!"));
    ASSERT_TRUE (kobu::test::waitUntil ("the handshake", [&] { return logContains ("WebSocket handshake successful."); }));

    auto early = client.readFrame();
    EXPECT_EQ (TestWebSocketClient::idOf (early), "early");
    EXPECT_EQ (TestWebSocketClient::dataOf (early), "waiting");

    client.sendRaw (tcpTestClientFrame (1, "hello") + tcpTestClientFrame (1, "{\"x\": 2}"));
    ASSERT_TRUE (kobu::test::waitUntil ("two messages", [&] { return getReceived().size() == 2; }));
    EXPECT_EQ (getReceived(), juce::StringArray ({ "hello", "{\"x\": 2}" }));

    // A frame in two pieces is delivered once it is whole.
    const auto split = tcpTestClientFrame (1, std::string (2000, 's'));
    client.sendRaw (split.substr (0, 700));
    client.sendRaw (split.substr (700));
    ASSERT_TRUE (kobu::test::waitUntil ("the split frame", [&] { return getReceived().size() == 3; }));
    EXPECT_EQ (getReceived()[2].length(), 2000);

    client.sendRaw (tcpTestClientFrame (9, ""));
    ASSERT_TRUE (kobu::test::waitUntil ("the ping to be logged", [&] { return logContains ("Unsupported opcode: 9"); }));

    juce::VariantBuffer samples (2048);
    samples.setSample (2047, 0.25f);
    server->sendBuffer ("buffer", samples);
    const auto frame = client.readFrame();
    EXPECT_EQ (frame[0], 2);
    const auto bytes = TestWebSocketClient::dataOf (frame);
    ASSERT_EQ (bytes.size(), 2048u * 4);
    float last;
    std::memcpy (&last, bytes.data() + 2047 * 4, 4);
    EXPECT_EQ (last, 0.25f);

    client.sendRaw (tcpTestClientFrame (8, ""));
    ASSERT_TRUE (kobu::test::waitUntil ("the client to leave", [&] { return server->getNumClients() == 0; }));
    EXPECT_TRUE (logContains ("Connection closed by client"));
}

TEST_F (WebViewServerTest, BuffersAndQueuedMessagesReachEveryClient)
{
    TestWebSocketClient a, b;
    ASSERT_TRUE (a.connect (port));
    ASSERT_TRUE (b.connect (port));
    ASSERT_TRUE (kobu::test::waitUntil ("two clients", [&] { return server->getNumClients() == 2; }));

    juce::VariantBuffer::Ptr buffer = new juce::VariantBuffer (3);
    buffer->setSample (0, 7.0f);
    server->addBuffer (7, buffer);

    for (auto* c : { &a, &b })
    {
        auto f = c->readFrame();
        EXPECT_EQ (TestWebSocketClient::idOf (f), "7");
        EXPECT_EQ (TestWebSocketClient::dataOf (f), tcpTestFloats ({ 7.0f, 0.0f, 0.0f }));
    }

    // A second buffer under the index sends no more samples than the slot's frame holds.
    juce::VariantBuffer::Ptr longer = new juce::VariantBuffer (10);
    longer->setSample (0, 1.0f);
    longer->setSample (2, 3.0f);
    server->addBuffer (7, longer);

    for (auto* c : { &a, &b })
        EXPECT_EQ (TestWebSocketClient::dataOf (c->readFrame()), tcpTestFloats ({ 1.0f, 0.0f, 3.0f }));

    longer->setSample (1, 2.0f);
    server->updateBuffer (7);

    for (auto* c : { &a, &b })
        EXPECT_EQ (TestWebSocketClient::dataOf (c->readFrame()), tcpTestFloats ({ 1.0f, 2.0f, 3.0f }));
}

TEST_F (WebViewServerTest, MessagesWithTheSameIdCollapseInTheQueue)
{
    // Queued while no client is connected, so that all three wait for the same pass.
    server->sendText ("a", "first");
    server->sendText ("b", "other");
    server->sendText ("a", "second");

    TestWebSocketClient client;
    ASSERT_TRUE (client.connect (port));

    auto one = client.readFrame();
    auto two = client.readFrame();
    EXPECT_EQ (TestWebSocketClient::idOf (one), "a");
    EXPECT_EQ (TestWebSocketClient::dataOf (one), "second");
    EXPECT_EQ (TestWebSocketClient::idOf (two), "b");
}

TEST_F (WebViewServerTest, OtherSitesAndBadHandshakesGetNoAnswer)
{
    TestWebSocketClient foreign;
    EXPECT_FALSE (foreign.connect (port, "https://example.org"));

    juce::StreamingSocket lowerCase;
    ASSERT_TRUE (lowerCase.connect ("127.0.0.1", port, 5000));
    const std::string request = "GET / HTTP/1.1\r\nsec-websocket-key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
    ASSERT_EQ (lowerCase.write (request.data(), (int) request.size()), (int) request.size());
    char c;
    // The server closes the connection without a byte of answer.
    ASSERT_EQ (lowerCase.waitUntilReady (true, kobu::test::defaultTimeoutMilliseconds), 1);
    EXPECT_LE (lowerCase.read (&c, 1, false), 0);
    EXPECT_EQ (server->getNumClients(), 0);
}

TEST_F (WebViewServerTest, AClientThatVanishesMidSendIsReleased)
{
    TestWebSocketClient client;
    ASSERT_TRUE (client.connect (port));
    ASSERT_TRUE (kobu::test::waitUntil ("the client", [&] { return server->getNumClients() == 1; }));

    // A frame far larger than the socket buffers: once its first bytes arrive, the server is
    // in the middle of sending it.
    juce::VariantBuffer samples (4 * 1024 * 1024);
    server->sendBuffer ("big", samples);
    char header[2];
    ASSERT_EQ (client.socket.waitUntilReady (true, kobu::test::defaultTimeoutMilliseconds), 1);
    ASSERT_EQ (client.socket.read (header, 2, true), 2);

    // Reset the connection: without MSG_NOSIGNAL the next write raises SIGPIPE and ends the
    // test process.
    linger l { 1, 0 };
    ASSERT_EQ (::setsockopt (client.socket.getRawSocketHandle(), SOL_SOCKET, SO_LINGER, &l, sizeof (l)), 0);
    client.socket.close();

    ASSERT_TRUE (kobu::test::waitUntil ("the client to be released", [&] { return server->getNumClients() == 0; }));

    TestWebSocketClient next;
    EXPECT_TRUE (next.connect (port));
}

TEST (WebViewServerPortTest, TheServerListensOnLoopbackOnlyAndReportsBadPorts)
{
    for (int badPort : { -5, 65536 })
    {
        WebViewData::Ptr data = new WebViewData (nullptr, {});
        juce::StringArray log;
        data->setLogFunction ([&] (const juce::String& m) { log.add (m); });
        data->setEnableWebSocket (badPort);
        ASSERT_NE (data->getServer(), nullptr);
        EXPECT_FALSE (data->getServer()->isListening());
        EXPECT_EQ (log, juce::StringArray ({ "Failed to create server on port " + juce::String (badPort) }));

        // The server stays, and a second request changes nothing.
        data->setEnableWebSocket (0);
        EXPECT_FALSE (data->getServer()->isListening());
    }

    WebViewData::Ptr data = new WebViewData (nullptr, {});
    data->setEnableWebSocket (0);
    ASSERT_TRUE (data->getServer()->isListening());
    EXPECT_EQ (data->getResources().back().path, "/kobuwebsocket-min.js");
    EXPECT_EQ (data->getResources().back().mimeType, "text/js; charset=utf-8");

    const auto boundPort = data->getServer()->getBoundPort();

    for (auto& address : juce::IPAddress::getAllAddresses())
    {
        if (address.isIPv6 || address == juce::IPAddress::local())
            continue;

        juce::StreamingSocket s;
        EXPECT_FALSE (s.connect (address.toString(), boundPort, 2000)) << address.toString();
    }

    juce::StreamingSocket loopback;
    EXPECT_TRUE (loopback.connect ("127.0.0.1", boundPort, 5000));

    WebViewData::Ptr random = new WebViewData (nullptr, {});
    random->setEnableWebSocket (-1);
    EXPECT_GE (random->getServer()->getPort(), 0);
    EXPECT_LE (random->getServer()->getPort(), 65535);
}

} // namespace
