// The stored forms of the pool data types: each written and created again, and data that
// cannot be encoded or decoded.

#include "PoolTestHelpers.h"

#include "resources/pools/SampleMapDictionary.h"
#include "resources/zstd/ZCompressor.h"

namespace kobu::test
{

using Compressor = PoolBase::DataProvider::Compressor;

namespace CompressorTestHelpers
{
    // Sends values through the compressor in memory: writeToMemory collects the bytes it stores
    // for a value, and createFromMemory decodes such bytes into a target. Neither reports an
    // error, so a failed write shows as an empty block and a failed read as a target that keeps
    // what it held. The tests therefore compare round trips for good data, and give damaged or
    // empty bytes to targets with a known state. The source file matters to images, whose test is
    // the one that passes it.
    template <typename DataType>
    juce::MemoryBlock writeToMemory (const DataType& data, const juce::File& source = {})
    {
        juce::MemoryOutputStream out;
        Compressor().write (out, data, source);
        return out.getMemoryBlock();
    }

    // The target is filled in place, which lets a test prepare it with a value and see whether a
    // failed read touched it.
    template <typename DataType>
    void createFromMemory (const juce::MemoryBlock& bytes, DataType& target)
    {
        Compressor().create (PoolHelpers::createStreamWithCopy (bytes), &target);
    }
} // namespace CompressorTestHelpers

using CompressorTestHelpers::writeToMemory;
using CompressorTestHelpers::createFromMemory;

TEST (PoolCompressor, AudioTravelsAsTwentyFourBitFlacDeclaredAt44100)
{
    for (int numChannels : { 1, 2 })
    {
        SCOPED_TRACE (numChannels);

        juce::AudioSampleBuffer buffer (numChannels, 3000);
        // The fixed seed gives the same noise in each run, and a different one for mono and
        // stereo.
        juce::Random r (numChannels);

        // nextFloat gives values from 0 to below 1, so the samples lie between -0.9 and 0.9. That
        // keeps them clear of full scale, where clipping would add an error of its own.
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, r.nextFloat() * 1.8f - 0.9f);

        auto bytes = writeToMemory (buffer);
        ASSERT_GT (bytes.getSize(), (size_t) 0);

        // The stream declares 44.1 kHz, whatever the buffer was loaded at.
        juce::FlacAudioFormat flac;
        // Reads the bytes with JUCE directly, as the compressor's own reader would not show the
        // declared rate. The stream refers to the block without a copy, so the block has to
        // outlive the reader.
        std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        reader.reset();

        juce::AudioSampleBuffer restored;
        createFromMemory (bytes, restored);

        ASSERT_EQ (restored.getNumChannels(), numChannels);
        ASSERT_EQ (restored.getNumSamples(), buffer.getNumSamples());

        // A step of 24-bit audio is 1 / 2^23, so the tolerance of 1 / 2^22 allows two steps of
        // rounding. Sixteen-bit storage, with steps of 1 / 2^15, would fail.
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_NEAR (restored.getSample (c, i), buffer.getSample (c, i), 1.0 / (1 << 22)) << c << " " << i;
    }
}

TEST (PoolCompressor, AudioThatFlacCannotHoldWritesNothingAndNothingLeavesTheTargetAlone)
{
    EXPECT_EQ (writeToMemory (juce::AudioSampleBuffer()).getSize(), (size_t) 0);
    // FLAC holds at most eight channels, so nine is the first count that it refuses. The result
    // has to be no bytes at all, not a header without audio.
    EXPECT_EQ (writeToMemory (juce::AudioSampleBuffer (9, 100)).getSize(), (size_t) 0);

    juce::AudioSampleBuffer target (2, 10);
    target.clear();
    createFromMemory (juce::MemoryBlock(), target);
    EXPECT_EQ (target.getNumChannels(), 2);
    EXPECT_EQ (target.getNumSamples(), 10);

    // The bytes begin with FLAC's real marker, so the stream can be recognised by its start and
    // still has to fail on what follows.
    createFromMemory (juce::MemoryBlock ("fLaC garbage", 12), target);
    EXPECT_EQ (target.getNumSamples(), 10);
}

