// Round trips: signals written by the writer read back as round-half-even(x * 32767) / 32767
// through the plain reader, the memory-mapped reader and a sub-section over it, for mono and
// stereo, lengths around the block size and a table of start positions and lengths.

#include "MavoTestHelpers.h"

#include "streaming/codec/MavoMemoryMappedAudioFormatReader.h"
#include "streaming/codec/MavoSubSectionReader.h"
#include "support/AllocationCounter.h"
#include "support/TemporaryFolder.h"

namespace mavo::test
{

// Encodes generated signals in memory, decodes them again and compares the result with the source.
// The parameterised test takes a RoundTripCase through four routes: windowsFor chooses the ranges,
// readFloats fetches them and expectWindow judges them against expectedMode0. The plain tests
// after it each fix one behaviour with a signal of their own, such as 16-bit output, the decoder's
// position between reads or heap use. Order matters for the mapped route: the bytes go to a file
// first, and the section has to be mapped before anything is read through it.
struct RoundTripCase
{
    const char* signal;
    int numChannels;
    int numSamples;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of RoundTripCase; without it a failing case would be shown as raw bytes.
inline void PrintTo (const RoundTripCase& c, std::ostream* os)
{
    *os << c.signal << ", " << c.numChannels << " channels, " << c.numSamples << " samples";
}

namespace
{

    /** Read windows: start and length, as fractions of the signal plus fixed offsets. */
    std::vector<std::pair<juce::int64, int>> windowsFor (int numSamples)
    {
        // The first two windows fit a signal of one sample or more. The candidates are filtered by
        // length: 5000 samples keep { 4095, 2 }, { 100, 100 }, { 4000, 300 }, { 4999, 1 } and {
        // 2500, 2500 }, and drop the ones that end beyond 5000. A length of 1 yields { 0, 1 }
        // several times, which only repeats a read.
        std::vector<std::pair<juce::int64, int>> windows { { 0, numSamples }, { 0, 1 } };
        const std::pair<juce::int64, int> candidates[] = {
            { 4095, 2 }, { 4096, 4096 }, { 100, 100 }, { 4000, 300 }, { 8191, 1 }, { 5000, 9000 },
            { numSamples - 1, 1 }, { numSamples / 2, numSamples - numSamples / 2 }, { 12288, 20000 },
        };

        for (const auto& w : candidates)
            if (w.first >= 0 && w.first + w.second <= numSamples && w.second > 0)
                windows.push_back (w);

        return windows;
    }

    // Index 0 of the read data corresponds to sample start of the source. The channel loop follows
    // the source, so the read data needs at least as many channels as the source passed in.
    void expectWindow (const Channels& source, const Channels& read, juce::int64 start, int length, const char* readerName)
    {
        for (size_t ch = 0; ch < source.size(); ++ch)
        {
            int mismatches = 0;

            for (int i = 0; i < length; ++i)
            {
                const float expected = expectedMode0 (source[ch][(size_t) (start + i)]);

                // The tolerance is far below one 16-bit step (about 3.05e-5), so a value that is
                // off by one step fails. The counter is only touched on a mismatch, and the
                // short-circuit limits the output to three failures per channel.
                if (std::abs (read[ch][(size_t) i] - expected) > 1.0e-7f && mismatches++ < 3)
                    ADD_FAILURE() << readerName << ": channel " << ch << ", sample " << (start + i) << ": "
                                  << read[ch][(size_t) i] << " instead of " << expected;
            }
        }
    }
} // namespace

class LosslessRoundTripTest : public ::testing::TestWithParam<RoundTripCase>
{
protected:
    kobu::test::TemporaryFolder temp;
};

TEST_P (LosslessRoundTripTest, EveryReaderRestoresTheSixteenBitValues)
{
    const auto& c = GetParam();
    const auto source = makeSignal (c.signal, c.numChannels, c.numSamples, (std::uint32_t) c.numSamples);
    const auto bytes = encode (source);

    auto plain = readerFor (bytes);
    ASSERT_TRUE (plain->isValid());
    EXPECT_EQ ((int) plain->numChannels, c.numChannels);
    // The length is rounded up to whole blocks of 4096: 5000 samples give 9095 / 4096 = 2 blocks,
    // or 8192 samples, and a single sample gives 4096.
    EXPECT_EQ (plain->lengthInSamples, ((c.numSamples + 4095) / 4096) * 4096);

    const auto file = temp.getChildFile ("roundtrip.mavo");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    KobuLosslessAudioFormat format;
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));
    ASSERT_NE (mapped, nullptr);
    ASSERT_TRUE (mapped->mapSectionOfFile ({ 0, mapped->lengthInSamples }));
    EXPECT_EQ (mapped->getMappedSection(), juce::Range<juce::int64> (0, mapped->lengthInSamples));

