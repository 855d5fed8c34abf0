// The fuzz target of what the scripts' services read from outside: response texts of web
// servers, the output of programs (in chunks as the pipe gives them), argument texts, raw
// HTTP answers (status line, headers and body as a loopback server sends them to the web
// stream the server object reads) and raw OSC packets (sent over the loopback address to the
// receiver of a routing reference with script callbacks, followed by a packet that marks the
// end).
//
// runScriptServiceInput() takes the first byte as the kind and the second as the chunk size;
// the test run calls it over a corpus (ScriptServiceInputFuzzTest.cpp); compiled with
// KOBU_SCRIPT_SERVICE_INPUT_FUZZER, this file also provides the entry point of a libFuzzer
// binary.

#include "frontend/controller/MainController.h"
#include "nodegraph/routing/GlobalRoutingManager.h"
#include "scripting/api/GlobalRoutingManagerReference.h"
#include "scripting/api/RoutingScriptCallback.h"
#include "scripting/api/engine/GlobalServer.h"
#include "scripting/objects/ScriptBackgroundTask.h"

#include <juce_osc/juce_osc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <thread>

namespace kobu::fuzz
{

namespace ServiceInputFuzzing
{
    /** Answers one request on a loopback port with the bytes as they are, then hangs up. */
    class RawHttpAnswer
    {
    public:
        RawHttpAnswer (const char* bytes, std::size_t numBytes)
            : answer (bytes, numBytes)
        {
            if (listener.createListener (0, "127.0.0.1"))
                worker = std::thread ([this] { serveOnce(); });
        }

        ~RawHttpAnswer()
        {
            listener.close();

            if (worker.joinable())
                worker.join();
        }

        int getPort() const     { return worker.joinable() ? listener.getBoundPort() : 0; }

    private:
        void serveOnce()
        {
            if (listener.waitUntilReady (true, 2000) != 1)
                return;

            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client == nullptr)
                return;

            // The request up to its empty line (or what came within the time).
            juce::MemoryBlock request;
            char buffer[1024];

            while (client->waitUntilReady (true, 1000) == 1)
            {
                const auto n = client->read (buffer, (int) sizeof (buffer), false);

                if (n <= 0)
                    break;

                request.append (buffer, (size_t) n);

                if (request.toString().contains ("\r\n\r\n") || request.getSize() > 65536)
                    break;
            }

            // Without SIGPIPE: the client may have given up already.
            for (std::size_t sent = 0; sent < answer.getSize();)
            {
                const auto n = ::send (client->getRawSocketHandle(), static_cast<const char*> (answer.getData()) + sent,
                                       answer.getSize() - sent, MSG_NOSIGNAL);

                if (n <= 0)
                    break;

                sent += (std::size_t) n;
            }

            client->close();
        }

        juce::MemoryBlock answer;
        juce::StreamingSocket listener;
        std::thread worker;
    };

    /** Reads the answer as the server object does: status, headers, the whole body. */
    void readRawHttpAnswer (const char* bytes, std::size_t numBytes)
    {
        RawHttpAnswer server (bytes, numBytes);

        if (server.getPort() == 0)
            return;

        int status = 0;
        juce::StringPairArray headers;
        const juce::URL url ("http://127.0.0.1:" + juce::String (server.getPort()) + "/api");
        auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                 .withConnectionTimeoutMs (2000)
                                                 .withStatusCode (&status)
                                                 .withResponseHeaders (&headers));

        if (stream == nullptr)
            return;

