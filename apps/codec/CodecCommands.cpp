#include "CodecCommands.h"

#include "FlacStreamCheck.h"
#include "Int16SampleConversion.h"
#include "ReadCheckingInputStream.h"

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

    /** Replaces the target with the output written into a temporary file beside it, once
        write() succeeded; otherwise the target stays as it was and the temporary file goes.
    */
    int writeThroughTemporary (const juce::File& out, juce::OutputStream& log,
                               const std::function<juce::Result (std::unique_ptr<juce::OutputStream>)>& write)
    {
        juce::TemporaryFile temporary (out);
        auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

        if (stream->failedToOpen())
        {
            log << out.getFullPathName() << ": can't be written\n";
            return 1;
        }

        if (const auto r = write (std::move (stream)); r.failed())
        {
            log << r.getErrorMessage() << "\n";
            return 1;
        }

        if (! temporary.overwriteTargetFileWithTemporary())
        {
            log << out.getFullPathName() << ": can't be written\n";
            return 1;
        }

        return 0;
    }

    /** The bytes that the sample data of an uncompressed file's promised length takes at
        least.
    */
    juce::int64 getLeastDataSize (const juce::AudioFormatReader& reader)
    {
        const auto bytesPerSample = (juce::int64) ((reader.bitsPerSample + 7) / 8);
        return reader.lengthInSamples * (juce::int64) reader.numChannels * juce::jmax ((juce::int64) 1, bytesPerSample);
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
    const auto name = in.getFullPathName();

    if (! in.existsAsFile())
    {
        log << name << ": can't be opened\n";
        return 1;
    }

    return writeThroughTemporary (out, log, [&] (std::unique_ptr<juce::OutputStream> stream)
    {
        return encodeStream ([in] { return std::unique_ptr<juce::InputStream> (in.createInputStream()); },
                             name, std::move (stream), normalisationMode);
    });
}

juce::Result CodecCommands::encodeStream (const InputOpener& openInput, const juce::String& name,
                                          std::unique_ptr<juce::OutputStream> output, int normalisationMode, juce::int64 maxSamples)
{
    const auto fail = [&name] (const juce::String& text) { return juce::Result::fail (name + ": " + text); };

    auto input = openInput();

    if (input == nullptr)
        return fail ("can't be opened");

    // WAV, AIFF and FLAC only: what JUCE's readers make of other data (a WAV that wraps
    // Ogg Vorbis, say) is no 16-bit source.
    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);

    juce::StringArray formatNames;

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        formatNames.add (formats.getKnownFormat (i)->getFormatName());

    auto* checked = new ReadCheckingInputStream (std::move (input));
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::unique_ptr<juce::InputStream> (checked)));

    if (reader == nullptr || ! formatNames.contains (reader->getFormatName()))
        return fail ("not a WAV, AIFF or FLAC file");

    if (reader->numChannels < 1 || reader->numChannels > 2)
        return fail (juce::String ((int) reader->numChannels) + " channels (mavo holds one or two)");

    const auto length = reader->lengthInSamples;

    if (length <= 0)
        return fail ("holds no samples (a mavo stream needs at least one)");

    if (length > maxSamples)
        return fail (juce::String (length) + " samples are too many (at most " + juce::String (maxSamples) + ")");

    const bool isFlac = reader->getFormatName() == formatNames[2];

    if (isFlac)
    {
        // JUCE's FLAC reader reads what does not decode as silence: the stream is decoded
        // once on its own first.
        auto again = openInput();
        juce::int64 numDecoded = 0;

        if (again == nullptr)
            return fail ("can't be opened");

        if (const auto r = FlacStreamCheck::check (*again, numDecoded); r.failed())
            return fail (r.getErrorMessage());

        if (numDecoded < length)
            return fail ("the FLAC stream ends early (it holds " + juce::String (numDecoded) + " of its " + juce::String (length) + " samples)");
    }
    else
    {
        // JUCE's WAV and AIFF readers read 8, 16, 24 and 32 bits; of other sizes they deliver
        // nothing, and the buffer would keep what it held before.
        if (reader->bitsPerSample != 8 && reader->bitsPerSample != 16 && reader->bitsPerSample != 24 && reader->bitsPerSample != 32)
            return fail ("samples of " + juce::String ((int) reader->bitsPerSample) + " bits, which can't be read (8, 16, 24 or 32)");

        // The sample data of an uncompressed file lies inside the file.
        const auto fileSize = checked->getTotalLength();

        if (fileSize >= 0 && getLeastDataSize (*reader) > fileSize)
            return fail ("the file ends early (its header promises " + juce::String (length) + " samples, at least "
                         + juce::String (getLeastDataSize (*reader)) + " bytes of sample data, in a file of "
                         + juce::String (fileSize) + " bytes)");

        checked->startWatching();
    }

    KobuLosslessAudioFormat format;
    const int numChannels = (int) reader->numChannels;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (output.get(), reader->sampleRate, (unsigned int) numChannels, 16, {}, 0));

    if (writer == nullptr)
        return fail ("no mavo stream can be written for it");

    output.release();

    auto& mavoWriter = dynamic_cast<KobuLosslessAudioFormatWriter&> (*writer);
    mavoWriter.setEncoderSettings (EncoderSettings::writerPreset ((std::uint8_t) normalisationMode));
    mavoWriter.preallocateMemory (length, numChannels);

    juce::AudioBuffer<float> buffer (numChannels, codecToolChunk);

    for (juce::int64 p = 0; p < length; p += codecToolChunk)
    {
        const int n = (int) juce::jmin ((juce::int64) codecToolChunk, length - p);
        buffer.clear();

        if (! reader->read (&buffer, 0, n, p, true, true))
            return fail ("can't be read at sample " + juce::String (p));

        if (checked->hasReadShort())
            return fail ("the file ends early (its sample data stops within samples " + juce::String (p) + " to "
                         + juce::String (p + n) + " of the " + juce::String (length) + " its header promises)");

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);

            for (int i = 0; i < n; ++i)
                samples[i] = Int16SampleConversion::toEncoderInput (Int16SampleConversion::fromInputSample (samples[i]));
        }

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            return fail ("the mavo stream can't be written");
    }

    if (! writer->flush())
        return fail ("the mavo stream can't be written");

    return juce::Result::ok();
}

