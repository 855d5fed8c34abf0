// quillmere-codec: encode, decode, info and verify on real files; 16-bit material comes back
// bit for bit; a rate the stream does not store is refused, or resampled with its pitch kept;
// damaged, cut-off and empty input is a one-line error that names the tool and writes nothing;
// the exit code and message of a damaged stream, and what verify says it checked.

#include "MavoTestHelpers.h"
#include "Int16SoundFiles.h"
#include "support/SourceTree.h"

#include "CodecCommands.h"
#include "Int16SampleConversion.h"

#include "streaming/codec/MavoStreamVerifier.h"
#include "support/TemporaryFolder.h"

#include <juce_dsp/juce_dsp.h>

namespace mavo::test
{

namespace
{
    kobu::test::CommandResult codec (const juce::StringArray& args)
    {
        juce::StringArray command { QUILLMERE_CODEC_TOOL };
        command.addArray (args);
        return kobu::test::runCommand (command);
    }

    /** What the tool's command line gave, run in this process (as its main() runs it). */
    struct InProcessResult
    {
        int exitCode = -1;
        juce::String out, err;
    };

    InProcessResult runInProcess (const juce::StringArray& args)
    {
        juce::MemoryOutputStream out, err;
        InProcessResult r;
        r.exitCode = tool::CodecCommands::run (args, out, err);
        r.out = out.toString();
        r.err = err.toString();
        return r;
    }

    int runInProcess (const juce::StringArray& args, juce::String& messages)
    {
        const auto r = runInProcess (args);
        messages = r.out + r.err;
        return r.exitCode;
    }

    /** The frequency of the strongest partial of the samples, from a Hann-windowed FFT with
        the peak placed between its bins by a parabola through the log magnitudes.
    */
    double measureFrequency (const std::vector<std::int16_t>& samples, int numSamples, double rate)
    {
        constexpr int order = 16;
        constexpr int size = 1 << order;
        jassert (numSamples <= size);
        std::vector<float> data ((size_t) size * 2, 0.0f);

        for (int i = 0; i < numSamples; ++i)
            data[(size_t) i] = (float) samples[(size_t) i]
                               * (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (numSamples - 1)));

        juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data(), true);
        const auto peak = (int) (std::max_element (data.begin() + 1, data.begin() + size / 2) - data.begin());
        const auto a = std::log (data[(size_t) peak - 1]), b = std::log (data[(size_t) peak]), c = std::log (data[(size_t) peak + 1]);
        const auto offset = 0.5 * (a - c) / (a - 2.0 * b + c);
        return (peak + offset) * rate / size;
    }

    Int16Channels makeTone (int numChannels, int numSamples, double frequency, double rate, double level)
    {
        Int16Channels tone ((size_t) numChannels, std::vector<std::int16_t> ((size_t) numSamples));

        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                tone[(size_t) ch][(size_t) i] = (std::int16_t) std::lround (level * 32767.0 * std::sin (2.0 * juce::MathConstants<double>::pi
                                                                                                       * frequency * i / rate));

        return tone;
    }

    void writeWav (const juce::File& f, const Channels& channels, double rate)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), rate,
                                                                             (unsigned int) channels.size(), 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels[0].size());

        for (size_t ch = 0; ch < channels.size(); ++ch)
            buffer.copyFrom ((int) ch, 0, channels[ch].data(), (int) channels[ch].size());

        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
    }

    void writeFile (const juce::File& f, const juce::MemoryBlock& bytes)
    {
        ASSERT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize()));
    }
} // namespace

