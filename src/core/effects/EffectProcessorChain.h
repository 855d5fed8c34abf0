#pragma once

#include "core/effects/EffectProcessor.h"
#include "core/modules/Chain.h"
#include "core/modules/FactoryType.h"
#include "update/RealtimeContext.h"

#include <atomic>
#include <memory>

namespace kobu
{

/** The effect chain of a sound generator: the module "FX" under which its effects hang.

    The chain sorts its effects by kind, because the kinds run at different points of the
    generator's block: voice effects inside each voice's rendering, monophonic effects on the
    summed buffer span by span, master (whole-buffer) effects once per block after all voices.
    It fans every call of the generator out to the effects that take part, in a fixed order,
    skipping bypassed ones:

    @code
    // for each span between events
    chain.renderVoiceEffectModulation (start, numSamples);     // before the voices
    chain.renderVoice (voiceIndex, voiceBuffer, start, n);     // inside each voice
    chain.renderNextBlock (generatorBuffer, start, numSamples); // after the voices
    // after all spans
    chain.renderMasterEffects (generatorBuffer);
    @endcode

    Children enumerate as voice effects, then monophonic effects, then master effects; events,
    preparation and the per-span render go through all effects in the order they were added.

    The chain owns the scratch buffer of the master effects' soft-bypass crossfade, and lets
    master effects with a tail ring out for 120 ms when the generator is bypassed or all its
    voices are killed (killMasterEffects()).

    Structural edits hold the main controller's IteratorLock and AudioLock (while the chain is
    attached to the live tree; a removal always), reordering and custom orders the AudioLock,
    so a block never walks a half-changed list. Nothing on the block path allocates.
*/
class EffectProcessorChain : public Processor,
                             public Chain
{
public:
    /** A chain of the owning sound generator, with an effect factory made for it. */
    EffectProcessorChain (Processor* ownerSynth, const juce::String& id, int numVoices);
    ~EffectProcessorChain() override;

    //==============================================================================
    /** Adds, removes, enumerates, moves and clears the chain's effects. */
    class EffectChainHandler : public Chain::Handler
    {
    public:
        explicit EffectChainHandler (EffectProcessorChain& c) : chain (c) {}

        /** Puts the effect into the list of its kind, before the sibling when the sibling is
            an effect of that list (else at the end), and at the end of the all-effects list.
            A script effect then starts its compile (not while the chain's restore adds it:
            the restore of its stored script compiles it).
        */
        void add (Processor* newProcessor, Processor* siblingToInsertBefore) override;

        /** Takes the effect out of every list, always under the locks. */
        void remove (Processor* processorToBeRemoved, bool deleteProcessor = true) override;

        /** Voice effects, then monophonic effects, then master effects; null outside. */
        Processor* getProcessor (int processorIndex) override;
        const Processor* getProcessor (int processorIndex) const override;

        int getNumProcessors() const override;

        /** Moves a master effect by delta places (under the AudioLock); other modules stay. */
        void moveProcessor (Processor* processorInChain, int delta) override;

        /** Deletes every effect; takes no lock, so the caller keeps blocks away. */
        void clear() override;

    private:
        EffectProcessorChain& chain;

        JUCE_DECLARE_NON_COPYABLE (EffectChainHandler)
    };

    //==============================================================================
    Processor* getParentProcessor() override                    { return parentProcessor; }
    const Processor* getParentProcessor() const override        { return parentProcessor; }
    Chain::Handler* getHandler() override                       { return &handler; }
    const Chain::Handler* getHandler() const override           { return &handler; }
    FactoryType* getFactoryType() const override                { return factoryType.get(); }
    void setFactoryType (FactoryType* newFactoryType) override;

    //==============================================================================
    juce::Identifier getType() const override;
    juce::String getName() const override                       { return "FX Chain"; }
    juce::String getDescription() const override                { return "chain"; }
    juce::Colour getColour() const override                     { return juce::Colour (0xff3a6666); }
    float getAttribute (int) const override                     { return 1.0f; }
    void setInternalAttribute (int, float) override             {}

    Processor* getChildProcessor (int index) override           { return handler.getProcessor (index); }
    const Processor* getChildProcessor (int index) const override { return handler.getProcessor (index); }
    int getNumChildProcessors() const override                  { return handler.getNumProcessors(); }

    /** Prepares every effect, grows the scratch buffer to the block size and sets the tail
        length (120 ms).
    */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    //==============================================================================
    // The generator's block, in the order the calls happen

    /** Before the voices of a span: each voice effect that is not bypassed computes its
        modulation. Runs even while the chain is bypassed.
    */
    void renderVoiceEffectModulation (int startSample, int numSamples);

    /** A voice starts: voice effects start it, monophonic effects and master effects that are
        not fully bypassed start their monophonic voice.
    */
    void startVoice (int voiceIndex, const KobuEvent& e);

    /** Every effect that is not bypassed gets the event, in the order they were added. */
    void handleKobuEvent (const KobuEvent& e);

    /** Inside a voice's rendering: each voice effect that is not bypassed, in the custom voice
        order when one is in force.
    */
    void renderVoice (int voiceIndex, juce::AudioBuffer<float>& voiceBuffer, int startSample, int numSamples) KOBU_NONBLOCKING;

    /** After the voices of a span were summed: every effect that is not bypassed gets its
        per-span render, in the order they were added (voice effects first compute their
        modulation as voice 0 when the chain renders them as monophonic).
    */
    void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING;

    /** A voice stops (see startVoice()). */
    void stopVoice (int voiceIndex);

    /** A voice is reset (see startVoice()). */
    void resetVoice (int voiceIndex);

    using Processor::resetVoice;

    /** After all spans: renders the master effects that are not fully bypassed, in the
        custom master order when one is in force, counts down a running tail phase and takes
        the chain's display values.
    */
    void renderMasterEffects (juce::AudioBuffer<float>& buffer) KOBU_NONBLOCKING;

    /** True while a voice effect that is not bypassed has a tail that still rings; the
        generator keeps such a voice alive after its release.
    */
    bool hasTailingVoiceEffects() const noexcept;

    //==============================================================================
    // Tails of the master effects

    /** The generator was soft-bypassed or all its voices were killed: when a master effect
        that is not bypassed has a tail, every master effect that is not bypassed fades out
        over its bypass ramp while its tail rings, and a tail phase of the tail length starts.
        Does nothing while a tail phase runs.
    */
    void killMasterEffects();

    /** The generator's soft bypass was switched off: every master effect returns to its own
        bypass state and a running tail phase is dropped.
    */
    void restoreMasterEffects();

    /** Ends a tail phase: every master effect returns to its own bypass state, the countdown
        stops and the master effects with a tail are cleared.
    */
    void endTailPhase();

    /** Samples left of a running tail phase; -1 while none runs. */
    int64_t getTailCountdown() const noexcept                   { return tailCountdown.load (std::memory_order_relaxed); }

    /** The length of a tail phase in samples: 120 ms at the prepared sample rate. */
    int getTailLength() const noexcept                          { return tailLength; }

    //==============================================================================
    // Custom render orders (set by the interface)

    /** Renders the voice effects in this order: positions in getVoiceEffects(). Positions
        that name no effect are left out.
    */
    void setCustomVoiceOrder (const juce::Array<int>& positions);

    /** Renders the master effects in this order: positions in getMasterEffects(). */
    void setCustomMasterOrder (const juce::Array<int>& positions);

    /** Drops both custom orders; the lists' own order renders again. */
    void resetCustomOrders();

    /** Switches the custom order of one list off (the voice effects' or the master effects'):
        that list renders in its own order again, the order stays stored, and the other list's
        order is left as it is.
    */
    void switchOffCustomVoiceOrder() noexcept                   { useCustomVoiceOrder.store (false); }
    void switchOffCustomMasterOrder() noexcept                  { useCustomMasterOrder.store (false); }

    /** The processing order by the chain's effect indexes (getAllEffects()), as scripts set
        it: the effects below start, then those that the order array names (valid indexes, in
        its order), then, only when start differs from end, the effects from end to the last.
        Effects left out are bypassed and the others un-bypassed. An order that is no array
        switches the custom order off.
    */
    void setCustomOrder (int start, int end, const juce::var& order);

    bool isUsingCustomVoiceOrder() const noexcept               { return useCustomVoiceOrder.load(); }
    bool isUsingCustomMasterOrder() const noexcept              { return useCustomMasterOrder.load(); }
    const juce::Array<VoiceEffectProcessor*>& getCustomVoiceOrder() const noexcept   { return customVoiceOrder; }
    const juce::Array<MasterEffectProcessor*>& getCustomMasterOrder() const noexcept { return customMasterOrder; }

    //==============================================================================
    // Options and lists

    /** Makes the chain render its voice effects once over the whole buffer, as voice 0 (the
        chain of a send container, which has no voices). Copied into each voice effect that is
        added afterwards.
    */
    void setRenderPolyphonicEffectsAsMonophonic (bool shouldRenderAsMonophonic) noexcept { renderPolyAsMono = shouldRenderAsMonophonic; }
    bool isRenderingPolyphonicEffectsAsMonophonic() const noexcept { return renderPolyAsMono; }

    /** Marks the chain of a generator that holds other generators (a synth chain or group). */
    void setIsContainerChain (bool isContainer) noexcept        { containerChain = isContainer; }
    bool isContainerChain() const noexcept                      { return containerChain; }

    /** The owning generator's event buffer of the current block, handed to every master
        effect that is added (and to the ones already in the chain).
    */
    void setOwnerEventBuffer (const KobuEventBuffer* events) noexcept;

    const juce::OwnedArray<VoiceEffectProcessor>& getVoiceEffects() const noexcept       { return voiceEffects; }
    const juce::OwnedArray<MonophonicEffectProcessor>& getMonophonicEffects() const noexcept { return monoEffects; }
    const juce::OwnedArray<MasterEffectProcessor>& getMasterEffects() const noexcept     { return masterEffects; }

    /** Every effect once, in the order they were added. */
    const juce::Array<EffectProcessor*>& getAllEffects() const noexcept                  { return allEffects; }

    /** The dry buffer of the master effects' crossfades. */
    juce::AudioBuffer<float>& getScratchBuffer() noexcept       { return scratchBuffer; }

private:
    friend class EffectChainHandler;

    /** The matrix channel count of the owning generator, at most 16 (2 when it has none). */
    int getOwnerNumChannels() const;

    Processor* const parentProcessor;
    std::unique_ptr<FactoryType> factoryType;

    juce::OwnedArray<VoiceEffectProcessor> voiceEffects;
    juce::OwnedArray<MonophonicEffectProcessor> monoEffects;
    juce::OwnedArray<MasterEffectProcessor> masterEffects;
    juce::Array<EffectProcessor*> allEffects;

    juce::Array<VoiceEffectProcessor*> customVoiceOrder;
    juce::Array<MasterEffectProcessor*> customMasterOrder;
    std::atomic<bool> useCustomVoiceOrder { false };
    std::atomic<bool> useCustomMasterOrder { false };

    bool renderPolyAsMono = false;
    bool containerChain = false;
    const KobuEventBuffer* ownerEvents = nullptr;

    std::atomic<int64_t> tailCountdown { -1 };
    int tailLength = 22050;

    juce::AudioBuffer<float> scratchBuffer { 2, 0 };

    EffectChainHandler handler { *this };

    JUCE_DECLARE_NON_COPYABLE (EffectProcessorChain)
};

} // namespace kobu