    auto* mavoMapped = dynamic_cast<MavoMemoryMappedAudioFormatReader*> (mapped.get());
    ASSERT_NE (mavoMapped, nullptr);
    const juce::int64 sectionStart = 17;
    // Starting at 17 puts the section's position 0 inside a block, so its reads are shifted
    // against the block grid. It works on the mapped reader through a plain pointer, so that
    // reader has to outlive it.
    MavoSubSectionReader section (mavoMapped, sectionStart, c.numSamples - sectionStart);

    for (const auto& [start, length] : windowsFor (c.numSamples))
    {
        SCOPED_TRACE ("window " + std::to_string (start) + " + " + std::to_string (length));

        expectWindow (source, readFloats (*plain, start, length, c.numChannels, 9.0f), start, length, "plain");
        expectWindow (source, readFloats (*mapped, start, length, c.numChannels, 9.0f), start, length, "mapped");
        EXPECT_TRUE (plain->getLastError().isEmpty()) << plain->getLastError();

        // Positions in the section are relative to its start, so file position 100 is read as 83.
        // Windows that begin before sample 17 would need a negative position and are left out.
        if (start >= sectionStart)
            expectWindow (source, readFloats (section, start - sectionStart, length, c.numChannels, 9.0f), start, length, "sub-section");
    }

    // Through JUCE's buffer reading too (which adds its own channel handling).
    juce::AudioBuffer<float> buffer (c.numChannels, c.numSamples);
    // The last two arguments select the left and right source channels; the right one is only
    // requested when the stream has two.
    ASSERT_TRUE (plain->read (&buffer, 0, c.numSamples, 0, true, c.numChannels > 1));
    Channels viaBuffer ((size_t) c.numChannels);

    for (int ch = 0; ch < c.numChannels; ++ch)
        viaBuffer[(size_t) ch].assign (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + c.numSamples);

    expectWindow (source, viaBuffer, 0, c.numSamples, "AudioFormatReader::read");
}

// 4095, 4096 and 5000 lie just below, on and past one block, and 8192 fills two. Only the signals
// of 100000 samples are long enough for the window { 12288, 20000 }.
INSTANTIATE_TEST_SUITE_P (Signals, LosslessRoundTripTest, ::testing::Values (
    RoundTripCase { "silence", 1, 4096 },
    RoundTripCase { "fullscale", 2, 5000 },
    RoundTripCase { "noise", 1, 1 },
    RoundTripCase { "noise", 2, 4095 },
    RoundTripCase { "noise", 1, 100000 },
    RoundTripCase { "sine", 1, 4096 },
    RoundTripCase { "sine", 2, 1 },
    RoundTripCase { "sine", 2, 5000 },
    RoundTripCase { "sine", 2, 100000 },
    RoundTripCase { "quietsine", 1, 5000 },
    RoundTripCase { "quietnoise", 2, 4096 },
    RoundTripCase { "overrange", 1, 8192 }));

