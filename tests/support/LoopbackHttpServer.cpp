/*
 * Serves one client at a time on the server's own thread: run() takes a connection, answer() reads
 * the request, picks the answer for its path, waits while held, then sends head and body. The
 * test's thread steers this through shared state: the answers, pause positions and recorded
 * requests are guarded by lock, while the switches and counters are atomics that the server thread
 * polls. Those polling waits also check threadShouldExit(), so that the destructor can end them.
 * As connections are taken in turn, a held or paused answer keeps later requests from being read
 * or counted.
 */
#include "support/LoopbackHttpServer.h"

#include <cerrno>

#include <sys/socket.h>

namespace kobu::test
{

LoopbackHttpServer::LoopbackHttpServer()
    : juce::Thread ("Loopback HTTP server")
{
    listening = listener.createListener (0, "127.0.0.1");

    if (listening)
        startThread();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The flag is set before the listener closes: closing ends the wait for a connection, and a
    // held or paused answer sees the flag at its next poll.
    signalThreadShouldExit();
    listener.close();
    stopThread (10000);
}

bool LoopbackHttpServer::isListening() const
{
    return listening;
}

void LoopbackHttpServer::serve (const juce::String& path, const juce::MemoryBlock& body, int status)
{
    const juce::ScopedLock sl (lock);
    answers[path] = { body, status };
}

void LoopbackHttpServer::serveEverywhere (const juce::MemoryBlock& body)
{
    const juce::ScopedLock sl (lock);
    fallback = std::make_unique<Answer> (Answer { body, 200 });
}

void LoopbackHttpServer::holdAnswers()
{
    held = true;
}

void LoopbackHttpServer::releaseAnswers()
{
    held = false;
    holdFrom = 0;
}

void LoopbackHttpServer::pauseBodiesFrom (int requestNumber, const juce::Array<juce::int64>& positions)
{
    {
        const juce::ScopedLock sl (lock);
        pausePositions = positions;
    }

    // The count restarts and the positions are in place before pauseFrom turns pausing on;
    // otherwise continues left from an earlier use would let the first parts through.
    numBodyContinues = 0;
    pauseFrom = requestNumber;
}

juce::String LoopbackHttpServer::getAddress (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (listener.getBoundPort()) + path;
}

int LoopbackHttpServer::getRequestCount (const juce::String& path) const
{
    const juce::ScopedLock sl (lock);
    const auto it = requestsPerPath.find (path);
    return it != requestsPerPath.end() ? it->second : 0;
}

void LoopbackHttpServer::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

        if (client == nullptr)
            return;

        // The client is destroyed at the end of this turn, which closes the connection; without a
        // Content-Length that is how the body's end is marked.
        answer (*client);
    }
}

