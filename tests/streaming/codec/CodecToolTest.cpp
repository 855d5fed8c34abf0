// quillmere-codec: encode, decode, info and verify on real files, and the exit code and message
// of a damaged stream.

#include "MavoTestHelpers.h"

#include "support/TemporaryFolder.h"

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
} // namespace

TEST (CodecToolTest, EncodeInfoVerifyAndDecodeRoundTrip)
{
    kobu::test::TemporaryFolder temp;
    const auto wavIn = temp.getChildFile ("in.wav");
    const auto mavoFile = temp.getChildFile ("out.mavo");
    const auto wavOut = temp.getChildFile ("back.wav");
    // Quiet enough for normalisation to shift it up in mode 2.
    const auto signal = makeSignal ("quietsine", 2, 10000);
    writeWav (wavIn, signal, 48000.0);

    for (const int mode : { 0, 2 })
    {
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
    }

    ASSERT_EQ (codec ({ "decode", mavoFile.getFullPathName(), wavOut.getFullPathName() }).exitCode, 0);
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> back (formats.createReaderFor (wavOut));
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->lengthInSamples, 12288);
    juce::AudioBuffer<float> buffer (2, 10000);
    back->read (&buffer, 0, 10000, 0, true, true);

    for (int i = 0; i < 10000; i += 101)
        EXPECT_NEAR (buffer.getSample (1, i), signal[1][(size_t) i], 2.0f / 32767.0f);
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

    EXPECT_EQ (codec ({ "unknown" }).exitCode, 2);
}

} // namespace mavo::test
