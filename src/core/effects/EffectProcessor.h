#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "core/effects/RoutableProcessor.h"
#include "update/events/KobuEventBuffer.h"
#include "core/modulation/ModulationBuffers.h"
#include "core/modules/DummyProfiledProcessor.h"
#include "core/modules/Processor.h"
#include "update/RealtimeContext.h"
#include "nodegraph/core/ProcessData.h"

#include <atomic>

namespace kobu
{

//==============================================================================
/** The base of every audio effect of the module tree.

    An effect lives in the effect chain of a sound generator (EffectProcessorChain), which
    calls it at fixed points of the generator's block. The three kinds derive from this class:

    - MasterEffectProcessor: processes the generator's summed buffer once per block, on the
      channel pair its routing matrix selects, with a soft-bypass crossfade and silence
      suspension;
    - MonophonicEffectProcessor: processes the summed buffer span by span, right after the
      voices of each span were rendered;
    - VoiceEffectProcessor: processes each voice's own buffer before the voices are summed.

    The base owns the effect's modulation chains (declared by the concrete effect, then
    created), which are also its children, and gives every effect its tail and suspension
    interface.
*/
class EffectProcessor : public Processor,
                        public dummy::DummyProfiledProcessor
{
public:
    /** How many silent blocks a suspendable effect processes before it stops (500 ms at
        44100 Hz and 256 samples); recomputed by prepareToPlay().
    */
    static constexpr int defaultNumSilentBlocksToWait = 86;

    EffectProcessor (MainController* mc, const juce::String& id, int numVoices);
    ~EffectProcessor() override;

    //==============================================================================
    juce::Colour getColour() const override                     { return juce::Colour (0xff3a6666); }

    /** Stores the sample rate and block size, computes the number of silent blocks to wait
        (500 ms worth), finds out whether the effect sits in a send container and prepares the
        modulation chains.
    */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** Clears whatever keeps ringing in the effect (delay lines, reverb state). */
    virtual void resetTail() {}

    /** Whether the output can go on after the input fell silent. */
    virtual bool hasTail() const = 0;

    /** Whether the effect may stop processing while input and output are silent. */
    virtual bool canBeSuspended() const                         { return false; }

    virtual bool isCurrentlySuspended() const                   { return false; }

    /** The per-span entry of the effect chain, after the voices of the span were summed. */
    virtual void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING = 0;

    /** Passes the event to every modulation chain that is not bypassed and has a modulator in
        use.
    */
    virtual void handleKobuEvent (const KobuEvent& e);

    //==============================================================================
    /** The modulation chains are the effect's children. */
    int getNumInternalChains() const override                   { return modChains.size(); }
    int getNumChildProcessors() const override                  { return modChains.size(); }
    Processor* getChildProcessor (int index) override           { return modChains.getChain (index); }
    const Processor* getChildProcessor (int index) const override { return modChains.getChain (index); }

    ModulatorChainList& getModulationChains() noexcept          { return modChains; }
    const ModulatorChainList& getModulationChains() const noexcept { return modChains; }

    //==============================================================================
    /** True after a block whose output was not silent, for effects with a tail. */
    bool isTailActive() const noexcept                          { return tailActive.load (std::memory_order_relaxed); }
    void setTailActive (bool isActive) noexcept                 { tailActive.store (isActive, std::memory_order_relaxed); }

    int getNumSilentBlocksToWait() const noexcept               { return numSilentBlocksToWait; }

    /** True when the nearest sound generator above the effect is a send container (found by
        prepareToPlay()).
    */
    bool isInSendContainer() const noexcept                     { return inSendContainer; }

protected:
    /** Declared and created by the concrete effect's constructor. */
    ModulatorChainList modChains;

private:
    std::atomic<bool> tailActive { false };
    int numSilentBlocksToWait = defaultNumSilentBlocksToWait;
    bool inSendContainer = false;

    JUCE_DECLARE_NON_COPYABLE (EffectProcessor)
};

//==============================================================================
/** A whole-buffer effect: it processes the sound generator's summed buffer once per block
    (renderWholeBuffer()), after all voices, on the channel pair that its routing matrix
    selects.

    Bypassing crossfades between the processed and the dry signal over 100 ms of blocks of the
    prepared size (the soft bypass: state Active, Ramping, Bypassed): the wet gain takes one
    step per rendered block, linearly within the block; an effect that can be suspended stops
    processing after 500 ms of silent output and resumes with the first block whose input is
    not silent. The concrete effect implements applyEffect() on a one- or two-channel view of
    the buffer.

    Threads: setBypassed() and setSoftBypass() may run on the message or the script thread
    while the audio thread renders. They change the ramp under a small spin lock that the
    audio thread only ever tries: when it finds it taken, it keeps the gain of its previous
    block for one more block.
*/
class MasterEffectProcessor : public EffectProcessor,
                              public RoutableProcessor
{
public:
    /** The soft-bypass states. */
    enum SoftBypassState
    {
        Active = 0,     ///< processed
        Ramping = 1,    ///< crossfading, in either direction
        Bypassed = 2    ///< not rendered at all
    };

    /** A stereo-pair whole-buffer effect with the default connections 0 -> 0, 1 -> 1. */
    MasterEffectProcessor (MainController* mc, const juce::String& id);
    ~MasterEffectProcessor() override;

    //==============================================================================
    /** The module state with the "RoutingMatrix" tree as its last child. */
    juce::ValueTree storeAsValueTree() const override;

    /** The module state, then the matrix when the tree has a "RoutingMatrix" child. */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** Stores and announces a changed bypass flag, then always starts the soft-bypass ramp. */
    void setBypassed (bool shouldBeBypassed, dispatch::DispatchType type = dispatch::dispatchAsync) override;

    /** The base preparation; then the ramp length (100 ms of steps), the gain jumps to its
        target, and suspension ends.
    */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    juce::Path getIconPath() const override;

    bool isCurrentlySuspended() const override                  { return suspended.load (std::memory_order_relaxed); }

    /** Computes the monophonic modulation of the span; the effect itself runs once per block
        in renderWholeBuffer().
    */
    void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    //==============================================================================
    /** True while the effect ramps towards bypass. A module that holds another effect answers
        for that one.
    */
    virtual bool isFadingOut() const noexcept;

    /** Returns to the stored bypass flag: switching on fades in, bypassing cuts at once. A
        module that holds another effect passes it on.
    */
    virtual void updateSoftBypass();

    /** Starts a ramp towards bypassed (gain 0) or active (gain 1), or switches at once
        without a ramp. Ends any suspension.
    */
    virtual void setSoftBypass (bool shouldBeSoftBypassed, bool useRamp);

    /** Start, stop and reset of the modulation chains' voice 0, as notes come and go. */
    virtual void startMonophonicVoice();
    virtual void stopMonophonicVoice();
    virtual void resetMonophonicVoice();

    /** Processes the buffer in place; it holds the one or two channels the matrix selected. */
    virtual void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING = 0;

    /** The once-per-block entry: channel selection, crossfade, suspension, meters. Nothing
        happens while the soft-bypass state is Bypassed.
    */
    virtual void renderWholeBuffer (juce::AudioBuffer<float>& buffer) KOBU_NONBLOCKING;

    /** True for an effect whose applyEffect() sets the display values 1 and 3 to the peaks of
        the view's channels itself (3 to the left peak for a single channel): the whole-buffer
        entry then does not measure them a second time.
    */
    virtual bool setsOwnOutputPeaks() const noexcept            { return false; }

    //==============================================================================
    int getSoftBypassState() const noexcept                     { return softBypassState.load (std::memory_order_relaxed); }

    /** The current wet gain of the crossfade (1 while active). */
    float getBypassGain() const noexcept;

    /** The number of steps (rendered blocks) a soft-bypass ramp takes: floor (sample rate /
        block size x 0.1) of the last preparation, 0 before the first one.
    */
    int getNumRampSteps() const noexcept;

    int getNumSilentBlocks() const noexcept                     { return numSilentBlocks.load (std::memory_order_relaxed); }

    //==============================================================================
    /** The effect chain's buffer for the dry signal of the crossfade. */
    void setDryScratchBuffer (juce::AudioBuffer<float>* newScratchBuffer) noexcept { dryScratchBuffer = newScratchBuffer; }
    juce::AudioBuffer<float>* getDryScratchBuffer() const noexcept { return dryScratchBuffer; }

    /** The owning sound generator's event buffer of the current block (may be null). */
    void setEventBuffer (const KobuEventBuffer* newEventBuffer) noexcept { eventBuffer = newEventBuffer; }
    const KobuEventBuffer* getEventBuffer() const noexcept     { return eventBuffer; }

    //==============================================================================
    void numSourceChannelsChanged() override                    {}
    void numDestinationChannelsChanged() override               {}

protected:
    /** The block's channels, with the events of the owner's event buffer (none without one), as
        the process data of a hosted network.
    */
    vantra::ProcessData makeProcessData (float* const* channels, int numChannels, int numSamples) const noexcept;

    /** Sends the peaks of the metered channels of a rendered buffer to the routing matrix. */
    void updateMatrixPeaks (const juce::AudioBuffer<float>& buffer) noexcept;

    /** Whether the block about to be rendered may rest on silence: the effect can be
        suspended, and the host does not render offline.
    */
    bool mayRestOnSilence() const noexcept;

    /** Before a block is processed: true, with the effect suspended and its meters and display
        values at 0, when it may rest, more blocks than the wait have come out silent and the
        input is silent too; the block is then not processed. Otherwise the suspension ends.
    */
    bool restsOnSilentInput (const juce::AudioBuffer<float>& input, int numSamples, bool suspendable) noexcept KOBU_NONBLOCKING;

    /** After a block was processed: counts a silent output towards the wait (or starts the
        count again) and sets the tail flag from it.
    */
    void countSilentOutput (const juce::AudioBuffer<float>& output, int numSamples, bool suspendable) noexcept KOBU_NONBLOCKING;

private:
    /** The crossfade's wet gain, which moves one step per block. */
    struct BypassRamp
    {
        float current = 1.0f;
        float target = 1.0f;
        float step = 0.0f;
        int remainingSteps = 0;
        int stepsPerRamp = 0;

        /** The gain after the last step. */
        float getGain() const noexcept;

        /** Takes the step of a block of numSamples and calls f (0, numSamples, gain before the
            step, gain after it): the gain runs linearly between the two over the block.
        */
        template <typename SpanFunction>
        void advance (int numSamples, SpanFunction&& f) noexcept;
    };

    /** Sets a new target of the ramp (caller holds the ramp lock). */
    void setRampTarget (float newTarget) noexcept;

    void renderCrossfade (juce::AudioBuffer<float>& view, int numSamples);
    void updateDisplayValues (const juce::AudioBuffer<float>& view, bool hasRightChannel, int numSamples) noexcept;

    std::atomic<int> softBypassState { Active };
    mutable juce::SpinLock rampLock;
    BypassRamp ramp;
    float lastWetGain = 1.0f;

    std::atomic<int> numSilentBlocks { 0 };
    std::atomic<bool> suspended { false };

    juce::AudioBuffer<float>* dryScratchBuffer = nullptr;
    const KobuEventBuffer* eventBuffer = nullptr;

    JUCE_DECLARE_NON_COPYABLE (MasterEffectProcessor)
};

//==============================================================================
/** An effect that processes the sound generator's summed buffer span by span, right after the
    voices of each span were rendered, with its modulation computed once for all voices.
    applyEffect() receives at most 64 samples at a time.
*/
class MonophonicEffectProcessor : public EffectProcessor
{
public:
    /** The largest piece of a span that applyEffect() receives. */
    static constexpr int maxSamplesPerCall = 64;

