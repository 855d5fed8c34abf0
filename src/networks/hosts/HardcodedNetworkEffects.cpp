#include "networks/hosts/HardcodedNetworkEffects.h"

#include "core/effects/EffectHelpers.h"
#include "core/effects/EffectIds.h"
#include "core/events/KobuEventBuffer.h"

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

HardcodedMasterFX::~HardcodedMasterFX()
{
    clearLoadedEffect();
}

ModulationDisplayValue::QueryFunction::Ptr HardcodedMasterFX::getModulationQueryFunction (int index) const
{
    const auto& mp = getModulationProperties();

    if (! juce::isPositiveAndBelow (index, 16) || mp.numSlots <= 0)
        return nullptr;

    const int slot = mp.getSlot (index);

    if (! juce::isPositiveAndBelow (slot, runtimeTargets.getNumChains()))
        return nullptr;

    if (auto* chain = modChains.getChain (slot))
        return new ModulatorChain::SelfQueryFunction (chain);

    return nullptr;
}

juce::Identifier HardcodedMasterFX::getAttributeId (int index) const
{
    const auto& ids = getNetworkAttributeIds();
    return juce::isPositiveAndBelow (index, ids.size()) ? ids.getReference (index) : juce::Identifier();
}

int HardcodedMasterFX::getAttributeIndex (const juce::Identifier& id) const
{
    return getNetworkAttributeIds().indexOf (id);
}

juce::ValueTree HardcodedMasterFX::storeAsValueTree() const
{
    auto v = MasterEffectProcessor::storeAsValueTree();
    return writeHardcodedData (v);
}

void HardcodedMasterFX::restoreFromValueTree (const juce::ValueTree& v)
{
    MasterEffectProcessor::restoreFromValueTree (v);
    restoreHardcodedData (v);
}

void HardcodedMasterFX::networkLoaded()
{
    runtimeTargets.updateModulationProperties (getModulationProperties(), [this] (int index)
    {
        return getParameterInitData (index);
    });
}

void HardcodedMasterFX::connectionChanged()
{
    ReadWriteSpinLock::ScopedWriteLock sl (getNetworkLock());
    checkHardcodedChannelCount();
}

//==============================================================================
void HardcodedMasterFX::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    MasterEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);
    numDirectSilentBlocks = 0;
    prepareLoadedNetwork();
}

bool HardcodedMasterFX::hasTail() const
{
    ReadWriteSpinLock::ScopedReadLock sl (getNetworkLock());
    return getNode() != nullptr && getNode()->hasTail;
}

void HardcodedMasterFX::resetTail()
{
    ReadWriteSpinLock::ScopedReadLock sl (getNetworkLock());

    if (auto* n = getNode())
        n->reset();
}

bool HardcodedMasterFX::canBeSuspended() const
{
    return ! hasLoadedNetwork();
}

//==============================================================================
void HardcodedMasterFX::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // A block that meets a network exchange passes unprocessed rather than wait.
    ReadWriteSpinLock::ScopedTryReadLock sl (getNetworkLock());

    if (! sl.isLocked() || ! isNetworkRunnable())
        return;

    const auto& routed = getRenderedChannels();
    const int numChannels = routed.size();

    if (numChannels > vantra::ProcessData::maxChannels || numSamples <= 0)
        return;

    // A two-channel network gets the pair that the base selected as channels 0 and 1.
    float* channels[vantra::ProcessData::maxChannels] {};

    for (int c = 0; c < numChannels; ++c)
    {
        const int index = numChannels == 2 ? c : routed.getUnchecked (c);

        if (! juce::isPositiveAndBelow (index, buffer.getNumChannels()))
            return;

        channels[c] = buffer.getWritePointer (index) + startSample;
    }

    buffer.setNotClear();

    vantra::ProcessData data;
    data.channels = channels;
    data.numChannels = numChannels;
    data.numSamples = numSamples;

    if (auto* events = getEventBuffer())
    {
        data.events = const_cast<KobuEvent*> (events->begin());
        data.numEvents = events->getNumUsed();
    }

    processWithExtraModulation (runtimeTargets, data, startSample);
}

void HardcodedMasterFX::renderWholeBuffer (juce::AudioBuffer<float>& buffer)
{
    if (getRenderedChannels().size() == 2 || ! hasLoadedNetwork())
        MasterEffectProcessor::renderWholeBuffer (buffer);
    else
        renderDirect (buffer);
}

void HardcodedMasterFX::renderDirect (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();

    applyEffect (buffer, 0, numSamples);

    if (effectHelpers::isSilent (buffer, numSamples))
        ++numDirectSilentBlocks;
    else
        numDirectSilentBlocks = 0;

    updateRoutingPeaks (buffer);
}

void HardcodedMasterFX::updateRoutingPeaks (const juce::AudioBuffer<float>& buffer) noexcept
{
    auto& matrix = getMatrix();

    if (! matrix.isAnyChannelMetered())
        return;

    float values[RoutableProcessor::maxNumChannels] {};
    const int numChannels = juce::jmin ((int) RoutableProcessor::maxNumChannels, buffer.getNumChannels());

    for (int c = 0; c < numChannels; ++c)
        if (matrix.getNumMeterWatchers (c) > 0 && ! buffer.hasBeenCleared())
            values[c] = effectHelpers::getMagnitude (buffer, c, 0, buffer.getNumSamples());

    matrix.setPeakValues (values, true);
    matrix.setPeakValues (values, false);
}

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

HardcodedPolyphonicFX::~HardcodedPolyphonicFX()
{
    clearLoadedEffect();
}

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
