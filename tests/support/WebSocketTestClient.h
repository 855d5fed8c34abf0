/*
 * Connects to a server on this machine, upgrades the connection to a WebSocket and takes frames
 * apart. connect() must succeed before readFrame(), whose payload idOf() and dataOf() then split
 * into its fields. Both sides of the exchange share the one socket.
 */
#pragma once

// A WebSocket client over a plain socket, for tests of the web view's local server: it does
// the opening handshake (with an optional Origin) and reads the server's unmasked frames.

#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace kobu::test
{

class TestWebSocketClient
{
public:
    bool connect (int port, const char* origin = nullptr)
    {
        if (! socket.connect ("127.0.0.1", port, 5000))
            return false;

        juce::String request ("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n");
        if (origin != nullptr)
            request << "Origin: " << origin << "\r\n";
        request << "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        sendRaw (request.toStdString());

        std::string response;
        char c;

        // Read byte by byte up to the blank line, so that a frame sent right behind the response
        // stays in the socket for readFrame().
        while (response.find ("\r\n\r\n") == std::string::npos)
        {
            if (socket.waitUntilReady (true, kobu::test::defaultTimeoutMilliseconds) != 1 || socket.read (&c, 1, true) != 1)
                return false;
            response.push_back (c);
        }

        return response.rfind ("HTTP/1.1 101 Switching Protocols\r\n", 0) == 0;
    }

    // Sends the bytes as they are: a caller that wants a frame must build and mask it. ASSERT_EQ
    // needs a function that returns void.
    void sendRaw (const std::string& bytes)     { ASSERT_EQ (socket.write (bytes.data(), (int) bytes.size()), (int) bytes.size()); }

    // Reads one server frame and returns its payload (empty on a time-out).
    std::string readFrame()
    {
        auto readExactly = [this] (size_t n) {
            std::string s (n, '\0');
            size_t got = 0;
            while (got < n)
            {
                if (socket.waitUntilReady (true, kobu::test::defaultTimeoutMilliseconds) != 1)
                    return std::string();
                // A read may give fewer bytes than asked, so the loop goes on until n have come;
                // the time-out applies to each wait.
                auto r = socket.read (s.data() + got, (int) (n - got), false);
                if (r <= 0)
                    return std::string();
                got += (size_t) r;
            }
            return s;
        };

        auto header = readExactly (2);
        if (header.size() != 2)
            return {};

        // Up to 125 is the length itself; 126 and 127 announce 2 or 8 more bytes, highest first:
        // 0x01 0x00 gives 256.
        uint64_t length = (uint8_t) header[1] & 0x7f;
        if (length >= 126)
        {
            auto ext = readExactly (length == 126 ? 2 : 8);
            length = 0;
            for (auto ch : ext)
                length = (length << 8) | (uint8_t) ch;
        }

        return readExactly ((size_t) length);
    }

    // The length at bytes 1 and 2 is low byte first and counts one closing byte, which is left
    // out: 05 00 gives the 4 characters from byte 3. The payload must hold these fields.
    static std::string idOf (const std::string& payload)
    {
        const auto idLength = (size_t) ((uint8_t) payload[1] | ((uint8_t) payload[2] << 8));
        return payload.substr (3, idLength - 1);
    }

    static std::string dataOf (const std::string& payload)
    {
        const auto idLength = (size_t) ((uint8_t) payload[1] | ((uint8_t) payload[2] << 8));
        // Skips the 3 leading bytes, the id with its closing byte, and 4 more: an id length of 5
        // puts the data at byte 12.
        return payload.substr (3 + idLength + 4);
    }

    juce::StreamingSocket socket;
};

} // namespace kobu::test
