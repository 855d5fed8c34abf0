// The channel between a native web view and the process that runs it: messages arrive whole
// however the bytes are split, a length beyond the limit closes the channel instead of
// allocating it, and writing to a vanished child fails instead of ending the process.

#include "tools/webview/ui/WebViewChildChannel.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <algorithm>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace
{

using kobu::WebViewChildChannel;
using Type = WebViewChildChannel::Type;

struct ChannelTestPair
{
    ChannelTestPair()  { EXPECT_EQ (::socketpair (AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    ~ChannelTestPair() { for (auto fd : fds) if (fd >= 0) ::close (fd); }

    int fds[2] { -1, -1 };
};

TEST (WebViewChildChannelTest, MessagesArriveWholeHoweverTheBytesAreSplit)
{
    const std::vector<WebViewChildChannel::Message> messages {
        { Type::resourceRequest, 1, "/index.html", {} },
        { Type::resourceFound, 0x1122334455667788ull, "image/png", std::string ("\x89PNG\0\r\n", 7) },
        { Type::scriptMessage, 0, {}, "kobu://localhost/" },
        { Type::quit, 0, {}, {} },
    };

    std::vector<char> bytes;

    for (const auto& m : messages)
    {
        const auto encoded = WebViewChildChannel::encode (m);
        bytes.insert (bytes.end(), encoded.begin(), encoded.end());
    }

    for (size_t pieceSize : { (size_t) 1, (size_t) 5, (size_t) 13, bytes.size() })
    {
        SCOPED_TRACE (pieceSize);
        WebViewChildChannel reader (-1);
        std::vector<WebViewChildChannel::Message> received;

        for (size_t i = 0; i < bytes.size(); i += pieceSize)
        {
            ASSERT_TRUE (reader.append (bytes.data() + i, std::min (pieceSize, bytes.size() - i)));

            WebViewChildChannel::Message m;

            while (reader.next (m))
                received.push_back (m);
        }

        ASSERT_EQ (received.size(), messages.size());

        for (size_t i = 0; i < messages.size(); ++i)
        {
            EXPECT_EQ (received[i].type, messages[i].type);
            EXPECT_EQ (received[i].id, messages[i].id);
            EXPECT_EQ (received[i].first, messages[i].first);
            EXPECT_EQ (received[i].second, messages[i].second);
        }
    }
}

TEST (WebViewChildChannelTest, ALengthBeyondTheLimitClosesTheChannel)
{
    for (int field = 0; field < 2; ++field)
    {
        SCOPED_TRACE (field);
        auto bytes = WebViewChildChannel::encode ({ Type::evaluate, 0, "a", "b" });

        // The first length follows the type and the id; the second follows the first string.
        const size_t at = field == 0 ? 9 : 9 + 4 + 1;
        bytes[at] = bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = (char) 0xff;

        WebViewChildChannel reader (-1);
        reader.append (bytes.data(), bytes.size());

        WebViewChildChannel::Message m;
        EXPECT_FALSE (reader.next (m));
        EXPECT_FALSE (reader.append ("x", 1));
    }
}

TEST (WebViewChildChannelTest, SocketsCarryMessagesAndAVanishedPeerOnlyFailsTheWrite)
{
    ChannelTestPair pair;
    WebViewChildChannel a (pair.fds[0]), b (pair.fds[1]);

    const std::string big (200000, 'x');
    ASSERT_TRUE (a.write ({ Type::evaluate, 4, "short", {} }));

    // A message larger than the socket's buffer: the reader collects it in pieces.
    std::thread writer ([&] { EXPECT_TRUE (a.write ({ Type::addInitScript, 5, big, "tail" })); });
    std::vector<WebViewChildChannel::Message> received;

    while (received.size() < 2 && b.waitForData (30000))
    {
        ASSERT_TRUE (b.readAvailable());
        WebViewChildChannel::Message m;

        while (b.next (m))
            received.push_back (m);
    }

    writer.join();
    ASSERT_EQ (received.size(), 2u);
    EXPECT_EQ (received[0].first, "short");
    EXPECT_EQ (received[1].first, big);
    EXPECT_EQ (received[1].second, "tail");

    ::close (pair.fds[1]);
    pair.fds[1] = -1;

    EXPECT_FALSE (a.write ({ Type::quit, 0, big, {} }));
    EXPECT_FALSE (a.readAvailable());
}

} // namespace