int CodecCommands::decode (const juce::File& in, const juce::File& out, juce::OutputStream& log)
{
    auto stream = in.createInputStream();

    if (stream == nullptr)
    {
        log << in.getFullPathName() << ": can't be opened\n";
        return 1;
    }

    return writeThroughTemporary (out, log, [&] (std::unique_ptr<juce::OutputStream> output)
    {
        return decodeStream (std::move (stream), std::move (output), out.getFullPathName());
    });
}

juce::Result CodecCommands::decodeStream (std::unique_ptr<juce::InputStream> mavoStream, std::unique_ptr<juce::OutputStream> output,
                                          const juce::String& outputName)
{
    const auto writeError = juce::Result::fail (outputName + ": can't be written");

    KobuLosslessAudioFormatReader reader (mavoStream.release());

    if (! reader.isValid())
        return juce::Result::fail (reader.getLastError());

    const int numChannels = (int) reader.numChannels;
    const bool legacy = reader.getHeader().legacy;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (output.get(), reader.sampleRate, (unsigned int) numChannels, 16, {}, 0));

    if (writer == nullptr)
        return writeError;

    output.release();

    // The WAV writer takes whole-range 32-bit values: the 16-bit value in the upper half.
    juce::AudioBuffer<float> decoded (numChannels, codecToolChunk);
    juce::HeapBlock<int> values ((size_t) numChannels * (size_t) codecToolChunk);
    const int* channels[3] = { values.get(), numChannels > 1 ? values.get() + codecToolChunk : nullptr, nullptr };

    for (juce::int64 p = 0; p < reader.lengthInSamples; p += codecToolChunk)
    {
        const int n = (int) juce::jmin ((juce::int64) codecToolChunk, reader.lengthInSamples - p);
        reader.read (&decoded, 0, n, p, true, true);

        if (reader.getLastError().isNotEmpty())
            return juce::Result::fail (reader.getLastError());

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* from = decoded.getReadPointer (ch);
            auto* to = values.get() + ch * codecToolChunk;

            for (int i = 0; i < n; ++i)
                to[i] = (int) Int16SampleConversion::fromDecodedSample (from[i], legacy) * 65536;
        }

        if (! writer->write (channels, n))
            return writeError;
    }

    if (! writer->flush())
        return writeError;

    return juce::Result::ok();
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