    MonophonicEffectProcessor (MainController* mc, const juce::String& id);
    ~MonophonicEffectProcessor() override;

    juce::Path getIconPath() const override;

    /** Computes the span's modulation, calls applyEffect() in pieces of 64 samples and takes
        the display values over the span.
    */
    void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;

    virtual void startMonophonicVoice();
    virtual void stopMonophonicVoice();
    virtual void resetMonophonicVoice();

    /** Processes a piece of the span in place. */
    virtual void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (MonophonicEffectProcessor)
};

//==============================================================================
/** A polyphonic effect: it processes each voice's own buffer before the voices are summed,
    with per-voice modulation and per-voice suspension state.

    Inside a send container, which has no voices, the effect chain renders it as monophonic:
    its modulation is computed once per span as voice 0, and it processes the whole buffer in
    renderNextBlock(), which every concrete polyphonic effect defines.
*/
class VoiceEffectProcessor : public EffectProcessor
{
public:
    /** The largest piece of a span that applyEffect() receives. */
    static constexpr int maxSamplesPerCall = 64;

    /** The suspension bookkeeping of one voice (kept for effects that can be suspended). */
    struct VoiceState
    {
        int numSilentBlocks = 0;
        bool suspended = false;
        bool active = false;
    };

    VoiceEffectProcessor (MainController* mc, const juce::String& id, int numVoices);
    ~VoiceEffectProcessor() override;