TEST (CodecToolTest, EncodeInfoVerifyAndDecodeRoundTrip)
{
    kobu::test::TemporaryFolder temp;
    const auto wavIn = temp.getChildFile ("in.wav");
    const auto mavoFile = temp.getChildFile ("out.mavo");
    const auto wavOut = temp.getChildFile ("back.wav");
    // Quiet enough for normalisation to shift it up in mode 2.
    writeWav (wavIn, makeSignal ("quietsine", 2, 10000), 48000.0);
    const auto input = readInt16SoundFile (wavIn);

    for (const int mode : { 0, 2 })
    {
        SCOPED_TRACE (mode);
        auto encoded = codec ({ "encode", wavIn.getFullPathName(), mavoFile.getFullPathName(), "--mode", juce::String (mode) });
        ASSERT_EQ (encoded.exitCode, 0) << encoded.output;

        const auto info = codec ({ "info", mavoFile.getFullPathName() });
        ASSERT_EQ (info.exitCode, 0) << info.output;
        const auto json = juce::JSON::parse (info.output);
        EXPECT_EQ ((int) json["channels"], 2);
        EXPECT_EQ ((double) json["sampleRate"], 48000.0);
        EXPECT_EQ ((int) json["length"], 12288);
        EXPECT_EQ ((int) json["blockCount"], 3);
        EXPECT_EQ ((int) json["normalisation"], mode) << info.output;

        EXPECT_EQ (codec ({ "verify", mavoFile.getFullPathName() }).exitCode, 0);

        // Not a step of difference: the decoded file holds the input's values.
        ASSERT_EQ (codec ({ "decode", mavoFile.getFullPathName(), wavOut.getFullPathName() }).exitCode, 0);
        expectExactWithBlockPadding (input, readInt16SoundFile (wavOut));
    }
}

// Encoded and decoded, a 16-bit file of any of the three formats gives back its values bit for
// bit in both normalisation modes, mono and stereo, at lengths around the block size and for
// seconds of sound; the rest of the last block is silence.
TEST (CodecToolTest, SixteenBitFilesComeBackBitForBit)
{
    kobu::test::TemporaryFolder temp;
    const auto mavoFile = temp.getChildFile ("out.mavo");
    const auto wavOut = temp.getChildFile ("back.wav");

    for (const juce::String kind : { "wav", "aiff", "flac" })
    {
        for (const int numChannels : { 1, 2 })
        {
            for (const int length : { 1, 4095, 4096, 4097, 6 * 44100 })
            {
                const auto input = makeInt16Signal (numChannels, length, length + numChannels);
                const auto in = temp.getChildFile ("in." + kind);
                writeFile (in, writeInt16SoundFile (kind, input));

                for (const int mode : { 0, 2 })
                {
                    SCOPED_TRACE (kind + ", " + juce::String (numChannels) + " channels, " + juce::String (length)
                                  + " samples, mode " + juce::String (mode));
                    juce::String messages;
                    ASSERT_EQ (runInProcess ({ "encode", in.getFullPathName(), mavoFile.getFullPathName(), "--mode", juce::String (mode) }, messages), 0)
                        << messages;
                    ASSERT_EQ (runInProcess ({ "decode", mavoFile.getFullPathName(), wavOut.getFullPathName() }, messages), 0) << messages;
                    expectExactWithBlockPadding (input, readInt16SoundFile (wavOut));
                }
            }
        }
    }
}

