#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kobu
{

/** The messages that a web view's native side and the process running its GTK main loop
    exchange over one local stream socket.

    A message is a type byte, a 64-bit id and two byte strings, each preceded by its length
    (all numbers little-endian). Writes block until the whole message is sent and never raise
    SIGPIPE when the other side is gone; reads collect whatever arrives and hand out complete
    messages only, so a message may arrive in any number of pieces.

    Plain POSIX and the standard library only: the child process uses it right after a fork.
*/
class WebViewChildChannel
{
public:
    enum class Type : uint8_t
    {
        // from the native side to the child
        navigate = 1,
        addInitScript,
        evaluate,
        resourceFound,
        resourceMissing,
        quit,

        // from the child to the native side
        windowCreated = 64,
        noWindow,
        resourceRequest,
        scriptMessage,
        loadFinished
    };

    struct Message
    {
        Type type = Type::quit;
        uint64_t id = 0;
        std::string first, second;
    };

    /** The longest string a message may carry; a longer one closes the channel. */
    static constexpr uint32_t maxStringSize = 256u * 1024u * 1024u;

    explicit WebViewChildChannel (int socketToUse) noexcept : fd (socketToUse) {}

    /** Sends the whole message; false when the other side is gone. */
    bool write (const Message& message) const;

    /** Reads what is there without blocking. False once the other side closed the channel,
        a read failed or the bytes make no message.
    */
    bool readAvailable();

    /** Takes the next complete message out of what was read. */
    bool next (Message& message);

    /** Waits up to the time for the socket to be readable (or closed). */
    bool waitForData (int timeoutMilliseconds) const;

    int getSocket() const noexcept                                   { return fd; }

    /** Encodes one message (also used by the tests to feed a reader in pieces). */
    static std::vector<char> encode (const Message& message);

    /** Adds received bytes; false when they make no valid message. */
    bool append (const char* bytes, size_t numBytes);

private:
    int fd;
    std::vector<char> received;
    size_t readPosition = 0;
    bool broken = false;
};

} // namespace kobu
