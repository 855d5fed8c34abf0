#pragma once

#include "core/effects/EffectProcessor.h"
#include "core/modulation/ModulationQuery.h"
#include "networks/hosts/HardcodedSwappableEffect.h"

namespace kobu
{

/** "Hardcoded Master FX": a whole-buffer effect that hosts one compiled network, chosen by
    id. The network's parameters are the module's attributes; its nine modulation chains
    ("P1 Modulation" ... "P9 Modulation", combined mode) drive the parameters that the network
    maps to its extra-modulation slots.

    A network of two channels runs on the channel pair of the routing matrix, with the soft
    bypass, suspension and meters of the master-effect base; a network of any other channel
    count runs directly on the routed channels. An empty slot passes the audio unchanged and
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
    ModulationDisplayValue::QueryFunction::Ptr getModulationQueryFunction (int index) const;

    juce::Identifier getAttributeId (int index) const override;
    int getAttributeIndex (const juce::Identifier& id) const override;
    int getNumAttributeIds() const override                     { return getNetworkAttributeIds().size(); }
    int getNumAttributes() const override                       { return getNetworkAttributeIds().size(); }

    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** Whether the network keeps sounding after its input stops; false without a network. */
    bool hasTail() const override;

    /** Resets the network. */
    void resetTail() override;

    /** An empty slot may be suspended on silence; a loaded network runs on every block. */
    bool canBeSuspended() const override;

    void applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) KOBU_NONBLOCKING override;
    void renderWholeBuffer (juce::AudioBuffer<float>& buffer) KOBU_NONBLOCKING override;

    //==============================================================================
    ModulatorChainList* getModulationChains() override          { return &modChains; }
    bool checkHardcodedChannelCount() override                  { return updateRenderedChannels (getMatrix()); }
    void connectionChanged() override;
    void numSourceChannelsChanged() override                    { connectionChanged(); }
    void numDestinationChannelsChanged() override               { connectionChanged(); }

    ModulatorChain::ExtraModulatorRuntimeTargetSource& getRuntimeTargetSource() noexcept { return runtimeTargets; }

    /** The number of blocks that a network of other than two channels found silent in a
        row (the master-effect base counts those of a two-channel network).
    */
    int getNumDirectSilentBlocks() const noexcept               { return numDirectSilentBlocks; }

protected:
    void networkLoaded() override;

private:
    /** Runs the network on a whole buffer of other than two routed channels. */
    void renderDirect (juce::AudioBuffer<float>& buffer) noexcept KOBU_NONBLOCKING;
    void updateRoutingPeaks (const juce::AudioBuffer<float>& buffer) noexcept;

    ModulatorChain::ExtraModulatorRuntimeTargetSource runtimeTargets;
    int numDirectSilentBlocks = 0;
};

//==============================================================================
/** "HardcodedPolyphonicFX": a per-voice effect that hosts one compiled network, with its own
    routing matrix and a voice resetter for the network. Its nine chains are in gain mode.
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
    juce::String getDescription() const override                { return "hosts a compiled node network per voice"; }

    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    /** The module state with the "RoutingMatrix" tree as its last child. */
    juce::ValueTree storeAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    bool hasTail() const override                               { return false; }
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
    void applyEffect (int, juce::AudioBuffer<float>&, int, int) override {}

    void numSourceChannelsChanged() override                    {}
    void numDestinationChannelsChanged() override               {}

    void onVoiceReset (bool, int) override                      {}
    int getNumActiveVoices() const override                     { return 0; }

    ModulatorChain::ExtraModulatorRuntimeTargetSource& getRuntimeTargetSource() noexcept { return runtimeTargets; }

private:
    ModulatorChain::ExtraModulatorRuntimeTargetSource runtimeTargets;
};

} // namespace kobu