// Every 16-bit value survives the writer's 16-bit path, which the tool writes through, and the
// decoder: without normalisation, and in normalisation mode 2 at every shift it applies (a
// stretch of bit depth d is shifted up by 16 - d, at most 8, when that is 4 or more).
TEST (CodecToolTest, EveryValueComesBackInBothModes)
{
    using Conversion = tool::Int16SampleConversion;

    for (const int mode : { 0, 2 })
    {
        std::vector<std::int16_t> values;

        // Stretches of 1024 of one bit depth each (their largest magnitude decides it), the
        // whole range last.
        for (int depth = (mode == 2 ? 2 : 16); depth <= 16; ++depth)
        {
            const int largest = depth == 16 ? 32767 : (1 << (depth - 1)) - 1;
            std::vector<std::int16_t> stretch;

            for (int v = (depth == 16 ? -32768 : -largest); v <= largest; ++v)
                stretch.push_back ((std::int16_t) v);

            while (stretch.size() % 1024 != 0)
                stretch.push_back ((std::int16_t) largest);

            values.insert (values.end(), stretch.begin(), stretch.end());
        }

        juce::MemoryBlock bytes;
        {
            KobuLosslessAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false),
                                                                                     44100.0, 1, 16, {}, 0));
            ASSERT_NE (writer, nullptr);
            auto& mavoWriter = dynamic_cast<KobuLosslessAudioFormatWriter&> (*writer);
            mavoWriter.setEncoderSettings (EncoderSettings::writerPreset ((std::uint8_t) mode));

            // In calls of a block each, as the tool writes.
            for (size_t start = 0; start < values.size(); start += StreamFormat::samplesPerBlock)
            {
                const std::int16_t* channel[] = { values.data() + start };
                const auto n = (int) std::min ((size_t) StreamFormat::samplesPerBlock, values.size() - start);
                ASSERT_TRUE (mavoWriter.writeInt16 (channel, 1, n));
            }

            const std::int16_t* two[] = { values.data(), values.data() };
            EXPECT_FALSE (mavoWriter.writeInt16 (two, 2, 1)) << "a writer of one channel takes one";
            ASSERT_TRUE (writer->flush());
        }

        auto reader = readerFor (bytes);
        const auto decoded = readFloats (*reader, 0, (int) values.size(), 1);
        size_t numDiffering = 0;

        for (size_t i = 0; i < values.size(); ++i)
        {
            if (Conversion::fromDecodedSample (decoded[0][i], false) != values[i] && numDiffering++ == 0)
            {
                ADD_FAILURE() << "mode " << mode << ": " << values[i] << " came back as "
                              << Conversion::fromDecodedSample (decoded[0][i], false);
            }
        }

        EXPECT_EQ (numDiffering, 0u) << "mode " << mode;
        juce::MemoryInputStream stream (bytes, false);
        const auto report = MavoStreamVerifier::verify (stream);
        EXPECT_TRUE (report.isIntact()) << report.damage;
    }

    // The input side: a 16-bit file's value / 32768 is that value, the whole range; anything
    // beyond it becomes its ends; no number is 0.
    EXPECT_EQ (Conversion::fromInputSample (-12345.0f / 32768.0f), -12345);
    EXPECT_EQ (Conversion::fromInputSample (32767.0f / 32768.0f), 32767);
    EXPECT_EQ (Conversion::fromInputSample (-1.0f), -32768);
    EXPECT_EQ (Conversion::fromInputSample (7.0f), 32767);
    EXPECT_EQ (Conversion::fromInputSample (-7.0f), -32768);
    EXPECT_EQ (Conversion::fromInputSample (std::nanf ("")), 0);

    // A legacy stream's floats are value / 32768 and may hold -32768.
    EXPECT_EQ (Conversion::fromDecodedSample (-1.0f, true), -32768);
    EXPECT_EQ (Conversion::fromDecodedSample (100.0f / 32768.0f, true), 100);
}

// Full-range noise, where about one sample in 65536 of each value is the most negative one, and
// a stretch that holds it among the range's other ends: the tool's command line gives back every
// sample, -32768 as well, in both modes, and verify finds the stream intact.
TEST (CodecToolTest, FullRangeNoiseComesBackBitForBitThroughTheCommandLine)
{
    kobu::test::TemporaryFolder temp;
    const auto wavIn = temp.getChildFile ("noise.wav");
    const auto mavoFile = temp.getChildFile ("noise.mavo");
    const auto wavOut = temp.getChildFile ("back.wav");

    Int16Channels noise (2, std::vector<std::int16_t> (10000));
    juce::Random random (714);

    for (auto& channel : noise)
        for (auto& v : channel)
            v = (std::int16_t) random.nextInt ({ -32768, 32768 });

    // The stretch of the ends of the range, so that the case never depends on the noise alone.
    for (int i = 0; i < 1024; ++i)
        noise[0][(size_t) (4096 + i)] = (std::int16_t) (i % 2 == 0 ? -32768 : 32767);

    writeFile (wavIn, writeInt16SoundFile ("wav", noise));
    const auto input = readInt16SoundFile (wavIn);
    ASSERT_EQ (input, noise);

    for (const int mode : { 0, 2 })
    {
        SCOPED_TRACE (mode);
        const auto encoded = codec ({ "encode", wavIn.getFullPathName(), mavoFile.getFullPathName(), "--mode", juce::String (mode) });
        ASSERT_EQ (encoded.exitCode, 0) << encoded.output;

        const auto verified = codec ({ "verify", mavoFile.getFullPathName() });
        EXPECT_EQ (verified.exitCode, 0) << verified.output;

        ASSERT_EQ (codec ({ "decode", mavoFile.getFullPathName(), wavOut.getFullPathName() }).exitCode, 0);
        const auto back = readInt16SoundFile (wavOut);
        ASSERT_EQ (back.size(), noise.size());

        for (size_t ch = 0; ch < noise.size(); ++ch)
        {
            int numChanged = 0;

            for (size_t i = 0; i < noise[ch].size(); ++i)
                numChanged += back[ch][i] != noise[ch][i] ? 1 : 0;

            EXPECT_EQ (numChanged, 0) << "channel " << ch;
        }
    }
}

