#include "networks/hosts/HardcodedNetworkEffects.h"

#include "core/effects/EffectIds.h"

namespace kobu
{

namespace hardcodedHostHelpers
{
    void declareParameterChains (ModulatorChainList& chains, Processor* owner, Modulation::Mode mode)
    {
        for (int i = 1; i <= 9; ++i)
            chains.addDeclaration (owner, "P" + juce::String (i) + " Modulation", ModulatorChainList::Kind::Normal, mode);
    }
} // namespace hardcodedHostHelpers

//==============================================================================
HardcodedMasterFX::HardcodedMasterFX (MainController* mc, const juce::String& id)
    : MasterEffectProcessor (mc, id),
      HardcodedSwappableEffect (mc, false)
{
    hardcodedHostHelpers::declareParameterChains (modChains, this, Modulation::Combined);
    getDispatcher().setNumAttributes (0);
    modChains.createChains();

    runtimeTargets.bindChains (modChains, 0);

    getMatrix().setNumAllowedConnections (16);
    updateRenderedChannels (getMatrix());
}

HardcodedMasterFX::~HardcodedMasterFX() = default;

//==============================================================================
HardcodedPolyphonicFX::HardcodedPolyphonicFX (MainController* mc, const juce::String& id, int numVoices)
    : VoiceEffectProcessor (mc, id, numVoices),
      HardcodedSwappableEffect (mc, true)
{
    setVoiceResetter (this);

    hardcodedHostHelpers::declareParameterChains (modChains, this, Modulation::Gain);
    getDispatcher().setNumAttributes (0);
    modChains.createChains();

    runtimeTargets.bindChains (modChains, 0);

    getMatrix().setNumAllowedConnections (16);
    getMatrix().init (this);

    updateRenderedChannels (getMatrix());
}

HardcodedPolyphonicFX::~HardcodedPolyphonicFX() = default;

juce::ValueTree HardcodedPolyphonicFX::storeAsValueTree() const
{
    auto v = VoiceEffectProcessor::storeAsValueTree();
    v.appendChild (getMatrix().exportAsValueTree(), nullptr);
    return v;
}

void HardcodedPolyphonicFX::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceEffectProcessor::restoreFromValueTree (v);

    const auto matrixTree = v.getChildWithName (RoutingMatrixIds::RoutingMatrix);

    if (matrixTree.isValid())
        getMatrix().restoreFromValueTree (matrixTree);

    updateRenderedChannels (getMatrix());
}

} // namespace kobu
