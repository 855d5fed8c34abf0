// The format object and its readers: file types, partial mappings, sub-sections and the size
// limit of mapped files.

#include "MavoTestHelpers.h"

#include "streaming/codec/MavoMemoryMappedAudioFormatReader.h"
#include "streaming/codec/MavoSubSectionReader.h"
#include "support/TemporaryFolder.h"

#include <filesystem>

namespace mavo::test
{

// Each test gets its own folder and format object. Readers and writers are locals of the tests, so
// they are destroyed, and their files released, before the folder member is.
class LosslessAudioFormatTest : public ::testing::Test
{
protected:
    // Stores the bytes as a real file, since mapping needs one, and opens it. The reader comes
    // back with nothing mapped: call mapSectionOfFile before reading samples. The result is null
    // if the format refuses the file, so callers check it first.
    std::unique_ptr<MavoMemoryMappedAudioFormatReader> mappedReaderFor (const juce::MemoryBlock& bytes, const char* name = "m.mavo")
    {
        const auto file = temp.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return std::unique_ptr<MavoMemoryMappedAudioFormatReader> (
            dynamic_cast<MavoMemoryMappedAudioFormatReader*> (format.createMemoryMappedReader (file)));
    }

    kobu::test::TemporaryFolder temp;
    KobuLosslessAudioFormat format;
};

TEST_F (LosslessAudioFormatTest, HandlesMavoAndChannelFilesOnly)
{
    // The files need not exist, as only the name is judged. A channel suffix may carry a further
    // letter, as in ch2b, but capitals are refused.
    for (const auto* name : { "a.mavo", "a.ch1", "a.ch5", "a.ch9", "a.ch2b" })
        EXPECT_TRUE (format.canHandleFile (juce::File ("/x/" + juce::String (name)))) << name;

    for (const auto* name : { "a.wav", "a.flac", "a.CH1" })
        EXPECT_FALSE (format.canHandleFile (juce::File ("/x/" + juce::String (name)))) << name;

    EXPECT_EQ (format.getFormatName(), "MAVO");
    EXPECT_EQ (format.getQualityOptions(), juce::StringArray ("EncodeMode"));
    EXPECT_EQ (format.getPossibleBitDepths(), juce::Array<int> (16));
}

TEST_F (LosslessAudioFormatTest, PartialMappingsCoverWholeBlocks)
{
    const auto signal = makeSignal ("noise", 1, 5 * 4096);
    const auto bytes = encode (signal);
    auto reader = mappedReaderFor (bytes);
    ASSERT_NE (reader, nullptr);

    // Nothing is mapped yet: nothing can be read.
    std::vector<float> dest (100);
    int* pointers[1] = { reinterpret_cast<int*> (dest.data()) };
    // With no mapping at all the call itself returns false, unlike the read outside a partial
    // mapping further down, which gives silence and sets the error text.
    EXPECT_FALSE (reader->readSamples (pointers, 1, 0, 6000, 100));

    // The request is widened to whole blocks: 5000 lies in block 1 (from 4096) and 9000 in block 2
    // (up to 12288), so the mapped section becomes 4096 to 12288.
    ASSERT_TRUE (reader->mapSectionOfFile ({ 5000, 9000 }));
    // Blocks 1 and 2: from entry 1 to entry 3 (the mapping may round out to whole pages).
    EXPECT_GE (reader->getNumBytesUsed(), (size_t) (readLE32 (bytes, 11 + 12) - readLE32 (bytes, 11 + 4)));
    EXPECT_EQ (reader->getMappedSection(), juce::Range<juce::int64> (4096, 3 * 4096));

    const auto read = readFloats (*reader, 6000, 100, 1);
    EXPECT_NEAR (read[0][0], expectedMode0 (signal[0][6000]), 1.0e-7f);
    EXPECT_NEAR (read[0][99], expectedMode0 (signal[0][6099]), 1.0e-7f);
    EXPECT_TRUE (reader->getLastError().isEmpty());

    // Outside the mapped blocks: silence and an error that names the block.
    const auto outside = readFloats (*reader, 100, 10, 1, 9.0f);
    EXPECT_EQ (outside[0], std::vector<float> (10, 0.0f));
    EXPECT_TRUE (reader->getLastError().contains ("block 0")) << reader->getLastError();
}

TEST_F (LosslessAudioFormatTest, LegacyFilesReadStraightFromTheMapping)
{
    juce::MemoryOutputStream out;
    out.writeByte (0);

    for (int i = 0; i < 1000; ++i)
    {
        out.writeShort ((short) (i * 10));
        out.writeShort ((short) (-i));
    }

    // The channel-file name goes with a legacy stream here; the leading 0 byte, not the name,
    // makes it stereo.
    auto reader = mappedReaderFor (out.getMemoryBlock(), "legacy.ch1");
    ASSERT_NE (reader, nullptr);
    EXPECT_TRUE (reader->isLegacy());
    EXPECT_EQ (reader->lengthInSamples, 1000);
    ASSERT_TRUE (reader->mapSectionOfFile ({ 0, 1000 }));

    // Frames 998 and 999 are the last two; the other two requested lie past the end and must be
    // silent.
    const auto read = readFloats (*reader, 998, 4, 2, 9.0f);
    EXPECT_EQ (read[0], (std::vector<float> { 9980.0f / 32768.0f, 9990.0f / 32768.0f, 0.0f, 0.0f }));
    EXPECT_EQ (read[1], (std::vector<float> { -998.0f / 32768.0f, -999.0f / 32768.0f, 0.0f, 0.0f }));
}

TEST_F (LosslessAudioFormatTest, SixteenBitOutputNeverWritesPastTheRequest)
{
    // Legacy and block-coded files, mapped in 16-bit mode as the sampler maps monoliths, read
    // through a sub-section past its end: 16-bit values and 16-bit zeros, nothing beyond.
    juce::MemoryOutputStream legacy;
    legacy.writeByte (1);

    for (int i = 0; i < 3000; ++i)
        legacy.writeShort ((short) (i - 1500));

    const juce::MemoryBlock files[] = { legacy.getMemoryBlock(), encode (makeSignal ("sine", 1, 3000)) };
    int index = 0;

    for (const auto& bytes : files)
    {
        // The counter goes up with the first file, so the legacy bytes get the first name and the
        // coded ones the second.
        auto reader = mappedReaderFor (bytes, index++ == 0 ? "legacy16.ch1" : "coded16.ch1");
        ASSERT_NE (reader, nullptr);
        ASSERT_TRUE (reader->mapSectionOfFile ({ 0, reader->lengthInSamples }));
        // Set on the mapped reader, not on the section, which must pass the 16-bit layout on and
        // use it for its own silence too.
        reader->setFloatOutput (false);

        MavoSubSectionReader section (reader.get(), 2000, 1000);
        // 1500 values are requested and 100 more stand guard with 77. Silence written as 32-bit
        // zeros would take twice the room, 1000 places instead of 500, and run over the guard.
        std::vector<std::int16_t> dest (1500 + 100, 77);
        int* pointers[1] = { reinterpret_cast<int*> (dest.data()) };
        ASSERT_TRUE (section.readSamples (pointers, 1, 0, 0, 1500));

        if (reader->isLegacy())
        {
            // Sample 2000 of the ramp is 2000 - 1500 = 500, and sample 2999 is 1499.
            EXPECT_EQ (dest[0], 500);
            EXPECT_EQ (dest[999], 1499);
        }

        EXPECT_EQ (std::vector<std::int16_t> (dest.begin() + 1000, dest.begin() + 1500), std::vector<std::int16_t> (500, 0));
        EXPECT_EQ (std::vector<std::int16_t> (dest.begin() + 1500, dest.end()), std::vector<std::int16_t> (100, 77));
    }
}

TEST_F (LosslessAudioFormatTest, VeryLongMaterialIsBufferedInATemporaryFile)
{
    const auto target = temp.getChildFile ("long.mavo");
    const auto signal = makeSignal ("sine", 2, 9000);

    {
        // The writer owns the stream it is given. The inner scope destroys both, so the target is
        // closed before it is loaded below.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (target), 44100.0, 2, 16, {}, 0));
        auto& mavoWriter = dynamic_cast<KobuLosslessAudioFormatWriter&> (*writer);
        // Announcing a length at the threshold is enough to choose the temporary file, so the test
        // need not write that much; only 9000 samples follow.
        mavoWriter.preallocateMemory (KobuLosslessAudioFormatWriter::temporaryFileThreshold, 1);
        ASSERT_TRUE (mavoWriter.isUsingTemporaryFile());
        // The target and the temporary file beside it. After the writer is gone, only the target
        // may remain.
        EXPECT_EQ (temp.getFolder().findChildFiles (juce::File::findFiles, false).size(), 2);

        // JUCE writers take a null-terminated list of channel pointers typed as int, even where
        // the data is float.
        const float* pointers[3] = { signal[0].data(), signal[1].data(), nullptr };
        ASSERT_TRUE (writer->write (reinterpret_cast<const int**> (pointers), 9000));
        ASSERT_TRUE (writer->flush());
    }

    EXPECT_EQ (temp.getFolder().findChildFiles (juce::File::findFiles, false).size(), 1);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    auto reader = readerFor (bytes);
    const auto read = readFloats (*reader, 0, 9000, 2);
    // Sample 8999 lies in the third block, which is only partly filled.
    EXPECT_NEAR (read[1][8999], expectedMode0 (signal[1][8999]), 1.0e-7f);
}

TEST_F (LosslessAudioFormatTest, SubSectionsPadWithSilenceAndClipToTheSource)
{
    const auto signal = makeSignal ("sine", 2, 4 * 4096);
    auto source = readerFor (encode (signal));

    // The section only borrows the source: the unique_ptr keeps ownership, and a second section
    // uses the same source below. The source must outlive them both.
    MavoSubSectionReader section (source.get(), 2000, 1000);
    EXPECT_EQ (section.lengthInSamples, 1000);
    EXPECT_EQ (section.numChannels, 2u);

    const auto read = readFloats (section, 0, 1500, 2, 9.0f);
    EXPECT_NEAR (read[1][0], expectedMode0 (signal[1][2000]), 1.0e-7f);
    EXPECT_NEAR (read[1][999], expectedMode0 (signal[1][2999]), 1.0e-7f);
    EXPECT_EQ (std::vector<float> (read[0].begin() + 1000, read[0].end()), std::vector<float> (500, 0.0f));

    // The start lies far past the 16384 samples of the source, so the length is clipped to 0
    // rather than refused, and reads give silence.
    MavoSubSectionReader beyond (source.get(), 100000, 1000);
    EXPECT_EQ (beyond.lengthInSamples, 0);
    EXPECT_EQ (readFloats (beyond, 0, 10, 2, 9.0f)[0], std::vector<float> (10, 0.0f));

    juce::Range<float> levels[2];
    // The range begins before the section and ends far beyond it; the call must cope with both and
    // still find the sine's peak.
    section.readMaxLevels (-50, 100000, levels, 2);
    EXPECT_GT (levels[0].getEnd(), 0.0f);
}

TEST_F (LosslessAudioFormatTest, MappedReadersRefuseFilesOfTwoGigabytes)
{
    const auto bytes = encode (makeSignal ("sine", 1, 4096));
    const auto file = temp.getChildFile ("huge.ch1");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    std::error_code error;
    // Growing the file leaves the valid stream at its start, so size alone can be the reason for
    // refusal. The limit itself is already too large: a file of exactly maxMappedFileSize must not
    // open.
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) KobuLosslessAudioFormat::maxMappedFileSize, error);

    if (error)
        GTEST_SKIP() << "cannot make a sparse file here: " << error.message();

    std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader (format.createMemoryMappedReader (file));
    EXPECT_EQ (reader, nullptr);
    // Removed at once, so the huge file doesn't stay until the fixture is torn down.
    file.deleteFile();
}

