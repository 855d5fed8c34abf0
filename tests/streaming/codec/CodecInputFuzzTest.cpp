// The codec-input fuzz target over a corpus: valid 16-bit WAV, AIFF and FLAC files of one and
// two channels, their truncations and changed bytes, and hostile headers (lengths far beyond
// the data, a FLAC stream without a stated length, more channels than a stream holds). Each
// must be encoded and come back exactly in both normalisation modes, or be refused with a
// one-line error, without a crash (and, in the sanitizer builds, without a memory error).

#include "Int16SoundFiles.h"

#include "streaming/fuzz/CodecInputFuzzer.h"

namespace mavo::test
{

namespace
{
    fuzz::CodecInputOutcome run (const juce::MemoryBlock& bytes)
    {
        auto outcome = fuzz::runCodecInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        EXPECT_TRUE (outcome.keepsTheRules()) << outcome.errors[0] << " / " << outcome.errors[1];
        return outcome;
    }

    juce::MemoryBlock cut (const juce::MemoryBlock& bytes, size_t size)
    {
        return juce::MemoryBlock (bytes.getData(), juce::jmin (size, bytes.getSize()));
    }

    std::uint8_t* bytesOf (juce::MemoryBlock& block)
    {
        return static_cast<std::uint8_t*> (block.getData());
    }

    /** Writes the low 36 bits of a FLAC file's STREAMINFO (its total sample count). */
    void setFlacTotalSamples (juce::MemoryBlock& flac, std::uint64_t total)
    {
        // "fLaC", the block header, then 10 bytes of sizes; the count ends the 8 bytes there.
        auto* p = bytesOf (flac) + 18;
        p[3] = (std::uint8_t) ((p[3] & 0xF0) | ((total >> 32) & 0x0F));

        for (int i = 0; i < 4; ++i)
            p[4 + i] = (std::uint8_t) (total >> (8 * (3 - i)));
    }