TEST (PoolCompressor, ImagesKeepTheirSourceFileWhenItIsSmallerThanPng)
{
    TemporaryFolder temp;
    // Noise suits the comparison because PNG, being lossless, can hardly shrink it, while JPEG
    // discards detail. The size check below makes sure of this before the test relies on it.
    const auto image = createNoiseImage (64, 48);
    auto jpegFile = temp.getChildFile ("noise.jpg");
    writeImageFile (jpegFile, image);

    auto pngBytes = writeToMemory (image);
    ASSERT_LT (jpegFile.getSize(), (juce::int64) pngBytes.getSize());

    // Loaded from a JPEG file that is smaller: the file's bytes as they are.
    auto stored = writeToMemory (image, jpegFile);
    juce::MemoryBlock fileBytes;
    jpegFile.loadFileAsData (fileBytes);
    EXPECT_EQ (stored, fileBytes);

    juce::Image restored;
    createFromMemory (stored, restored);
    ASSERT_TRUE (restored.isValid());
    EXPECT_EQ (restored.getWidth(), 64);
    EXPECT_EQ (restored.getHeight(), 48);

    // A source that is larger, not an image, or absent: PNG.
    const juce::Image flat (juce::Image::RGB, 64, 48, true);
    // Here the sizes are reversed: the single-coloured image makes a very small PNG, and the noise
    // in this JPEG makes it larger.
    auto largeSource = temp.getChildFile ("flat.jpg");
    writeImageFile (largeSource, createNoiseImage (64, 48, 7));
    // Four bytes are fewer than any PNG takes, so a choice by size alone would store this text.
    // The extension .png must not be enough either.
    auto notAnImage = temp.getChildFile ("fake.png");
    notAnImage.replaceWithText ("tiny");

    for (auto source : { largeSource, notAnImage, juce::File() })
    {
        SCOPED_TRACE (source.getFileName());
        auto bytes = writeToMemory (flat, source);
        EXPECT_EQ (bytes, writeToMemory (flat));

        juce::MemoryInputStream in (bytes, false);
        EXPECT_TRUE (juce::PNGImageFormat().canUnderstand (in));
    }
}

TEST (PoolCompressor, BytesThatNoImageFormatUnderstandsLeaveTheImage)
{
    // A default image is null, and has to be null still after the call.
    juce::Image target;
    createFromMemory (juce::MemoryBlock ("definitely not an image", 23), target);
    EXPECT_FALSE (target.isValid());

    // An image that the target holds already stays as it was, for bytes that no format
    // understands and for no bytes at all.
    const auto previous = createNoiseImage (8, 6);
    juce::Image held (previous);

    for (const auto& bytes : { juce::MemoryBlock ("definitely not an image", 23), juce::MemoryBlock() })
    {
        createFromMemory (bytes, held);
        ASSERT_TRUE (held.isValid());
        EXPECT_EQ (held.getWidth(), 8);
        EXPECT_EQ (held.getHeight(), 6);
    }

    // Damaged images of a pool file give no image (JUCE's own readers end the process on some).
    for (const auto& [what, bytes] : createDamagedImageFiles())
    {
        SCOPED_TRACE (what);
        // The target is null at the start, so it would become valid even if only a part of the
        // picture were decoded.
        juce::Image damaged;
        createFromMemory (bytes, damaged);
        EXPECT_FALSE (damaged.isValid());
    }
}

TEST (PoolCompressor, SampleMapsAreFramesMadeWithTheSampleMapDictionary)
{
    auto map = createSampleMap ("Piano/Soft", { "{PROJECT_FOLDER}C3.wav", "{PROJECT_FOLDER}D3.wav" }, 0, ";");
    auto bytes = writeToMemory (map);
    // The marker that opens a zstd frame takes four bytes, so a usable frame has to be longer. An
    // empty block ends the test here.
    ASSERT_GT (bytes.getSize(), (size_t) 4);

    // A zstd frame that names the dictionary's id.
    auto dictionary = SampleMapDictionaryProvider::getDictionary();
    EXPECT_EQ (ZSTD_getDictID_fromDict (dictionary.getData(), dictionary.getSize()),
               ZSTD_getDictID_fromFrame (bytes.getData(), bytes.getSize()));
    // Both functions return 0 when there is no id, so the equality above would also hold for a
    // plain frame and a dictionary without id. The check for a value other than 0 rules that out.
    EXPECT_NE (ZSTD_getDictID_fromFrame (bytes.getData(), bytes.getSize()), 0u);

    juce::ValueTree restored;
    createFromMemory (bytes, restored);
    EXPECT_TRUE (restored.isEquivalentTo (map));

    // Bytes that are no frame leave the tree as it was.
    juce::ValueTree untouched ("kept");
    // Three bytes are shorter than the marker of a zstd frame.
    createFromMemory (juce::MemoryBlock ("xyz", 3), untouched);
    EXPECT_EQ (untouched.getType().toString(), "kept");
}

