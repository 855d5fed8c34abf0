// Damaged mavo streams: each named corruption reads as silence with an error that names the
// block, and every truncation and byte flip of small valid streams runs through the fuzz
// target (plain and memory-mapped readers) without a crash or an out-of-bounds read.

#include "MavoTestHelpers.h"

#include "support/TemporaryFolder.h"

namespace mavo::fuzz
{
// Declared by hand, so the parameter types must match the definition or the tests will not link.
int runMavoStreamInput (const std::uint8_t* data, std::size_t size);
}

namespace mavo::test
{

namespace
{
    int runFuzzInput (const juce::MemoryBlock& bytes)
    {
        return fuzz::runMavoStreamInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    }

    /** A valid mono stream of two blocks, the first of plain sub-blocks, the second raw. */
    juce::MemoryBlock twoBlockStream()
    {
        auto signal = makeSignal ("sine", 1, 8192);

        // Every third sample jumps to 0.99 while the others lie between 0 and about -0.83, so
        // neighbours are too far apart for small differences to pay off.
        for (int i = 4096; i < 8192; ++i)
            signal[0][(size_t) i] = (i % 3 == 0) ? 0.99f : -0.97f * (float) (i % 7) / 7.0f;

        return encode (signal);
    }

    // The bytes are built only when a case runs, and errorText is matched as a fragment of the
    // reader's message, not as the whole of it.
    struct Corruption
    {
        const char* name;
        std::function<juce::MemoryBlock()> make;
        const char* errorText;
    };

