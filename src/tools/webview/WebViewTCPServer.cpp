/*
 * Runs a WebSocket server on the local machine that pushes named texts and sample buffers to
 * connected pages and hands their messages to one callback. The connection thread accepts a
 * socket, does the handshake and adds the client; the communication thread reads the clients,
 * calls the callback, then sends marked buffers and queued messages, in that order. The sending
 * methods only queue or mark data and wake that thread. clientLock guards the clients and buffer
 * slots, queueLock the pending messages and callbackLock the callback.
 */
#include "tools/webview/WebViewTCPServer.h"

#include "tools/webview/SHA1.h"

#include <sys/socket.h>
#include <cerrno>
#include <cstring>

namespace kobu
{

namespace
{

// The fixed text that the WebSocket protocol appends to the client's key before hashing; with
// another value the browser refuses the handshake.
const char* const tcpServerGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

void tcpServerWriteLittleEndian (juce::MemoryOutputStream& out, uint64_t value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        out.writeByte ((char) (uint8_t) (value >> (8 * i)));
}

void tcpServerWriteBigEndian (juce::MemoryOutputStream& out, uint64_t value, int numBytes)
{
    for (int i = numBytes; --i >= 0;)
        out.writeByte ((char) (uint8_t) (value >> (8 * i)));
}

} // namespace

//==============================================================================
void WebViewData::TCPServer::Data::writeMessage (bool isText, const void* data, size_t numBytes)
{
    // The payload is a type byte, a two-byte id length, the id with its zero byte, a four-byte
    // data length and the data. The id "gain" with the text "hi" makes 2 + 4 + 8 = 14 payload
    // bytes; after the two header bytes and the fields, the data starts at offset 14.
    const auto idText = id.toString();
    const auto idBytes = idText.getNumBytesAsUTF8();
    const uint64_t payloadLength = numBytes + idBytes + 8;

    frame.reset();
    // Texts travel in binary frames too (0x82 is a final binary frame); the type byte of the
    // payload tells the page which kind it got.
    frame.writeByte ((char) 0x82);

    if (payloadLength <= 125)
    {
        frame.writeByte ((char) payloadLength);
    }
    else if (payloadLength <= 65535)
    {
        frame.writeByte ((char) 126);
        tcpServerWriteBigEndian (frame, payloadLength, 2);
    }
    else
    {
        frame.writeByte ((char) 127);
        tcpServerWriteBigEndian (frame, payloadLength, 8);
    }

    frame.writeByte ((char) (isText ? 1 : 2));
    tcpServerWriteLittleEndian (frame, idBytes + 1, 2);
    frame.write (idText.toRawUTF8(), idBytes);
    frame.writeByte (0);
    tcpServerWriteLittleEndian (frame, numBytes, 4);

    // Taken before the data is written, so that later sends can overwrite the samples from here
    // and leave the headers alone.
    dataOffset = frame.getDataSize();

    if (numBytes > 0)
        frame.write (data, numBytes);
}

//==============================================================================
juce::var WebViewData::TCPServer::IncomingMessage::toVar() const
{
    // A buffer wins over the text. Text that starts with a brace is taken as a JSON object; if it
    // does not parse, the result is a void value and not the raw text.
    if (buffer != nullptr)
        return juce::var (buffer.get());

    auto t = WebViewData::textFromBytes (text);

    if (t.startsWithChar ('{'))
    {
        juce::var parsed;

        if (juce::JSON::parse (t, parsed).wasOk())
            return parsed;

        return {};
    }

    return t;
}

//==============================================================================
WebViewData::TCPServer::TCPServer (WebViewData& p, int requestedPort)
    : connectionThread (*this),
      communicationThread (*this),
      parent (p),
      port (requestedPort == -1 ? juce::Random::getSystemRandom().nextInt (65536) : requestedPort)
{
}

WebViewData::TCPServer::~TCPServer()
{
    // Both threads poll their exit flag at short intervals; they are waited for, never killed.
    connectionThread.signalThreadShouldExit();
    communicationThread.signalThreadShouldExit();
    connectionThread.waitForThreadToExit (-1);
    communicationThread.waitForThreadToExit (-1);

    serverSocket.close();

    const juce::ScopedLock sl (clientLock);

    for (auto& c : clients)
        c->socket->close();

    clients.clear();
    bufferSlots.clear();
}

// Opens the listener on the loopback address and starts both threads, once. A failed attempt
// leaves listening unset, so a later call may try again.
void WebViewData::TCPServer::start()
{
    if (listening)
        return;

    if (port < 0 || port > 65535 || ! serverSocket.createListener (port, "127.0.0.1"))
    {
        parent.log ("Failed to create server on port " + juce::String (port));
        return;
    }

    listening = true;
    communicationThread.startThread (juce::Thread::Priority::normal);
    connectionThread.startThread (juce::Thread::Priority::normal);
}

int WebViewData::TCPServer::getNumClients() const
{
    const juce::ScopedLock sl (clientLock);
    return (int) clients.size();
}

//==============================================================================
void WebViewData::TCPServer::sendText (const juce::Identifier& id, const juce::String& text)
{
    Data::Ptr d = new Data (id);
    d->writeMessage (true, text.toRawUTF8(), text.getNumBytesAsUTF8());
    enqueue (d);
}

void WebViewData::TCPServer::sendBuffer (const juce::Identifier& id, const WebViewBuffer& buffer)
{
    Data::Ptr d = new Data (id);
    d->writeMessage (false, buffer.getWebViewSamples(), (size_t) buffer.getNumWebViewSamples() * sizeof (float));
    enqueue (d);
}

// Keeps at most one waiting message per id: a newer one, text or buffer, takes the place of the
// older. Sending a = 1, b = 2, a = 3 before the next pass delivers a = 3, then b = 2.
void WebViewData::TCPServer::enqueue (Data::Ptr message)
{
    if (message == nullptr)
        return;

    const juce::ScopedLock sl (queueLock);

    for (int i = 0; i < pendingMessages.size(); ++i)
    {
        if (pendingMessages.getUnchecked (i)->id == message->id)
        {
            pendingMessages.set (i, message);
            return;
        }
    }

    pendingMessages.add (message);
    communicationThread.notify();
}

// Registers a buffer that is sent again after updateBuffer marks it. The index as decimal text is
// the id the page sees. One frame is built per slot and reused for its sends.
void WebViewData::TCPServer::addBuffer (uint8_t index, WebViewBuffer::Ptr buffer)
{
    auto* samples = WebViewBuffer::fromObject (buffer.get());

    if (samples == nullptr)
        return;

    const juce::ScopedLock sl (clientLock);

    for (auto& slot : bufferSlots)
    {
        if (slot->index == index)
        {
            // The frame keeps its size, so the slot sends at most as many samples as before.
            slot->buffer = buffer;
            slot->samples = samples;
            // The count can only shrink: a slot made with 512 samples and given 256 copies 256
            // from then on, even if a buffer of 1024 follows. This keeps the copy inside both the
            // frame and the current buffer.
            slot->numSamples = juce::jmin (slot->numSamples, samples->getNumWebViewSamples());
            slot->dirty = true;
            communicationThread.notify();
            return;
        }
    }

    auto slot = std::make_unique<BufferSlot>();
    slot->index = index;
    slot->buffer = buffer;
    slot->samples = samples;
    slot->numSamples = samples->getNumWebViewSamples();
    slot->frame = new Data (juce::Identifier (juce::String ((int) index)));
    slot->frame->writeMessage (false, samples->getWebViewSamples(), (size_t) samples->getNumWebViewSamples() * sizeof (float));
    slot->dirty = true;
    bufferSlots.push_back (std::move (slot));
    communicationThread.notify();
}

// The samples are read when a pass sends them, so several updates before one pass lead to a single
// send. The call takes clientLock, which a pass holds while it reads and sends, so it can wait for
// one.
void WebViewData::TCPServer::updateBuffer (uint8_t index)
{
    const juce::ScopedLock sl (clientLock);

    for (auto& slot : bufferSlots)
        if (slot->index == index)
            slot->dirty = true;

    communicationThread.notify();
}

// The callback runs on the communication thread, which takes a copy per pass. A pass under way may
// still call the former function after this returns.
void WebViewData::TCPServer::setMessageCallback (const CallbackFunction& callback)
{
    const juce::ScopedLock sl (callbackLock);
    messageCallback = callback;
}

//==============================================================================
bool WebViewData::TCPServer::createHandshakeResponse (const void* request, size_t numBytes, juce::String& response)
{
    auto* bytes = static_cast<const char*> (request);
    size_t length = 0;

    while (length < numBytes && bytes[length] != 0)
        ++length;

    // 8-bit text: every byte is one character, so no input can be rejected as bad UTF-8.
    juce::String text;

    for (size_t i = 0; i < length; ++i)
        text += juce::String::charToString ((juce::juce_wchar) (uint8_t) bytes[i]);

    juce::StringArray lines;
    lines.addLines (text);

    juce::String key;
    bool hasKey = false;

    for (auto& line : lines)
    {
        if (line.startsWithIgnoreCase ("Origin:"))
        {
            // Pages of other sites must not reach the plug-in.
            if (! WebViewData::isOwnPageAddress (line.fromFirstOccurrenceOf (":", false, false)))
                return false;
        }
        else if (! hasKey && line.startsWith ("Sec-WebSocket-Key: "))
        {
            key = line.fromFirstOccurrenceOf ("Sec-WebSocket-Key: ", false, false).trim();
            hasKey = true;
        }
    }

    if (key.isEmpty())
        return false;

    // The key is hashed as the text received, not decoded first. The 20 raw digest bytes, not
    // their hex form, are what Base64 encodes into the accept header.
    const auto toHash = key + tcpServerGuid;
    sha1::SHA1 sha;
    sha.update (toHash.toRawUTF8(), toHash.getNumBytesAsUTF8());
    const auto digest = sha.finish();

    response = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: "
             + juce::Base64::toBase64 (digest.data(), digest.size()) + "\r\n\r\n";
    return true;
}

// Splits received bytes into messages and keeps no state: numBytesUsed tells the caller how much
// to drop, and an incomplete frame at the end stays with the caller. Bytes 0x81 0x85 mean opcode
// 1, masked, length 5, so the header takes 2 + 4 bytes and the frame 11.
WebViewData::TCPServer::DecodeResult WebViewData::TCPServer::decodeFrames (const uint8_t* bytes, size_t numBytes,
                                                                           std::vector<IncomingMessage>& messages)
{
    DecodeResult r;
    size_t offset = 0;

    while (offset < numBytes)
    {
        const auto available = numBytes - offset;
        const auto* frame = bytes + offset;

        if (available < 2)
            break;

        const int opcode = frame[0] & 0x0f;
        const bool masked = (frame[1] & 0x80) != 0;
        const int lengthCode = frame[1] & 0x7f;

        size_t headerSize = 2;
        uint64_t payloadLength = (uint64_t) lengthCode;

        // Codes 126 and 127 say that the real length follows in 2 or 8 bytes, highest byte first:
        // 0x01 0x00 is 256.
        if (lengthCode == 126)
        {
            headerSize = 4;

            if (available < headerSize)
                break;

            payloadLength = ((uint64_t) frame[2] << 8) | frame[3];
        }
        else if (lengthCode == 127)
        {
            headerSize = 10;

            if (available < headerSize)
                break;

            payloadLength = 0;

            for (int i = 0; i < 8; ++i)
                payloadLength = (payloadLength << 8) | frame[2 + i];
        }

        // Tested before the frame is known to be complete, so an oversized one is refused on its
        // header, without waiting for its payload.
        if (payloadLength > maxFrameBytes)
        {
            r.frameTooLarge = true;
            break;
        }

        const size_t maskOffset = headerSize;

        if (masked)
            headerSize += 4;

        // The first test must come first: with fewer bytes than the header, the unsigned
        // subtraction would wrap to a huge number.
        if (available < headerSize || available - headerSize < payloadLength)
            break; // not complete yet: the rest waits for the next read

        if (opcode == 8)
        {
            r.numBytesUsed = offset + headerSize + (size_t) payloadLength;
            r.closeReceived = true;
            return r;
        }

        IncomingMessage m;

        if (opcode == 1 || opcode == 2)
        {
            std::string payload ((const char*) frame + headerSize, (size_t) payloadLength);

            if (masked)
                for (size_t i = 0; i < payload.size(); ++i)
                    payload[i] = (char) (payload[i] ^ frame[maskOffset + (i & 3)]);

            if (opcode == 1)
            {
                m.text = std::move (payload);
            }
            else
            {
                // An incoming binary frame is bare 32-bit floats, without the type and id that
                // outgoing frames carry. The division drops an incomplete last sample: 10 bytes
                // give 2.
                const auto numSamples = (int) (payload.size() / 4);
                m.buffer = WebViewBuffer::create (numSamples);

                if (auto* samples = WebViewBuffer::fromObject (m.buffer.get()))
                {
                    auto* dest = samples->getWebViewSamplesToWrite();

                    for (int i = 0; i < numSamples; ++i)
                    {
                        auto* p = reinterpret_cast<const uint8_t*> (payload.data()) + 4 * i;
                        // Built lowest byte first, so the result does not depend on the machine's
                        // byte order: 00 00 80 3f becomes 0x3f800000, which is 1.0 as a float.
                        const uint32_t bits = (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
                        float f;
                        std::memcpy (&f, &bits, sizeof (f));
                        dest[i] = f;
                    }
                }
            }

            messages.push_back (std::move (m));
            offset += headerSize + (size_t) payloadLength;
        }
        else
        {
            m.result = juce::Result::fail ("Unsupported opcode: " + juce::String (opcode));
            messages.push_back (std::move (m));

            // The rest of this batch is dropped.
            r.numBytesUsed = numBytes;
            return r;
        }
    }

    r.numBytesUsed = offset;
    return r;
}

//==============================================================================
bool WebViewData::TCPServer::sendAll (juce::StreamingSocket& socket, const void* data, size_t numBytes, juce::Thread& thread)
{
    // Writes all bytes or returns false. After false, part of the data may already be sent and the
    // peer left in the middle of a frame, so callers close the socket.
    auto* bytes = static_cast<const char*> (data);
    const auto handle = socket.getRawSocketHandle();
    int waitedMs = 0;

    while (numBytes > 0)
    {
        if (handle < 0 || thread.threadShouldExit())
            return false;

        // MSG_NOSIGNAL: a vanished peer fails the write instead of raising SIGPIPE.
        const auto sent = ::send (handle, bytes, numBytes, MSG_NOSIGNAL | MSG_DONTWAIT);

        if (sent > 0)
        {
            bytes += sent;
            numBytes -= (size_t) sent;
            // Progress restarts the count: the limit is on a stall, not on the whole transfer.
            waitedMs = 0;
            continue;
        }

        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        {
            // A page that stops reading for seconds is given up, so that the thread never
            // hangs on it.
            if (waitedMs >= 3000)
                return false;

            socket.waitUntilReady (false, 20);
            waitedMs += 20;
            continue;
        }

        return false;
    }

    return true;
}

// The caller holds clientLock. A client that fails is closed and removed; the index then stays,
// because the next client has moved into its place.
void WebViewData::TCPServer::sendToClients (const void* data, size_t numBytes)
{
    for (size_t i = 0; i < clients.size();)
    {
        if (sendAll (*clients[i]->socket, data, numBytes, communicationThread))
        {
            ++i;
        }
        else
        {
            clients[i]->socket->close();
            clients.erase (clients.begin() + (std::ptrdiff_t) i);
        }
    }
}

// Runs on the connection thread, one socket at a time, so further connections wait meanwhile. The
// socket joins the client list only after its response is sent, so no frame can reach the page
// ahead of it.
void WebViewData::TCPServer::handleNewConnection (std::unique_ptr<juce::StreamingSocket> socket)
{
    parent.log ("Client connected!");

    // The array is zeroed and its last byte is never filled, so the text stays terminated for
    // strstr.
    char request[4096] = {};
    size_t numRead = 0;

    // The request may come in pieces; it is read until its empty line, 4096 bytes or 3 s.
    for (int waited = 0; waited < 3000 && numRead < sizeof (request) - 1 && ! connectionThread.threadShouldExit(); waited += 50)
    {
        if (socket->waitUntilReady (true, 50) != 1)
            continue;

        const auto n = socket->read (request + numRead, (int) (sizeof (request) - 1 - numRead), false);

        if (n <= 0)
            break;

        numRead += (size_t) n;

        if (std::strstr (request, "\r\n\r\n") != nullptr)
            break;
    }

    juce::String response;

    if (numRead == 0 || ! createHandshakeResponse (request, numRead, response)
        || ! sendAll (*socket, response.toRawUTF8(), response.getNumBytesAsUTF8(), connectionThread))
    {
        socket->close();
        return;
    }

    parent.log ("WebSocket handshake successful.");

    auto client = std::make_unique<Client>();
    client->socket = std::move (socket);

    const juce::ScopedLock sl (clientLock);
    clients.push_back (std::move (client));
}

void WebViewData::TCPServer::ConnectionThread::run()
{
    while (! threadShouldExit())
    {
        // Polled, so that the thread sees its exit flag without closing the listener first.
        if (server.serverSocket.waitUntilReady (true, 50) != 1)
            continue;

        std::unique_ptr<juce::StreamingSocket> socket (server.serverSocket.waitForNextConnection());

        if (socket != nullptr)
            server.handleNewConnection (std::move (socket));
    }
}

// Takes what has arrived for one client and appends its messages; false tells the caller to close
// and remove the client. The caller holds clientLock.
bool WebViewData::TCPServer::readClient (Client& client, std::vector<IncomingMessage>& messages)
{
    char chunk[1024];

    for (;;)
    {
        // No waiting per client: the pass waits once, at its end, and new messages to send
        // end that wait early, so neither direction waits for idle clients.
        if (client.socket->waitUntilReady (true, 0) != 1)
            break;

        const auto n = client.socket->read (chunk, (int) sizeof (chunk), false);

        if (n <= 0)
        {
            if (n < 0)
                return false;

            // Readable but nothing to read: the peer has gone.
            return false;
        }

        client.pending.append (chunk, (size_t) n);

        // 14 is the longest header that decodeFrames reads (2 + 8 + 4 bytes), so one frame of the
        // largest allowed size still fits.
        if (client.pending.getSize() > maxFrameBytes + 14)
            return false;

        if (n < (int) sizeof (chunk))
            break;
    }

    if (client.pending.getSize() == 0)
        return true;

    const auto r = decodeFrames (static_cast<const uint8_t*> (client.pending.getData()), client.pending.getSize(), messages);

    client.pending.removeSection (0, r.numBytesUsed);

    if (r.closeReceived)
        parent.log ("Connection closed by client");

    return ! (r.closeReceived || r.frameTooLarge);
}

void WebViewData::TCPServer::CommunicationThread::run()
{
    auto& s = server;

    while (! threadShouldExit())
    {
        if (s.getNumClients() == 0)
        {
            // Without clients the queue and the marks are left alone, so the first page to connect
            // gets the newest message of each id and the marked buffers.
            wait (25);
            continue;
        }

        std::vector<IncomingMessage> messages;

        {
            // Messages are only collected under this lock. The callback runs later, from a copy
            // and with no lock held, so it may install another callback and does not hold up
            // threads that wait for clientLock.
            const juce::ScopedLock sl (s.clientLock);

            for (size_t i = 0; i < s.clients.size();)
            {
                if (s.readClient (*s.clients[i], messages))
                {
                    ++i;
                }
                else
                {
                    s.clients[i]->socket->close();
                    s.clients.erase (s.clients.begin() + (std::ptrdiff_t) i);
                }
            }
        }

        if (! messages.empty())
        {
            CallbackFunction callback;

            {
                const juce::ScopedLock sl (s.callbackLock);
                callback = s.messageCallback;
            }

            for (auto& m : messages)
            {
                if (m.result.failed())
                    s.parent.log (m.result.getErrorMessage());
                else if (callback)
                    callback (m.toVar());
            }
        }

        // The queue is taken before the buffers are sent, so a caller that uses updateBuffer and
        // then sendText has its samples arrive ahead of the text; taken afterwards, the text could
        // overtake them. The swap also keeps queueLock short, so enqueue never waits for a socket.
        juce::ReferenceCountedArray<Data> taken;

        {
            const juce::ScopedLock sl (s.queueLock);
            taken.swapWith (s.pendingMessages);
        }

        {
            const juce::ScopedLock sl (s.clientLock);

            for (auto& slot : s.bufferSlots)
            {
                if (! slot->dirty.exchange (false))
                    continue;

                auto& frame = slot->frame->frame;

                if (slot->numSamples > 0)
                {
                    // The frame's bytes are overwritten in place: no allocation per send.
                    auto* dest = const_cast<char*> (static_cast<const char*> (frame.getData())) + slot->frame->dataOffset;
                    std::memcpy (dest, slot->samples->getWebViewSamples(), (size_t) slot->numSamples * sizeof (float));
                }

                s.sendToClients (frame.getData(), frame.getDataSize());
            }

            for (auto* m : taken)
                s.sendToClients (m->frame.getData(), m->frame.getDataSize());
        }

        // Paces the loop; a notify() from a sending method ends the wait early.
        wait (5);
    }
}

} // namespace kobu
