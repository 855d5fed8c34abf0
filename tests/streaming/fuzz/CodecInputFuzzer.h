#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace mavo::fuzz
{

/** What one input of the codec-input fuzz target gave. */
struct CodecInputOutcome
{
    /** The encoder's one-line error (empty when the input was encoded), in mode 0 and in
        mode 2.
    */
    juce::String errors[2];

    /** For an encoded input: its channels and samples, and whether the stream of each mode
        decoded to the input's 16-bit values followed by silence to the end of the last block.
    */
    int numChannels = 0;
    juce::int64 numSamples = 0;
    bool decodedExactly[2] {};

    bool wasEncoded() const noexcept        { return errors[0].isEmpty(); }

    /** Both modes accept or refuse the input alike; a refusal is one line that names the
        input; an accepted input comes back exactly in both modes.
    */
    bool keepsTheRules() const;
};

/** The longest input the target encodes (per channel); longer ones are refused. */
constexpr juce::int64 maxCodecInputSamples = (juce::int64) 1 << 20;

/** Runs the bytes through quillmere-codec's encoding as a WAV, AIFF or FLAC file (name
    "input"), in both normalisation modes, and decodes what it encoded (see CodecInputFuzzer.cpp).
*/
CodecInputOutcome runCodecInput (const std::uint8_t* data, std::size_t size);

} // namespace mavo::fuzz