// Input that is cut off, promises more than it holds, does not decode or holds nothing is an
// error of one line with exit code 1, and writes nothing: no new file, and a file already
// there keeps its bytes.
TEST (CodecToolTest, DamagedInputIsAOneLineErrorAndWritesNothing)
{
    kobu::test::TemporaryFolder temp;
    const auto signal = makeInt16Signal (2, 5 * 4096);
    const auto wav = writeInt16SoundFile ("wav", signal);
    const auto aiff = writeInt16SoundFile ("aiff", signal);
    const auto flac = writeInt16SoundFile ("flac", signal);

    const auto cut = [] (const juce::MemoryBlock& b, size_t size) { return juce::MemoryBlock (b.getData(), size); };

    // A 20 kB WAV file whose RIFF and data sizes claim 4 GB.
    auto hugeHeader = writeInt16SoundFile ("wav", makeInt16Signal (2, 5000));
    const auto* headerBytes = static_cast<const char*> (hugeHeader.getData());
    const int dataChunk = (int) (std::search (headerBytes, headerBytes + 200, "data", "data" + 4) - headerBytes);
    ASSERT_LT (dataChunk, 200);

    for (const int position : { 4, dataChunk + 4 })
        for (int i = 0; i < 4; ++i)
            static_cast<std::uint8_t*> (hugeHeader.getData())[position + i] = i == 0 ? 0xF0 : 0xFF;

    // A FLAC file with one byte changed inside its frames (the frame's check sum no longer
    // matches).
    auto changedFlac = flac;
    static_cast<std::uint8_t*> (changedFlac.getData())[flac.getSize() / 2] ^= 0x5A;

    juce::MemoryOutputStream text;
    text << "not a sound file";

    const struct { const char* name; juce::MemoryBlock bytes; const char* error; } cases[] = {
        { "WAV whose header claims 4 GB", hugeHeader, "the file ends early (its header promises" },
        { "WAV cut in half", cut (wav, wav.getSize() / 2), "the file ends early" },
        { "WAV without its last two bytes", cut (wav, wav.getSize() - 2), "the file ends early (its sample data stops within samples" },
        { "AIFF cut in half", cut (aiff, aiff.getSize() / 2), "the file ends early" },
        { "FLAC cut in half", cut (flac, flac.getSize() / 2), "the FLAC stream ends early" },
        { "FLAC with a damaged frame", changedFlac, "the FLAC stream is damaged after sample" },
        { "empty WAV", writeInt16SoundFile ("wav", Int16Channels (1)), "holds no samples" },
        { "empty FLAC", writeInt16SoundFile ("flac", Int16Channels (2)), "holds no samples" },
        { "three channels", writeInt16SoundFile ("wav", makeInt16Signal (3, 100)), "3 channels (mavo holds one or two)" },
        { "text", text.getMemoryBlock(), "not a WAV, AIFF or FLAC file" },
    };

    const auto in = temp.getChildFile ("in.sound");
    const auto out = temp.getChildFile ("out.mavo");
    const auto existing = temp.getChildFile ("existing.mavo");
    const juce::MemoryBlock existingBytes ("saved before", 12);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeFile (in, c.bytes);
        writeFile (existing, existingBytes);

        const auto r = codec ({ "encode", in.getFullPathName(), out.getFullPathName(), "--mode", "2" });
        EXPECT_EQ (r.exitCode, 1) << r.output;
        EXPECT_EQ (juce::StringArray::fromLines (r.output.trim()).size(), 1) << r.output;
        EXPECT_TRUE (r.output.startsWith ("quillmere-codec: " + in.getFullPathName() + ": ")) << r.output;
        EXPECT_TRUE (r.output.contains (c.error)) << r.output;
        EXPECT_FALSE (out.exists());

        EXPECT_EQ (codec ({ "encode", in.getFullPathName(), existing.getFullPathName() }).exitCode, 1);
        juce::MemoryBlock kept;
        ASSERT_TRUE (existing.loadFileAsData (kept));
        EXPECT_EQ (kept, existingBytes);
    }

    // The undamaged files encode.
    for (const auto* bytes : { &wav, &aiff, &flac })
    {
        writeFile (in, *bytes);
        const auto r = codec ({ "encode", in.getFullPathName(), out.getFullPathName() });
        EXPECT_EQ (r.exitCode, 0) << r.output;
        EXPECT_TRUE (out.deleteFile());
    }
}