TEST_F (LosslessAudioFormatTest, OneFormatServesOneWriterAfterAnother)
{
    juce::MemoryBlock first, second;

    for (auto* target : { &first, &second })
    {
        // 24 bits are asked for, but the writer reports 16, the only depth the format offers.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (*target, false), 44100.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        EXPECT_EQ (writer->getBitsPerSample(), 16);
        const auto signal = makeSignal ("sine", 1, target == &first ? 3 * 4096 : 4096);
        const float* pointers[2] = { signal[0].data(), nullptr };
        // No flush follows: the writer's destruction at the end of each pass has to complete the
        // stream, including its block count.
        ASSERT_TRUE (writer->write (reinterpret_cast<const int**> (pointers), (int) signal[0].size()));
    }

    // The block count is at byte 7 and the first offset at byte 11. Had the second writer carried
    // on from the first, its count would not be 1 or its first offset not 0.
    EXPECT_EQ (readLE32 (first, 7), 3u);
    EXPECT_EQ (readLE32 (second, 7), 1u);
    EXPECT_EQ (readLE32 (second, 11), 0u);
}

TEST_F (LosslessAudioFormatTest, ASeededWriterWritesTheSameBytesEveryTime)
{
    // Two blocks of stereo noise, so that blocks and their check values come in pairs.
    const auto signal = makeSignal ("noise", 2, 2 * 4096, 3);

    const auto write = [&] (juce::int64 seed)
    {
        juce::MemoryBlock bytes;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0, 2, 16, {}, 0));
        EXPECT_NE (writer, nullptr);

        if (writer != nullptr)
        {
            // The seed is set before the first write, so it applies from the first block on.
            dynamic_cast<KobuLosslessAudioFormatWriter&> (*writer).setCheckValueSeed (seed);
            const float* pointers[3] = { signal[0].data(), signal[1].data(), nullptr };
            EXPECT_TRUE (writer->write (reinterpret_cast<const int**> (pointers), (int) signal[0].size()));
            // The writer is still alive when the bytes are returned, so the flush has to complete
            // them first.
            EXPECT_TRUE (writer->flush());
        }

        return bytes;
    };

    const auto first = write (42), again = write (42), other = write (43);
    EXPECT_EQ (first, again);

    // Another seed changes the check values only: the audio reads back the same.
    ASSERT_EQ (first.getSize(), other.getSize());
    // Differing bytes at equal size show that the seed does reach the output; the comparison of
    // the decoded audio below shows that it stays out of the samples.
    EXPECT_NE (first, other);

    auto a = readerFor (first), b = readerFor (other);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_EQ (readFloats (*a, 0, 2 * 4096, 2), readFloats (*b, 0, 2 * 4096, 2));
}

} // namespace mavo::test
