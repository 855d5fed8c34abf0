/*
 * Streams audio through a libsamplerate converter in pieces, pulling input from a callback only
 * when the converter has used up what it had. The constructor fixes the output length and settles
 * the status; read() then alternates between pullInput() and src_process(), carrying the unused
 * input over from one call to the next. A null converter with a good status means equal rates,
 * where the source fills the destination directly. The first failure in read() is kept in the
 * status, so later reads return it again. resample() runs the same path over a buffer in one read.
 */
#include "InputResampler.h"

#include <samplerate.h>

#include <cmath>
#include <limits>
#include <new>

namespace kobu::tool
{

namespace
{
    /** Frames the converter takes and gives per call. */
    constexpr int pieceFrames = 8192;
} // namespace

void InputResampler::ConverterDeleter::operator() (SRC_STATE_tag* state) const noexcept
{
    src_delete (state);
}

juce::Result InputResampler::checkRates (double fromRate, double toRate)
{
    const auto ratio = toRate / fromRate;

    // The comparisons are negated so that a NaN rate or ratio, which compares false with
    // everything, is refused as well. A ratio of exactly 256 or 1/256 passes.
    if (! (fromRate > 0.0) || ! (toRate > 0.0) || ! (ratio <= maxRatio && ratio >= 1.0 / maxRatio))
        return juce::Result::fail ("can't resample the input from " + juce::String (fromRate) + " Hz to " + juce::String (toRate)
                                   + " Hz (at most " + juce::String ((int) maxRatio) + " times up or down)");

    return juce::Result::ok();
}

juce::int64 InputResampler::getResampledLength (juce::int64 numInputFrames, double fromRate, double toRate)
{
    // For example, 1000 frames from 44100 to 48000 Hz give 1088.44, so 1088. Equal rates skip the
    // floating-point step and keep the count exact.
    return fromRate == toRate ? numInputFrames : (juce::int64) std::llround ((double) numInputFrames * (toRate / fromRate));
}

InputResampler::InputResampler (int channels, double fromRate, double toRate, juce::int64 numInputFrames, Source sourceToUse)
    : numChannels (channels),
      ratio (toRate / fromRate),
      inputLength (juce::jmax ((juce::int64) 0, numInputFrames)),
      outputLength (getResampledLength (inputLength, fromRate, toRate)),
      source (std::move (sourceToUse))
{
    status = checkRates (fromRate, toRate);

    // For equal rates the converter stays null and the piece buffers stay empty; read() tells the
    // two modes apart by that null.
    if (status.failed() || fromRate == toRate)
        return;

    int error = 0;
    converter.reset (src_new (SRC_SINC_BEST_QUALITY, numChannels, &error));

    if (converter == nullptr)
    {
        status = juce::Result::fail ("can't resample the input: " + juce::String (src_strerror (error)));
        return;
    }

    // libsamplerate reads and writes interleaved frames.
    inputPiece.setSize (numChannels, pieceFrames);
    interleavedInput.resize ((size_t) (pieceFrames * numChannels));
    interleavedOutput.resize ((size_t) (pieceFrames * numChannels));
}

InputResampler::~InputResampler() = default;

juce::Result InputResampler::pullInput()
{
    // The last piece is the remainder: 20000 input frames arrive as 8192, 8192 and 3616.
    const int n = (int) juce::jmin ((juce::int64) pieceFrames, inputLength - inputRead);
    inputPiece.clear();

    if (auto r = source (inputPiece, n); r.failed())
        return r;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* from = inputPiece.getReadPointer (c);

        for (int i = 0; i < n; ++i)
            interleavedInput[(size_t) (i * numChannels + c)] = from[i];
    }

    // The counters move only after the source has succeeded, and the piece is then offered from
    // its first frame.
    inputRead += n;
    inputOffset = 0;
    inputAvailable = n;
    return juce::Result::ok();
}