// A stream stores 44.1, 48, 88.2 and 96 kHz. A file at another rate is refused with one line
// that names them, and nothing is written; with --rate it is resampled and decodes at that rate
// with its pitch and level kept (before, a 22.05 kHz file came back as a 44.1 kHz file an octave
// up). A file already at the rate --rate names is encoded bit for bit.
TEST (CodecToolTest, ARateTheStreamDoesNotStoreIsRefusedOrResampledWithItsPitchKept)
{
    kobu::test::TemporaryFolder temp;
    const auto out = temp.getChildFile ("out.mavo");
    const auto back = temp.getChildFile ("back.wav");
    const juce::MemoryBlock existingBytes ("saved before", 12);

    const struct { double rate; int numChannels; } cases[] = { { 22050.0, 1 }, { 192000.0, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        out.deleteFile();
        const int length = (int) (c.rate / 2);
        const auto in = temp.getChildFile ("tone.wav");
        writeFile (in, writeInt16SoundFile ("wav", makeTone (c.numChannels, length, 1000.0, c.rate, 0.5), c.rate));

        const auto refused = runInProcess ({ "encode", in.getFullPathName(), out.getFullPathName() });
        EXPECT_EQ (refused.exitCode, 1);
        EXPECT_EQ (refused.out, "");
        EXPECT_EQ (refused.err, "quillmere-codec: " + in.getFullPathName() + ": has a rate of " + juce::String ((int) c.rate)
                                    + " Hz, which a mavo stream can't store (it stores 44100, 48000, 88200 or 96000 Hz); "
                                      "--rate resamples it to one of them\n");
        EXPECT_FALSE (out.exists());

        writeFile (out, existingBytes);
        EXPECT_EQ (runInProcess ({ "encode", in.getFullPathName(), out.getFullPathName(), "--mode", "2" }).exitCode, 1);
        juce::MemoryBlock kept;
        ASSERT_TRUE (out.loadFileAsData (kept));
        EXPECT_EQ (kept, existingBytes);

        for (const int mode : { 0, 2 })
        {
            SCOPED_TRACE (mode);
            const auto encoded = runInProcess ({ "encode", in.getFullPathName(), out.getFullPathName(), "--rate", "48000",
                                                 "--mode", juce::String (mode) });
            ASSERT_EQ (encoded.exitCode, 0) << encoded.err;

            const auto info = juce::JSON::parse (runInProcess ({ "info", out.getFullPathName() }).out);
            EXPECT_EQ ((double) info["sampleRate"], 48000.0);
            EXPECT_EQ ((int) info["channels"], c.numChannels);
            EXPECT_EQ (runInProcess ({ "verify", out.getFullPathName() }).exitCode, 0);

            ASSERT_EQ (runInProcess ({ "decode", out.getFullPathName(), back.getFullPathName() }).exitCode, 0);
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (back));
            ASSERT_NE (reader, nullptr);
            EXPECT_EQ (reader->sampleRate, 48000.0);

            // Half a second at 48 kHz, then the silence to the end of the block.
            const auto decoded = readInt16SoundFile (back);
            ASSERT_EQ (decoded.size(), (size_t) c.numChannels);
            ASSERT_EQ (decoded[0].size(), 6u * 4096);

            for (const auto& channel : decoded)
            {
                EXPECT_NEAR (measureFrequency (channel, 24000, 48000.0), 1000.0, 1.0);

                // The level away from the edges, where the converter's filter rings.
                const auto middle = std::minmax_element (channel.begin() + 2400, channel.begin() + 21600);
                EXPECT_NEAR (*middle.second / 32767.0, 0.5, 0.005);
                EXPECT_NEAR (*middle.first / 32767.0, -0.5, 0.005);
                EXPECT_TRUE (std::all_of (channel.begin() + 24000, channel.end(), [] (auto v) { return v == 0; }));
            }
        }
    }

    // Already at the rate asked for: nothing is resampled.
    const auto at48 = makeInt16Signal (2, 10000);
    const auto in = temp.getChildFile ("at48.wav");
    writeFile (in, writeInt16SoundFile ("wav", at48, 48000.0));
    ASSERT_EQ (runInProcess ({ "encode", in.getFullPathName(), out.getFullPathName(), "--rate", "48000" }).exitCode, 0);
    ASSERT_EQ (runInProcess ({ "decode", out.getFullPathName(), back.getFullPathName() }).exitCode, 0);
    expectExactWithBlockPadding (at48, readInt16SoundFile (back));

    // --rate names one of the four.
    const auto badRate = runInProcess ({ "encode", in.getFullPathName(), out.getFullPathName(), "--rate", "22050" });
    EXPECT_EQ (badRate.exitCode, 1);
    EXPECT_EQ (badRate.err, "quillmere-codec: --rate takes 44100, 48000, 88200 or 96000 Hz, the rates a mavo stream stores, not '22050'\n");
}