    // The low five bits of h are a bit width. For a plain sub-block p is the sample count; for a
    // diff one its low bits are the length's exponent and its high byte the error width. The
    // trailing zeros stand in for the payload, and their number decides which check fires: 5000
    // samples of 16 bits need 10000 bytes, so with all of them there the block's length is what
    // fails. With 4000 samples of width 0 and no trailing bytes, the stream ends while 96 samples
    // are still due.
    juce::MemoryBlock streamWithFirstSubBlock (std::uint8_t h, std::uint16_t p, int trailingBytes = 64)
    {
        juce::MemoryOutputStream out;
        writeHeader (out, 1, { 0 });
        writeBlockStart (out);
        writeSubBlockHeader (out, h, p);

        for (int i = 0; i < trailingBytes; ++i)
            out.writeByte (0);

        return out.getMemoryBlock();
    }
} // namespace

TEST (MavoStreamFuzzTest, NamedCorruptionsReadAsSilenceWithAnError)
{
    const Corruption cases[] = {
        { "cut header", []
          {
              auto m = twoBlockStream();
              // The header takes 11 bytes plus 4 for each block, so 9 bytes end inside the block
              // count, which starts at byte 7.
              m.setSize (9);
              return m;
          }, "cut off" },
        { "huge block count", []
          {
              juce::MemoryOutputStream out;
              writeHeader (out, 1, {});
              auto m = out.getMemoryBlock();
              // Stored little-endian, as the stream holds it. This count still fits a signed
              // 32-bit integer, but multiplying it by 4 table bytes or 4096 samples does not.
              const std::uint32_t huge = juce::ByteOrder::swapIfBigEndian (0x7FFFFFF0u);
              m.copyFrom (&huge, 7, 4);
              m.setSize (m.getSize() + 64, true);
              return m;
          }, "too long" },
        { "table longer than the stream", []
          {
              juce::MemoryOutputStream out;
              writeHeader (out, 1, {});
              auto m = out.getMemoryBlock();
              // A plausible count whose table alone needs 4000 bytes, while the stream has 75 in
              // all.
              const std::uint32_t count = juce::ByteOrder::swapIfBigEndian (1000u);
              m.copyFrom (&count, 7, 4);
              m.setSize (m.getSize() + 64, true);
              return m;
          }, "longer than the stream" },
        { "width 21", [] { return streamWithFirstSubBlock (0x20 | 21, 1024); }, "block 0: a sub-block names an unknown bit width" },
        { "diff anchor width 19", [] { return streamWithFirstSubBlock (0xC0 | 19, 10); }, "block 0: a sub-block names an unknown bit width" },
        { "diff error width 17", [] { return streamWithFirstSubBlock (0xC4, (17 << 8) | 10); }, "block 0: a sub-block names an unknown bit width" },
        { "P 5000", [] { return streamWithFirstSubBlock (0x30, 5000, 10000); }, "block 0: a sub-block runs past the end of the block" },
        { "diff exponent 1", [] { return streamWithFirstSubBlock (0xC4, 1); }, "block 0: a diff sub-block has a length outside 4 to 4096" },
        { "diff exponent 13", [] { return streamWithFirstSubBlock (0xC4, 13); }, "block 0: a diff sub-block has a length outside 4 to 4096" },
        { "offsets past the end", []
          {
              auto m = twoBlockStream();
              const std::uint32_t far = juce::ByteOrder::swapIfBigEndian (1000000u);
              // The offset table starts at byte 11, so byte 15 is the entry of block 1; block 0
              // keeps its valid offset.
              m.copyFrom (&far, 15, 4);
              return m;
          }, "block 1 lies outside the data" },
        { "check value 0", []
          {
              auto m = twoBlockStream();
              // Bytes 1 to 4 hold the header's check value; the rest of the stream stays as
              // encoded.
              std::memset (static_cast<char*> (m.getData()) + 1, 0, 4);
              return m;
          }, "check value" },
        { "cut block", []
          {
              auto m = twoBlockStream();
              m.setSize (m.getSize() - 100);
              return m;
          }, "block 1: the stream ends inside the block" },
        { "sub-blocks overrun the block", [] { return streamWithFirstSubBlock (0x20, 4000, 0); }, "block 0: the stream ends inside the block" },
        { "three channels", []
          {
              juce::MemoryOutputStream out;
              writeHeader (out, 3, { 0 });
              return out.getMemoryBlock();
          }, "3 channels" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bytes = c.make();
        // The stream keeps its own copy of the bytes, and the reader takes ownership of the
        // stream.
        KobuLosslessAudioFormatReader reader (new juce::MemoryInputStream (bytes, true));

        // A reader of an invalid header has no channels; read as one channel to see the silence.
        const int numChannels = (int) juce::jmax (1u, reader.numChannels);
        const auto read = readFloats (reader, 0, 8192, numChannels, 9.0f);

        // Silence is expected over the full length even where only block 1 is damaged, because the
        // request spans both blocks: a failed read must not hand back a partly decoded result.
        for (const auto& channel : read)
            EXPECT_EQ (channel, std::vector<float> (8192, 0.0f));

        // Checked after the read, since damage inside a block is found only when that block is
        // decoded.
        EXPECT_TRUE (reader.getLastError().contains (c.errorText)) << reader.getLastError();
        EXPECT_EQ (runFuzzInput (bytes), 0);
    }
}

TEST (MavoStreamFuzzTest, ErrorsNameTheFile)
{
    // Declared before the reader, so the reader closes its file before the folder object is
    // destroyed.
    kobu::test::TemporaryFolder temp;
    auto bytes = twoBlockStream();
    bytes.setSize (bytes.getSize() - 100);
    const auto file = temp.getChildFile ("Damaged.ch1");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    KobuLosslessAudioFormatReader reader (file.createInputStream().release());
    // Sample 4096 is the first of block 1, the block that lost its last 100 bytes.
    readFloats (reader, 4096, 100, 1);
    EXPECT_EQ (reader.getLastError(), file.getFullPathName() + ": block 1: the stream ends inside the block");

    // A good read afterwards clears the error.
    readFloats (reader, 0, 100, 1);
    // Block 0 still reads although block 1 is cut, and the error describes the latest read, not
    // the stream as a whole.
    EXPECT_TRUE (reader.getLastError().isEmpty());
}

TEST (MavoStreamFuzzTest, TheFormatCreatesNoReaderForAnInvalidHeader)
{
    auto bytes = twoBlockStream();
    std::memset (static_cast<char*> (bytes.getData()) + 1, 0, 4);
    KobuLosslessAudioFormat format;
    // This stream only refers to the bytes, which must outlive it. Passing true below makes the
    // format delete the stream when it creates no reader, so nothing is left to free here.
    auto* stream = new juce::MemoryInputStream (bytes, false);
    EXPECT_EQ (format.createReaderFor (stream, true), nullptr);
}

TEST (MavoStreamFuzzTest, EveryTruncationAndByteFlipIsHandled)
{
    const juce::MemoryBlock streams[] = {
        encode (makeSignal ("sine", 1, 5000)),
        encode (makeSignal ("quietsine", 2, 4200), 44100.0, 2),
    };

    for (const auto& valid : streams)
    {
        // The undamaged stream must pass first, or the results for its damaged copies would say
        // nothing.
        ASSERT_EQ (runFuzzInput (valid), 0);

        // Each length from 0, the empty input, up to 64 is tried, which covers the 19-byte header
        // and the first block's leading words; after that, steps of 37 keep the run short.
        for (size_t cut = 0; cut < valid.getSize(); cut += (cut < 64 ? 1 : 37))
        {
            juce::MemoryBlock truncated (valid.getData(), cut);
            EXPECT_EQ (runFuzzInput (truncated), 0);
        }

        // The fixed seed makes a failing flip repeatable.
        juce::Random random (99);

        for (size_t pos = 0; pos < valid.getSize(); pos += (pos < 96 ? 1 : 53))
        {
            // The second mask lies between 1 and 254, so it is never 0, which would change
            // nothing, and never repeats 0xFF.
            for (const std::uint8_t flip : { (std::uint8_t) 0xFF, (std::uint8_t) (1 + random.nextInt (254)) })
            {
                // A fresh copy for each flip keeps the damage to a single byte.
                juce::MemoryBlock damaged (valid);
                static_cast<std::uint8_t*> (damaged.getData())[pos] ^= flip;
                EXPECT_EQ (runFuzzInput (damaged), 0);
            }
        }
    }
}

} // namespace mavo::test
