// The web-view input fuzz target over a corpus of damaged inputs: frames with every length
// form cut at every byte, lengths far beyond the data, unknown opcodes, handshakes without
// keys or with broken lines, compressed Lottie texts whose size lies, and request paths that try to leave the site folder. Each must be
// handled without a crash or a read past its bytes (and, in the sanitizer build, without a
// memory error); no path may serve the file beside the site folder.

#include "scripting/graphics/RLottieAnimation.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string>

namespace kobu::fuzz
{
int runWebViewInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace
{
    void runWebViewFuzzCase (const std::string& bytes)
    {
        EXPECT_EQ (fuzz::runWebViewInput (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size()), 0);
    }

    std::string webViewFuzzFrame (int first, int lengthCode, const std::string& extended, bool masked, const std::string& payload)
    {
        std::string f;
        f.push_back ((char) first);
        f.push_back ((char) ((masked ? 0x80 : 0) | lengthCode));
        f += extended;
        if (masked)
            f += "abcd";
        return f + payload;
    }
} // namespace

TEST (WebViewInputFuzzTest, DamagedFramesHandshakesAndPathsAreHandled)
{
    const std::string valid[] = {
        webViewFuzzFrame (0x81, 5, "", true, "hello"),
        webViewFuzzFrame (0x82, 126, std::string ("\x01\x00", 2), false, std::string (256, 'x')),
        webViewFuzzFrame (0x82, 127, std::string ("\0\0\0\0\0\0\x01\x00", 8), true, std::string (256, 'y')),
        webViewFuzzFrame (0x81, 3, "", false, "{x}") + webViewFuzzFrame (0x88, 0, "", true, ""),
        "GET / HTTP/1.1\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
        RLottieAnimation::compressLottieJson (R"({"v": "5.7.4", "fr": 30, "ip": 0, "op": 60, "layers": []})").toStdString(),
    };

    for (const auto& v : valid)
        for (size_t cut = 0; cut <= v.size(); ++cut)
            runWebViewFuzzCase (v.substr (0, cut));

    const std::string hostile[] = {
        webViewFuzzFrame (0x82, 127, std::string ("\xff\xff\xff\xff\xff\xff\xff\xff", 8), true, "abc"),
        webViewFuzzFrame (0x82, 127, std::string ("\x7f\xff\xff\xff\xff\xff\xff\xf0", 8), false, ""),
        webViewFuzzFrame (0x82, 126, std::string ("\xff\xff", 2), true, "short"),
        webViewFuzzFrame (0x8f, 0, "", false, "") + webViewFuzzFrame (0x81, 1, "", false, "a"),
        webViewFuzzFrame (0x80, 2, "", false, "ab"),
        webViewFuzzFrame (0x82, 3, "", false, "abc"),
        std::string ("\0\0\0\0", 4),
        "Sec-WebSocket-Key: \r\r\r\n\n\n",
        "Origin: kobu://x\nSec-WebSocket-Key: k\0hidden", std::string ("Sec-WebSocket-Key:").append (5000, 'k'),
        "../secret.txt", "/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "/%2e%2e%2f%2e%2e%2fsecret.txt",
        "/./../secret.txt", "//../secret.txt", "/site/../secret.txt", "/%", "/%2", "/%00secret.txt", "?", "/?../secret.txt",
        "-1.abc", "3000000000.abcd", "12.", ".", "4.AAAA", "{\"fr\": 1e400, \"op\": -1e308}", "{",
        "\xff\xfe/../secret.txt", "/\xc3(", std::string (5000, '/'), std::string ("/").append (300, '.').append ("/secret.txt"),
    };

    for (const auto& h : hostile)
        runWebViewFuzzCase (h);

    juce::Random random (86);

    for (const auto& v : valid)
    {
        for (int i = 0; i < 200; ++i)
        {
            auto mutated = v;
            for (int n = 0; n < 3; ++n)
                mutated[(size_t) random.nextInt ((int) mutated.size())] = (char) random.nextInt (256);
            runWebViewFuzzCase (mutated);
        }
    }
}

} // namespace kobu::test