// Every error of every command is one line on the error stream that begins with the tool's
// name, with exit code 1 and nothing on the output stream; a command that fails leaves no file
// behind, not even the one a decode had begun to write before the stream turned out damaged.
TEST (CodecToolTest, ErrorsAreOneLineOnStandardErrorThatNamesTheToolAndLeaveNoFile)
{
    kobu::test::TemporaryFolder temp;
    const auto folder = temp.getChildFile ("work");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto path = [&] (const char* name) { return folder.getChildFile (name).getFullPathName(); };

    // A stream whose last block is cut: decode writes its first 64 blocks before it finds that.
    auto cutStream = encode (makeSignal ("noise", 2, 70 * 4096));
    cutStream.setSize (cutStream.getSize() - 100);
    writeFile (folder.getChildFile ("cut.mavo"), cutStream);
    writeFile (folder.getChildFile ("text.mavo"), juce::MemoryBlock ("not a stream", 12));
    writeFile (folder.getChildFile ("r22.wav"), writeInt16SoundFile ("wav", makeInt16Signal (1, 1000), 22050.0));
    const auto before = folder.findChildFiles (juce::File::findFilesAndDirectories, true);

    const struct { juce::StringArray args; juce::String error; } cases[] = {
        { { "info", path ("missing.mavo") }, path ("missing.mavo") + ": can't be opened" },
        { { "verify", path ("missing.mavo") }, path ("missing.mavo") + ": can't be opened" },
        { { "decode", path ("missing.mavo"), path ("out.wav") }, path ("missing.mavo") + ": can't be opened" },
        { { "encode", path ("missing.wav"), path ("out.mavo") }, path ("missing.wav") + ": can't be opened" },
        { { "info", path ("text.mavo") }, "" },
        { { "decode", path ("text.mavo"), path ("out.wav") }, "" },
        { { "decode", path ("cut.mavo"), path ("out.wav") }, "" },
        { { "verify", path ("cut.mavo") }, path ("cut.mavo") + ": block 69: " },
        { { "encode", path ("r22.wav"), path ("out.mavo") }, path ("r22.wav") + ": has a rate of 22050 Hz" },
        { { "encode", path ("r22.wav"), path ("out.mavo"), "--mode", "1" }, "--mode takes 0 or 2, not '1'" },
        { { "encode", path ("r22.wav") }, "encode takes " },
        { { "--frobnicate" }, "unknown command '--frobnicate'" },
        { { "info", path ("text.mavo"), "--frobnicate" }, "unknown option '--frobnicate' (valid: --help)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto r = runInProcess (c.args);
        EXPECT_EQ (r.exitCode, 1);
        EXPECT_EQ (r.out, "");
        EXPECT_EQ (juce::StringArray::fromLines (r.err.trim()).size(), 1) << r.err;
        EXPECT_TRUE (r.err.endsWithChar ('\n'));
        EXPECT_TRUE (r.err.startsWith ("quillmere-codec: " + c.error)) << r.err;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), before.size()) << "a file was left";
    }
}

