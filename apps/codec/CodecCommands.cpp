/*
 * Carries out the four commands of a command-line tool that converts WAV, AIFF and FLAC files to
 * mavo streams and back, and that describes and verifies such streams. run() checks the arguments
 * against one table of commands, which also feeds the help text, and calls the function for the
 * command. For encode and decode this file-level function opens or checks the input, lets the
 * output grow in a temporary file and leaves the work to encodeStream() or decodeStream(). Those
 * two know nothing of exit codes: they return a juce::Result, and a failed one becomes the error
 * line and exit code 1 further up, with the target file left alone.
 */
#include "CodecCommands.h"

#include "FlacStreamCheck.h"
#include "Int16SampleConversion.h"
#include "ReadCheckingInputStream.h"

#include "../common/CommandLine.h"
#include "../common/InputResampler.h"
#include "../common/OutputFiles.h"
#include "../common/ToolMessages.h"

#include "streaming/codec/KobuLosslessAudioFormat.h"
#include "streaming/codec/KobuLosslessAudioFormatReader.h"
#include "streaming/codec/KobuLosslessAudioFormatWriter.h"
#include "streaming/codec/MavoBlockDecoder.h"
#include "streaming/codec/MavoStreamVerifier.h"
#include "streaming/codec/StreamFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace mavo::tool
{

namespace
{
    // Samples per channel that one pass of the encode and decode loops handles. As a multiple of
    // the block size it makes every pass start on a block boundary: with blocks of 4096 samples it
    // is 262144, and only the last pass can be shorter.
    constexpr int codecToolChunk = 64 * StreamFormat::samplesPerBlock;

    // The prefix of error lines. getHelp() spells the same name out in its text, so a new name has
    // to be entered there too.
    constexpr const char* toolName = "quillmere-codec";

    /** An error of the tool: one line on err that begins with the tool's name; exit code 1. */
    int fail (juce::OutputStream& err, const juce::String& message)
    {
        return kobu::tool::ToolMessages (toolName, err).fail (message);
    }

    // Returns null with error filled in, or a valid reader with error left as it was. When the
    // reader rejects the stream, the text is the reader's own.
    std::unique_ptr<KobuLosslessAudioFormatReader> openMavo (const juce::File& in, juce::String& error)
    {
        auto stream = in.createInputStream();

        if (stream == nullptr)
        {
            error = in.getFullPathName() + ": can't be opened";
            return nullptr;
        }

        // The reader works on a raw stream pointer, so the unique_ptr gives it up here.
        auto reader = std::make_unique<KobuLosslessAudioFormatReader> (stream.release());

        if (! reader->isValid())
        {
            error = reader->getLastError();
            return nullptr;
        }

        return reader;
    }

    /** Writes the output into a temporary file beside the target, which replaces the target
        once write() succeeded; otherwise the target stays as it was and the temporary file,
        with whatever had been written into it, is removed.
    */
    int writeThroughTemporary (const juce::File& out, juce::OutputStream& err,
                               const std::function<juce::Result (std::unique_ptr<juce::OutputStream>)>& write)
    {
        // Declared before the stream, so on an early return the stream is destroyed, and its file
        // closed, before this object goes.
        kobu::tool::OutputFiles outputs;
        juce::File part;

        if (const auto r = outputs.begin (out, part); r.failed())
            return fail (err, r.getErrorMessage());

        auto stream = std::make_unique<juce::FileOutputStream> (part);

        // The message names the target and not the temporary file, whose name would mean nothing
        // to the user.
        if (stream->failedToOpen())
            return fail (err, out.getFullPathName() + ": can't be written");

        // The stream is moved into the call, so it is gone and the file closed by the time the
        // result is looked at. commit() must not run on a file that is still being written.
        if (const auto r = write (std::move (stream)); r.failed())
            return fail (err, r.getErrorMessage());

        if (const auto r = outputs.commit(); r.failed())
            return fail (err, r.getErrorMessage());

        return 0;
    }

    /** "--rate" takes one of the rates a stream stores. */
    juce::Result parseRate (const juce::String& text, double& rate)
    {
        // The comparison is by text, not by number: "48000" matches, while "48000.0" or "48k" does
        // not. rate is set only on a match.
        for (auto stored : StreamFormat::storedRates)
        {
            if (text == juce::String ((int) stored))
            {
                rate = stored;
                return juce::Result::ok();
            }
        }

        return juce::Result::fail ("--rate takes " + StreamFormat::describeStoredRates() + ", the rates a mavo stream stores, not '"
                                   + text + "'");
    }

    /** The bytes that the sample data of an uncompressed file's promised length takes at
        least.
    */
    juce::int64 getLeastDataSize (const juce::AudioFormatReader& reader)
    {
        // Bits are rounded up to whole bytes, and a sample counts as one byte at the least. 1000
        // samples of 16-bit stereo give 1000 * 2 * 2 = 4000 bytes; at 24 bits they give 6000. The
        // casts keep the product in 64 bits.
        const auto bytesPerSample = (juce::int64) ((reader.bitsPerSample + 7) / 8);
        return reader.lengthInSamples * (juce::int64) reader.numChannels * juce::jmax ((juce::int64) 1, bytesPerSample);
    }

    /** A command of the tool: its name, the arguments it takes and its options. */
    struct Command
    {
        const char* name;
        const char* arguments;
        // The exact number of file arguments; run() refuses fewer as well as more.
        int numArguments;
        // When empty, the usage line leaves out "[options]" and the help has no option list for
        // the command.
        std::vector<kobu::tool::CommandLineOption> options;
        const char* summary;
    };

    // The order of the entries is the order in the help, and run() finds an entry by its index, so
    // both must walk the same list. A new entry also needs its own branch in run(), where whatever
    // is not matched by name ends up in verify().
    const std::vector<Command>& getCommands()
    {
        static const std::vector<Command> commands {
            { "encode", "<in.wav|in.aiff|in.flac> <out.mavo>", 2,
              { { "--mode", "<0|2>", "the normalisation: 0 none (the default), 2 per stretch of samples" },
                { "--rate", "<44100|48000|88200|96000>", "the stream's rate: an input at another rate is resampled to it" } },
              "converts a WAV, AIFF or FLAC file of one or two channels to a mavo stream (a deeper file\n"
              "  is rounded to 16 bits). A stream stores 44100, 48000, 88200 or 96000 Hz: a file at another\n"
              "  rate is refused unless --rate names the rate to resample it to" },
            { "decode", "<in.mavo> <out.wav>", 2, {}, "writes every block of the stream as a 16-bit WAV file" },
            { "info", "<in.mavo>", 1, {},
              "prints one line of JSON: channels, sampleRate, length, blockCount, normalisation, version" },
            { "verify", "<in.mavo>", 1, {},
              "decodes every block and checks every rule of the format that a reader can check; prints\n"
              "  one line of JSON with what it checked, or exits with 1 and the first damage. The format has\n"
              "  no checksum: a changed sample value, rate code or normalisation amount that keeps the rules\n"
              "  cannot be seen (the manual names which)" },
        };

        return commands;
    }
} // namespace

int CodecCommands::encode (const juce::File& in, const juce::File& out, const EncodeOptions& options, juce::OutputStream& err)
{
    const auto name = in.getFullPathName();

    // A missing input, or a directory, is refused before a temporary output is begun.
    if (! in.existsAsFile())
        return fail (err, name + ": can't be opened");

    return writeThroughTemporary (out, err, [&] (std::unique_ptr<juce::OutputStream> stream)
    {
        // Each call opens the file afresh, so the FLAC check and the reader have separate
        // positions. A file that cannot be opened arrives as an empty pointer, which
        // encodeStream() tests for.
        return encodeStream ([in] { return std::unique_ptr<juce::InputStream> (in.createInputStream()); },
                             name, std::move (stream), options);
    });
}

// What can be known about the input ahead of time (format, channels, rate, length, completeness)
// is checked before a writer exists. Only then are the samples pulled through the resampler,
// turned into 16-bit values and written chunk by chunk.
juce::Result CodecCommands::encodeStream (const InputOpener& openInput, const juce::String& name,
                                          std::unique_ptr<juce::OutputStream> output, const EncodeOptions& options,
                                          juce::int64 maxSamples)
{
    // Hides the free fail() within this function: an error here is a Result that begins with the
    // input's name, and printing it is left to the caller.
    const auto fail = [&name] (const juce::String& text) { return juce::Result::fail (name + ": " + text); };

    auto input = openInput();

    if (input == nullptr)
        return fail ("can't be opened");

    // WAV, AIFF and FLAC only: what JUCE's readers make of other data (a WAV that wraps
    // Ogg Vorbis, say) is no 16-bit source.
    juce::AudioFormatManager formats;
    // The manager takes ownership of the formats. The order matters: FLAC is registered third, and
    // its name is looked up below as formatNames[2].
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);

    juce::StringArray formatNames;

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        formatNames.add (formats.getKnownFormat (i)->getFormatName());

    // The reader will own this stream; the raw pointer is kept only to ask it about short reads.
    // It is valid as long as the reader lives, so it must not be touched when no reader was made.
    auto* checked = new ReadCheckingInputStream (std::move (input));
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::unique_ptr<juce::InputStream> (checked)));

    // A format class can hand out a reader that carries another format's name, so the name is
    // compared as well as the pointer.
    if (reader == nullptr || ! formatNames.contains (reader->getFormatName()))
        return fail ("not a WAV, AIFF or FLAC file");

    // The upper limit also protects the two-element array of channel pointers further down.
    if (reader->numChannels < 1 || reader->numChannels > 2)
        return fail (juce::String ((int) reader->numChannels) + " channels (mavo holds one or two)");

    // The stream keeps the input's rate or the one asked for: a rate it does not store would
    // be labelled as another, and the samples would play at another pitch.
    const auto inputRate = reader->sampleRate;
    // A rate of 0 means that the input's own rate is kept. A 96000 Hz file is thus stored at 96000
    // Hz, or resampled to 48000 Hz if that rate was asked for.
    const auto streamRate = options.rate > 0.0 ? options.rate : inputRate;

    if (! StreamFormat::isStoredRate (streamRate))
        return fail (options.rate > 0.0 ? "can't be encoded at " + StreamFormat::describeUnstoredRate (streamRate)
                                        : "has " + StreamFormat::describeUnstoredRate (inputRate) + "; --rate resamples it to one of them");

    // The pair of rates has to pass before a length is worked out from it.
    if (auto r = kobu::tool::InputResampler::checkRates (inputRate, streamRate); r.failed())
        return fail (r.getErrorMessage());

    const auto inputLength = reader->lengthInSamples;
    // Two lengths are in play from here on. inputLength counts samples at the input's rate and
    // serves the checks for a truncated file; length counts them at the stream's rate and serves
    // the limit and the write loop. Two seconds at 96000 Hz are 192000 input samples, but about
    // 96000 in a 48000 Hz stream.
    const auto length = kobu::tool::InputResampler::getResampledLength (inputLength, inputRate, streamRate);
    const auto atRateText = streamRate != inputRate ? " at " + juce::String ((int) streamRate) + " Hz" : juce::String();

    if (inputLength <= 0 || length <= 0)
        return fail ("holds no samples" + atRateText + " (a mavo stream needs at least one)");

    if (length > maxSamples)
        return fail (juce::String (length) + " samples" + atRateText + " are too many (at most " + juce::String (maxSamples) + ")");

    const bool isFlac = reader->getFormatName() == formatNames[2];

    if (isFlac)
    {
        // JUCE's FLAC reader reads what does not decode as silence: the stream is decoded
        // once on its own first.
        auto again = openInput();
        juce::int64 numDecoded = 0;

        // The input is opened a second time because the reader has already moved the position of
        // the first stream.
        if (again == nullptr)
            return fail ("can't be opened");

        if (const auto r = FlacStreamCheck::check (*again, numDecoded); r.failed())
            return fail (r.getErrorMessage());

        // check() compares its count with the length in the FLAC header, if there is one. This
        // compares it with the length the reader reports, which is the one the loop below relies
        // on: 900 decoded samples for a reported 1000 are refused.
        if (numDecoded < inputLength)
            return fail ("the FLAC stream ends early (it holds " + juce::String (numDecoded) + " of its " + juce::String (inputLength) + " samples)");
    }
    else
    {
        // JUCE's WAV and AIFF readers read 8, 16, 24 and 32 bits; of other sizes they deliver
        // nothing, and the buffer would keep what it held before.
        if (reader->bitsPerSample != 8 && reader->bitsPerSample != 16 && reader->bitsPerSample != 24 && reader->bitsPerSample != 32)
            return fail ("samples of " + juce::String ((int) reader->bitsPerSample) + " bits, which can't be read (8, 16, 24 or 32)");

        // The sample data of an uncompressed file lies inside the file.
        const auto fileSize = checked->getTotalLength();

        // A negative size means that the length is unknown, and the test is skipped. Otherwise a
        // header that promises 4000 bytes in a file of 3000 is refused before anything is written.
        // A file of 4010 bytes with a 44-byte header passes here although it lacks 34 bytes; the
        // watch on short reads is there for that case.
        if (fileSize >= 0 && getLeastDataSize (*reader) > fileSize)
            return fail ("the file ends early (its header promises " + juce::String (inputLength) + " samples, at least "
                         + juce::String (getLeastDataSize (*reader)) + " bytes of sample data, in a file of "
                         + juce::String (fileSize) + " bytes)");

        // Watching starts only after the format was probed and the header parsed, so that only
        // reads of sample data count. A FLAC input is not watched, since it has just been decoded
        // to the end on its own.
        checked->startWatching();
    }

    KobuLosslessAudioFormat format;
    const int numChannels = (int) reader->numChannels;
    // The writer gets the bare pointer while output still holds it: if no writer is made, output
    // goes on to delete the stream.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (output.get(), streamRate, (unsigned int) numChannels, 16, {}, 0));

    if (writer == nullptr)
        return fail ("no mavo stream can be written for it");

    // The writer now owns the stream; without this release it would be deleted twice.
    output.release();

    // The encoder settings and writeInt16() belong to the concrete writer class. A cast to a
    // reference throws if the format ever returns another type, rather than giving a null pointer.
    auto& mavoWriter = dynamic_cast<KobuLosslessAudioFormatWriter&> (*writer);
    mavoWriter.setEncoderSettings (EncoderSettings::writerPreset ((std::uint8_t) options.normalisationMode));
    mavoWriter.preallocateMemory (length, numChannels);

    // The input's samples as the reader gives them, at the stream's rate: the resampler passes
    // them on unchanged when the rates are equal.
    juce::int64 inputPosition = 0;
    // The callback captures by reference and is called during the loop below, so the reader, the
    // watched stream and the position have to be declared before the resampler and outlive it.
    kobu::tool::InputResampler samplesAtStreamRate (numChannels, inputRate, streamRate, inputLength, [&] (juce::AudioBuffer<float>& b, int n)
    {
        // Cleared first so that nothing from an earlier request can remain where the reader fills
        // nothing in.
        b.clear (0, n);

        if (! reader->read (&b, 0, n, inputPosition, true, true))
            return juce::Result::fail ("can't be read at sample " + juce::String (inputPosition));

        // A successful read() is not proof that all bytes were there, so the stream is asked after
        // every read and before the samples are passed on. The place of the gap is known only to
        // within this request, hence the range in the message.
        if (checked->hasReadShort())
            return juce::Result::fail ("the file ends early (its sample data stops within samples " + juce::String (inputPosition) + " to "
                                       + juce::String (inputPosition + n) + " of the " + juce::String (inputLength)
                                       + " its header promises)");

        inputPosition += n;
        return juce::Result::ok();
    });

    // A constructor cannot return a failure, so the resampler's status is asked for before its
    // first use.
    if (auto r = samplesAtStreamRate.getStatus(); r.failed())
        return fail (r.getErrorMessage());

    // The stream is written from the input's 16-bit values themselves: every one of them comes
    // back from the stream as it was, -32768 included.
    juce::AudioBuffer<float> buffer (numChannels, codecToolChunk);
    juce::HeapBlock<std::int16_t> values ((size_t) numChannels * (size_t) codecToolChunk);
    // The second channel starts at a fixed distance of one full chunk, also when the last chunk is
    // shorter. For mono this pointer is one past the end of the memory, with nothing behind it to
    // read.
    const std::int16_t* channels[2] = { values.get(), values.get() + codecToolChunk };

    // With chunks of 262144, a length of 600000 samples is written as 262144, 262144 and 75712.
    for (juce::int64 p = 0; p < length; p += codecToolChunk)
    {
        const int n = (int) juce::jmin ((juce::int64) codecToolChunk, length - p);

        if (auto r = samplesAtStreamRate.read (buffer, n); r.failed())
            return fail (r.getErrorMessage());

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* samples = buffer.getReadPointer (ch);
            auto* to = values.get() + ch * codecToolChunk;

            // A float has 24 significant bits, enough to tell all 16-bit values apart on the way
            // through the buffer.
            for (int i = 0; i < n; ++i)
                to[i] = Int16SampleConversion::fromInputSample (samples[i]);
        }

        if (! mavoWriter.writeInt16 (channels, numChannels, n))
            return fail ("the mavo stream can't be written");
    }

    // A failure that shows only on flushing must be reported too, because success lets the
    // temporary file replace the target.
    if (! writer->flush())
        return fail ("the mavo stream can't be written");

    return juce::Result::ok();
}

