// The writer's byte layout: header fields, block table, block structure and the encoder's
// choices between plain, diff and raw sub-blocks, and the float-to-16-bit conversion.

#include "MavoTestHelpers.h"

#include "streaming/codec/BlockEncoder.h"
#include "streaming/codec/Int16ChannelBuffer.h"

namespace mavo::test
{

namespace
{
    // 11 fixed bytes, then a 4-byte table entry per block: 15 bytes for one block, 19 for two.
    constexpr size_t headerSizeFor (size_t blocks) { return 11 + 4 * blocks; }

    /** Codes one block of one channel with the writer preset and returns its bytes. */
    juce::MemoryBlock encodeOneBlock (const std::vector<float>& samples, std::uint8_t mode = 0)
    {
        BlockEncoder encoder;
        encoder.setSettings (EncoderSettings::writerPreset (mode));
        juce::MemoryOutputStream out;
        std::uint32_t table[4] {};
        // AudioBuffer wants non-const channel pointers and refers to the samples without copying
        // them, so the vector must outlive the buffer.
        auto* data = const_cast<float*> (samples.data());
        const juce::AudioBuffer<float> buffer (&data, 1, (int) samples.size());
        EXPECT_TRUE (encoder.encode (buffer, out, table, 4));
        // The encoder writes blocks without a stream header, so in the tests below offsets 0 to 7
        // are the block's two words and the first sub-block starts at 8.
        return out.getMemoryBlock();
    }

    // If keep is given, the caller receives the converted buffer and must delete it. The returned
    // samples are a copy, so they stay valid in either case.
    std::vector<std::int16_t> convert (const std::vector<float>& x, std::uint8_t mode, Int16ChannelBuffer** keep = nullptr)
    {
        auto* data = const_cast<float*> (x.data());
        const juce::AudioBuffer<float> buffer (&data, 1, (int) x.size());
        auto* converted = new Int16ChannelBuffer (buffer, mode, 4);
        std::vector<std::int16_t> result (converted->getData(), converted->getData() + converted->getSize());

        if (keep != nullptr)
            *keep = converted;
        else
            delete converted;

        return result;
    }
} // namespace

TEST (StreamHeaderTest, SampleDataByteCodesRateAndChannels)
{
    // The top two bits number the rate in ascending order and the channel count is shifted up by 2
    // above a set lowest bit: mono at 48000 Hz is (1 << 6) | (1 << 2) | 1 = 0x45.
    const struct { int channels; double rate; std::uint8_t expected; } cases[] = {
        { 2, 44100.0, 0x09 }, { 1, 48000.0, 0x45 }, { 2, 96000.0, 0xC9 }, { 1, 88200.0, 0x85 },
    };

    for (const auto& c : cases)
    {
        const auto bytes = encode (makeSignal ("sine", c.channels, 100), c.rate);
        ASSERT_GT (bytes.getSize(), 11u);
        EXPECT_EQ (byteAt (bytes, 0), 3);
        EXPECT_EQ (byteAt (bytes, 5), 0);
        EXPECT_EQ (byteAt (bytes, 6), c.expected) << c.rate;
        EXPECT_TRUE (StreamFormat::isValidCheckValue (readLE32 (bytes, 1)));
    }
}

TEST (StreamHeaderTest, CheckValueRule)
{
    // The first two values share the low half 0x0302 and differ in one bit of the high half, 6
    // against 7. Zero is refused as well, so cleared bytes can't pass for a check value.
    EXPECT_TRUE (StreamFormat::isValidCheckValue (0x00060302));
    EXPECT_FALSE (StreamFormat::isValidCheckValue (0x00070302));
    EXPECT_FALSE (StreamFormat::isValidCheckValue (0));

    juce::Random random (7);

    // Enough draws that both bytes of v come out at their top together (1 in 65025 draws):
    // v stays within 2 ... 65534.
    for (int i = 0; i < 1000000; ++i)
    {
        const auto v = StreamFormat::makeRandomCheckValue (random);
        // ASSERT stops at the first bad draw, where EXPECT could report a million of them.
        ASSERT_TRUE (StreamFormat::isValidCheckValue (v));
        ASSERT_GE (v & 0xFFFF, 2u);
        ASSERT_LE (v & 0xFFFF, 65534u) << "draw " << i;

        // Every single flipped bit of a check value the writer makes breaks the rule.
        if (i < 1000)
        {
            for (int bit = 0; bit < 32; ++bit)
                EXPECT_FALSE (StreamFormat::isValidCheckValue (v ^ (1u << bit))) << juce::String::toHexString ((int) v) << ", bit " << bit;
        }
    }
}

TEST (StreamWriterTest, EmptyWriteGivesABareHeader)
{
    const auto bytes = encode ({ std::vector<float>() });
    // Without samples there is no block, so the table is empty and the block count at offset 7
    // ends the stream.
    ASSERT_EQ (bytes.getSize(), 11u);
    EXPECT_EQ (readLE32 (bytes, 7), 0u);
}

TEST (StreamWriterTest, SilentMonoBlockIsTwentyBytes)
{
    const auto bytes = encode (makeSignal ("silence", 1, 4096));
    // The 20 bytes are the block's two 4-byte words and four sub-blocks of 3 bytes. Silence has
    // width 0, so a sub-block is a header byte and a 16-bit count with no data after it.
    ASSERT_EQ (bytes.getSize(), headerSizeFor (1) + 20);
    EXPECT_EQ (readLE32 (bytes, 7), 1u);
    // Table entries count from the end of the header, so the first block's entry is 0.
    EXPECT_EQ (readLE32 (bytes, 11), 0u);

    const size_t block = headerSizeFor (1);
    EXPECT_EQ (readLE32 (bytes, block), 0u);
    EXPECT_TRUE (StreamFormat::isValidCheckValue (readLE32 (bytes, block + 4)));

    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (byteAt (bytes, block + 8 + 3 * i), 0x20);
        EXPECT_EQ (readLE16 (bytes, block + 9 + 3 * i), 1024);
    }
}