TEST (LosslessRoundTripTest, SixteenBitOutputDeliversTheStoredValues)
{
    const auto source = makeSignal ("sine", 2, 9000);
    const auto bytes = encode (source);
    auto reader = readerFor (bytes);
    reader->setFloatOutput (false);

    std::vector<std::int16_t> left (9000), right (9000);
    // readSamples takes int pointers whatever the sample format. With float output off the reader
    // stores 16-bit values through them, so buffers of 9000 shorts are large enough.
    int* pointers[2] = { reinterpret_cast<int*> (left.data()), reinterpret_cast<int*> (right.data()) };
    ASSERT_TRUE (reader->readSamples (pointers, 2, 0, 0, 9000));

    for (int i = 0; i < 9000; i += 97)
    {
        // Multiplying in double keeps the product from being rounded to float before nearbyint,
        // which rounds halves to even in the default rounding mode.
        EXPECT_EQ (left[(size_t) i], (std::int16_t) std::nearbyint ((double) source[0][(size_t) i] * 32767.0));
        EXPECT_EQ (right[(size_t) i], (std::int16_t) std::nearbyint ((double) source[1][(size_t) i] * 32767.0));
    }
}

TEST (LosslessRoundTripTest, NormalisedStreamsKeepQuietDetail)
{
    // A quiet signal in mode 2 (peak 0.01: shifted up by 6 bits) reads back within 1/(64 * 32767),
    // where mode 0 would be off by up to 1/(2 * 32767).
    const auto source = makeSignal ("quietsine", 1, 5000);
    const auto bytes = encode (source, 44100.0, 2);
    auto reader = readerFor (bytes);
    const auto read = readFloats (*reader, 0, 5000, 1);

    // The comparison is with the source itself, not with expectedMode0. A peak of 0.01 is about
    // 328 steps; shifted by 6 bits it is about 20971 and still fits in 16 bits, while 7 bits would
    // give about 41943. The tolerance is one step of that finer grid.
    for (int i = 0; i < 5000; ++i)
        EXPECT_NEAR (read[0][(size_t) i], source[0][(size_t) i], 1.0f / (64.0f * 32767.0f)) << i;
}

TEST (LosslessRoundTripTest, SequentialReadsDoNotSeekAndStartsElsewhereDo)
{
    const auto source = makeSignal ("noise", 1, 3 * 4096);
    const auto bytes = encode (source);
    auto reader = readerFor (bytes);

    // 0..99, then 100..199: the second read seeks back to block 0 and skips.
    expectWindow (source, readFloats (*reader, 0, 100, 1), 0, 100, "first");
    // The position moves in whole blocks: delivering 100 samples has already consumed all 4096 of
    // block 0.
    EXPECT_EQ (reader->getCore().decoder.streamPosition, 4096);
    expectWindow (source, readFloats (*reader, 100, 100, 1), 100, 100, "second");

    // A read that starts where the previous one stopped continues without a seek.
    expectWindow (source, readFloats (*reader, 4096, 4096, 1), 4096, 4096, "continued");
    EXPECT_EQ (reader->getCore().decoder.streamPosition, 8192);
    expectWindow (source, readFloats (*reader, 8192, 4096, 1), 8192, 4096, "continued again");
    EXPECT_EQ (reader->getCore().decoder.streamPosition, 12288);
}

TEST (LosslessRoundTripTest, ReadsWriteFromTheDestinationOffset)
{
    const auto source = makeSignal ("sine", 2, 4096);
    auto reader = readerFor (encode (source));
    // 110 floats are exactly the offset of 10 plus the 100 samples read. Index 9 has to keep its
    // 5.0f, and index 109 takes source sample 99.
    Channels dest (2, std::vector<float> (110, 5.0f));
    int* pointers[2] = { reinterpret_cast<int*> (dest[0].data()), reinterpret_cast<int*> (dest[1].data()) };
    reader->readSamples (pointers, 2, 10, 0, 100);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (dest[(size_t) ch][9], 5.0f);
        EXPECT_NEAR (dest[(size_t) ch][10], expectedMode0 (source[(size_t) ch][0]), 1.0e-7f);
        EXPECT_NEAR (dest[(size_t) ch][109], expectedMode0 (source[(size_t) ch][99]), 1.0e-7f);
    }
}