    const juce::StringArray kinds { "wav", "aiff", "flac" };
} // namespace

TEST (CodecInputFuzz, ValidFilesComeBackExactly)
{
    for (const auto& kind : kinds)
    {
        for (const int numChannels : { 1, 2 })
        {
            for (const int length : { 1, 4097, 20000 })
            {
                SCOPED_TRACE (kind + " " + juce::String (numChannels) + " " + juce::String (length));
                const auto outcome = run (writeInt16SoundFile (kind, makeInt16Signal (numChannels, length)));
                ASSERT_TRUE (outcome.wasEncoded()) << outcome.errors[0];
                EXPECT_EQ (outcome.numChannels, numChannels);
                EXPECT_EQ (outcome.numSamples, length);
            }
        }
    }
}

TEST (CodecInputFuzz, CutFilesAreRefused)
{
    for (const auto& kind : kinds)
    {
        const auto whole = writeInt16SoundFile (kind, makeInt16Signal (2, 20000));

        for (const auto size : { (size_t) 0, (size_t) 1, (size_t) 12, (size_t) 60, whole.getSize() / 3, whole.getSize() / 2, whole.getSize() - 1 })
        {
            SCOPED_TRACE (kind + " cut to " + juce::String ((int) size));
            const auto outcome = run (cut (whole, size));
            ASSERT_FALSE (outcome.wasEncoded());

            if (size > whole.getSize() / 4)
            {
                EXPECT_TRUE (outcome.errors[0].contains ("ends early")) << outcome.errors[0];
            }
        }
    }
}

TEST (CodecInputFuzz, ChangedBytesAreEncodedExactlyOrRefused)
{
    juce::Random random (57);
    int numEncoded = 0, numRefused = 0;

    for (const auto& kind : kinds)
    {
        const auto whole = writeInt16SoundFile (kind, makeInt16Signal (2, 6000));

        for (int round = 0; round < 30; ++round)
        {
            auto bytes = whole;

            for (int i = 0; i < 1 + random.nextInt (3); ++i)
                bytesOf (bytes)[(size_t) random.nextInt ((int) bytes.getSize())] ^= (std::uint8_t) (1 + random.nextInt (255));

            ++(run (bytes).wasEncoded() ? numEncoded : numRefused);
        }
    }

    // Changed samples of a WAV or AIFF file are still sound; a changed FLAC frame is not.
    EXPECT_GT (numEncoded, 10);
    EXPECT_GT (numRefused, 10);
}

TEST (CodecInputFuzz, HostileHeadersAreRefusedOrReadAsTheyAre)
{
    const auto signal = makeInt16Signal (2, 5000);

    // A WAV file whose data chunk claims 4 GB.
    auto hugeWav = writeInt16SoundFile ("wav", signal);
    const auto* start = reinterpret_cast<const char*> (hugeWav.getData());
    const char dataId[] = "data";
    const auto dataChunk = (size_t) (std::search (start, start + 200, dataId, dataId + 4) - start);
    ASSERT_LT (dataChunk, (size_t) 200);

    for (size_t i = 0; i < 4; ++i)
        bytesOf (hugeWav)[dataChunk + 4 + i] = 0xFF;

    // An AIFF file whose COMM chunk claims 2^31 frames (JUCE's reader then takes the length
    // from the sound data chunk's size, which counts its 8 leading bytes as 2 more frames).
    auto hugeAiff = writeInt16SoundFile ("aiff", signal);
    const auto* aiffStart = reinterpret_cast<const char*> (hugeAiff.getData());
    const char commId[] = "COMM";
    const auto comm = (size_t) (std::search (aiffStart, aiffStart + 200, commId, commId + 4) - aiffStart);
    ASSERT_LT (comm, (size_t) 200);
    bytesOf (hugeAiff)[comm + 10] = 0x7F;

    // A WAV file of 18-bit samples in 4-byte frames (found by the fuzzer): JUCE's reader reads
    // none of its samples.
    juce::MemoryOutputStream eighteenBits;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (eighteenBits, "UklGRkROAABXQVZFZm10IBAAAAABAAIARKwAABCxAgAEABIAZGF0YQkAAAAC/wLm/y8AAAAA/yABLwC8/2MAATI="));
    const auto eighteenBitWav = eighteenBits.getMemoryBlock();

    // FLAC files that state far more samples than they hold, and none at all.
    auto hugeFlac = writeInt16SoundFile ("flac", signal);
    setFlacTotalSamples (hugeFlac, ((std::uint64_t) 1 << 36) - 1);
    auto unstatedFlac = writeInt16SoundFile ("flac", signal);
    setFlacTotalSamples (unstatedFlac, 0);

    const struct { const char* name; juce::MemoryBlock bytes; const char* error; } refused[] = {
        { "WAV claiming 4 GB", hugeWav, "samples are too many" },
        { "AIFF claiming 2^31 frames", hugeAiff, "the file ends early" },
        { "FLAC claiming 2^36 samples", hugeFlac, "samples are too many" },
        { "three channels", writeInt16SoundFile ("wav", makeInt16Signal (3, 100)), "3 channels" },
        { "18-bit WAV", eighteenBitWav, "samples of 18 bits, which can't be read" },
        { "empty", writeInt16SoundFile ("aiff", Int16Channels (1)), "holds no samples" },
    };

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        const auto outcome = run (c.bytes);
        ASSERT_FALSE (outcome.wasEncoded());
        EXPECT_TRUE (outcome.errors[0].contains (c.error)) << outcome.errors[0];
    }

    // A FLAC stream need not state its length: it is decoded to its end.
    const auto unstated = run (unstatedFlac);
    ASSERT_TRUE (unstated.wasEncoded()) << unstated.errors[0];
    EXPECT_EQ (unstated.numSamples, 5000);
}

} // namespace mavo::test