int CodecCommands::decode (const juce::File& in, const juce::File& out, juce::OutputStream& err)
{
    // Opened before the output is begun, so an input that cannot be opened causes no temporary
    // file.
    auto stream = in.createInputStream();

    if (stream == nullptr)
        return fail (err, in.getFullPathName() + ": can't be opened");

    // std::function needs a callable that can be copied, which rules out owning the unique_ptr in
    // the lambda. It is captured by reference and moved from, so the callback works for a single
    // call.
    return writeThroughTemporary (out, err, [&] (std::unique_ptr<juce::OutputStream> output)
    {
        return decodeStream (std::move (stream), std::move (output), out.getFullPathName());
    });
}

juce::Result CodecCommands::decodeStream (std::unique_ptr<juce::InputStream> mavoStream, std::unique_ptr<juce::OutputStream> output,
                                          const juce::String& outputName)
{
    // Made once because three places return it: creating the WAV writer, writing a chunk and the
    // final flush.
    const auto writeError = juce::Result::fail (outputName + ": can't be written");

    KobuLosslessAudioFormatReader reader (mavoStream.release());

    if (! reader.isValid())
        return juce::Result::fail (reader.getLastError());

    const int numChannels = (int) reader.numChannels;
    // Selects the conversion back to 16 bits and switches off the comparison of end and size after
    // the loop.
    const bool legacy = reader.getHeader().legacy;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (output.get(), reader.sampleRate, (unsigned int) numChannels, 16, {}, 0));

    if (writer == nullptr)
        return writeError;

    output.release();

    // The WAV writer takes whole-range 32-bit values: the 16-bit value in the upper half.
    juce::AudioBuffer<float> decoded (numChannels, codecToolChunk);
    juce::HeapBlock<int> values ((size_t) numChannels * (size_t) codecToolChunk);
    // The writer expects a list of channel pointers that ends with null. Stereo needs the third
    // entry for that; for mono the second is null already.
    const int* channels[3] = { values.get(), numChannels > 1 ? values.get() + codecToolChunk : nullptr, nullptr };

    for (juce::int64 p = 0; p < reader.lengthInSamples; p += codecToolChunk)
    {
        const int n = (int) juce::jmin ((juce::int64) codecToolChunk, reader.lengthInSamples - p);
        reader.read (&decoded, 0, n, p, true, true);

        // Damage in a block shows up as the reader's last error, which is looked at after each
        // chunk and before its samples reach the WAV file.
        if (reader.getLastError().isNotEmpty())
            return juce::Result::fail (reader.getLastError());

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* from = decoded.getReadPointer (ch);
            auto* to = values.get() + ch * codecToolChunk;

            // A multiplication covers negative values without shifting them. The extremes fit an
            // int: -32768 becomes -2147483648 and 32767 becomes 2147418112.
            for (int i = 0; i < n; ++i)
                to[i] = (int) Int16SampleConversion::fromDecodedSample (from[i], legacy) * 65536;
        }

        if (! writer->write (channels, n))
            return writeError;
    }

    // Decoded in order, the blocks of the table end where the stream ends; bytes after them (a
    // block count that lost a bit, say) are blocks that the table no longer lists.
    if (! legacy)
    {
        auto* in = reader.getCore().input;
        // The position is the one that the last read of the loop left behind, so nothing may read
        // or seek in between. Without an input both values are -1 and the comparison passes.
        const auto end = in != nullptr ? in->getPosition() : -1, total = in != nullptr ? in->getTotalLength() : -1;

        // The WAV data is complete at this point, yet the failure still makes decode() discard it.
        // Blocks that end at byte 9000 of a 12000-byte stream are such a case.
        if (end != total)
            return juce::Result::fail ((reader.getCore().sourceName.isNotEmpty() ? reader.getCore().sourceName : juce::String ("the mavo stream"))
                                       + ": the stream's " + juce::String ((juce::int64) reader.getHeader().blockCount)
                                       + (reader.getHeader().blockCount == 1 ? " block ends" : " blocks end") + " at byte " + juce::String (end)
                                       + ", but it holds " + juce::String (total) + " bytes: its block table does not account for them");
    }

    if (! writer->flush())
        return writeError;

    return juce::Result::ok();
}

