#pragma once

#include <juce_core/juce_core.h>

namespace mavo::tool
{

/** The commands of quillmere-codec. Each writes its result or its error to the given streams
    and returns the process exit code (0 on success).
*/
struct CodecCommands
{
    /** Converts a WAV, AIFF or FLAC file to a mavo stream; normalisation mode 0 or 2. */
    static int encode (const juce::File& in, const juce::File& out, int normalisationMode, juce::OutputStream& log);

    /** Decodes a mavo stream to a 16-bit WAV file. */
    static int decode (const juce::File& in, const juce::File& out, juce::OutputStream& log);

    /** One line of JSON: channels, rate, length, block count, normalisation mode. */
    static int info (const juce::File& in, juce::OutputStream& log);

    /** Decodes every block; exit code 1 and the first error (naming the block) on damage. */
    static int verify (const juce::File& in, juce::OutputStream& log);

    /** Runs a command line (without the program name). */
    static int run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err);
};

} // namespace mavo::tool
