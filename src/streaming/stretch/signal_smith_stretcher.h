#pragma once

#include "streaming/stretch/timestretch_engine_base.h"

#include <memory>

namespace RubberBand
{
class RubberBandStretcher;
}

namespace kobu
{

/** The default time-stretch engine, id "signalsmith", over the Rubber Band library in its
    real-time mode.

    What the stretcher and the players rely on:

    - process() consumes exactly numInputSamples and writes exactly numOutputSamples per
      channel, at any time ratio from 1/16 to 2 (input per output), and scales what it wrote by
      0.5. Silent blocks take the same path as any other: nothing is skipped.
    - The latency follows the analysis window w (4096 unless setBlockSizes() says otherwise):
      getLatency (r) = w / 2 * r + (w - w / 2) input samples. When the library's own delay is
      shorter, the input is delayed by the difference, so that after a pre-roll of that many
      samples the output starts with the first sample after the pre-roll.
    - An output switch: while it is off, process() takes in and analyses its input as usual but
      leaves the outputs' earlier contents in place (still scaled by 0.5).
    - Transposition by semitones or by a factor, with a tonality limit stored as limit / sqrt
      (factor) (1 for a limit of 0).

    configure() sizes every buffer; after it, process() and reset() allocate nothing.
*/
class signal_smith_stretcher : public timestretch_engine_base
{
public:
    static constexpr int defaultBlockSamples = 4096;
    static constexpr int defaultIntervalSamples = 512;

    /** The gain applied to every output sample the engine writes. */
    static constexpr float outputGain = 0.5f;

    /** The lowest time ratio (input per output) that a block may ask for; lower ones are
        processed at this one, the output still exactly as long as asked.
    */
    static constexpr double minTimeRatio = 1.0 / 16.0;

    signal_smith_stretcher();
    ~signal_smith_stretcher() override;

    static const juce::Identifier engineId;

    juce::Identifier getEngineId() const override;
    void process (const float* const* inputs, int numInputSamples,
                  float* const* outputs, int numOutputSamples) KOBU_NONBLOCKING override;
    void reset() KOBU_NONBLOCKING override;
    void configure (int numChannels, double sampleRate) override;
    void setBlockSizes (int blockSamples, int intervalSamples) override;
    void setTransposeSemitones (double semitones, double tonalityLimit) override;
    void setTransposeFactor (double factor, double tonalityLimit) override;
    void setEnableOutput (bool shouldProduceOutput) override;
    double getLatency (double ratio) const override;

    //==============================================================================
    int getNumChannels() const noexcept             { return numChannels; }
    int getBlockSamples() const noexcept            { return blockSamples; }
    int getIntervalSamples() const noexcept         { return intervalSamples; }
    bool isConfigured() const noexcept;
    bool isOutputEnabled() const noexcept           { return outputEnabled; }

    /** The frequency factor of the transposition in force. */
    float getTransposeFactor() const noexcept       { return transposeFactor; }

    /** The tonality limit as stored from the last transposition call (0.5 at construction). */
    float getTonalityLimit() const noexcept         { return tonalityLimit; }

    /** The input samples taken in since the last reset. */
    juce::int64 getInputPosition() const noexcept   { return inputPosition; }

private:
    struct Core;

    void applyTransposition (float factor, double limit);

    std::unique_ptr<Core> core;
    int numChannels = 2;
    int blockSamples = defaultBlockSamples;
    int intervalSamples = defaultIntervalSamples;

    float transposeFactor = 1.0f;
    float tonalityLimit = 0.5f;
    bool outputEnabled = true;
    juce::int64 inputPosition = 0;

    JUCE_DECLARE_NON_COPYABLE (signal_smith_stretcher)
};

} // namespace kobu
