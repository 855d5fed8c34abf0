#pragma once

#include "core/effects/EffectProcessor.h"
#include "core/modulation/ModulationQuery.h"
#include "networks/hosts/HardcodedSwappableEffect.h"

#include <atomic>

namespace kobu
{

/** "Hardcoded Master FX": a whole-buffer effect that hosts one compiled network, chosen by
    id. The network's parameters are the module's attributes; its nine modulation chains
    ("P1 Modulation" ... "P9 Modulation", combined mode) drive the parameters that the network
    maps to its extra-modulation slots.

    A network of two channels runs on the channel pair of the routing matrix, with the soft
    bypass, suspension and meters of the master-effect base; a network of any other channel
    count runs directly on the routed channels, without the soft bypass, and rests on silence
    as the base would let it. An empty slot passes the audio unchanged and
    still updates its meters. The stored tree adds "Network" and one property per network
    parameter to the module state.
*/
class HardcodedMasterFX : public MasterEffectProcessor,
                          public HardcodedSwappableEffect
{
public:
    static constexpr int numParameterChains = 9;

    HardcodedMasterFX (MainController* mc, const juce::String& id);
    ~HardcodedMasterFX() override;

    juce::Identifier getType() const override                   { return "Hardcoded Master FX"; }
    juce::String getName() const override                       { return "HardcodedMasterFX"; }
    juce::String getDescription() const override                { return "A master effect wrapper around a compiled DSP network"; }

    //==============================================================================
    /** The last value of a network parameter; 0 past the network's parameters. */
    float getAttribute (int index) const override               { return getNetworkParameterValue (index); }
    void setInternalAttribute (int index, float value) override { setHardcodedAttribute (index, value); }

    /** The query function of the extra modulation chain that drives a network parameter, or
        null for an index above 15, a parameter without an extra-modulation slot or a slot
        past the chains.
    */
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int index) const override;

    juce::Identifier getAttributeId (int index) const override;
    int getAttributeIndex (const juce::Identifier& id) const override;
    int getNumAttributeIds() const override                     { return getNetworkAttributeIds().size(); }
    int getNumAttributes() const override                       { return getNetworkAttributeIds().size(); }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** Whether the network keeps sounding after its input stops; false without a network.
        Asked on the audio thread, it never waits for a network change: while one holds the
        network lock the slot counts as having a tail, so that nothing of it is cut.
    */
    bool hasTail() const override;

    /** Resets the network. On the audio thread it never waits for a network change: while one
        holds the network lock the reset is left to the next block that runs the network.
    */
    void resetTail() override;

    /** An empty slot may be suspended on silence, and so may a network whose
        "SuspendOnSilence" flag is set; other networks run on every block.
    */
    bool canBeSuspended() const override;

    /** True while the slot's blocks run: the host plays (and no work holds its voices
        silenced), and the slot is not bypassed. Its audio thread then exchanges a new network
        with a crossfade from the old one.
    */
    bool handsExchangesToAudioThread() const override;

    /** A new network fades in over the old one by itself: no voice needs to be silenced. */
    bool exchangesWhilePlaying() const override                 { return true; }

    /** The base's soft bypass, which switches at once while no audio runs (before the host's
        first block, while it restores a state): nothing sounds then that a ramp would fade
        from, and a ramp would instead fade the first notes in or out (a state restored, or a
        slot bypassed by the host's first setting, after the host prepared).
    */
    void setSoftBypass (bool shouldBeSoftBypassed, bool useRamp) override;

    /** The base's fade towards bypass, which only a network of two channels (or an empty
        slot) passes through: a network of any other channel count never fades.
    */
    bool isFadingOut() const noexcept override;

    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;
    void renderWholeBuffer (juce::AudioBuffer<float>& buffer) KOBU_NONBLOCKING override;

    //==============================================================================
    ModulatorChainList* getModulationChains() override          { return &modChains; }
    bool checkHardcodedChannelCount() override                  { return updateRenderedChannels (getMatrix()); }
    void connectionChanged() override;
    void numSourceChannelsChanged() override                    { connectionChanged(); }
    void numDestinationChannelsChanged() override               { connectionChanged(); }

    ModulatorChain::ExtraModulatorRuntimeTargetSource& getRuntimeTargetSource() noexcept { return runtimeTargets; }
    ModulatorChain::ExtraModulatorRuntimeTargetSource* getExtraModulationSource() override { return &runtimeTargets; }

protected:
    void networkLoaded() override;

private:
    /** Runs the network on a whole buffer of other than two routed channels. */
    void renderDirect (juce::AudioBuffer<float>& buffer) noexcept KOBU_NONBLOCKING;

    /** Resets the network when a reset met a network change; the caller holds the network's
        read side.
    */
    void takePendingResetLocked() noexcept;

    ModulatorChain::ExtraModulatorRuntimeTargetSource runtimeTargets;
    std::atomic<bool> resetPending { false };
};

