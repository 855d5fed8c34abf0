// The script-service fuzz target over a corpus of bad input: response texts that are broken
// or nested JSON, text that is no UTF-8, program output with every kind of line end in
// chunks of every size, and argument texts with unbalanced quotes.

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

    // Too short to hold a kind and a chunk size.
    const std::uint8_t one = 1;
    EXPECT_EQ (fuzz::runScriptServiceInput (&one, 1), 0);
}

} // namespace kobu::test
