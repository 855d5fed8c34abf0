/*
 * Converts a whole audio buffer to another rate in one libsamplerate call. The ratio and the
 * output's length are checked before anything is allocated, then the channels are interleaved,
 * converted and split up again into the output buffer. Failures, running out of memory among them,
 * come back as a Result.
 */
#include "InputResampler.h"

#include <samplerate.h>

#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace quillmere::network
{

juce::Result InputResampler::resample (const juce::AudioBuffer<float>& input, double fromRate, double toRate,
                                       juce::int64 maxFrames, juce::AudioBuffer<float>& output)
{
    // Equal rates bypass the converter, so the samples stay exactly as they were.
    if (fromRate == toRate)
    {
        output.makeCopyOf (input);
        return juce::Result::ok();
    }

    const auto ratio = toRate / fromRate;

    // The comparisons are negated so that a NaN, which fails every comparison, is refused too. A
    // zero fromRate is caught here although the ratio has already been computed: floating-point
    // division gives infinity or NaN.
    if (! (fromRate > 0.0) || ! (ratio <= maxRatio && ratio >= 1.0 / maxRatio))
        return juce::Result::fail ("can't resample the input from " + juce::String (fromRate) + " Hz to " + juce::String (toRate)
                                   + " Hz (at most " + juce::String ((int) maxRatio) + " times up or down)");

    const int channels = input.getNumChannels();
    const auto numIn = (juce::int64) input.getNumSamples();
    const auto numOut = (juce::int64) std::llround ((double) numIn * ratio);

    // The 16 frames of room must fit in an int along with the length. Example: 1000 frames from
    // 44100 to 48000 Hz give 1088.4, so numOut is 1088.
    if (numOut > juce::jmin (maxFrames, (juce::int64) std::numeric_limits<int>::max() - 16))
        return juce::Result::fail ("the input resampled to " + juce::String (toRate) + " Hz is too long ("
                                   + juce::String (numOut) + " samples, at most " + juce::String (maxFrames) + ")");

    try
    {
        // libsamplerate reads and writes interleaved frames. The output gets a little room to
        // spare: the converter may hand out a frame more or less than the rounded length.
        std::vector<float> in ((size_t) (numIn * channels)), out ((size_t) ((numOut + 16) * channels));

        for (int c = 0; c < channels; ++c)
        {
            const auto* from = input.getReadPointer (c);

            // Frame i of channel c sits at i * channels + c: in stereo, the right sample of frame
            // 3 is at index 7.
            for (juce::int64 i = 0; i < numIn; ++i)
                in[(size_t) (i * channels + c)] = from[i];
        }

        SRC_DATA data {};
        data.data_in = in.data();
        data.input_frames = (long) numIn;
        data.data_out = out.data();
        data.output_frames = (long) (numOut + 16);
        data.src_ratio = ratio;
        // This one call carries the whole input, so the converter must also give out the end it
        // would otherwise hold back for more.
        data.end_of_input = 1;

        if (const auto error = src_simple (&data, SRC_SINC_BEST_QUALITY, channels); error != 0)
            return juce::Result::fail ("can't resample the input: " + juce::String (src_strerror (error)));

        output.setSize (channels, (int) numOut);
        output.clear();
        // The output is numOut frames long whatever the converter made: surplus frames are
        // dropped, and missing ones stay at the zeros that clear wrote.
        const auto generated = juce::jmin ((juce::int64) data.output_frames_gen, numOut);

        for (int c = 0; c < channels; ++c)
        {
            auto* to = output.getWritePointer (c);

            for (juce::int64 i = 0; i < generated; ++i)
                to[i] = out[(size_t) (i * channels + c)];
        }
    }
    catch (const std::bad_alloc&)
    {
        return juce::Result::fail ("not enough memory to resample the input to " + juce::String (toRate) + " Hz");
    }

    return juce::Result::ok();
}

} // namespace quillmere::network
