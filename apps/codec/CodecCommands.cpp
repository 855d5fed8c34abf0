#include "CodecCommands.h"

#include "streaming/codec/KobuLosslessAudioFormat.h"
#include "streaming/codec/KobuLosslessAudioFormatReader.h"
#include "streaming/codec/KobuLosslessAudioFormatWriter.h"
#include "streaming/codec/MavoBlockDecoder.h"
#include "streaming/codec/StreamFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace mavo::tool
{

namespace
{
    constexpr int codecToolChunk = 64 * StreamFormat::samplesPerBlock;

    std::unique_ptr<KobuLosslessAudioFormatReader> openMavo (const juce::File& in, juce::OutputStream& log)
    {
        auto stream = in.createInputStream();

        if (stream == nullptr)
        {
            log << in.getFullPathName() << ": can't be opened\n";
            return nullptr;
        }

        auto reader = std::make_unique<KobuLosslessAudioFormatReader> (stream.release());

        if (! reader->isValid())
        {
            log << reader->getLastError() << "\n";
            return nullptr;
        }

        return reader;
    }

    /** Writes every sample of `reader` to `out` in the given format (16 bits), through a temporary
        file: the target is only replaced once everything was read, written and flushed.
        `readError` names a reader's failure (empty when there is none); `prepare` sets up the
        writer before the first sample.
    */
    int writeAll (juce::AudioFormatReader& reader, const juce::File& out, juce::AudioFormat& format,
                  juce::OutputStream& log, const std::function<juce::String()>& readError,
                  const std::function<void (juce::AudioFormatWriter&)>& prepare)
    {
        juce::TemporaryFile temporary (out);
        std::unique_ptr<juce::AudioFormatWriter> writer;

        {
            auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

            if (! stream->failedToOpen())
                writer.reset (format.createWriterFor (stream.get(), reader.sampleRate, reader.numChannels, 16, {}, 0));

            if (writer == nullptr)
            {
                log << out.getFullPathName() << ": can't be written\n";
                return 1;
            }

            stream.release();
        }

        prepare (*writer);

        juce::AudioBuffer<float> buffer ((int) reader.numChannels, codecToolChunk);

        for (juce::int64 p = 0; p < reader.lengthInSamples; p += codecToolChunk)
        {
            const int n = (int) juce::jmin ((juce::int64) codecToolChunk, reader.lengthInSamples - p);
            const bool readOk = reader.read (&buffer, 0, n, p, true, true);

            if (const auto error = readError(); error.isNotEmpty())
            {
                log << error << "\n";
                return 1;
            }

            if (! readOk || ! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            {
                log << out.getFullPathName() << ": write error\n";
                return 1;
            }
        }

        if (! writer->flush())
        {
            log << out.getFullPathName() << ": write error\n";
            return 1;
        }

        writer.reset();

        if (! temporary.overwriteTargetFileWithTemporary())
        {
            log << out.getFullPathName() << ": can't be written\n";
            return 1;
        }

        return 0;
    }

    int usage (juce::OutputStream& err)
    {
        err << "usage: quillmere-codec encode IN OUT.mavo [--mode 0|2]\n"
               "       quillmere-codec decode IN.mavo OUT.wav\n"
               "       quillmere-codec info IN\n"
               "       quillmere-codec verify IN\n";
        return 2;
    }
} // namespace

int CodecCommands::encode (const juce::File& in, const juce::File& out, int normalisationMode, juce::OutputStream& log)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (in));

    if (reader == nullptr)
    {
        log << in.getFullPathName() << ": not a WAV, AIFF or FLAC file\n";
        return 1;
    }

    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        log << in.getFullPathName() << ": " << (int) reader->numChannels << " channels (mavo holds one or two)\n";
        return 1;
    }

    KobuLosslessAudioFormat format;

    return writeAll (*reader, out, format, log, [] { return juce::String(); },
                     [&] (juce::AudioFormatWriter& writer)
                     {
                         auto& mavoWriter = dynamic_cast<KobuLosslessAudioFormatWriter&> (writer);
                         mavoWriter.setEncoderSettings (EncoderSettings::writerPreset ((std::uint8_t) normalisationMode));
                         mavoWriter.preallocateMemory (reader->lengthInSamples, (int) reader->numChannels);
                     });
}