TEST (StreamWriterTest, FiveThousandMonoSamplesEndWithTheFillerSubBlock)
{
    const auto bytes = encode (makeSignal ("sine", 1, 5000));
    // 5000 samples are one block of 4096 and one of 904, which a silent sub-block of 3192 fills up
    // to 4096.
    ASSERT_EQ (readLE32 (bytes, 7), 2u);
    EXPECT_EQ (readLE32 (bytes, 11), 0u);

    // The second table entry is at 11 + 4 = 15. It is relative, so the header size has to be added
    // to get a position in the stream.
    const auto block1 = headerSizeFor (2) + readLE32 (bytes, 15);
    ASSERT_LT (block1, bytes.getSize());
    // The filler carries no data, so its header byte and count are the last 3 bytes of the stream.
    EXPECT_EQ (byteAt (bytes, bytes.getSize() - 3), 0x20);
    EXPECT_EQ (readLE16 (bytes, bytes.getSize() - 2), 3192);

    // The 904 samples are one plain sub-block right after the block's two words.
    EXPECT_EQ (byteAt (bytes, block1 + 8) & 0xE0, 0x20);
    EXPECT_EQ (readLE16 (bytes, block1 + 9), 904);
}

TEST (StreamWriterTest, FullScaleNoiseIsARawBlock)
{
    auto noise = makeSignal ("noise", 1, 4096);

    // Negative samples become full scale and the others are moved up to 1 - v / 2, so 0.4 turns
    // into 0.8. The signal then jumps between large values of both signs, which leaves neither a
    // narrow width nor interpolation anything to save.
    for (auto& v : noise[0])
        v = v < 0 ? -1.0f : 1.0f - v * 0.5f;

    const auto bytes = encode (noise);
    const size_t block = headerSizeFor (1);
    // A raw block is a single sub-block: 3 header bytes, then 4096 samples of 2 bytes.
    ASSERT_EQ (bytes.getSize(), block + 8 + 3 + 8192);
    EXPECT_EQ (byteAt (bytes, block + 8), 0x30);
    // The two count bytes, low byte first, are 0x1000 = 4096, so one count covers the whole block.
    EXPECT_EQ (byteAt (bytes, block + 9), 0x00);
    EXPECT_EQ (byteAt (bytes, block + 10), 0x10);
}

TEST (StreamWriterTest, TableEntriesCountTheBytesOfWholeBlockPairs)
{
    const auto signal = makeSignal ("sine", 2, 3 * 4096);
    const auto bytes = encode (signal, 44100.0, 0, true);
    // The count is 3 although two channels make six blocks: an entry stands for the blocks of both
    // channels.
    ASSERT_EQ (readLE32 (bytes, 7), 3u);

    const auto entry1 = readLE32 (bytes, 15);
    const auto entry2 = readLE32 (bytes, 19);
    EXPECT_EQ (readLE32 (bytes, 11), 0u);
    // A pair holds two blocks, and their leading words alone take 2 * 8 = 16 bytes.
    EXPECT_GT (entry1, 16u);
    EXPECT_GT (entry2, entry1);

    // Stereo data of the same signal written in one call is laid out identically.
    const auto oneCall = encode (signal);
    ASSERT_EQ (oneCall.getSize(), bytes.getSize());
    EXPECT_EQ (readLE32 (oneCall, 15), entry1);
}

