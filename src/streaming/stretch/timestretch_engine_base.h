#pragma once

#include <juce_core/juce_core.h>

#include "update/RealtimeContext.h"

namespace kobu
{

/** The interface of a time-stretch engine that kobu::TimeStretcher drives.

    An engine turns a block of input samples into a block of output samples of another length:
    the quotient numInputSamples / numOutputSamples is the time ratio of that block (2 plays
    twice as fast, 0.5 half as fast). It can transpose at the same time, and it reports how many
    input samples fill its latency, which the stretcher feeds before the first block of a note.

    Engines are made by factories and named by an engine id; the stretcher owns the engine it
    holds. An engine is configured (channel count) before its first block; process() and
    reset() must then neither allocate nor wait.
*/
class timestretch_engine_base
{
public:
    virtual ~timestretch_engine_base() = default;

    /** The id that factories know this engine by. */
    virtual juce::Identifier getEngineId() const = 0;

    /** Consumes exactly numInputSamples samples of every configured input channel and writes
        exactly numOutputSamples samples to every configured output channel. Neither count is
        negative; either may be 0.
    */
    virtual void process (const float* const* inputs, int numInputSamples,
                          float* const* outputs, int numOutputSamples) KOBU_NONBLOCKING = 0;

    /** Clears the engine's history (input, analysis, output) in place. Sizes and transposition
        stay.
    */
    virtual void reset() KOBU_NONBLOCKING = 0;

    /** Sets the channel count and sizes every buffer the engine needs for processing. */
    virtual void configure (int numChannels, double sampleRate) = 0;

    /** Sets the analysis window length and the hop between windows, and configures again. */
    virtual void setBlockSizes (int blockSamples, int intervalSamples) = 0;

    /** Transposes by a number of semitones; see the engine for the tonality limit. */
    virtual void setTransposeSemitones (double semitones, double tonalityLimit) = 0;

    /** Transposes by a frequency factor; see the engine for the tonality limit. */
    virtual void setTransposeFactor (double factor, double tonalityLimit) = 0;

    /** While off, process() still takes in its input but writes nothing to the outputs. */
    virtual void setEnableOutput (bool shouldProduceOutput) = 0;

    /** The input samples that fill the engine's latency at a time ratio (input per output). */
    virtual double getLatency (double ratio) const = 0;
};

} // namespace kobu
