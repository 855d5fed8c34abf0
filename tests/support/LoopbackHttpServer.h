#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>

namespace kobu::test
{

/** A small HTTP server on a free loopback port, for tests of code that downloads.

    It answers every request with the body served at the request's path (without its query), or
    with 404 for a path that serves nothing, then closes the connection. It counts the
    requests, all of them and per path, and sends without SIGPIPE, so a client that goes away
    does not end the test process.

    @code
    LoopbackHttpServer server;
    server.serve ("/img/a.png", pngBytes);
    download (server.getURL ("/img/a.png"));
    EXPECT_EQ (server.getRequestCount ("/img/a.png"), 1);
    @endcode
*/
class LoopbackHttpServer : private juce::Thread
{
public:
    /** Listens on 127.0.0.1 at a port that the system picks; isListening() tells whether it could. */
    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    bool isListening() const;

    /** Answers requests for the path with the body and status (any thread, at any time). */
    void serve (const juce::String& path, const juce::MemoryBlock& body, int status = 200);

    /** Answers requests for paths that serve nothing with this body instead of 404. */
    void serveEverywhere (const juce::MemoryBlock& body);

    /** While held, a request is received and counted but not answered until the server is
        released (or destroyed): the client waits as it would for a slow server.
    */
    void holdAnswers();
    void releaseAnswers();

    /** Holds the answers of the request with that number (counting from 1) and of all later
        ones, until releaseAnswers().
    */
    void holdAnswersFrom (int requestNumber) noexcept      { holdFrom.store (requestNumber); }

    /** The answers of the request with that number (counting from 1) and of all later ones
        pause inside their body: the head and the body up to the first position go out, then
        the answer waits for continueBody() before it sends up to the next position, and so on;
        after the last position the rest goes out at once. The client sees a server that sends
        a part and then stalls.
    */
    void pauseBodiesFrom (int requestNumber, const juce::Array<juce::int64>& positions);

    /** Lets a paused answer send its next part. */
    void continueBody() noexcept                           { ++numBodyContinues; }

    /** While set, a request with "Range: bytes=<from>-..." gets the body from that byte on,
        with status 206; otherwise ranges are ignored and the whole body comes with 200.
    */
    void setHonoursRanges (bool shouldHonour) noexcept      { honourRanges.store (shouldHonour); }

    /** While cleared, answers carry no "Content-Length": the client learns the length of the
        body only from its end (the connection closes).
    */
    void setSendsLength (bool shouldSend) noexcept          { sendsLength.store (shouldSend); }

    /** "http://127.0.0.1:<port>" followed by the path. */
    juce::String getAddress (const juce::String& path) const;
    juce::URL getURL (const juce::String& path) const      { return juce::URL (getAddress (path)); }

    int getRequestCount() const noexcept                  { return requests.load(); }
    int getRequestCount (const juce::String& path) const;

    /** Every request received so far, in order: its head and its body as the client sent them. */
    juce::StringArray getRequests() const;

private:
    struct Answer
    {
        juce::MemoryBlock body;
        int status = 200;
    };

    void run() override;
    void answer (juce::StreamingSocket& client);

    /** Sends the body, pausing at the positions for the answers of request index onwards. */
    void sendBody (juce::StreamingSocket& client, const juce::MemoryBlock& body, int index);
    static void sendAll (juce::StreamingSocket& s, const void* data, size_t size);

    juce::StreamingSocket listener;
    bool listening = false;
    std::atomic<int> requests { 0 };
    std::atomic<bool> held { false };
    std::atomic<bool> honourRanges { false }, sendsLength { true };
    std::atomic<int> holdFrom { 0 };
    std::atomic<int> pauseFrom { 0 }, numBodyContinues { 0 };
    juce::Array<juce::int64> pausePositions;

    juce::CriticalSection lock;
    std::map<juce::String, Answer> answers;
    std::map<juce::String, int> requestsPerPath;
    std::unique_ptr<Answer> fallback;
    juce::StringArray received;

    JUCE_DECLARE_NON_COPYABLE (LoopbackHttpServer)
};

} // namespace kobu::test
