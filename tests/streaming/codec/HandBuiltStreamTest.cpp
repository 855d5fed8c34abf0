// Streams built byte by byte from the layout, as any other writer of it may produce them:
// legacy raw files, version-2 streams, cycle and delta sub-blocks, diff sub-blocks and
// normalisation words. The readers must decode them exactly.

#include "MavoTestHelpers.h"

#include "streaming/codec/compressors/EightBit.h"
#include "streaming/codec/compressors/FourBit.h"

namespace mavo::test
{

namespace
{
    // Layout of a legacy stream: one version byte, then little-endian 16-bit values with no length
    // or rate stored. Version 0 reads back as two interleaved channels, version 1 as one, so the
    // reader has to work out the length from the number of bytes.
    juce::MemoryBlock legacyStream (std::uint8_t version, const std::vector<std::int16_t>& interleaved)
    {
        juce::MemoryOutputStream out;
        out.writeByte ((char) version);

        for (auto v : interleaved)
            out.writeShort (v);

        return out.getMemoryBlock();
    }

    // Writes one sub-block: the header byte joins the width to the 0x20 flag, and the count
    // follows. Width 8 with the flag gives 0x28, without it 0x08. Only widths 16 and 8 get a
    // payload here; another width would leave a header with no values behind it.
    void writeRawValues (juce::MemoryOutputStream& out, std::uint8_t width, const std::vector<std::int16_t>& values, bool plainFlag = true)
    {
        writeSubBlockHeader (out, (std::uint8_t) ((plainFlag ? 0x20 : 0x00) | width), (std::uint16_t) values.size());

        if (width == 16)
            for (auto v : values)
                out.writeShort (v);
        else if (width == 8)
        {
            std::vector<std::uint8_t> bytes (values.size());
            BitCompressors::EightBit().pack (bytes.data(), values.data(), (int) values.size());
            out.write (bytes.data(), bytes.size());
        }
    }
} // namespace

TEST (HandBuiltStreamTest, LegacyFilesAreRawSixteenBitAt44100)
{
    const std::vector<std::int16_t> stereo { 100, -200, 32767, -32768, 1, 2 };
    // Six values in two channels make three frames.
    auto reader = readerFor (legacyStream (0, stereo));
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, 3);
    EXPECT_EQ (reader->sampleRate, 44100.0);

    // Asks for one frame more than the stream holds, so the fourth value of each channel must come
    // back as silence.
    const auto read = readFloats (*reader, 0, 4, 2, 9.0f);
    // Legacy values are divided by 32768, so -32768 gives exactly -1 and 32767 stays just below 1.
    EXPECT_EQ (read[0], (std::vector<float> { 100.0f / 32768.0f, 32767.0f / 32768.0f, 1.0f / 32768.0f, 0.0f }));
    EXPECT_EQ (read[1], (std::vector<float> { -200.0f / 32768.0f, -1.0f, 2.0f / 32768.0f, 0.0f }));

    auto mono = readerFor (legacyStream (1, { 5, 6, 7 }));
    EXPECT_EQ (mono->numChannels, 1u);
    EXPECT_EQ (mono->lengthInSamples, 3);
    // Starting at frame 1 skips the 5, so the start position counts from behind the version byte.
    EXPECT_EQ (readFloats (*mono, 1, 2, 1)[0], (std::vector<float> { 6.0f / 32768.0f, 7.0f / 32768.0f }));
}

TEST (HandBuiltStreamTest, CycleAndDeltaSubBlocksBuildOnThePreviousCycle)
{
    std::vector<std::int16_t> cycle (1024), delta (1024);

    for (int i = 0; i < 1024; ++i)
    {
        // Cycle values run from -100 to 99 and deltas from -2 to 2, so both fit width 8, and so do
        // their sums, -102 to 101.
        cycle[(size_t) i] = (std::int16_t) ((i % 200) - 100);
        delta[(size_t) i] = (std::int16_t) ((i % 5) - 2);
    }

    juce::MemoryOutputStream out;
    writeHeader (out, 1, { 0 });
    writeBlockStart (out);
    // Four sub-blocks of 1024 fill the 4096-sample block. Their order matters: the second and
    // third have no meaning without the cycle stored by the first.
    writeRawValues (out, 8, cycle);                        // 0x28: a new cycle
    writeSubBlockHeader (out, 0x00, 1024);                 // width 0 without the flag: the cycle again
    writeRawValues (out, 8, delta, false);                 // 0x08: the cycle plus these values
    writeSubBlockHeader (out, 0x20, 1024);                 // width 0 with the flag: zeros

    auto reader = readerFor (out.getMemoryBlock());
    ASSERT_TRUE (reader->isValid());
    const auto read = readFloats (*reader, 0, 4096, 1, 9.0f)[0];

    for (int i = 0; i < 1024; ++i)
    {
        EXPECT_EQ (read[(size_t) i], (float) cycle[(size_t) i] * StreamFormat::int16ToFloat);
        EXPECT_EQ (read[(size_t) (1024 + i)], (float) cycle[(size_t) i] * StreamFormat::int16ToFloat);
        // The repeat in between leaves the stored cycle as it was, so the deltas still add to the
        // first sub-block. At i = 0 that is -100 + -2 = -102.
        EXPECT_EQ (read[(size_t) (2048 + i)], (float) (cycle[(size_t) i] + delta[(size_t) i]) * StreamFormat::int16ToFloat);
        EXPECT_EQ (read[(size_t) (3072 + i)], 0.0f);
    }

    // A failed read can also leave silence, which the last quarter expects anyway, so the error
    // text is checked too.
    EXPECT_TRUE (reader->getLastError().isEmpty()) << reader->getLastError();
}