TEST (StreamWriterTest, TwoStreamsOfTheSameSamplesDifferOnlyInCheckValues)
{
    // Mono, so that the table leads to every block and its check value.
    const auto signal = makeSignal ("sine", 1, 10000);
    auto a = encode (signal);
    auto b = encode (signal);
    ASSERT_EQ (a.getSize(), b.getSize());

    // Mask the header's check value and each block's, found by walking the table.
    const auto mask = [] (juce::MemoryBlock& m)
    {
        const auto blocks = readLE32 (m, 7);
        const auto headerSize = headerSizeFor (blocks);
        EXPECT_TRUE (StreamFormat::isValidCheckValue (readLE32 (m, 1)));
        // The value is cleared only after it has been checked, because a cleared one would fail
        // the rule.
        std::memset (static_cast<char*> (m.getData()) + 1, 0, 4);

        for (std::uint32_t k = 0; k < blocks; ++k)
        {
            // The table gives the block's start, and its check value is the second word, 4 bytes
            // further on.
            const auto pos = headerSize + readLE32 (m, 11 + 4 * k);
            EXPECT_TRUE (StreamFormat::isValidCheckValue (readLE32 (m, pos + 4)));
            std::memset (static_cast<char*> (m.getData()) + pos + 4, 0, 4);
        }
    };

    mask (a);
    mask (b);
    EXPECT_EQ (a, b);
}

TEST (StreamWriterTest, RefusesWhatTheLayoutCannotHold)
{
    KobuLosslessAudioFormat format;
    EXPECT_EQ (format.createWriterFor (new juce::MemoryOutputStream(), 44100.0, 3, 16, {}, 0), nullptr);

    // The header codes four rates; any other would read back as one of them (the samples
    // played at another pitch), so it gets no writer, and a writer made for it directly
    // writes nothing.
    EXPECT_EQ (format.getPossibleSampleRates(), juce::Array<int> (44100, 48000, 88200, 96000));

    for (const double rate : { 22050.0, 32000.0, 44100.5, 47999.0, 176400.0, 192000.0, 0.0, -48000.0 })
    {
        SCOPED_TRACE (rate);
        // A format takes over the stream only when it returns a writer. On a null result the
        // stream is still the caller's, hence the delete.
        auto* refused = new juce::MemoryOutputStream();
        EXPECT_EQ (format.createWriterFor (refused, rate, 1, 16, {}, 0), nullptr);
        delete refused;

        juce::MemoryBlock written;
        std::uint32_t table[4] {};
        KobuLosslessAudioFormatWriter direct (new juce::MemoryOutputStream (written, false), rate, 1, table, 4);
        std::vector<float> samples (5000, 0.25f);
        // JUCE's write() takes a null-terminated list of channel pointers typed as int, even when
        // they point at float samples, so the list is cast and ends with nullptr.
        const float* channel[2] = { samples.data(), nullptr };
        EXPECT_FALSE (direct.write (reinterpret_cast<const int**> (channel), 5000));
        // Even an empty write reports the unusable rate, so a caller can't take the writer for a
        // working one.
        EXPECT_FALSE (direct.write (reinterpret_cast<const int**> (channel), 0));
        EXPECT_FALSE (direct.flush());
        EXPECT_EQ (written.getSize(), 0u);
    }

    EXPECT_EQ (StreamFormat::describeUnstoredRate (22050.0),
               "a rate of 22050 Hz, which a mavo stream can't store (it stores 44100, 48000, 88200 or 96000 Hz)");

    juce::MemoryBlock bytes;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false), 44100.0, 2, 16, {}, 0));
    ASSERT_NE (writer, nullptr);

    std::vector<float> a (10, 0.1f), b (10, 0.2f), c (10, 0.3f);
    // Three channels don't fit a two-channel writer. The refusal must leave it usable, because the
    // matching write that follows has to succeed.
    const float* three[4] = { a.data(), b.data(), c.data(), nullptr };
    EXPECT_FALSE (writer->write (reinterpret_cast<const int**> (three), 10));

    const float* two[3] = { a.data(), b.data(), nullptr };
    EXPECT_TRUE (writer->write (reinterpret_cast<const int**> (two), 10));
    EXPECT_TRUE (writer->flush());
    const auto size = bytes.getSize();
    // The first flush completes the stream. A second one succeeds without adding bytes, and a
    // later write is refused, as the finished header could no longer describe it.
    EXPECT_TRUE (writer->flush());
    EXPECT_EQ (bytes.getSize(), size);
    EXPECT_FALSE (writer->write (reinterpret_cast<const int**> (two), 10));
}

