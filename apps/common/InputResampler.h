#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>
#include <vector>

struct SRC_STATE_tag;

namespace kobu::tool
{

/** Converts a tool's input audio to another sample rate with libsamplerate's best sinc
    converter, so that the result plays the same sound at the same pitch and length instead of
    the same samples labelled with another rate. The network tool renders at the rates it is
    asked for, the codec tool stores the rates a mavo stream holds.

    resample() converts a whole buffer. For input of any length an object converts piece by
    piece: it pulls the input from its source as it needs it and hands out the output in
    pieces of any size, in memory that does not grow with the input. Both give the output the
    input's length times toRate / fromRate, rounded to the nearest sample (the converter's
    last frames, when it gives fewer, are silence).

    @code
    InputResampler resampler (2, 22050.0, 48000.0, reader.lengthInSamples,
                              [&] (juce::AudioBuffer<float>& b, int n) { ...read the next n frames into b...; return juce::Result::ok(); });

    if (auto r = resampler.getStatus(); r.failed()) ...
    for (juce::int64 p = 0; p < resampler.getOutputLength(); p += n)
        if (auto r = resampler.read (buffer, n); r.failed()) ...
    @endcode
*/
class InputResampler
{
public:
    /** The most the rate may go up or down in one conversion (libsamplerate's bound). */
    static constexpr double maxRatio = 256.0;

    /** Reads the next numFrames frames of the input into the first numFrames samples of each
        channel of the buffer (which holds at least that many); a failure ends the conversion
        with its message.
    */
    using Source = std::function<juce::Result (juce::AudioBuffer<float>& buffer, int numFrames)>;

    /** Fails, saying why, for a rate that is not positive or a ratio beyond maxRatio either way. */
    static juce::Result checkRates (double fromRate, double toRate);

    /** The length of numInputFrames frames at the new rate, rounded to the nearest frame. */
    static juce::int64 getResampledLength (juce::int64 numInputFrames, double fromRate, double toRate);

    /** A conversion of numInputFrames frames of numChannels channels that the source delivers.
        Equal rates pass the input on unchanged. getStatus() says whether it can run.
    */
    InputResampler (int numChannels, double fromRate, double toRate, juce::int64 numInputFrames, Source source);
    ~InputResampler();

    /** Fails for rates that checkRates() refuses or a converter that can't be made. */
    juce::Result getStatus() const                      { return status; }

    /** The number of frames the conversion gives (getResampledLength() of the input). */
    juce::int64 getOutputLength() const noexcept        { return outputLength; }

    /** The next numFrames frames of the output, into the first numFrames samples of each of
        the destination's channels; beyond the output's length, silence. Fails with the
        source's message or the converter's.
    */
    juce::Result read (juce::AudioBuffer<float>& destination, int numFrames);

    /** The whole input at the new rate. Equal rates copy the audio. Fails, saying why, for the
        rates checkRates() refuses, an output longer than maxFrames, or a converter error.
    */
    static juce::Result resample (const juce::AudioBuffer<float>& input, double fromRate, double toRate,
                                  juce::int64 maxFrames, juce::AudioBuffer<float>& output);

private:
    juce::Result pullInput();

    struct ConverterDeleter { void operator() (SRC_STATE_tag* state) const noexcept; };

    const int numChannels;
    const double ratio;
    const juce::int64 inputLength, outputLength;
    Source source;
    juce::Result status = juce::Result::ok();
    std::unique_ptr<SRC_STATE_tag, ConverterDeleter> converter;
    juce::AudioBuffer<float> inputPiece;
    std::vector<float> interleavedInput, interleavedOutput;
    juce::int64 inputRead = 0, outputWritten = 0;
    int inputOffset = 0, inputAvailable = 0;
    bool converterDone = false;

    JUCE_DECLARE_NON_COPYABLE (InputResampler)
};

} // namespace kobu::tool
