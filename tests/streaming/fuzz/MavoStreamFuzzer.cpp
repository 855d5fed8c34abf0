// The fuzz target of mavo streams.
//
// runMavoStreamInput() treats the bytes as a mavo stream and reads it through the plain reader
// (floats and 16-bit, sequential and seeking reads, past the end), through the memory-mapped
// reader (whole and partial mappings) and through the verifier of whole streams, which must
// never find intact a stream that the reader cannot read. The test run calls it over a corpus of
// damaged streams (MavoStreamFuzzTest.cpp); compiled with KOBU_MAVO_STREAM_FUZZER, this file
// also provides the entry point of a libFuzzer binary.

#include "streaming/codec/KobuLosslessAudioFormat.h"
#include "streaming/codec/KobuLosslessAudioFormatReader.h"
#include "streaming/codec/MavoMemoryMappedAudioFormatReader.h"
#include "streaming/codec/MavoStreamVerifier.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mavo::fuzz
{

namespace MavoStreamFuzzing
{
    constexpr int maxRead = 9000;

    void readWindows (juce::AudioFormatReader& reader, bool floats)
    {
        std::vector<float> left ((size_t) maxRead), right ((size_t) maxRead);
        int* channels[2] = { reinterpret_cast<int*> (left.data()), reinterpret_cast<int*> (right.data()) };
        const int numChannels = (int) juce::jlimit (1u, 2u, reader.numChannels);
        const auto length = reader.lengthInSamples;

        const juce::int64 starts[] = { 0, 0, 4096, 100, length - 1, length, length + 5000, 4095 };
        const int counts[] = { maxRead, 4096, 4096, 7, 2, 10, 100, maxRead };

        for (size_t i = 0; i < std::size (starts); ++i)
            if (starts[i] >= 0)
                reader.readSamples (channels, numChannels, 0, starts[i], counts[i]);

        juce::ignoreUnused (floats);
    }

    void readPlain (const std::uint8_t* data, std::size_t size)
    {
        KobuLosslessAudioFormatReader reader (new juce::MemoryInputStream (data, size, false));
        readWindows (reader, true);

        KobuLosslessAudioFormatReader shorts (new juce::MemoryInputStream (data, size, false));
        shorts.setFloatOutput (false);
        readWindows (shorts, false);
    }

    void readMapped (const std::uint8_t* data, std::size_t size)
    {
        const auto file = juce::File::createTempFile (".mavo");

        if (! file.replaceWithData (data, size))
            return;

        {
            KobuLosslessAudioFormat format;
            std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader (format.createMemoryMappedReader (file));

            if (reader != nullptr)
            {
                const auto length = reader->lengthInSamples;

                if (reader->mapSectionOfFile ({ 0, length }))
                    readWindows (*reader, true);

                if (reader->mapSectionOfFile ({ 5000, 9000 }))
                    readWindows (*reader, true);

                if (auto* mavoReader = dynamic_cast<MavoMemoryMappedAudioFormatReader*> (reader.get()))
                {
                    mavoReader->setFloatOutput (false);

                    if (reader->mapSectionOfFile ({ 0, length }))
                        readWindows (*reader, false);
                }
            }
        }

        file.deleteFile();
    }

    /** The verifier over the bytes; a stream it finds intact reads from start to end without
        an error, or the verifier missed what the reader stops at (a trap, for the fuzzer).
    */
    void verify (const std::uint8_t* data, std::size_t size)
    {
        juce::MemoryInputStream in (data, size, false);

        if (! MavoStreamVerifier::verify (in).isIntact())
            return;

        KobuLosslessAudioFormatReader reader (new juce::MemoryInputStream (data, size, false));
        reader.setFloatOutput (false);
        std::vector<float> left ((size_t) maxRead), right ((size_t) maxRead);
        int* channels[2] = { reinterpret_cast<int*> (left.data()), reinterpret_cast<int*> (right.data()) };

        for (juce::int64 p = 0; p < reader.lengthInSamples; p += maxRead / 2)
        {
            reader.readSamples (channels, (int) juce::jlimit (1u, 2u, reader.numChannels), 0, p, maxRead / 2);

            if (reader.getLastError().isNotEmpty())
                __builtin_trap();
        }
    }
} // namespace MavoStreamFuzzing

/** Runs one input; always returns 0 (a crash or a sanitizer report is the failure). */
int runMavoStreamInput (const std::uint8_t* data, std::size_t size)
{
    MavoStreamFuzzing::readPlain (data, size);
    MavoStreamFuzzing::readMapped (data, size);
    MavoStreamFuzzing::verify (data, size);
    return 0;
}

} // namespace mavo::fuzz

#if defined (KOBU_MAVO_STREAM_FUZZER)
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return mavo::fuzz::runMavoStreamInput (data, size);
}
#endif