int CodecCommands::info (const juce::File& in, juce::OutputStream& out, juce::OutputStream& err)
{
    juce::String error;
    auto reader = openMavo (in, error);

    if (reader == nullptr)
        return fail (err, error);

    const auto& header = reader->getHeader();

    // The normalisation mode shows in the blocks' normalisation words: decode every block in
    // 16 bits and look for a stretch that carries amounts.
    int mode = 0;
    // A second stream on the same file, so that the search for normalised blocks does not move the
    // reader's position.
    auto stream = in.createInputStream();

    // The order of the tests matters: blockCount has to be above 0 before blockOffsets[0] is read,
    // and the stream must exist before it is positioned. Block offsets count from the end of the
    // header. If a test fails, mode stays 0 and the line is printed all the same.
    if (! header.legacy && header.version >= StreamFormat::firstNormalisedVersion && header.blockCount > 0
        && stream != nullptr && stream->setPosition ((juce::int64) header.headerSize + header.blockOffsets[0]))
    {
        const int channels = (int) reader->numChannels;
        MavoBlockDecoder decoder;
        decoder.version = header.version;
        decoder.setNumBlocks (header.blockCount);
        MavoSampleBuffer buffer (false, channels, StreamFormat::samplesPerBlock);

        // Stops at the first block that carries ranges, as one is enough to settle the answer. The
        // stream is positioned once, and the blocks are then decoded one after the other; k is 64
        // bits wide so that the sample position cannot overflow an int.
        for (juce::int64 k = 0; k < (juce::int64) header.blockCount && mode == 0; ++k)
        {
            // A block that does not decode ends the search without an error; reporting damage is
            // the business of verify().
            if (! decoder.decode (buffer, channels == 2, *stream, k * StreamFormat::samplesPerBlock, StreamFormat::samplesPerBlock))
                break;

            if (! buffer.getRanges().isEmpty())
                mode = 2;
        }
    }

    // The object is reference-counted, and the juce::var made from it below takes it over, so it
    // needs no delete.
    auto* object = new juce::DynamicObject();
    object->setProperty ("channels", (int) reader->numChannels);
    object->setProperty ("sampleRate", reader->sampleRate);
    object->setProperty ("length", reader->lengthInSamples);
    object->setProperty ("blockCount", (int) header.blockCount);
    object->setProperty ("normalisation", mode);
    object->setProperty ("version", (int) header.version);
    out << juce::JSON::toString (juce::var (object), true) << "\n";
    return 0;
}