TEST (HandBuiltStreamTest, DiffSubBlockRebuildsFromAnchorsAndErrors)
{
    // Anchors stand at places 0, 4 and 7 of eight samples; the five errors belong to places 1, 2,
    // 3, 5 and 6. Places between are weighted means of their two anchors: from 3 to -2 over three
    // steps, (3 * 2 - 2) / 3 gives 1 and (3 - 2 * 2) / 3 gives 0.
    const struct { std::vector<std::int16_t> anchors; int errorWidth; std::vector<std::int16_t> errors; std::vector<int> expected; } cases[] = {
        { { 0, 4, 7 }, 0, {}, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        // rebuilt 0,1,2,3,4,5,6,7 minus errors (1,-1,2 then 0,3) at the non-anchor places
        { { 0, 4, 7 }, 4, { 1, -1, 2, 0, 3 }, { 0, 0, 3, 1, 4, 5, 3, 7 } },
        // negative anchors: divisions truncate toward zero
        { { -5, 3, -2 }, 0, {}, { -5, -3, -1, 1, 3, 1, 0, -2 } },
    };

    for (const auto& c : cases)
    {
        juce::MemoryOutputStream out;
        writeHeader (out, 1, { 0 }, 2);
        writeBlockStart (out, 0, false);
        // Here the 16-bit field isn't a sample count: its high byte is the width of the errors, so
        // width 4 gives 0x0403.
        writeSubBlockHeader (out, 0xC4, (std::uint16_t) ((c.errorWidth << 8) | 3));

        std::uint8_t packed[8] {};
        BitCompressors::FourBit().pack (packed, c.anchors.data(), 3);
        // Three 4-bit anchors take 12 bits, rounded up to 2 bytes; the five errors below take 20
        // bits, so 3 bytes.
        out.write (packed, 2);

        // With error width 0 no error bytes follow the anchors.
        if (c.errorWidth != 0)
        {
            std::uint8_t errorBytes[8] {};
            BitCompressors::FourBit().pack (errorBytes, c.errors.data(), (int) c.errors.size());
            out.write (errorBytes, 3);
        }

        // Zeros fill the rest of the block, 4088 samples after the eight rebuilt ones.
        writeSubBlockHeader (out, 0x20, 4096 - 8);

        auto reader = readerFor (out.getMemoryBlock());
        ASSERT_TRUE (reader->isValid());
        // 16-bit output lets the rebuilt integers be compared exactly, without scaling. The
        // destination is still passed as int pointers, hence the cast.
        reader->setFloatOutput (false);
        // 99 occurs in none of the expected lists, so a place left unwritten shows up.
        std::vector<std::int16_t> values (8, 99);
        int* pointers[1] = { reinterpret_cast<int*> (values.data()) };
        reader->readSamples (pointers, 1, 0, 0, 8);
        EXPECT_EQ (std::vector<int> (values.begin(), values.end()), c.expected);
        EXPECT_TRUE (reader->getLastError().isEmpty()) << reader->getLastError();
    }
}

TEST (HandBuiltStreamTest, NormalisationWordScalesItsSegment)
{
    // One block of 32767s stored raw, with the word 0, 3, 0, 0: the second segment reads 1/8.
    juce::MemoryOutputStream out;
    writeHeader (out, 1, { 0 });
    // The word holds one byte for each 1024-sample segment, lowest byte first. The 3 in the second
    // byte scales samples 1024 to 2047 by 1 / 2^3.
    writeBlockStart (out, 0x00000300);
    writeRawValues (out, 16, std::vector<std::int16_t> (4096, 32767));

    auto reader = readerFor (out.getMemoryBlock());
    const auto read = readFloats (*reader, 0, 4096, 1)[0];

    // The step of 31 visits all four segments without checking each sample.
    for (int i = 0; i < 4096; i += 31)
    {
        const float expected = (i >= 1024 && i < 2048) ? 32767.0f / (8.0f * 32767.0f) : 1.0f;
        EXPECT_NEAR (read[(size_t) i], expected, 1.0e-6f) << i;
    }

    // Read from inside the block, across the segment borders.
    const auto part = readFloats (*reader, 1000, 100, 1)[0];
    // Index 23 is sample 1023, the last of the first segment; index 24 is sample 1024, where the
    // shift begins.
    EXPECT_NEAR (part[23], 1.0f, 1.0e-6f);
    EXPECT_NEAR (part[24], 0.125f, 1.0e-6f);
}

TEST (HandBuiltStreamTest, VersionTwoStreamsHaveNoNormalisationWords)
{
    juce::MemoryOutputStream out;
    writeHeader (out, 2, { 0 }, 2, 1);
    // The sub-block header follows the block start directly. A reader that expected a
    // normalisation word here would take that header for one and lose its place.
    writeBlockStart (out, 0, false);
    writeRawValues (out, 16, std::vector<std::int16_t> (4096, 1000));
    // The second block holds the second channel over the same 4096 samples, not later audio.
    writeBlockStart (out, 0, false);
    writeRawValues (out, 16, std::vector<std::int16_t> (4096, -1000));

    auto reader = readerFor (out.getMemoryBlock());
    EXPECT_EQ (reader->sampleRate, 48000.0);
    // The last six samples of the block, so the values must hold up to its end in both channels.
    const auto read = readFloats (*reader, 4090, 6, 2);
    EXPECT_EQ (read[0], std::vector<float> (6, 1000.0f * StreamFormat::int16ToFloat));
    EXPECT_EQ (read[1], std::vector<float> (6, -1000.0f * StreamFormat::int16ToFloat));
}

} // namespace mavo::test
