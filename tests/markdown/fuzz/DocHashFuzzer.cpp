// The fuzz target of the documentation updater's hash objects: runDocHashInput() reads the
// bytes as the "hash.json" that a documentation server sends (and that the cache folder
// keeps), reads both hashes, merges it with itself and with an empty object as a refresh does
// and writes the result. The test run calls it over a corpus of hostile texts
// (DocHashFuzzTests.cpp); compiled with KOBU_DOC_HASH_FUZZER this file also provides the entry
// point of a libFuzzer binary. The downloaded cache files are fuzzed by the data-file target.

#include "markdown/ui/DocUpdater.h"

#include <cstddef>
#include <cstdint>

namespace kobu::fuzz
{

int runDocHashInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) juce::jmin (size, (std::size_t) 1 << 24));
    const auto parsed = DocUpdater::parseHashObject (text);
    const auto empty = DocUpdater::parseHashObject ("{}");

    juce::ignoreUnused (DocUpdater::readHash (parsed, "content-hash"), DocUpdater::readHash (parsed, "image-hash"));

    for (const auto contentInPlace : { false, true })
        for (const auto imagesInPlace : { false, true })
        {
            const auto a = DocUpdater::mergeHashObjects (parsed, empty, contentInPlace, imagesInPlace);
            const auto b = DocUpdater::mergeHashObjects (empty, parsed, contentInPlace, imagesInPlace);
            const auto written = juce::JSON::toString (a, false, 15);
            juce::ignoreUnused (DocUpdater::parseHashObject (written), juce::JSON::toString (b, true));
        }

    return 0;
}

} // namespace kobu::fuzz

#if defined (KOBU_DOC_HASH_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return kobu::fuzz::runDocHashInput (data, size);
}
#endif