int CodecCommands::verify (const juce::File& in, juce::OutputStream& out, juce::OutputStream& err)
{
    auto stream = in.createInputStream();

    if (stream == nullptr)
        return fail (err, in.getFullPathName() + ": can't be opened");

    const auto report = MavoStreamVerifier::verify (*stream);

    // A damaged stream leaves nothing on out: the JSON line is printed only for an intact one,
    // which is why its damage entry can be a fixed text.
    if (! report.isIntact())
        return fail (err, in.getFullPathName() + ": " + report.damage);

    // What was checked, and what no check can see, in one line.
    auto* object = new juce::DynamicObject();
    object->setProperty ("file", in.getFullPathName());
    object->setProperty ("blocks", report.numBlocks);
    object->setProperty ("channels", report.numChannels);
    object->setProperty ("damage", "none found");
    object->setProperty ("checked", MavoStreamVerifier::describeChecks());
    object->setProperty ("unseen", MavoStreamVerifier::describeLimit());
    out << juce::JSON::toString (juce::var (object), true) << "\n";
    return 0;
}

// Walks the command table once and collects the synopsis and the descriptions in separate strings,
// so that all usage lines come first.
juce::String CodecCommands::getHelp()
{
    juce::String usage, details;

    for (const auto& c : getCommands())
    {
        const auto options = c.options.empty() ? juce::String() : juce::String (" [options]");
        // The blank prefix is as wide as "usage: ", seven characters, which lines the commands up
        // below each other.
        usage << (usage.isEmpty() ? "usage: " : "       ") << "quillmere-codec " << c.name << " " << c.arguments << options << "\n";
        details << "\n" << c.name << ": " << c.summary << "\n";

        if (! c.options.empty())
            details << kobu::tool::CommandLine (c.options).describeOptions (false);
    }

    return usage
         + "\n"
           "Converts audio to and from the lossless mavo format of the sampler's streams, 16 bits in\n"
           "blocks of 4096 samples, and checks streams. An error is one line on stderr that begins with\n"
           "\"quillmere-codec: \", with exit code 1; no output file is written then, and one that is\n"
           "already there keeps its contents.\n"
         + details
         + "\n"
           "every command:\n"
         + kobu::tool::CommandLine ({}).describeOptions();
}

