// The File object's media fuzz target run over a corpus: audio files of every basic format
// (one to three channels, integer and float samples), MIDI files of one and two tracks and a
// zip archive, each cut at several places, with bytes changed at random, with the size fields
// of their headers claiming four gigabytes, and read under every other extension. Each must
// keep the target's rules (ScriptFileMediaFuzzer.cpp) without a crash, and, in the sanitizer
// build, without touching memory it does not own.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kobu::fuzz
{
// The tests below take a result of 0 to mean that the input kept the target's rules.
int runScriptFileMediaInput (const std::uint8_t* data, std::size_t size);
}

namespace kobu::test
{

namespace scriptFileMediaFuzz
{
    // The numeric value goes into the input as its first byte, so moving an entry changes what
    // each seed is read as. numKinds ends the loop over the kinds, so a new kind goes before it.
    enum Kind : std::uint8_t { wav, aiff, flac, ogg, midi, zip, numKinds };

    /** The target's input: the kind byte, then the file. */
    int runFile (Kind kind, const juce::MemoryBlock& file)
    {
        const std::uint8_t kindByte = kind;
        juce::MemoryBlock input (&kindByte, 1);
        // An empty file appends nothing, which leaves the kind byte alone as a one-byte input.
        input.append (file.getData(), file.getSize());
        return fuzz::runScriptFileMediaInput (static_cast<const std::uint8_t*> (input.getData()), input.getSize());
    }

    // Gives an empty block when the format refuses the channel count or bit depth.
    // EverySeedReadsByTheRulesUnderEveryExtension asserts on that, since an empty file would
    // otherwise pass unnoticed in place of the real one.
    juce::MemoryBlock writeAudio (juce::AudioFormat& format, int numChannels, int bitDepth, int numSamples)
    {
        juce::MemoryBlock bytes;
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        // Each channel gets its own pitch: channel 0 advances 0.01 radians per sample, channel 2
        // advances 0.03. The peak of 0.5 stays clear of clipping in the integer formats.
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.01f * (float) (i * (c + 1))));

        {
            // The inner scope destroys the writer, and with it the stream, before the bytes are
            // returned. Only then are the header's lengths final and the block trimmed to what was
            // written.
            auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
            // The quality is an index into the format's own list of options, so a format without
            // such a list gets 0.
            const int quality = format.getQualityOptions().isEmpty() ? 0 : 4;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100.0, (unsigned int) numChannels,
                                                                                     bitDepth, {}, quality));

            if (writer == nullptr)
                return {};

            // The writer owns the stream only once it has been created. Releasing before the null
            // check would leak the stream on failure, and not releasing at all would delete it
            // twice.
            stream.release();
            writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
        }

        return bytes;
    }

    // Every track holds the same eight notes, 480 ticks apart and 240 long: the last, note 67,
    // starts at tick 3360 and ends at 3600.
    juce::MemoryBlock writeMidi (int numTracks)
    {
        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);

        for (int t = 0; t < numTracks; ++t)
        {
            juce::MidiMessageSequence track;
            track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (3, 4), 0);

            for (int n = 0; n < 8; ++n)
            {
                track.addEvent (juce::MidiMessage::noteOn (1, 60 + n, (juce::uint8) 100), 480.0 * n);
                track.addEvent (juce::MidiMessage::noteOff (1, 60 + n), 480.0 * n + 240.0);
            }

            track.updateMatchedPairs();
            file.addTrack (track);
        }

        juce::MemoryOutputStream stream;
        file.writeTo (stream);
        return stream.getMemoryBlock();
    }

    juce::MemoryBlock writeZip()
    {
        juce::ZipFile::Builder builder;

        for (int i = 0; i < 3; ++i)
        {
            // The entries differ in length: "entry 0" 40 times is 280 bytes, and the next two are
            // 350 and 420.
            const auto text = juce::String::repeatedString ("entry " + juce::String (i), 40 + 10 * i);
            // The builder takes ownership of the stream and reads it only in writeToStream(). The
            // stream therefore keeps its own copy of the bytes, as the text and the temporary
            // block are gone by then.
            builder.addEntry (new juce::MemoryInputStream (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), true),
                              9, "folder/file" + juce::String (i) + ".txt", juce::Time());
        }

        juce::MemoryOutputStream stream;
        builder.writeToStream (stream, nullptr);
        return stream.getMemoryBlock();
    }

    // A file together with the kind it was written as. The name labels failures, and "empty" is
    // also compared against to allow a seed without bytes.
    struct Seed
    {
        Kind kind;
        juce::String name;
        juce::MemoryBlock file;
    };

    std::vector<Seed> makeSeeds()
    {
        juce::WavAudioFormat wavFormat;
        juce::AiffAudioFormat aiffFormat;
        juce::FlacAudioFormat flacFormat;
        juce::OggVorbisAudioFormat oggFormat;

        return { { wav, "wav mono 16", writeAudio (wavFormat, 1, 16, 300) },
                 { wav, "wav stereo 24", writeAudio (wavFormat, 2, 24, 300) },
                 { wav, "wav three 32 float", writeAudio (wavFormat, 3, 32, 200) },
                 { aiff, "aiff stereo 16", writeAudio (aiffFormat, 2, 16, 300) },
                 { flac, "flac stereo 24", writeAudio (flacFormat, 2, 24, 2000) },
                 { ogg, "ogg stereo", writeAudio (oggFormat, 2, 16, 4000) },
                 { midi, "midi one track", writeMidi (1) },
                 { midi, "midi two tracks", writeMidi (2) },
                 { zip, "zip of three", writeZip() },
                 { wav, "empty", {} } };
    }

    /** Every place in the first bytes where four bytes read as a little- or big-endian size
        field are set to 0xffffffff, one place at a time.
    */
    std::vector<juce::MemoryBlock> withHugeSizeFields (const juce::MemoryBlock& file)
    {
        std::vector<juce::MemoryBlock> variants;

        // The offsets are 4, 8 and so on up to 60, so a file of 64 bytes or more gives 15
        // variants. One under 8 bytes gives none, which means the empty seed runs nothing in the
        // test that uses this. Four 0xff bytes read the same in either byte order.
        for (size_t offset = 4; offset + 4 <= juce::jmin ((size_t) 64, file.getSize()); offset += 4)
        {
            auto copy = file;
            std::memset (static_cast<char*> (copy.getData()) + offset, 0xff, 4);
            variants.push_back (std::move (copy));
        }

        return variants;
    }

