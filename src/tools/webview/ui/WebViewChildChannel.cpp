/*
 * Turns messages into bytes on a stream socket and back. Sending encodes a whole message and loops
 * until the socket has taken it. For receiving, readAvailable() drains the socket through append()
 * into a buffer, and next() takes one complete message per call off its front, so a reader calls
 * it until it returns false. An oversized length sets a flag that is never reset and ends reading.
 */
#include "tools/webview/ui/WebViewChildChannel.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kobu
{

namespace
{

// Type, id and first length. The second length follows the first string and isn't counted, so a
// message with two empty strings takes 13 + 4 = 17 bytes.
constexpr size_t webViewChannelHeaderSize = 1 + 8 + 4;

void webViewChannelPut (std::vector<char>& out, uint64_t value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        out.push_back ((char) ((value >> (8 * i)) & 0xff));
}

uint64_t webViewChannelGet (const char* p, int numBytes)
{
    uint64_t v = 0;

    // The uint8_t cast keeps bytes of 0x80 and above from sign-extending into the higher bits
    // where char is signed.
    for (int i = 0; i < numBytes; ++i)
        v |= (uint64_t) (uint8_t) p[i] << (8 * i);

    return v;
}

} // namespace

std::vector<char> WebViewChildChannel::encode (const Message& message)
{
    std::vector<char> out;
    out.reserve (webViewChannelHeaderSize + 4 + message.first.size() + message.second.size());
    out.push_back ((char) message.type);
    webViewChannelPut (out, message.id, 8);
    webViewChannelPut (out, (uint64_t) message.first.size(), 4);
    out.insert (out.end(), message.first.begin(), message.first.end());
    webViewChannelPut (out, (uint64_t) message.second.size(), 4);
    out.insert (out.end(), message.second.begin(), message.second.end());
    return out;
}

bool WebViewChildChannel::write (const Message& message) const
{
    // Checked before the first byte goes out, so a refused message leaves the stream in step for
    // the next one.
    if (message.first.size() > maxStringSize || message.second.size() > maxStringSize)
        return false;

    const auto bytes = encode (message);
    size_t sent = 0;

    while (sent < bytes.size())
    {
        const auto n = ::send (fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);

        // A full non-blocking socket is no failure: wait up to 100 ms for room and try again. A
        // lost connection shows in the next send().
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        {
            if (errno != EINTR)
            {
                pollfd p { fd, POLLOUT, 0 };
                ::poll (&p, 1, 100);
            }

            continue;
        }

        if (n <= 0)
            return false;

        sent += (size_t) n;
    }

    return true;
}

bool WebViewChildChannel::append (const char* bytes, size_t numBytes)
{
    if (readPosition > 0)
    {
        received.erase (received.begin(), received.begin() + (std::ptrdiff_t) readPosition);
        readPosition = 0;
    }

    received.insert (received.end(), bytes, bytes + numBytes);

    // Only the lengths of the message being collected are checked here; next() checks the
    // rest as the messages complete.
    const auto available = received.size() - readPosition;

    if (available >= webViewChannelHeaderSize
        && webViewChannelGet (received.data() + readPosition + 9, 4) > maxStringSize)
        broken = true;

    return ! broken;
}

bool WebViewChildChannel::readAvailable()
{
    char buffer[16384];

    for (;;)
    {
        const auto n = ::recv (fd, buffer, sizeof (buffer), MSG_DONTWAIT);

        if (n > 0)
        {
            if (! append (buffer, (size_t) n))
                return false;

            continue;
        }

        if (n < 0 && errno == EINTR)
            continue;

        // The socket is drained. A length that next() rejected earlier still makes the result
        // false.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return ! broken;

        // Zero bytes mean that the other side closed. Complete messages collected before that can
        // still be taken with next().
        return false;
    }
}

bool WebViewChildChannel::next (Message& message)
{
    if (broken)
        return false;

    const auto* start = received.data() + readPosition;
    const auto available = received.size() - readPosition;

    if (available < webViewChannelHeaderSize)
        return false;

    const auto firstSize = webViewChannelGet (start + 9, 4);

    if (firstSize > maxStringSize)
    {
        broken = true;
        return false;
    }

    if (available < webViewChannelHeaderSize + firstSize + 4)
        return false;

    const auto secondSize = webViewChannelGet (start + webViewChannelHeaderSize + firstSize, 4);

    if (secondSize > maxStringSize)
    {
        broken = true;
        return false;
    }

    // With strings of 2 and 3 bytes, the second length sits at offset 15 and the total is 13 + 2 +
    // 4 + 3 = 22. Until all of it is there, nothing is consumed and the caller's message stays
    // untouched.
    const auto total = webViewChannelHeaderSize + firstSize + 4 + secondSize;

    if (available < total)
        return false;

    message.type = (Type) (uint8_t) start[0];
    message.id = webViewChannelGet (start + 1, 8);
    message.first.assign (start + webViewChannelHeaderSize, (size_t) firstSize);
    message.second.assign (start + webViewChannelHeaderSize + firstSize + 4, (size_t) secondSize);
    readPosition += (size_t) total;
    return true;
}

bool WebViewChildChannel::waitForData (int timeoutMilliseconds) const
{
    pollfd p { fd, POLLIN, 0 };

    for (;;)
    {
        const auto r = ::poll (&p, 1, timeoutMilliseconds);

        // An interrupted wait starts again with the full timeout, so it can last longer than
        // asked.
        if (r < 0 && errno == EINTR)
            continue;

        return r > 0;
    }
}

} // namespace kobu
