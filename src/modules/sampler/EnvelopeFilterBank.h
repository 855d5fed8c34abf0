#pragma once

#include "update/RealtimeContext.h"
#include "nodegraph/filters/FilterNodeBase.h"
#include "nodegraph/filters/SimpleOnePoleSubType.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

namespace kobu
{

/**
    The low-pass filters that the sampler's voices run for sounds with a low-pass envelope
    table: five one-pole low-pass nodes in series, each with the state of 256 voices, of which
    the first getNumActiveStages() filter.

    A voice works on its own state only: every call names the voice, which the bank tells its
    nodes for the length of the call (-1 again afterwards). Outside a voice, a frequency change
    reaches every voice.

    The sampler replaces the whole bank (prepare it first, then swap it in where no block
    renders); it is never changed in place while voices use it. Resetting, setting the cut-off
    and processing run on the audio thread and never allocate or wait.
*/
class EnvelopeFilterBank
{
public:
    using FilterNode = vantra::filters::FilterNodeBase<MultiChannelFilter<SimpleOnePoleSubType>, 256>;

    static constexpr int numNodes = 5;
    static constexpr double openFrequency = 20000.0;

    /** Five nodes, every voice's state cleared and the cut-off at 20 kHz. */
    EnvelopeFilterBank();

    /** Prepares every node for the rate, block size and channels; clears every voice. */
    void prepare (double sampleRate, int blockSize, int numChannels);

    bool isPrepared() const noexcept                        { return sampleRate > 0.0; }
    double getSampleRate() const noexcept                   { return sampleRate; }

    /** How many nodes filter, limited to 1 ... numNodes. */
    void setNumActiveStages (int numStages) noexcept        { numActiveStages = juce::jlimit (1, numNodes, numStages); }
    int getNumActiveStages() const noexcept                 { return numActiveStages; }

    /** Clears the state of the voice in the active nodes (a new note starts from silence). */
    void resetVoice (int voiceIndex) noexcept KOBU_NONBLOCKING;

    /** Sets the cut-off of the voice's filters in the active nodes (20 ... 20,000 Hz). */
    void setFrequency (int voiceIndex, double hz) noexcept KOBU_NONBLOCKING;

    /** Filters the range of the buffer (at most 16 channels) with the voice's state. */
    void process (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept KOBU_NONBLOCKING;

    /** The voice the nodes work on (-1 between calls). */
    int getCurrentVoiceIndex() const noexcept               { return voiceHandler.getRawVoiceIndex(); }

    FilterNode& getNode (int index) noexcept                { return *nodes[(size_t) index]; }

private:
    /** Names the voice for the length of one call. */
    struct ScopedVoice
    {
        ScopedVoice (EnvelopeFilterBank& b, int voiceIndex) noexcept : setter (b.voiceHandler, voiceIndex) {}
        brel::Types::PolyHandler::ScopedVoiceSetter setter;
    };

    brel::Types::PolyHandler voiceHandler { true };
    int numActiveStages = 1;
    double sampleRate = -1.0;
    std::array<std::unique_ptr<FilterNode>, numNodes> nodes;

    JUCE_DECLARE_NON_COPYABLE (EnvelopeFilterBank)
};

} // namespace kobu