        juce::ignoreUnused (stream->getTotalLength(), headers.getAllKeys().size());
        juce::ignoreUnused (GlobalServer::parseResponse (stream->readEntireStreamAsString()));
    }

    /** A script function as the fuzz target sees it: it notes that it was called. */
    struct NotingFunction : public RoutingScriptCallback
    {
        explicit NotingFunction (std::shared_ptr<std::atomic<int>> c) : calls (std::move (c)) {}

        void callSync (const juce::var*, int) override      { ++*calls; }
        void callAsync (const juce::var*, int) override     { ++*calls; }
        bool isRealtimeSafe() const override                { return true; }
        bool holds (const juce::var&) const override        { return false; }

        std::shared_ptr<std::atomic<int>> calls;
    };

    /** The packet "/f/end" with the float 1, which marks the end of the input. */
    juce::MemoryBlock makeEndPacket()
    {
        const char packet[] = { '/', 'f', '/', 'e', 'n', 'd', 0, 0, ',', 'f', 0, 0, 0x3f, (char) 0x80, 0, 0 };
        return juce::MemoryBlock (packet, sizeof (packet));
    }

    /** Sends the bytes as one packet to a receiver whose reference has callbacks for a plain
        address, a pattern and the end marker, and waits (a second at most) for the marker.
    */
    void receiveRawOSCPacket (const char* bytes, std::size_t numBytes)
    {
        int port = 0;

        {
            juce::DatagramSocket probe (false);

            if (! probe.bindToPort (0, "127.0.0.1"))
                return;

            port = probe.getBoundPort();
        }

        MainController mc;
        ScriptingObjects::GlobalRoutingManagerReference ref (mc);
        auto calls = std::make_shared<std::atomic<int>> (0), ends = std::make_shared<std::atomic<int>> (0), errors = std::make_shared<std::atomic<int>> (0);

        ref.getManager().getSlotBase ("/a", vantra::routing::GlobalRoutingManager::SlotType::Cable);
        juce::ignoreUnused (ref.addOSCCallback ("/a", std::make_unique<NotingFunction> (calls)));
        juce::ignoreUnused (ref.addOSCCallback ("/b/c", std::make_unique<NotingFunction> (calls)));
        juce::ignoreUnused (ref.addOSCCallback ("/end", std::make_unique<NotingFunction> (ends)));

        auto* connection = new juce::DynamicObject();
        connection->setProperty ("Domain", "/f");
        connection->setProperty ("SourcePort", port);
        connection->setProperty ("TargetPort", -1);

        if (! ref.connectToOSC (juce::var (connection), std::make_unique<NotingFunction> (errors)))
            return;

        juce::DatagramSocket sender (false);
        const auto end = makeEndPacket();

        if (numBytes > 0 && numBytes < 65000)
            sender.write ("127.0.0.1", port, bytes, (int) numBytes);

        sender.write ("127.0.0.1", port, end.getData(), (int) end.getSize());

        for (int i = 0; i < 1000 && ends->load() == 0; ++i)
            juce::Thread::sleep (1);
    }
} // namespace ServiceInputFuzzing

/** Runs one input; returns 0, and aborts when a line does not end at a line end, a blank line
    comes through or an argument keeps white space. */
int runScriptServiceInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;

    const auto kind = data[0] % 5;
    const auto chunk = (std::size_t) juce::jmax (1, (int) data[1]);
    const auto* bytes = reinterpret_cast<const char*> (data + 2);
    const auto numBytes = size - 2;

    if (kind == 0)
    {
        const auto text = juce::String::fromUTF8 (bytes, (int) numBytes);
        juce::ignoreUnused (GlobalServer::parseResponse (text));
        return 0;
    }

    if (kind == 1)
    {
        // Every line ends with one line end and holds no other, and is more than white space;
        // what is left holds no line end.
        juce::MemoryBlock pending;

        for (std::size_t pos = 0; pos < numBytes; pos += chunk)
        {
            const auto n = (int) juce::jmin (chunk, numBytes - pos);

            for (const auto& line : ScriptingObjects::ScriptBackgroundTask::takeLines (pending, bytes + pos, n))
            {
                const auto body = line.dropLastCharacters (1);

                if (! (line.endsWithChar ('\r') || line.endsWithChar ('\n')) || body.containsAnyOf ("\r\n") || line.trim().isEmpty())
                    std::abort();
            }
        }

        // An empty block has no data at all: memchr may not be given its null pointer.
        if (pending.getSize() > 0
            && (std::memchr (pending.getData(), '\r', pending.getSize()) != nullptr
                || std::memchr (pending.getData(), '\n', pending.getSize()) != nullptr))
            std::abort();

        return 0;
    }

    if (kind == 3)
    {
        ServiceInputFuzzing::readRawHttpAnswer (bytes, numBytes);
        return 0;
    }

    if (kind == 4)
    {
        ServiceInputFuzzing::receiveRawOSCPacket (bytes, numBytes);
        return 0;
    }

    const auto list = ScriptingObjects::ScriptBackgroundTask::makeArgumentList ("program", juce::String::fromUTF8 (bytes, (int) numBytes));

    for (const auto& entry : list)
        if (entry.trim() != entry || entry.isEmpty())
            std::abort();

    return 0;
}

} // namespace kobu::fuzz

#if KOBU_SCRIPT_SERVICE_INPUT_FUZZER
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runScriptServiceInput (data, size);
}
#endif
