// The script-service fuzz target over a corpus of bad input: response texts that are broken
// or nested JSON, text that is no UTF-8, program output with every kind of line end in
// chunks of every size, argument texts with unbalanced quotes, raw HTTP answers with broken
// status lines, headers, lengths and chunks, and raw OSC packets that are cut, mistyped,
// nested or hold wildcard addresses.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace kobu::fuzz
{
int runScriptServiceInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

TEST (ScriptServiceInputFuzzTest, BadResponsesOutputsAndArgumentTextsAreHandled)
{
    const std::vector<std::string> texts = {
        "", "{", "[[[[[[[[[[[[[[[[[[[[", "{\"a\": [1, 2", "\"unterminated", "plain words",
        std::string (5000, '['), "\r\n\r\n", "a\r\nb\n", "\r\r\r", "one\ntwo\rthree",
        " '\" \"' ' ", "\"a b", "'", "a  b\t c", std::string ("\xff\xfe\x00\x80", 4), "\xc3\x28",
        std::string (1000, '\n'), "x\n \n\t\n y",
    };

    for (int kind = 0; kind < 3; ++kind)
    {
        for (const auto& text : texts)
        {
            for (const int chunk : { 1, 2, 3, 7, 255 })
            {
                std::vector<std::uint8_t> input { (std::uint8_t) kind, (std::uint8_t) chunk };
                input.insert (input.end(), text.begin(), text.end());
                EXPECT_EQ (fuzz::runScriptServiceInput (input.data(), input.size()), 0);
            }
        }
    }

    const std::vector<std::string> httpAnswers = {
        "", "HTTP/1.1", "HTTP/1.1 200 OK\r\n\r\n{\"a\": 1}", "HTTP/1.1 206\r\nContent-Range: bytes 5-1/0\r\n\r\nxy",
        "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nshort",
        "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nbody",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nnot hex\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n[1,2]\r\n0\r\n\r\n",
        "HTTP/1.1 999999999999 Huge\r\n\r\n", "HTTP/9 -1\r\n" + std::string (4000, 'H') + ": v\r\n\r\n",
        "HTTP/1.1 301 Moved\r\nLocation: http://127.0.0.1:1/\r\n\r\n", "HTTP/1.1 200 OK\r\n: \r\n\r\n" + std::string ("\xff\xfe\x00", 3),
        "\r\n\r\n\r\n", std::string (3000, '\n'),
    };

    const std::vector<std::string> oscPackets = {
        "", "/", std::string ("/f/a\0\0\0\0,f\0\0\x3f\0\0\0", 16), std::string ("/f/a\0\0\0\0,f\0\0", 12),
        std::string ("/f/*\0\0\0\0,f\0\0\x3f\0\0\0", 16), std::string ("/f/b/c\0\0,is\0\0\0\0\x01" "ab\0\0", 20),
        std::string ("/f/a\0\0\0\0,b\0\0\x7f\xff\xff\xffxy", 18), std::string ("/f/a\0\0\0\0,zzzzzz\0\0", 16),
        std::string ("#bundle\0\0\0\0\0\0\0\0\x01\0\0\0\x10/f/a\0\0\0\0,f\0\0\0\0\0\0", 36),
        std::string ("#bundle\0\0\0\0\0\0\0\0\x01\x7f\xff\xff\xff", 20), "no leading slash",
        std::string (2000, '/'),
    };

    for (int kind : { 3, 4 })
    {
        for (const auto& text : kind == 3 ? httpAnswers : oscPackets)
        {
            std::vector<std::uint8_t> input { (std::uint8_t) kind, 1 };
            input.insert (input.end(), text.begin(), text.end());
            EXPECT_EQ (fuzz::runScriptServiceInput (input.data(), input.size()), 0);
        }
    }

    // Too short to hold a kind and a chunk size.
    const std::uint8_t one = 1;
    EXPECT_EQ (fuzz::runScriptServiceInput (&one, 1), 0);
}

} // namespace kobu::test
