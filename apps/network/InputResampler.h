#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quillmere::network
{

/** Converts an input file's audio to the rate a network renders at, with libsamplerate's best
    sinc converter, so that a render at another rate plays the same sound at the same pitch
    and length instead of the same samples labelled with another rate.
*/
struct InputResampler
{
    /** The most the rate may go up or down in one conversion (libsamplerate's bound). */
    static constexpr double maxRatio = 256.0;

    /** The audio at the new rate: its length is the input's times toRate / fromRate, rounded
        to the nearest sample. Equal rates copy the audio. Fails, saying why, for a ratio
        beyond maxRatio either way, an output longer than maxFrames, or a converter error.
    */
    static juce::Result resample (const juce::AudioBuffer<float>& input, double fromRate, double toRate,
                                  juce::int64 maxFrames, juce::AudioBuffer<float>& output);
};

} // namespace quillmere::network