TEST (StreamWriterTest, AFullTableRefusesFurtherBlocks)
{
    juce::MemoryOutputStream out;
    std::uint32_t table[2] {};
    // Three blocks of samples meet a table of two entries: encode() returns false, and the count
    // stops at 2 instead of running past the table.
    std::vector<float> samples (3 * 4096, 0.25f);
    auto* data = samples.data();
    const juce::AudioBuffer<float> buffer (&data, 1, (int) samples.size());

    std::vector<std::uint32_t> guard (4, 0xDEADBEEF);
    BlockEncoder encoder;
    EXPECT_FALSE (encoder.encode (buffer, out, table, 2));
    EXPECT_EQ (encoder.getBlockCount(), 2u);
    EXPECT_TRUE (encoder.hasFailed());
}

namespace
{
    /** An output stream that fails after a number of bytes. */
    struct FailingOutputStream : juce::OutputStream
    {
        explicit FailingOutputStream (size_t limitToUse) : limit (limitToUse) {}
        void flush() override {}
        bool setPosition (juce::int64) override { return false; }
        juce::int64 getPosition() override { return (juce::int64) written; }
        bool write (const void*, size_t n) override
        {
            // A write that would cross the limit is refused whole and not counted. With a limit of
            // 12 and 11 bytes written, 4 more fail, yet a single byte would still be accepted.
            if (written + n > limit)
                return false;

            written += n;
            return true;
        }

        size_t limit, written = 0;
    };
} // namespace

TEST (StreamWriterTest, AFailedHeaderOrDataWriteFailsTheFlush)
{
    // The header of three blocks takes 11 + 3 * 4 = 23 bytes, so the limits fall at its very
    // start, within its fixed fields, within its table and within the block data.
    for (size_t limit : { (size_t) 0, (size_t) 5, (size_t) 12, (size_t) 30 })
    {
        KobuLosslessAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new FailingOutputStream (limit), 44100.0, 1, 16, {}, 0));
        const auto signal = makeSignal ("sine", 1, 3 * 4096);
        const float* pointers[2] = { signal[0].data(), nullptr };
        // write() succeeds even with a limit of 0, so a caller learns of a broken stream from
        // flush() and must check its result.
        ASSERT_TRUE (writer->write (reinterpret_cast<const int**> (pointers), 3 * 4096));
        EXPECT_FALSE (writer->flush()) << "limit " << limit;
    }
}

TEST (BlockEncoderTest, ConversionRoundsHalfToEvenAndClamps)
{
    // 0.5 * 32767 is 16383.5, a tie that goes to the even 16384, and 0.25 gives 8191.75, hence
    // 8192. Clamping is symmetric, so -2 becomes -32767 and not -32768.
    const auto converted = convert ({ 1.0f, -1.0f, 1.5f, 0.5f, 0.25f, -2.0f, 0.0f }, 0);
    EXPECT_EQ (converted, (std::vector<std::int16_t> { 32767, -32767, 32767, 16384, 8192, -32767, 0 }));
}

TEST (BlockEncoderTest, NormalisationAmountsFollowTheChunkDepth)
{
    // Four chunks with converted peaks of depth 10, 13, 8 and silence.
    std::vector<float> x (4096, 0.0f);
    const float peaks[] = { 300.0f, 5000.0f, 100.0f, 0.0f };

    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 1024; ++i)
            x[(size_t) (c * 1024 + i)] = (i % 2 == 0 ? peaks[c] : -peaks[c] * 0.5f) / 32767.0f;

    Int16ChannelBuffer* buffer = nullptr;
    const auto converted = convert (x, 2, &buffer);
    // Takes ownership before the first ASSERT, which would otherwise leave the test without
    // deleting the buffer.
    std::unique_ptr<Int16ChannelBuffer> owner (buffer);

    ASSERT_TRUE (buffer->normalised);
    // The amount is the number of bits the chunk can be shifted up: a peak of 300 has depth 10 and
    // gives 16 - 10 = 6, and a peak of 100 has depth 8 and gives 8. Silence gets 0.
    EXPECT_EQ (buffer->getAmounts()[0], 6);
    EXPECT_EQ (buffer->getAmounts()[1], 0);
    EXPECT_EQ (buffer->getAmounts()[2], 8);
    EXPECT_EQ (buffer->getAmounts()[3], 0);
    // A gain of 64 is 2 to the amount 6, so the peak of 300 lands near 19200. Normalised samples
    // are cut towards zero, unlike the rounding of mode 0, and the test multiplies in this same
    // order to get the same float result.
    EXPECT_EQ (converted[0], (std::int16_t) (int) ((x[0] * 64.0f) * 32767.0f));
    EXPECT_EQ (converted[1024], 5000);
    EXPECT_EQ (converted[2048], (std::int16_t) (int) ((x[2048] * 256.0f) * 32767.0f));
    EXPECT_EQ (converted[3072], 0);
}