TEST (LosslessRoundTripTest, ReadsBeyondTheTableAreSilence)
{
    const auto source = makeSignal ("noise", 1, 4096);
    auto reader = readerFor (encode (source));

    // The stream holds a single block, so position 8192 lies wholly past its end.
    auto beyond = readFloats (*reader, 8192, 100, 1, 9.0f);
    EXPECT_EQ (beyond[0], std::vector<float> (100, 0.0f));

    auto across = readFloats (*reader, 4000, 200, 1, 9.0f);
    // Of the 200 samples from 4000 on, 96 lie before the end at 4096 and the other 104 have to be
    // zero. Running past the end is not reported as an error.
    expectWindow (source, across, 4000, 96, "inside");
    EXPECT_EQ (std::vector<float> (across[0].begin() + 96, across[0].end()), std::vector<float> (104, 0.0f));
    EXPECT_TRUE (reader->getLastError().isEmpty());
}

TEST (LosslessRoundTripTest, MonoDestinationOfAStereoStreamGetsTheLeftChannel)
{
    const auto source = makeSignal ("noise", 2, 9000);
    auto reader = readerFor (encode (source));
    Channels dest (1, std::vector<float> (9000));
    int* pointers[1] = { reinterpret_cast<int*> (dest[0].data()) };
    reader->readSamples (pointers, 1, 0, 0, 9000);
    // Only the left source channel is passed, because expectWindow would otherwise index a second
    // channel that dest does not have.
    expectWindow ({ source[0] }, dest, 0, 9000, "left only");
}

TEST (LosslessRoundTripTest, ReadsOfUpTo16384SamplesAllocateNothing)
{
    if (! kobu::test::ScopedAllocationCounter::canCount())
        GTEST_SKIP() << "this build cannot count heap calls";

    const auto source = makeSignal ("sine", 2, 40000);
    const auto bytes = encode (source, 44100.0, 2);
    // The plain TEST macro does not use the fixture of the same name, so its temp member is not
    // available here.
    kobu::test::TemporaryFolder temp;
    const auto file = temp.getChildFile ("alloc.mavo");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    auto plain = readerFor (bytes);
    KobuLosslessAudioFormat format;
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));
    ASSERT_TRUE (mapped->mapSectionOfFile ({ 0, mapped->lengthInSamples }));

    Channels dest (2, std::vector<float> (16384));
    int* pointers[2] = { reinterpret_cast<int*> (dest[0].data()), reinterpret_cast<int*> (dest[1].data()) };
    std::vector<std::int16_t> left (16384), right (16384);
    int* shorts[2] = { reinterpret_cast<int*> (left.data()), reinterpret_cast<int*> (right.data()) };

    for (auto* reader : { static_cast<juce::AudioFormatReader*> (plain.get()), static_cast<juce::AudioFormatReader*> (mapped.get()) })
    {
        // The first window covers exactly four blocks, the second touches five because it starts
        // inside one, and the last jumps back to a short read near the start.
        for (const auto& [start, length] : std::vector<std::pair<int, int>> { { 0, 16384 }, { 4000, 16384 }, { 20000, 16384 }, { 100, 7 } })
        {
            // The counter is created after the buffers and the window list, so that only the read
            // itself is counted.
            kobu::test::ScopedAllocationCounter allocations;
            reader->readSamples (pointers, 2, 0, start, length);
            EXPECT_EQ (allocations.getCount(), 0) << reader->getFormatName() << " read " << start << " + " << length;
        }
    }

    auto* mavoMapped = dynamic_cast<MavoMemoryMappedAudioFormatReader*> (mapped.get());
    // Changing the output format comes before the counter starts, so the count covers the 16-bit
    // read alone.
    mavoMapped->setFloatOutput (false);
    kobu::test::ScopedAllocationCounter allocations;
    mavoMapped->readSamples (shorts, 2, 0, 3000, 16384);
    EXPECT_EQ (allocations.getCount(), 0) << "16-bit read";
}

} // namespace mavo::test