int CodecCommands::decode (const juce::File& in, const juce::File& out, juce::OutputStream& log)
{
    auto reader = openMavo (in, log);

    if (reader == nullptr)
        return 1;

    juce::WavAudioFormat wav;
    auto* mavoReader = reader.get();

    return writeAll (*reader, out, wav, log, [mavoReader] { return mavoReader->getLastError(); },
                     [] (juce::AudioFormatWriter&) {});
}

int CodecCommands::info (const juce::File& in, juce::OutputStream& log)
{
    auto reader = openMavo (in, log);

    if (reader == nullptr)
        return 1;

    const auto& header = reader->getHeader();

    // The normalisation mode shows in the blocks' normalisation words: decode every block in
    // 16 bits and look for a stretch that carries amounts.
    int mode = 0;
    auto stream = in.createInputStream();

    if (! header.legacy && header.version >= StreamFormat::firstNormalisedVersion && header.blockCount > 0
        && stream != nullptr && stream->setPosition ((juce::int64) header.headerSize + header.blockOffsets[0]))
    {
        const int channels = (int) reader->numChannels;
        MavoBlockDecoder decoder;
        decoder.version = header.version;
        decoder.setNumBlocks (header.blockCount);
        MavoSampleBuffer buffer (false, channels, StreamFormat::samplesPerBlock);

        for (juce::int64 k = 0; k < (juce::int64) header.blockCount && mode == 0; ++k)
        {
            if (! decoder.decode (buffer, channels == 2, *stream, k * StreamFormat::samplesPerBlock, StreamFormat::samplesPerBlock))
                break;

            if (! buffer.getRanges().isEmpty())
                mode = 2;
        }
    }

    auto* object = new juce::DynamicObject();
    object->setProperty ("channels", (int) reader->numChannels);
    object->setProperty ("sampleRate", reader->sampleRate);
    object->setProperty ("length", reader->lengthInSamples);
    object->setProperty ("blockCount", (int) header.blockCount);
    object->setProperty ("normalisation", mode);
    object->setProperty ("version", (int) header.version);
    log << juce::JSON::toString (juce::var (object), true) << "\n";
    return 0;
}

int CodecCommands::verify (const juce::File& in, juce::OutputStream& log)
{
    auto reader = openMavo (in, log);

    if (reader == nullptr)
        return 1;

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, StreamFormat::samplesPerBlock);

    for (juce::int64 p = 0; p < reader->lengthInSamples; p += StreamFormat::samplesPerBlock)
    {
        const int n = (int) juce::jmin ((juce::int64) StreamFormat::samplesPerBlock, reader->lengthInSamples - p);
        reader->read (&buffer, 0, n, p, true, true);

        if (reader->getLastError().isNotEmpty())
        {
            log << reader->getLastError() << "\n";
            return 1;
        }
    }

    return 0;
}

int CodecCommands::run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    const auto command = args[0];
    const auto file = [&] (int i) { return juce::File::getCurrentWorkingDirectory().getChildFile (args[i]); };

    if (command == "encode" && (args.size() == 3 || (args.size() == 5 && args[3] == "--mode")))
    {
        const int mode = args.size() == 5 ? args[4].getIntValue() : 0;

        if (mode != 0 && mode != 2)
            return usage (err);

        return encode (file (1), file (2), mode, err);
    }

    if (command == "decode" && args.size() == 3)
        return decode (file (1), file (2), err);

    if (command == "info" && args.size() == 2)
        return info (file (1), out);

    if (command == "verify" && args.size() == 2)
        return verify (file (1), err);

    return usage (err);
}

} // namespace mavo::tool