void LoopbackHttpServer::answer (juce::StreamingSocket& client)
{
    juce::String request;
    char buffer[1024];

    // A read may also bring the first bytes of the body. Five seconds of silence end the loop, and
    // what has arrived is then handled as the request.
    while (! request.contains ("\r\n\r\n") && client.waitUntilReady (true, 5000) == 1)
    {
        const auto n = client.read (buffer, (int) sizeof (buffer), false);

        if (n <= 0)
            break;

        request += juce::String::fromUTF8 (buffer, n);
    }

    // The body, as long as the head announces (a POST's data).
    const auto head = request.upToFirstOccurrenceOf ("\r\n\r\n", false, false);
    juce::int64 bodyLength = 0;

    for (const auto& line : juce::StringArray::fromLines (head))
        if (line.startsWithIgnoreCase ("Content-Length:"))
            bodyLength = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    while ((juce::int64) request.fromFirstOccurrenceOf ("\r\n\r\n", false, false).getNumBytesAsUTF8() < bodyLength
           && client.waitUntilReady (true, 5000) == 1)
    {
        const auto n = client.read (buffer, (int) sizeof (buffer), false);

        if (n <= 0)
            break;

        request += juce::String::fromUTF8 (buffer, n);
    }

    {
        // Recorded before any hold, so a test can look at a request that is still waiting for its
        // answer.
        const juce::ScopedLock sl (lock);
        received.add (request);
    }

    const auto target = request.upToFirstOccurrenceOf ("\r\n", false, false)
                               .fromFirstOccurrenceOf (" ", false, false)
                               .upToFirstOccurrenceOf (" ", false, false);
    // "GET /a.png?v=2 HTTP/1.1" gives the target "/a.png?v=2" and the path "/a.png".
    const auto path = target.upToFirstOccurrenceOf ("?", false, false);

    Answer a { {}, 404 };

    {
        // The answer is copied here, before the hold: a serve() during the hold affects later
        // requests, not this one.
        const juce::ScopedLock sl (lock);
        ++requestsPerPath[path];

        if (const auto it = answers.find (path); it != answers.end())
            a = it->second;
        else if (fallback != nullptr)
            a = *fallback;
    }

    // Numbers start at 1, so with holdFrom at 3 the requests 3, 4 and so on wait. The path's count
    // has already gone up when this total does.
    const auto index = ++requests;
    const auto isHeld = [this, index] { return held.load() || (holdFrom.load() > 0 && index >= holdFrom.load()); };

    while (isHeld() && ! threadShouldExit())
        juce::Thread::sleep (5);

    if (threadShouldExit())
        return;

    // A range request gets the bytes from its first position on (the end is capped at the
    // body's last byte), with 206, while ranges are honoured.
    if (honourRanges && a.status == 200)
    {
        for (const auto& line : juce::StringArray::fromLines (head))
        {
            if (line.startsWithIgnoreCase ("Range: bytes="))
            {
                // The number after the dash is not read: for a body of 10 bytes, "bytes=4-7" gives
                // the 6 bytes from 4 to 9. A start at or past the end leaves the whole body with
                // 200.
                const auto from = line.fromFirstOccurrenceOf ("=", false, false).upToFirstOccurrenceOf ("-", false, false).getLargeIntValue();
                const auto size = (juce::int64) a.body.getSize();

                if (from >= 0 && from < size)
                {
                    juce::MemoryBlock part (static_cast<const char*> (a.body.getData()) + from, (size_t) (size - from));
                    a.body = part;
                    a.status = 206;
                }
            }
        }
    }

    const auto header = "HTTP/1.1 " + juce::String (a.status) + (a.status == 200 ? " OK" : (a.status == 206 ? " Partial Content" : " Error"))
                      + "\r\nContent-Type: application/octet-stream"
                      + (sendsLength ? "\r\nContent-Length: " + juce::String ((juce::int64) a.body.getSize()) : juce::String())
                      + "\r\nConnection: close\r\n\r\n";
    sendAll (client, header.toRawUTF8(), header.getNumBytesAsUTF8());
    sendBody (client, a.body, index);
}

void LoopbackHttpServer::sendBody (juce::StreamingSocket& client, const juce::MemoryBlock& body, int index)
{
    juce::Array<juce::int64> positions;

    if (pauseFrom.load() > 0 && index >= pauseFrom.load())
    {
        const juce::ScopedLock sl (lock);
        positions = pausePositions;
    }

    const auto* data = static_cast<const char*> (body.getData());
    const auto size = (juce::int64) body.getSize();
    juce::int64 sent = 0;
    int numPauses = 0;

    for (const auto position : positions)
    {
        // Limiting to what is already sent keeps the length from going negative: for 10 bytes, the
        // positions 4, 2, 50 send 4, 0 and 6 bytes, with a pause after each.
        const auto end = juce::jlimit (sent, size, position);
        sendAll (client, data + sent, (size_t) (end - sent));
        sent = end;

        // The part is out: wait until the test lets the next one go.
        ++numPauses;

        // Compares totals, so a continueBody() that comes before its pause is not lost.
        while (numBodyContinues.load() < numPauses && ! threadShouldExit())
            juce::Thread::sleep (2);

        if (threadShouldExit())
            return;
    }

    sendAll (client, data + sent, (size_t) (size - sent));
}

void LoopbackHttpServer::sendAll (juce::StreamingSocket& s, const void* data, size_t size)
{
    auto* p = static_cast<const char*> (data);

    while (size > 0)
    {
        // May take just part of the data, hence the loop. MSG_NOSIGNAL turns a vanished client
        // into an error result, which ends the sending quietly.
        const auto n = ::send (s.getRawSocketHandle(), p, size, MSG_NOSIGNAL);

        // A client that reads slowly fills the socket's buffer: wait until it takes more.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        {
            if (s.waitUntilReady (false, 10000) != 1)
                return;

            continue;
        }

        if (n <= 0)
            return;

        p += n;
        size -= (size_t) n;
    }
}

} // namespace kobu::test

namespace kobu::test
{

juce::StringArray LoopbackHttpServer::getRequests() const
{
    const juce::ScopedLock sl (lock);
    return received;
}

} // namespace kobu::test