juce::Result InputResampler::read (juce::AudioBuffer<float>& destination, int numFrames)
{
    if (status.failed())
        return status;

    jassert (numFrames <= destination.getNumSamples() && destination.getNumChannels() >= numChannels);
    int done = 0;

    // Equal rates: the input as it comes.
    if (converter == nullptr)
    {
        const int n = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numFrames, inputLength - inputRead);

        if (n > 0)
        {
            if (auto r = source (destination, n); r.failed())
                return status = r;

            inputRead += n;
            outputWritten += n;
        }

        done = n;
    }

    while (converter != nullptr && done < numFrames && outputWritten < outputLength && ! converterDone)
    {
        // A piece is pulled only when the previous one is used up, because pullInput() overwrites
        // the interleaved buffer from its start.
        if (inputAvailable == 0 && inputRead < inputLength)
            if (auto r = pullInput(); r.failed())
                return status = r;

        SRC_DATA data {};
        data.data_in = interleavedInput.data() + (size_t) inputOffset * (size_t) numChannels;
        data.input_frames = inputAvailable;
        data.data_out = interleavedOutput.data();
        // Three limits apply: the interleaved buffer's size, the room left in the destination and
        // the frames left of the promised length. With 10000 frames asked for and 8192 done, at
        // most 1808 are requested.
        data.output_frames = (long) juce::jmin ((juce::int64) juce::jmin (pieceFrames, numFrames - done), outputLength - outputWritten);
        data.src_ratio = ratio;
        // This is set as soon as the last piece has been pulled, even if part of it is still
        // unused, so that the converter can flush the tail its filter holds back.
        data.end_of_input = inputRead == inputLength ? 1 : 0;

        if (const auto error = src_process (converter.get(), &data); error != 0)
            return status = juce::Result::fail ("can't resample the input: " + juce::String (src_strerror (error)));

        // The converter may take only part of the input; the rest stays in place and is offered
        // again from the new offset.
        inputOffset += (int) data.input_frames_used;
        inputAvailable -= (int) data.input_frames_used;
        const int generated = (int) data.output_frames_gen;

        for (int c = 0; c < numChannels; ++c)
        {
            auto* to = destination.getWritePointer (c, done);

            for (int i = 0; i < generated; ++i)
                to[i] = interleavedOutput[(size_t) (i * numChannels + c)];
        }

        done += generated;
        outputWritten += generated;

        // With all of the input given, a call that gives nothing more is the converter's end.
        if (generated == 0 && data.input_frames_used == 0 && data.end_of_input != 0)
            converterDone = true;
    }

    // Past the output's end, or where the converter gave a frame or two less than the length.
    for (int c = 0; c < numChannels; ++c)
        destination.clear (c, done, numFrames - done);

    // The silence counts as output too, so the next read continues after it; the cap keeps the
    // position from passing the promised length.
    outputWritten = juce::jmin (outputLength, outputWritten + (numFrames - done));
    return juce::Result::ok();
}

juce::Result InputResampler::resample (const juce::AudioBuffer<float>& input, double fromRate, double toRate,
                                       juce::int64 maxFrames, juce::AudioBuffer<float>& output)
{
    if (fromRate == toRate)
    {
        output.makeCopyOf (input);
        return juce::Result::ok();
    }

    if (auto r = checkRates (fromRate, toRate); r.failed())
        return r;

    const int channels = input.getNumChannels();
    const auto numIn = (juce::int64) input.getNumSamples();
    const auto numOut = getResampledLength (numIn, fromRate, toRate);

    // Keeping numOut within the range of int lets the casts below preserve its value.
    if (numOut > juce::jmin (maxFrames, (juce::int64) std::numeric_limits<int>::max() - 16))
        return juce::Result::fail ("the input resampled to " + juce::String (toRate) + " Hz is too long ("
                                   + juce::String (numOut) + " samples, at most " + juce::String (maxFrames) + ")");

    try
    {
        int position = 0;
        // The callback holds references to locals, which works because it is called only from
        // read() below, while they still exist.
        InputResampler resampler (channels, fromRate, toRate, numIn, [&] (juce::AudioBuffer<float>& buffer, int n)
        {
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, input, c, position, n);

            position += n;
            return juce::Result::ok();
        });

        if (auto r = resampler.getStatus(); r.failed())
            return r;

        output.setSize (channels, (int) numOut);
        return resampler.read (output, (int) numOut);
    }
    catch (const std::bad_alloc&)
    {
        return juce::Result::fail ("not enough memory to resample the input to " + juce::String (toRate) + " Hz");
    }
}

} // namespace kobu::tool
