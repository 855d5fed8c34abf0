// The web view's WebSocket server and the data viewer beside plain JUCE doing the same work,
// in one run:
//
// - BM_WebSocketBuffers_BesidePlainSockets: a buffer of 2,048 floats sent to two connected
//   clients and read by both (the server's frame through its communication thread) beside
//   the same bytes written by this thread to two plain loopback socket pairs and read back.
//   A page asks for buffers at 60 Hz (one per 16.7 ms); "oursNs" must stay far below that.
// - BM_DataViewerPaint_BesidePath: 1,000,000 samples painted by ZoomableDataViewer at 1,000
//   pixels beside a juce::Path through every sample stroked into the same image.
//
// Counters: "oursNs", "besideNs", "ratio" (ours over the plain side's time).
//
//   build/bench/kobu_benchmarks --benchmark_filter='WebSocketBuffers|DataViewerPaint'

#include "ui/viewers/ZoomableDataViewer.h"
#include "scripting/processors/VariantBuffer.h"
#include "tools/webview/WebViewTCPServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace kobu::bench
{

namespace
{
    using WebViewBenchClock = std::chrono::steady_clock;

    // Both durations are totals over the whole run, so they are divided by the iteration count.
    // The count is raised to at least 1, so a run without iterations divides by 1 rather than 0,
    // and the ratio is 0 when the plain side took no time.
    void webViewBenchReport (benchmark::State& state, WebViewBenchClock::duration ours, WebViewBenchClock::duration theirs)
    {
        const auto n = (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
        state.counters["oursNs"] = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (ours).count() / n;
        state.counters["besideNs"] = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (theirs).count() / n;
        state.counters["ratio"] = theirs.count() > 0 ? (double) ours.count() / (double) theirs.count() : 0.0;
    }

    // A stream socket may hand over fewer bytes than asked for, so this loops until numBytes have
    // arrived. The 30 s limit applies to each wait, not to the whole read. A timeout, a socket
    // error or a closed connection gives false, with the buffer perhaps partly filled.
    bool webViewBenchReadExactly (juce::StreamingSocket& s, char* buffer, int numBytes)
    {
        int got = 0;

        while (got < numBytes)
        {
            if (s.waitUntilReady (true, 30000) != 1)
                return false;

            // The non-blocking read takes what is there. Zero bytes after the socket reported
            // ready means that the peer has closed.
            const auto n = s.read (buffer + got, numBytes - got, false);

            if (n <= 0)
                return false;

            got += n;
        }

        return true;
    }

    bool webViewBenchConnect (juce::StreamingSocket& client, int port)
    {
        if (! client.connect ("127.0.0.1", port, 5000))
            return false;

        const std::string request = "GET / HTTP/1.1\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
        client.write (request.data(), (int) request.size());

        std::string response;
        char c;

        // The reply is read one byte at a time up to the blank line that ends its header, so no
        // byte of a following WebSocket frame is swallowed here.
        while (response.find ("\r\n\r\n") == std::string::npos)
        {
            if (! webViewBenchReadExactly (client, &c, 1))
                return false;

            response.push_back (c);
        }

        return true;
    }
}

static void BM_WebSocketBuffers_BesidePlainSockets (benchmark::State& state)
{
    WebViewData::Ptr data = new WebViewData (nullptr, {});
    data->setEnableWebSocket (0);
    auto* server = data->getServer();

    juce::StreamingSocket clients[2];

    for (auto& c : clients)
    {
        if (! webViewBenchConnect (c, server->getBoundPort()))
        {
            state.SkipWithError ("no WebSocket connection");
            return;
        }
    }

    // Each iteration reads a full frame from both clients, so both must be registered with the
    // server before the first buffer is sent.
    while (server->getNumClients() < 2)
        juce::Thread::sleep (1);

    // The plain side: two socket pairs over loopback.
    juce::StreamingSocket listener;
    listener.createListener (0, "127.0.0.1");
    juce::StreamingSocket plainClients[2];
    std::unique_ptr<juce::StreamingSocket> accepted[2];

    // One thread can connect first and accept afterwards, because the listening socket queues the
    // finished connection until it is accepted.
    for (int i = 0; i < 2; ++i)
    {
        plainClients[i].connect ("127.0.0.1", listener.getBoundPort(), 5000);
        accepted[i].reset (listener.waitForNextConnection());
    }

    juce::VariantBuffer samples (2048);

    for (int i = 0; i < samples.size(); ++i)
        samples.getWritePointer()[i] = std::sin ((float) i * 0.01f);

    // This frame gives the plain side its bytes and both sides their read length. The payload is
    // 2048 * 4 = 8192 bytes plus what writeMessage() adds. The length must match what sendBuffer()
    // puts on the wire, or leftover bytes would shift every later read.
    WebViewData::TCPServer::Data frame ("b");
    frame.writeMessage (false, samples.getReadPointer(), 2048 * sizeof (float));
    const auto frameSize = (int) frame.frame.getDataSize();
    std::vector<char> received ((size_t) frameSize);

    WebViewBenchClock::duration ours {}, theirs {};

    for (auto _ : state)
    {
        const auto start = WebViewBenchClock::now();
        server->sendBuffer ("b", samples);

        // Reading both clients belongs to the timed part, so the time includes delivery and not
        // just the sendBuffer() call.
        for (auto& c : clients)
            webViewBenchReadExactly (c, received.data(), frameSize);

        const auto middle = WebViewBenchClock::now();

        // Both writes finish before this thread reads anything, so a frame has to fit into the
        // socket buffers; a much larger one would block here with nobody reading.
        for (auto& a : accepted)
            a->write (frame.frame.getData(), frameSize);

        for (auto& c : plainClients)
            webViewBenchReadExactly (c, received.data(), frameSize);

        const auto end = WebViewBenchClock::now();
        ours += middle - start;
        theirs += end - middle;
        benchmark::DoNotOptimize (received.data());
    }

    webViewBenchReport (state, ours, theirs);
    state.SetBytesProcessed ((int64_t) state.iterations() * frameSize * 2);
}

BENCHMARK (BM_WebSocketBuffers_BesidePlainSockets)->Unit (benchmark::kMicrosecond);

static void BM_DataViewerPaint_BesidePath (benchmark::State& state)
{
    std::vector<float> samples (1000000);

    // The second sine moves the amplitude between 0 and 1, which keeps the samples within -1 to 1.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin ((float) i * 0.0001f) * (0.5f + 0.5f * std::sin ((float) i * 0.00001f));

    ZoomableDataViewer viewer;
    viewer.setSize (1020, 300);
    auto* description = new juce::DynamicObject();
    description->setProperty ("index", 0);
    description->setProperty ("graph", "samples");
    // The var takes shared ownership of the reference-counted description, so it is not deleted by
    // hand.
    viewer.setData (juce::var (description), samples.data(), (int) samples.size());

    juce::Image image (juce::Image::ARGB, 1020, 300, true);
    WebViewBenchClock::duration ours {}, theirs {};

    for (auto _ : state)
    {
        const auto start = WebViewBenchClock::now();

        {
            juce::Graphics g (image);
            viewer.paint (g);
        }

        const auto middle = WebViewBenchClock::now();

        {
            // Building the path is timed along with stroking it.
            juce::Graphics g (image);
            juce::Path p;
            // This gives 0.001 pixels per sample: sample 500,000 lands at x = 10 + 500 = 510.
            // Vertically, a value of 1 lands at y = 20 and -1 at y = 280.
            const auto xScale = 1000.0f / (float) samples.size();
            p.startNewSubPath (10.0f, 150.0f - 130.0f * samples[0]);

            for (size_t i = 1; i < samples.size(); ++i)
                p.lineTo (10.0f + (float) i * xScale, 150.0f - 130.0f * samples[i]);

            g.setColour (juce::Colours::white);
            g.strokePath (p, juce::PathStrokeType (1.5f));
        }

        const auto end = WebViewBenchClock::now();
        ours += middle - start;
        theirs += end - middle;
    }

    webViewBenchReport (state, ours, theirs);
}

BENCHMARK (BM_DataViewerPaint_BesidePath)->Unit (benchmark::kMillisecond);

} // namespace kobu::bench