// A stream whose block count lost a set bit lists fewer blocks than its data holds: one- and
// two-block streams whose count became 0, where verify found no block to check and decode wrote
// a file of no samples, both with exit code 0, and three blocks listed as one or two. verify
// refuses each, and decode fails without a file (one that was there keeps its bytes).
TEST (CodecToolTest, AStreamWhoseBlockTableDoesNotAccountForItsBytesIsRefusedByVerifyAndDecode)
{
    kobu::test::TemporaryFolder temp;

    const struct { int numChannels, numBlocks; std::uint8_t count; const char* verifyError; } cases[] = {
        { 1, 1, 0, "the block table lists no block, but " },
        { 2, 1, 0, "the block table lists no block, but " },
        { 1, 2, 0, "the block table lists no block, but " },
        { 2, 2, 0, "the block table lists no block, but " },
        { 1, 3, 1, "block 0: " },
        { 2, 3, 2, "block " },
    };

    const auto file = temp.getChildFile ("damaged.mavo");
    const auto wav = temp.getChildFile ("out.wav");
    const juce::MemoryBlock existingBytes ("saved before", 12);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numChannels) + " channels, " + juce::String (c.numBlocks) + " blocks listed as " + juce::String (c.count));
        auto bytes = encode (makeSignal ("sine", c.numChannels, c.numBlocks * 4096 - 500), 48000.0, 0);
        ASSERT_EQ (readLE32 (bytes, 7), (std::uint32_t) c.numBlocks);
        static_cast<std::uint8_t*> (bytes.getData())[7] = c.count;
        writeFile (file, bytes);

        const auto verified = runInProcess ({ "verify", file.getFullPathName() });
        EXPECT_EQ (verified.exitCode, 1) << verified.out;
        EXPECT_EQ (verified.out, "");
        EXPECT_TRUE (verified.err.startsWith ("quillmere-codec: " + file.getFullPathName() + ": " + c.verifyError)) << verified.err;

        wav.deleteFile();
        const auto decoded = runInProcess ({ "decode", file.getFullPathName(), wav.getFullPathName() });
        EXPECT_EQ (decoded.exitCode, 1) << decoded.out;
        EXPECT_EQ (juce::StringArray::fromLines (decoded.err.trim()).size(), 1) << decoded.err;
        EXPECT_TRUE (decoded.err.startsWith ("quillmere-codec: " + file.getFullPathName() + ": ")) << decoded.err;
        EXPECT_FALSE (wav.exists());

        writeFile (wav, existingBytes);
        EXPECT_EQ (runInProcess ({ "decode", file.getFullPathName(), wav.getFullPathName() }).exitCode, 1);
        juce::MemoryBlock kept;
        ASSERT_TRUE (wav.loadFileAsData (kept));
        EXPECT_EQ (kept, existingBytes);
    }
}

TEST (CodecToolTest, VerifyNamesTheFirstDamagedBlock)
{
    kobu::test::TemporaryFolder temp;
    auto bytes = encode (makeSignal ("noise", 1, 3 * 4096));
    bytes.setSize (bytes.getSize() - 10);
    const auto damaged = temp.getChildFile ("damaged.mavo");
    ASSERT_TRUE (damaged.replaceWithData (bytes.getData(), bytes.getSize()));

    const auto result = codec ({ "verify", damaged.getFullPathName() });
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (result.output.contains ("block 2: the stream ends inside the block")) << result.output;

    EXPECT_EQ (codec ({ "unknown" }).exitCode, 1);
}

