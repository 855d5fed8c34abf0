#pragma once

#include "streaming/stretch/timestretch_engine_base.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kobu
{

/** What every stretch engine over a library has in common: the contract that the stretcher
    and the players rely on, written once, with the library behind a few hooks.

    - process() consumes exactly numInputSamples and writes exactly numOutputSamples per
      channel, at any time ratio from 1/16 to 2 (input per output), and scales what it wrote by
      the engine's output gain. Silent blocks take the same path as any other: nothing is
      skipped.
    - The output gain is the one that brings the library's output to the level of its input,
      so that a stretched or transposed voice sounds as loud as the same voice unstretched.
      Each engine gives the gain its library needs: a library whose overlapping windows add up
      to twice the input would need 0.5; the libraries here already write the input's level,
      so their gain is 1.
    - The latency follows the analysis window w (4096 unless setBlockSizes() says otherwise):
      getLatency (r) = w / 2 * r + (w - w / 2) input samples. The output lags the input by
      exactly that much: after a pre-roll of that many samples, the next output starts with
      the first sample of the pre-roll. A library with a shorter delay is padded with silence
      in front of its output.
    - An output switch: while it is off, process() takes in and analyses its input as usual but
      leaves the outputs' earlier contents in place (still scaled by the output gain).
    - Transposition by semitones or by a factor, with a tonality limit stored as limit / sqrt
      (factor) (1 for a limit of 0).

    A library produces output at its own pace (when a window or a sequence is complete): what it
    gives is queued here, behind the leading silence, and handed out as each block asks. A
    library that cannot transpose without allocating stretches by speed / factor instead, and
    the queue is read at a step of the factor with linear interpolation (as an unstretched
    voice reads its sample), which raises the pitch by the factor at the asked speed.

    configure() sizes every buffer; after it, process() and reset() allocate nothing.
*/
class StretchEngineAdapter : public timestretch_engine_base
{
public:
    static constexpr int defaultBlockSamples = 4096;
    static constexpr int defaultIntervalSamples = 512;

    /** The lowest time ratio (input per output) that a block may ask for; lower ones are
        processed at this one, the output still exactly as long as asked.
    */
    static constexpr double minTimeRatio = 1.0 / 16.0;

    /** The fastest time ratio (input per output) a block may ask for. */
    static constexpr double maxTimeRatio = 4.0;

    /** The transposition factors the libraries are prepared for; others are clamped. */
    static constexpr double minTransposeFactor = 0.25, maxTransposeFactor = 4.0;

    /** The most input samples handed to the library in one call. */
    static constexpr int maxLibraryChunk = 512;

    ~StretchEngineAdapter() override;

    void process (const float* const* inputs, int numInputSamples,
                  float* const* outputs, int numOutputSamples) KOBU_NONBLOCKING final;
    void reset() KOBU_NONBLOCKING final;
    void configure (int numChannels, double sampleRate) final;
    void setBlockSizes (int blockSamples, int intervalSamples) final;
    void setTransposeSemitones (double semitones, double tonalityLimit) final;
    void setTransposeFactor (double factor, double tonalityLimit) final;
    void setEnableOutput (bool shouldProduceOutput) final;
    double getLatency (double ratio) const final;

    //==============================================================================
    /** The gain applied to every output sample the engine writes: the one that makes its
        library's output as loud as the input.
    */
    float getOutputGain() const noexcept            { return outputGain; }

    int getNumChannels() const noexcept             { return numChannels; }
    int getBlockSamples() const noexcept            { return blockSamples; }
    int getIntervalSamples() const noexcept         { return intervalSamples; }
    bool isConfigured() const noexcept              { return hasLibrary() && libraryChannels == numChannels; }
    bool isOutputEnabled() const noexcept           { return outputEnabled; }

    /** The frequency factor of the transposition in force. */
    float getTransposeFactor() const noexcept       { return transposeFactor; }

    /** The tonality limit as stored from the last transposition call (0.5 at construction). */
    float getTonalityLimit() const noexcept         { return tonalityLimit; }

    /** The input samples taken in since the last reset. */
    juce::int64 getInputPosition() const noexcept   { return inputPosition; }

protected:
    /** libraryOutputGain: what the library's output is multiplied by to match its input's level. */
    explicit StretchEngineAdapter (float libraryOutputGain);

    //==============================================================================
    // The library's side. Everything but createLibrary() runs on the audio thread and must
    // neither allocate nor wait.

    /** Makes the library for a channel count, with every buffer it needs for chunks of up to
        maxLibraryChunk input samples at every speed and transposition in range.
    */
    virtual void createLibrary (int numChannels, double sampleRate, int blockSamples) = 0;
    virtual bool hasLibrary() const noexcept = 0;

    /** Clears the library's history. */
    virtual void clearLibrary() noexcept = 0;

    /** The speed (input per output of this engine) and transposition in force from now on.
        Returns the step at which the library's output is read: 1 for a library that transposes
        by itself; a library that cannot is asked for another speed and read faster or slower
        (the transposition factor, for speed / factor).
    */
    virtual double setLibraryRatios (double speed, double transposeFactor) noexcept = 0;

    /** Called once per note, before the first input: a library that wants silence in front of
        its input takes it here, and drops the output that belongs to it.
    */
    virtual void startLibrary() noexcept {}

    /** Hands n input samples (n <= maxLibraryChunk) to the library and queues what it gives back
        through queueLibraryOutput().
    */
    virtual void feedLibrary (const float* const* inputs, int numSamples) noexcept = 0;

    /** Appends library output to the queue (the oldest samples are dropped when it is full). */
    void queueLibraryOutput (const float* const* samples, int numSamples) noexcept;

    /** The factor the library is asked for: the stored one, clamped to the range. */
    double getClampedTransposeFactor() const noexcept;

private:
    struct OutputQueue;

    int handOut (float* const* outputs, int offset, int numSamples) noexcept;

    std::unique_ptr<OutputQueue> queue;
    const float outputGain;
    int numChannels = 2;
    int libraryChannels = 0;
    int blockSamples = defaultBlockSamples;
    int intervalSamples = defaultIntervalSamples;

    float transposeFactor = 1.0f;
    float tonalityLimit = 0.5f;
    bool outputEnabled = true;
    bool started = false;
    double speed = 1.0;
    double libraryFactor = 1.0;
    double readStep = 1.0;
    juce::int64 inputPosition = 0;

    JUCE_DECLARE_NON_COPYABLE (StretchEngineAdapter)
};

} // namespace kobu
