#pragma once

#include "streaming/codec/StreamFormat.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace mavo::tool
{

/** The commands of quillmere-codec. Each writes its result to out and its error to err, as
    one line that begins with "quillmere-codec: ", and returns the process exit code (0 on
    success, 1 on an error).

    Encoding is exact for 16-bit material: a 16-bit WAV, AIFF or FLAC file encoded and decoded
    gives back its samples bit for bit (Int16SampleConversion), followed by the silence that
    pads the last block to 4096 samples. A stream stores four rates (44100, 48000, 88200 and
    96000 Hz): input at another rate is refused unless a rate to resample it to is given.
    Input that is damaged, cut off, empty or promises more than it holds is a one-line error.
    A command that fails writes no output file: encode and decode write into a temporary file
    beside the output, which becomes the output only once it is complete and is removed on a
    failure, so that a file already there keeps its contents.
*/
struct CodecCommands
{
    /** Opens the input of encodeStream() from its start (called once more for a FLAC file,
        which is checked before it is read); null when it cannot be opened.
    */
    using InputOpener = std::function<std::unique_ptr<juce::InputStream>()>;

    /** How encode() writes the stream. */
    struct EncodeOptions
    {
        /** 0: no normalisation; 2: normalisation per stretch of 1024 samples. */
        int normalisationMode = 0;

        /** The stream's rate, one of those a stream stores: input at another rate is resampled
            to it (kobu::tool::InputResampler). 0: the input's own rate, which must then be one
            the stream stores.
        */
        double rate = 0.0;
    };

    /** The most samples (per channel) a mavo stream holds. */
    static constexpr juce::int64 maxStreamSamples = (juce::int64) StreamFormat::maxBlockCount * StreamFormat::samplesPerBlock;

    /** Converts a WAV, AIFF or FLAC file to a mavo stream. */
    static int encode (const juce::File& in, const juce::File& out, const EncodeOptions& options, juce::OutputStream& err);

    /** The conversion of encode() on streams: reads the input (a WAV, AIFF or FLAC file of one
        or two channels) and writes the mavo stream to the output, which the stream's writer
        owns from then on. Fails with a one-line text that begins with name for input of
        another format, without samples or with more than maxSamples (at the stream's rate),
        at a rate the stream does not store when no rate is given, that ends before the samples
        its header promises or does not decode, and for a failed write.
    */
    static juce::Result encodeStream (const InputOpener& openInput, const juce::String& name,
                                      std::unique_ptr<juce::OutputStream> output, const EncodeOptions& options,
                                      juce::int64 maxSamples = maxStreamSamples);

    /** Decodes a mavo stream to a 16-bit WAV file. */
    static int decode (const juce::File& in, const juce::File& out, juce::OutputStream& err);

    /** The conversion of decode() on streams: every block of the mavo stream as 16-bit WAV
        data (the stream's own values) written to the output, which the WAV writer owns from
        then on. Fails with the reader's error for an invalid or damaged stream, and with
        "<outputName>: can't be written" for a failed write.
    */
    static juce::Result decodeStream (std::unique_ptr<juce::InputStream> mavoStream, std::unique_ptr<juce::OutputStream> output,
                                      const juce::String& outputName);

    /** One line of JSON on out: channels, rate, length, block count, normalisation mode. */
    static int info (const juce::File& in, juce::OutputStream& out, juce::OutputStream& err);

    /** Checks the stream against every rule of its layout (MavoStreamVerifier): one line of
        JSON on out with what was checked and what no check can see; on damage, exit code 1
        and the first damage (naming the block) on err.
    */
    static int verify (const juce::File& in, juce::OutputStream& out, juce::OutputStream& err);

    /** The synopsis of every command and its options, as --help prints them. */
    static juce::String getHelp();

    /** Runs a command line (without the program name). "--help" or "-h" anywhere prints the
        help; an unknown command or option, or arguments the command does not take, is a
        one-line error with exit code 1.
    */
    static int run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err);
};

} // namespace mavo::tool