TEST (PoolCompressor, ASampleMapReadAgainIsTheStoredMapWhateverTheReadersBeforeDidWithTheirs)
{
    auto map = createSampleMap ("Piano/Hard", { "{PROJECT_FOLDER}E3.wav", "{PROJECT_FOLDER}F3.wav" }, 0, ";");
    const auto bytes = writeToMemory (map);

    // A ValueTree refers to shared data. If two reads were given the same tree, the changes at the
    // end of pass 0 would show up in the comparison of pass 1.
    for (int reader = 0; reader < 3; ++reader)
    {
        SCOPED_TRACE (reader);
        juce::ValueTree restored;
        createFromMemory (bytes, restored);
        ASSERT_TRUE (restored.isEquivalentTo (map));
        // The XML text also depends on the order of the properties.
        EXPECT_EQ (restored.toXmlString(), map.toXmlString());

        // What a loaded map does to its tree (samples removed, properties changed).
        restored.setProperty ("ID", "changed", nullptr);
        restored.removeAllChildren (nullptr);
    }

    // Another map of the same size is another map; damaged bytes still leave the tree alone.
    auto other = createSampleMap ("Piano/Harp", { "{PROJECT_FOLDER}E3.wav", "{PROJECT_FOLDER}F3.wav" }, 0, ";");
    // "Hard" and "Harp" have equal length and the sample names are the same, so a read that told
    // maps apart by their size would give the wrong one here.
    juce::ValueTree restoredOther;
    createFromMemory (writeToMemory (other), restoredOther);
    EXPECT_TRUE (restoredOther.isEquivalentTo (other));

    // Cuts a copy of bytes that were read successfully above. The start of the frame is intact and
    // only its last three bytes are gone, so the fault shows late in decoding, and the tree must
    // not be half filled by then.
    juce::MemoryBlock cut (bytes);
    cut.setSize (cut.getSize() - 3);
    juce::ValueTree untouched ("kept");
    createFromMemory (cut, untouched);
    EXPECT_EQ (untouched.getType().toString(), "kept");
}

TEST (PoolCompressor, TextsAndMidiFilesRoundTrip)
{
    for (auto text : { juce::String ("var x = 1;\nConsole.print(x);"), juce::String::fromUTF8 ("\xc3\xa4\xc3\xb6\xc3\xbc"), juce::String() })
    {
        SharedFileReference<juce::String> source;
        source.getData() = text;

        auto bytes = writeToMemory (source);
        // getNumBytesAsUTF8 does not count the terminating zero, which is stored too. The three
        // umlauts take 6 bytes and are stored as 7, and the empty text is stored as 1.
        EXPECT_EQ (bytes.getSize(), text.getNumBytesAsUTF8() + 1);

        SharedFileReference<juce::String> restored;
        // With text in the target, the empty string has to replace it; a read that did nothing
        // would leave "previous".
        restored.getData() = "previous";
        createFromMemory (bytes, restored);
        EXPECT_EQ (restored.getData(), text);
    }

    // A MIDI file is stored with format 1 in its header.
    SharedFileReference<juce::MidiFile> midi;
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 480.0);
    midi.getData().setTicksPerQuarterNote (480);
    midi.getData().addTrack (track);

    auto bytes = writeToMemory (midi);
    // The header chunk of a MIDI file is 14 bytes long, so this makes sure that the bytes checked
    // below exist and that more than the header was written.
    ASSERT_GT (bytes.getSize(), (size_t) 14);

    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    EXPECT_EQ (juce::String (reinterpret_cast<const char*> (b), 4), "MThd");
    // The format is a 16-bit number at offset 8, after the four letters and the four bytes of
    // chunk length. It is stored with the high byte first, so 0 and 1 mean format 1.
    EXPECT_EQ (b[8], 0);
    EXPECT_EQ (b[9], 1);

    SharedFileReference<juce::MidiFile> restored;
    createFromMemory (bytes, restored);
    ASSERT_EQ (restored.getData().getNumTracks(), 1);
    // A positive time format gives the ticks per quarter note.
    EXPECT_EQ (restored.getData().getTimeFormat(), 480);
}

} // namespace kobu::test