    juce::Path getIconPath() const override;

    /** False for effects that cannot be suspended; otherwise true when no voice is active
        and awake.
    */
    bool isCurrentlySuspended() const override;

    //==============================================================================
    /** The per-span modulation step: the monophonic values of every chain for the span, and
        voice 0's values too when the effect renders as monophonic.
    */
    virtual void renderModulationSpan (int startSample, int numSamples);

    /** Processes a piece of a voice's buffer in place. */
    virtual void applyEffect (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING = 0;

    /** Computes the voice's modulation for the span and calls applyEffect() in pieces of 64
        samples.
    */
    virtual void renderVoice (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING;

    /** The voice's values of every modulation chain for the span (the first step of
        renderVoice()).
    */
    void calculateVoiceModulation (int voiceIndex, int startSample, int numSamples) KOBU_NONBLOCKING;

    /** Starts the voice in every modulation chain and wakes its suspension state. */
    virtual void startVoice (int voiceIndex, const KobuEvent& e);

    /** Stops the voice in every chain that has voice modulation. */
    virtual void stopVoice (int voiceIndex);

    /** Resets the voice in every chain with envelopes and marks its state inactive. */
    virtual void resetVoice (int voiceIndex);

    using Processor::resetVoice;

    //==============================================================================
    /** Set by the effect chain when the effect is added (true in a send container). */
    void setRenderAsMonophonic (bool shouldRenderAsMonophonic) noexcept { renderAsMonophonic = shouldRenderAsMonophonic; }
    bool isRenderingAsMonophonic() const noexcept               { return renderAsMonophonic; }

    /** Before a voice's block of an effect that suspends silent voices: true, with the voice
        suspended, when the voice has been silent for more blocks than the wait and
        isInputSilent() finds the input silent too (the block is then skipped); a voice that has
        not been silent that long wakes. False for a voice without a state.
    */
    template <typename SilenceCheck>
    bool suspendSilentVoice (int voiceIndex, SilenceCheck&& isInputSilent) noexcept
    {
        if (! juce::isPositiveAndBelow (voiceIndex, getVoiceAmount()))
            return false;

        auto& state = voiceStates[voiceIndex];

        if (state.numSilentBlocks <= getNumSilentBlocksToWait())
        {
            state.suspended = false;
            return false;
        }

        state.suspended = isInputSilent();
        return state.suspended;
    }

    /** After a voice's block: its count of silent blocks grows with a silent output, else
        starts again.
    */
    void countSilentBlock (int voiceIndex, bool outputIsSilent) noexcept
    {
        if (juce::isPositiveAndBelow (voiceIndex, getVoiceAmount()))
            voiceStates[voiceIndex].numSilentBlocks = outputIsSilent ? voiceStates[voiceIndex].numSilentBlocks + 1 : 0;
    }

    /** The suspension state of a voice (the voice must exist). */
    VoiceState& getVoiceState (int voiceIndex) noexcept         { return voiceStates[voiceIndex]; }
    const VoiceState& getVoiceState (int voiceIndex) const noexcept { return voiceStates[voiceIndex]; }

private:
    bool renderAsMonophonic = false;
    juce::HeapBlock<VoiceState> voiceStates;

    JUCE_DECLARE_NON_COPYABLE (VoiceEffectProcessor)
};

} // namespace kobu