int CodecCommands::run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    // Help is looked for before anything else is checked, so "encode --help" prints it instead of
    // complaining about missing files.
    for (const auto& a : args)
    {
        if (kobu::tool::CommandLine::isHelpOption (a))
        {
            out << getHelp();
            return 0;
        }
    }

    juce::StringArray names;

    for (const auto& c : getCommands())
        names.add (c.name);

    if (auto r = kobu::tool::findCommand (args, names); r.failed())
        return fail (err, r.getErrorMessage());

    // Relies on findCommand() having accepted args[0]: an index of -1 would become a huge number
    // in the cast and point outside the table.
    const auto& command = getCommands()[(size_t) names.indexOf (args[0])];
    kobu::tool::CommandLine line (command.options);
    juce::StringArray rest (args);
    // The command's name is dropped so that it is not counted as a file argument.
    rest.remove (0);

    if (auto r = line.parse (rest, command.numArguments); r.failed())
        return fail (err, r.getErrorMessage());

    const auto& files = line.getPositional();

    // After this check files[0], and files[1] for the commands that take two, are known to exist.
    if (files.size() != command.numArguments)
        return fail (err, juce::String (command.name) + " takes " + command.arguments);

    // Relative paths are resolved against the working directory; getChildFile() takes an absolute
    // path as it is.
    const auto file = [&] (int i) { return juce::File::getCurrentWorkingDirectory().getChildFile (files[i]); };
    const auto name = args[0];

    if (name == "encode")
    {
        const auto modeText = line.get ("--mode", "0");

        // Compared as text before it is converted, so "2x", which getIntValue() would read as 2,
        // is refused.
        if (modeText != "0" && modeText != "2")
            return fail (err, "--mode takes 0 or 2, not '" + modeText + "'");

        EncodeOptions options;
        options.normalisationMode = modeText.getIntValue();

        // Without the option, rate keeps its 0, which stands for the input's own rate.
        if (line.has ("--rate"))
            if (auto r = parseRate (line.get ("--rate"), options.rate); r.failed())
                return fail (err, r.getErrorMessage());

        return encode (file (0), file (1), options, err);
    }

    if (name == "decode")
        return decode (file (0), file (1), err);

    if (name == "info")
        return info (file (0), out, err);

    // Only "verify" is left here, since the name was found in the table and the other three have
    // returned.
    return verify (file (0), out, err);
}

} // namespace mavo::tool