//==============================================================================
/** "HardcodedPolyphonicFX": a per-voice effect that runs one compiled network for all the
    voices of its sound generator.

    The network is loaded in its polyphonic form; the voice event stack tells it which voice a
    call is about. A voice start resets the network for the voice and hands it the note-on;
    later events reach the voices they concern (a NoteOff by its event id); the network ends a
    voice through the voice-resetter interface, and a network with a tail keeps the effect's
    tail going until it has. The routing matrix chooses which channels of the voice buffer the
    network sees; nine chains in gain mode ("P1 Modulation" ... "P9 Modulation") drive the
    parameters that the network maps to its extra-modulation slots.

    At most 255 voices are stored at once: a further start is refused, counted and reported
    once through the error broadcaster. Without a network the effect passes audio unchanged.

    Threads: the voice and event calls run on the audio thread. Each takes the read side of the
    network lock unless another thread writes it (state saves and attribute changes read beside
    it) and leaves the network alone while a network change holds the write side: a block
    passes unprocessed, and a voice start, a voice's end and a controller, pitch bend or
    aftertouch wait for the next call that holds the network (other events are dropped).
*/
class HardcodedPolyphonicFX : public VoiceEffectProcessor,
                              public HardcodedSwappableEffect,
                              public RoutableProcessor,
                              public brel::Types::VoiceResetter
{
public:
    static constexpr int numParameterChains = 9;

    HardcodedPolyphonicFX (MainController* mc, const juce::String& id, int numVoices);
    ~HardcodedPolyphonicFX() override;

    juce::Identifier getType() const override                   { return "HardcodedPolyphonicFX"; }
    juce::String getName() const override                       { return "Hardcoded Polyphonic FX"; }
    juce::String getDescription() const override                { return "A polyphonic hardcoded FX."; }

    //==============================================================================
    /** The last value of a network parameter; 0 past the network's parameters. */
    float getAttribute (int index) const override               { return getNetworkParameterValue (index); }
    void setInternalAttribute (int index, float value) override { setHardcodedAttribute (index, value); }
    float getDefaultValue (int) const override                  { return 1.0f; }

    juce::Identifier getAttributeId (int index) const override  { return getNetworkAttributeId (index); }
    int getAttributeIndex (const juce::Identifier& id) const override { return getNetworkAttributeIds().indexOf (id); }
    int getNumAttributeIds() const override                     { return getNetworkAttributeIds().size(); }
    int getNumAttributes() const override                       { return getNetworkAttributeIds().size(); }

    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int index) const override;

    /** The module state with the "RoutingMatrix" tree, "Network", the network's values and
        its data.
    */
    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    //==============================================================================
    /** The base preparation, then the network's; a network that fails to prepare reports
        through the error broadcaster and does not run.
    */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** The loaded network's tail flag; false without one. Asked on the audio thread, it never
        waits for a network change: while one holds the network lock the voices count as having
        a tail, as the master effect's slot does.
    */
    bool hasTail() const override;

    /** The loaded network's suspend-on-silence flag; true without one. */
    bool isSuspendedOnSilence() const;
    bool canBeSuspended() const override                        { return isSuspendedOnSilence(); }

    /** The chains receive every event; the network's voices every event but NoteOns. */
    void handleKobuEvent (const KobuEvent& e) override;

    /** Renders one voice through the network (see the class). */
    void applyEffect (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    /** The voice's modulation for the span, then one applyEffect() for the whole span. */
    void renderVoice (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;

    /** Not used: the effect always renders per voice. */
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}

    /** Starts the voice in the chains, then in the network (stored in the voice event stack). */
    void startVoice (int voiceIndex, const KobuEvent& e) override;

    /** Resets the voice in the chains and removes it from the voice event stack. */
    void resetVoice (int voiceIndex) override;
    using VoiceEffectProcessor::resetVoice;

    //==============================================================================
    ModulatorChainList* getModulationChains() override          { return &modChains; }
    bool checkHardcodedChannelCount() override                  { return updateRenderedChannels (getMatrix()); }
    void connectionChanged() override;
    void numSourceChannelsChanged() override                    {}
    void numDestinationChannelsChanged() override               {}

    //==============================================================================
    /** All voices: the main controller's all-notes-off request; one voice: it leaves the
        voice event stack.
    */
    void onVoiceReset (bool allVoices, int voiceIndex) override;
    int getNumActiveVoices() const override                     { return voiceStack.getNumActiveVoices(); }
    bool usesVoiceResets() const override                       { return hasTail(); }

    const brel::Types::VoiceEventStack& getVoiceEventStack() const noexcept { return voiceStack; }
    ModulatorChain::ExtraModulatorRuntimeTargetSource& getRuntimeTargetSource() noexcept { return runtimeTargets; }
    ModulatorChain::ExtraModulatorRuntimeTargetSource* getExtraModulationSource() override { return &runtimeTargets; }

protected:
    void networkLoaded() override                               { updateExtraModulation (runtimeTargets); }

private:
    /** True when the routed channels of the span are silent (-90 dB). */
    bool isSpanSilent (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) const noexcept;

    ModulatorChain::ExtraModulatorRuntimeTargetSource runtimeTargets;
    brel::Types::VoiceEventStack voiceStack;
};

} // namespace kobu
