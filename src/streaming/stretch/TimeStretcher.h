#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "update/RealtimeContext.h"
#include "update/threading/RecursivePriorityMutex.h"
#include "streaming/stretch/timestretch_engine_base.h"

#include <atomic>
#include <functional>
#include <vector>

namespace kobu
{

/** The time-stretch host that every stretching player owns one of.

    It creates the engine named by an engine id (through its list of factories, the default one
    first), keeps it configured for the player's channel count and sample rate and guards every
    change of the engine against the audio thread with one lock. Per block, process() lets the
    engine turn numInputSamples input samples into numOutputSamples output samples and, when a
    resample ratio other than 1 is set, resamples the engine's output by linear interpolation
    into the player's outputs (for a source whose rate differs from the processing rate).

    At the start of a note, skipLatency() feeds a freshly reset engine its latency worth of
    input with the engine's output switched off for most of it, so that the first played block
    is not delayed.

    The stretcher handles one or two channels. It is enabled exactly while it holds an engine
    (getEngine() is not null).

    Threads: process() runs on the audio thread and only tries the lock: a block that arrives
    while another thread replaces or reconfigures the engine is skipped, its outputs left as they
    are. configure(), reset() and skipLatency() wait for the lock (they may run on the audio
    thread too: the holder is raised to the waiter's priority). setEnabled() and
    setResampleBuffer() belong to the thread that prepares the player, while it does not render.
    The engine's transposition and latency calls go through getEngine() without the lock, on the
    thread that renders.
*/
class TimeStretcher
{
public:
    /** Makes a new engine (owned by the caller) for an engine id, or returns null for an id it
        does not know.
    */
    using EngineFactory = std::function<timestretch_engine_base* (const juce::Identifier&)>;

    /** The id of the default engine; an empty id means this one. */
    static const juce::Identifier defaultEngineId;

    /** The most output samples per channel that one engine call of skipLatency() produces. */
    static constexpr int maxSkipOutputSamples = 8192;

    /** With enabled true, the default engine is created at once. */
    explicit TimeStretcher (bool enabled);
    ~TimeStretcher();

    /** Creates, replaces or deletes the engine. Does nothing (and takes no lock) when the
        state and the engine id are what they are already; an empty id means the default engine.
        An id that no factory knows keeps the current engine, or on a stretcher without an engine
        gives the default one. A new or kept engine is configured (when channel count and rate
        are known) and reset.
    */
    void setEnabled (bool shouldBeEnabled, const juce::Identifier& engineId);

    /** Stores the channel count (1 or 2) and rate and configures and resets the engine with
        them. Returns at once, without the lock, when both are unchanged.
    */
    void configure (int numChannels, double sampleRate);

    /** Resets the engine (waits for the lock). */
    void reset();

    /** Resets the engine when the lock is free; false (nothing done) while another thread
        holds it. Never waits: for the audio thread.
    */
    bool tryReset() KOBU_NONBLOCKING;

    /** True when the engine runs with this channel count (capped at 2) and rate already, so
        that configure() would do nothing.
    */
    bool isConfiguredFor (int numChannels, double sampleRate) const noexcept;

    /** Lets the engine turn numInputSamples samples of each input channel into numOutputSamples
        samples. With a resample ratio of 1 (or before any ratio is set) they go to outputs (an
        array of two channel pointers) directly; otherwise the engine writes into the resample memory and round
        (numOutputSamples / ratio) resampled samples go to each output channel.

        Never waits: when another thread holds the lock, the block is skipped and the outputs
        are left untouched. A block the resample memory cannot hold is skipped as well.
    */
    void process (const float* const* inputs, int numInputSamples,
                  float* const* outputs, int numOutputSamples) KOBU_NONBLOCKING;

    /** process() for a player whose blocks are numBlockSamples long while the engine runs at
        the source's rate: the engine makes numEngineSamples samples (round (block x resample
        ratio)) and exactly numBlockSamples resampled samples go to each output, read at a step
        of the resample ratio (the last engine sample repeated where rounding left the engine
        short). With a resample ratio of 1 the two counts are the same.
    */
    void processResampled (const float* const* inputs, int numInputSamples,
                           float* const* outputs, int numEngineSamples, int numBlockSamples) KOBU_NONBLOCKING;

    /** Hands the engine a transposition when the lock is free (false, nothing done, while
        another thread holds it). Never waits: for the audio thread.
    */
    bool trySetTransposeSemitones (double semitones, double tonalityLimit) KOBU_NONBLOCKING;

    /** The pre-roll of a note: resets the engine and feeds it its latency for the time ratio
        (input per output) from inputs (two channel pointers, each holding at least that many
        samples), its output switched off until 1536 samples have gone in. Returns the input
        samples fed, which the player adds to its read position.
    */
    double skipLatency (const float* const* inputs, double ratio);

    /** skipLatency() when the lock is free; -1 (nothing done) while another thread holds it.
        Never waits.
    */
    double trySkipLatency (const float* const* inputs, double ratio) KOBU_NONBLOCKING;

    /** The input samples that skipLatency() feeds for the time ratio (0 without an engine). */
    double getLatency (double ratio) const noexcept;

    /** Sets the resample ratio (1: no resampling) and, for another ratio, the memory the engine
        writes into: numSamples floats at data, channel 0 from the first and channel 1 from
        float numSamples / 2 on. The owner keeps the memory alive. Nothing happens when the
        ratio is the current one. Takes no lock: call it while the stretcher does not process.
    */
    void setResampleBuffer (double ratio, float* data, int numSamples);

    /** The engine, or null while stretching is disabled. */
    timestretch_engine_base* getEngine() const noexcept { return engine.load (std::memory_order_acquire); }

    /** The default factory: a new default engine for its id, null for any other id. */
    static timestretch_engine_base* createDefaultEngine (const juce::Identifier& engineId);

    double getResampleRatio() const noexcept    { return resampleRatio; }
    int getNumChannels() const noexcept         { return numChannels.load (std::memory_order_relaxed); }
    double getSampleRate() const noexcept       { return sampleRate.load (std::memory_order_relaxed); }

    /** The lock that guards the engine (for callers that must keep process() out a while). */
    const RecursivePriorityMutex& getLock() const noexcept { return lock; }

private:
    timestretch_engine_base* askFactories (const juce::Identifier& engineId) const;
    void resampleInto (float* const* outputs, int numEngineSamples, int numOut) const noexcept;
    void processLocked (const float* const* inputs, int numInputSamples,
                        float* const* outputs, int numEngineSamples, int numBlockSamples) noexcept;
    double skipLatencyLocked (const float* const* inputs, double ratio);

    std::vector<EngineFactory> factories;
    double resampleRatio = 0.0;
    juce::AudioBuffer<float> resampleBuffer;
    std::atomic<int> numChannels { 0 };
    std::atomic<double> sampleRate { 0.0 };
    RecursivePriorityMutex lock;
    std::atomic<timestretch_engine_base*> engine { nullptr };

    JUCE_DECLARE_NON_COPYABLE (TimeStretcher)
};

} // namespace kobu