TEST (ScriptFileMediaFuzz, EverySeedReadsByTheRulesUnderEveryExtension)
{
    for (const auto& seed : makeSeeds())
    {
        ASSERT_TRUE (seed.name == "empty" || seed.file.getSize() > 0) << seed.name;

        // Ten seeds under six kinds make 60 runs, most of them with contents that don't match the
        // kind.
        for (int kind = 0; kind < numKinds; ++kind)
            EXPECT_EQ (runFile ((Kind) kind, seed.file), 0) << seed.name << " read as kind " << kind;
    }
}

TEST (ScriptFileMediaFuzz, CutFilesReadByTheRules)
{
    for (const auto& seed : makeSeeds())
    {
        const auto size = seed.file.getSize();

        // The sizes are unsigned, so jmin() keeps the last two cuts from wrapping around when a
        // file is shorter than what is taken off.
        for (size_t cut : { (size_t) 1, (size_t) 4, (size_t) 8, (size_t) 12, (size_t) 36, (size_t) 44, (size_t) 58,
                            size / 3, size / 2, size - juce::jmin (size, (size_t) 1), size - juce::jmin (size, (size_t) 7) })
        {
            // A cut at or past the end would be no cut. For the empty seed this skips every place.
            if (cut >= size)
                continue;

            juce::MemoryBlock part (seed.file.getData(), cut);
            EXPECT_EQ (runFile (seed.kind, part), 0) << seed.name << " cut to " << cut << " bytes";
        }
    }
}

TEST (ScriptFileMediaFuzz, HeadersClaimingFourGigabytesReadByTheRules)
{
    for (const auto& seed : makeSeeds())
    {
        int index = 0;

        for (const auto& variant : withHugeSizeFields (seed.file))
            EXPECT_EQ (runFile (seed.kind, variant), 0) << seed.name << " with the field at " << 4 * (++index);
    }
}

TEST (ScriptFileMediaFuzz, RandomMutationsReadByTheRules)
{
    // The fixed seed repeats the same changes on each run, so a failure can be found again by its
    // name and round. All files draw from this one generator: adding a seed or another draw alters
    // the changes that come after it.
    juce::Random random (8111);

    for (const auto& seed : makeSeeds())
    {
        // There is no byte to change, and nextInt() needs a range above zero.
        if (seed.file.getSize() == 0)
            continue;

        for (int round = 0; round < 40; ++round)
        {
            // Each round starts from the intact file, so changes don't add up beyond the one to
            // eight of that round.
            auto copy = seed.file;
            auto* bytes = static_cast<std::uint8_t*> (copy.getData());
            const int numChanges = 1 + random.nextInt (8);

            for (int change = 0; change < numChanges; ++change)
            {
                // Most changes land in the headers, where the readers decide what to trust.
                const auto range = random.nextBool() ? juce::jmin ((int) copy.getSize(), 128) : (int) copy.getSize();
                // The range is capped at the file's size, which keeps the index inside files
                // shorter than 128 bytes. Two changes may hit the same byte, or write the value
                // already there.
                bytes[random.nextInt (range)] = (std::uint8_t) random.nextInt (256);
            }

            EXPECT_EQ (runFile (seed.kind, copy), 0) << seed.name << " in round " << round;
        }
    }
}

} // namespace scriptFileMediaFuzz

} // namespace kobu::test
