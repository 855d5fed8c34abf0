// The hash-object fuzz target over a corpus of hostile "hash.json" texts: deep nesting that
// would exhaust the parser's stack, oversized texts, brackets inside strings, numbers out of
// range, hashes of every JSON type and bytes that are no UTF-8. Each must end without a crash
// (and, in the sanitizer build, without a memory error).

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <string>

namespace kobu::fuzz
{
int runDocHashInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace docHashFuzzTests
{
    void runHashInput (const std::string& bytes)
    {
        EXPECT_EQ (fuzz::runDocHashInput (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size()), 0);
    }
}

TEST (DocHashFuzz, HostileHashTextsEndWithoutACrash)
{
    using docHashFuzzTests::runHashInput;

    const std::string corpus[] = {
        "",
        "{}",
        "{\"content-hash\": 11, \"image-hash\": 22}",
        "{\"content-hash\": 1e400, \"image-hash\": -1e400}",
        "{\"content-hash\": 99999999999999999999999999, \"image-hash\": \"12345678901234567890123\"}",
        "{\"content-hash\": [1, 2], \"image-hash\": {\"a\": null}}",
        "{\"content-hash\": true, \"image-hash\": \"nan\"}",
        "{\"content-hash\": \"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\\\"\", \"x\": \"\\\\\"}",
        "[1, 2, 3]",
        "\"content-hash\"",
        "{\"content-hash\": 1,",
        "\xff\xfe{\"content-hash\": 1}",
        std::string ("{\"content-hash\": 1, \"z\": \"") + std::string (200000, 'x') + "\"}",
        std::string (500000, '[') + std::string (500000, ']'),
        "{\"a\": " + std::string (100000, '{') ,
        "{\"a\": [" + std::string (30, '[') + std::string (30, ']') + "]}",
    };

    for (const auto& input : corpus)
        runHashInput (input);

    // Every prefix of a well-formed object, and seeded flips of its bytes.
    const std::string object = "{\"content-hash\": 1234567890123, \"image-hash\": -42, \"note\": \"a [b] {c}\"}";

    for (size_t n = 0; n <= object.size(); ++n)
        runHashInput (object.substr (0, n));

    juce::Random random (99);

    for (int i = 0; i < 500; ++i)
    {
        auto mutated = object;

        for (int k = 0; k < 3; ++k)
            mutated[(size_t) random.nextInt ((int) mutated.size())] = (char) random.nextInt (256);

        runHashInput (mutated);
    }
}

} // namespace kobu::test
