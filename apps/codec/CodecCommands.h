#pragma once

#include "streaming/codec/StreamFormat.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace mavo::tool
{

/** The commands of quillmere-codec. Each writes its result or its error to the given streams
    and returns the process exit code (0 on success).

    Encoding is exact for 16-bit material: a 16-bit WAV, AIFF or FLAC file encoded and decoded
    gives back its samples bit for bit (Int16SampleConversion), followed by the silence that
    pads the last block to 4096 samples. Input that is damaged, cut off, empty or promises more
    than it holds is a one-line error, and no output file is written.
*/
struct CodecCommands
{
    /** Opens the input of encodeStream() from its start (called once more for a FLAC file,
        which is checked before it is read); null when it cannot be opened.
    */
    using InputOpener = std::function<std::unique_ptr<juce::InputStream>()>;

    /** The most samples (per channel) a mavo stream holds. */
    static constexpr juce::int64 maxStreamSamples = (juce::int64) StreamFormat::maxBlockCount * StreamFormat::samplesPerBlock;

    /** Converts a WAV, AIFF or FLAC file to a mavo stream; normalisation mode 0 or 2. */
    static int encode (const juce::File& in, const juce::File& out, int normalisationMode, juce::OutputStream& log);

    /** The conversion of encode() on streams: reads the input (a WAV, AIFF or FLAC file of one
        or two channels) and writes the mavo stream to the output, which the stream's writer
        owns from then on. Fails with a one-line text that begins with name for input of
        another format, without samples or with more than maxSamples, that ends before the
        samples its header promises or does not decode, and for a failed write.
    */
    static juce::Result encodeStream (const InputOpener& openInput, const juce::String& name,
                                      std::unique_ptr<juce::OutputStream> output, int normalisationMode,
                                      juce::int64 maxSamples = maxStreamSamples);

    /** Decodes a mavo stream to a 16-bit WAV file. */
    static int decode (const juce::File& in, const juce::File& out, juce::OutputStream& log);

    /** The conversion of decode() on streams: every block of the mavo stream as 16-bit WAV
        data (the stream's own values) written to the output, which the WAV writer owns from
        then on. Fails with the reader's error for an invalid or damaged stream, and with
        "<outputName>: can't be written" for a failed write.
    */
    static juce::Result decodeStream (std::unique_ptr<juce::InputStream> mavoStream, std::unique_ptr<juce::OutputStream> output,
                                      const juce::String& outputName);

    /** One line of JSON: channels, rate, length, block count, normalisation mode. */
    static int info (const juce::File& in, juce::OutputStream& log);

    /** Checks the stream against every rule of its layout (MavoStreamVerifier): one line of
        JSON on out with what was checked and what no check can see; on damage, exit code 1
        and the first damage (naming the block) on log.
    */
    static int verify (const juce::File& in, juce::OutputStream& out, juce::OutputStream& log);

    /** The synopsis of every command and its options, as --help prints them. */
    static juce::String getHelp();

    /** Runs a command line (without the program name). "--help" or "-h" anywhere prints the
        help; an unknown command or option, or arguments the command does not take, is a
        one-line error with exit code 1.
    */
    static int run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err);
};

} // namespace mavo::tool
