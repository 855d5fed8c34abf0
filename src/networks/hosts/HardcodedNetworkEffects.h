#pragma once

#include "core/effects/EffectProcessor.h"
#include "core/modulation/ModulationQuery.h"
#include "networks/hosts/HardcodedSwappableEffect.h"

namespace kobu
{

/** "Hardcoded Master FX": a whole-buffer effect that hosts one compiled network. Its nine
    modulation chains ("P1 Modulation" ... "P9 Modulation", combined mode) feed the first
    nine parameters of the network through its runtime-target source; the network brings its
    attributes when it is loaded.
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
    juce::String getDescription() const override                { return "hosts a compiled node network"; }

    /** No attributes until a network is loaded. */
    float getAttribute (int) const override                     { return 0.0f; }
    void setInternalAttribute (int, float) override             {}

    bool hasTail() const override                               { return false; }
    void applyEffect (juce::AudioBuffer<float>&, int, int) override {}

    ModulatorChain::ExtraModulatorRuntimeTargetSource& getRuntimeTargetSource() noexcept { return runtimeTargets; }

private:
    ModulatorChain::ExtraModulatorRuntimeTargetSource runtimeTargets;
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