TEST (BlockEncoderTest, ShallowBlocksArePlainAndDeepPiecesWithSavingsAreDiff)
{
    // Depth 4 overall, pieces of depth 3 or 4: four plain sub-blocks of width 4.
    std::vector<float> shallow (4096);

    // The values run from -7 to 7, exactly the symmetric range of depth 4.
    for (int i = 0; i < 4096; ++i)
        shallow[(size_t) i] = (float) ((i % 15) - 7) / 32767.0f;

    const auto plain = encodeOneBlock (shallow);
    // 1024 values of 4 bits are 512 bytes, so a sub-block takes 515 with its header and the block
    // 8 + 4 * 515 = 2068.
    ASSERT_EQ (plain.getSize(), 8u + 4u * (3u + 512u));

    for (size_t i = 0; i < 4; ++i)
    {
        // 0x20 marks a plain sub-block and the low bits hold its width, here 4.
        EXPECT_EQ (byteAt (plain, 8 + i * 515), 0x24);
        EXPECT_EQ (readLE16 (plain, 9 + i * 515), 1024);
    }

    // A slow sine interpolates well: every piece becomes a 1024-sample diff sub-block.
    std::vector<float> smooth (4096);

    for (int i = 0; i < 4096; ++i)
        smooth[(size_t) i] = 0.5f * std::sin ((float) i * 0.002f);

    const auto diff = encodeOneBlock (smooth);
    EXPECT_GE (byteAt (diff, 8), 0xC0);
    // A diff sub-block states its length as a power of two, and 2^10 is 1024. Its third header
    // byte is the width of the errors.
    EXPECT_EQ (byteAt (diff, 9), 10);
    // 4096 bytes is half of what the samples take as raw 16-bit values.
    EXPECT_LT (diff.getSize(), 4096u);
}

TEST (BlockEncoderTest, OnlyEqualEstimatesKeepADeepBlocksPiecePlain)
{
    // A deep block (depth 16) of four pieces whose every fourth value and last value are 0, so
    // that the estimate's errors are the other values themselves: depth 8 and depth 16 pieces
    // estimate exactly their plain size and stay plain; a depth 4 piece estimates 513 bytes
    // against 512 and still becomes a diff sub-block; a silent piece is plain.
    const int amplitudes[] = { 100, 20000, 5, 0 };
    std::vector<float> x (4096, 0.0f);

    // Stopping at 1023 keeps the last value 0 along with every fourth one, so all 257 anchors are
    // 0 and interpolating between them predicts 0 everywhere.
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 1023; ++i)
            if (i % 4 != 0)
                x[(size_t) (p * 1024 + i)] = (float) ((i % 2 == 0 ? 1 : -1) * amplitudes[p]) / 32767.0f;

    const auto block = encodeOneBlock (x);
    // The estimate for depth 4 charges the anchors at the piece's own width: 129 bytes for 257
    // anchors and 384 for 767 errors make 513. When written, the zero anchors take width 0, so
    // just the 384 bytes of errors follow the 3 header bytes.
    ASSERT_EQ (block.getSize(), 8u + (3u + 1024u) + (3u + 2048u) + (3u + 384u) + 3u);

    EXPECT_EQ (byteAt (block, 8), 0x28) << "depth 8: 257 + 767 equals 1024";
    EXPECT_EQ (readLE16 (block, 9), 1024);
    // Offsets add up the sizes before them: 8 + 1027 = 1035, then + 2051 = 3086, then + 387 =
    // 3473. Changing one piece's size moves all later checks.
    EXPECT_EQ (byteAt (block, 1035), 0x30) << "depth 16: 514 + 1534 equals 2048";
    EXPECT_EQ (readLE16 (block, 1036), 1024);
    EXPECT_EQ (byteAt (block, 3086), 0xC0) << "depth 4: a larger estimate is a diff sub-block (anchors all 0)";
    EXPECT_EQ (readLE16 (block, 3087), (4 << 8) | 10) << "4-bit errors, 1024 samples";
    EXPECT_EQ (byteAt (block, 3473), 0x20) << "silence";
    EXPECT_EQ (readLE16 (block, 3474), 1024);
}

} // namespace mavo::test