// A stream with one byte changed in any part that the format's rules cover, or with 400 bytes
// overwritten, is damaged for verify: exit code 1 and one line naming the block (or the header
// field); decoding alone reads most of these without a word.
TEST (CodecToolTest, VerifyFindsAByteChangedInEveryPartTheFormatsRulesCover)
{
    kobu::test::TemporaryFolder temp;

    // Three stereo blocks of a quiet tone and a loud one, so that the blocks hold plain and diff
    // sub-blocks of several widths.
    auto signal = makeSignal ("quietsine", 2, 3 * 4096);
    const auto loud = makeSignal ("sine", 2, 3 * 4096);

    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 4096; i < 2 * 4096; ++i)
            signal[ch][i] = loud[ch][i];

    const auto intact = encode (signal, 48000.0, 0);
    const auto numBlocks = readLE32 (intact, 7);
    const size_t headerSize = 11 + 4 * (size_t) numBlocks;
    const auto blockStart = [&] (int k) { return headerSize + readLE32 (intact, 11 + 4 * (size_t) k); };
    ASSERT_EQ (numBlocks, 3u);

    struct Case
    {
        const char* part;
        std::function<void (std::uint8_t*)> damage;
        juce::String expected;
    };

    const Case cases[] = {
        { "the version", [] (auto* b) { b[0] = 4; }, "the header's version 4 is not one the format knows" },
        { "the header's check value", [] (auto* b) { b[3] ^= 0x01; }, "the header's check value is wrong" },
        { "the reserved byte", [] (auto* b) { b[5] = 0x10; }, "the header's reserved byte is 0x10" },
        { "the sample-data byte", [] (auto* b) { b[6] |= 2; }, "the header declares 24-bit samples" },
        { "the block table", [] (auto* b) { b[15] += 1; }, "block 0: its data ends at byte" },
        { "a normalisation amount", [&] (auto* b) { b[blockStart (1)] = 9; }, "block 1: channel 0: the normalisation amount" },
        { "a block check value", [&] (auto* b) { b[blockStart (1) + 6] ^= 0x01; }, "block 1: channel 0: the block check value is wrong" },
        { "a sub-block's header", [&] (auto* b) { b[blockStart (2) + 8] ^= 0x01; }, "block 2: " },
        { "a sub-block's length", [&] (auto* b) { b[blockStart (0) + 9] ^= 0x04; }, "block 0: " },
        { "400 bytes at the start of the data", [&] (auto* b) { std::memset (b + blockStart (0), 0, 400); }, "block 0: " },
        // The zeros in block 1's last values keep its rules (a different sample the format
        // cannot tell); block 2's leading words cannot be zero.
        { "400 bytes of zeros across two blocks", [&] (auto* b) { std::memset (b + blockStart (2) - 200, 0, 400); },
          "block 2: channel 0: the block check value is wrong" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.part);
        juce::MemoryBlock damaged (intact);
        c.damage (static_cast<std::uint8_t*> (damaged.getData()));
        const auto file = temp.getChildFile ("damaged.mavo");
        writeFile (file, damaged);

        const auto r = codec ({ "verify", file.getFullPathName() });
        EXPECT_EQ (r.exitCode, 1) << r.output;
        EXPECT_EQ (juce::StringArray::fromLines (r.output.trim()).size(), 1) << r.output;
        EXPECT_TRUE (r.output.startsWith ("quillmere-codec: " + file.getFullPathName() + ": " + c.expected)) << r.output;
    }

    // The intact stream: what was checked, and what no check can see, in one line of JSON.
    const auto file = temp.getChildFile ("intact.mavo");
    writeFile (file, intact);
    const auto r = codec ({ "verify", file.getFullPathName() });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    const auto json = juce::JSON::parse (r.output);
    EXPECT_EQ ((int) json["blocks"], 3);
    EXPECT_EQ (json["damage"].toString(), "none found");
    EXPECT_TRUE (json["checked"].toString().contains ("the block table and each block's length")) << r.output;
    EXPECT_TRUE (json["unseen"].toString().contains ("no checksum")) << r.output;
}

} // namespace mavo::test
