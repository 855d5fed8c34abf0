#include "networks/hosts/HardcodedNetworkEffects.h"

#include "core/effects/EffectHelpers.h"
#include "core/effects/EffectIds.h"
#include "update/events/KobuEventBuffer.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"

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

    runtimeTargets.setChains (modChains, 0);

    getMatrix().setNumAllowedConnections (16);
    updateRenderedChannels (getMatrix());
}

HardcodedMasterFX::~HardcodedMasterFX()
{
    clearLoadedEffect();
}

ModulationDisplayValue::QueryFunction::Ptr HardcodedMasterFX::getModulationQueryFunction (int index) const
{
    return createModulationQueryFunction (index, runtimeTargets);
}

juce::Identifier HardcodedMasterFX::getAttributeId (int index) const
{
    return getNetworkAttributeId (index);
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
    updateExtraModulation (runtimeTargets);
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
    prepareCrossfade (sampleRate, samplesPerBlock);
    prepareLoadedNetwork();
}

void HardcodedMasterFX::setSoftBypass (bool shouldBeSoftBypassed, bool useRamp)
{
    auto* mc = getHostController();
    const bool audioRuns = mc != nullptr && mc->getKillStateHandler().isAudioRunning();

    MasterEffectProcessor::setSoftBypass (shouldBeSoftBypassed, useRamp && audioRuns);
}

bool HardcodedMasterFX::handsExchangesToAudioThread() const
{
    auto* mc = getHostController();

    if (mc == nullptr || getSampleRate() <= 0.0 || getLargestBlockSize() <= 0)
        return false;

    // An audio thread cannot wait for itself.
    if (mc->getEngineLocks().isAudioThread (juce::Thread::getCurrentThreadId()))
        return false;

    // Work that silences the voices keeps the blocks from running (and from reaching the slot).
    // An offline block that waits for this thread's work comes, however long it has waited.
    const auto& killState = mc->getKillStateHandler();

    return (killState.isAudioRunning() || killState.isOfflineBlockWaiting()) && killState.getState() == KillStateHandler::Running
           && killState.getNumPendingTasks() == 0 && getSoftBypassState() != Bypassed;
}

bool HardcodedMasterFX::hasTail() const
{
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());
    return ! sl.isLocked() || (getNode() != nullptr && getNode()->hasTail);
}

void HardcodedMasterFX::resetTail()
{
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());

    if (! sl.isLocked())
    {
        resetPending.store (true, std::memory_order_release);
        return;
    }

    resetPending.store (false, std::memory_order_relaxed);

    if (auto* n = getNode())
        n->reset();
}

void HardcodedMasterFX::takePendingResetLocked() noexcept
{
    if (resetPending.exchange (false, std::memory_order_acquire))
        if (auto* n = getNode())
            n->reset();
}

bool HardcodedMasterFX::canBeSuspended() const
{
    // The audio thread asks: while a load holds the network lock the slot counts as loaded and
    // busy. An empty slot rests on silence, and so does a network that says it may
    // ("SuspendOnSilence"); the others run every block.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());
    return sl.isLocked() && (getNode() == nullptr || getNode()->isSuspendedOnSilence);
}

//==============================================================================
void HardcodedMasterFX::applyEffect (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // A block that meets a network exchange passes unprocessed rather than wait; what its
    // events carried (a released pedal) reaches the network before the next block that holds it.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());

    if (! sl.isLocked())
    {
        if (auto* events = getEventBuffer())
            keepEventsForNetwork (events->begin(), events->getNumUsed());

        return;
    }

    if (! isNetworkRunnable())
    {
        forwardDeferredEventsToNetwork();   // drops them: no network hears this block's events
        return;
    }

    takePendingResetLocked();
    forwardDeferredEventsToNetwork();

    if (numSamples <= 0)
        return;

    // A two-channel network gets the pair that the base selected as channels 0 and 1.
    float* channels[vantra::ProcessData::maxChannels] {};
    const int numChannels = getRoutedChannelPointers (buffer, startSample, getRenderedChannels().size() == 2, channels);

    if (numChannels < 0)
        return;

    buffer.setNotClear();

    auto data = makeProcessData (channels, numChannels, numSamples);

    processWithCrossfade (runtimeTargets, data, startSample);
}

void HardcodedMasterFX::renderWholeBuffer (juce::AudioBuffer<float>& buffer)
{
    takeHandedOverNetwork();

    // The network and its channel list are read under the network lock, which a load holds
    // while it exchanges them; a block that meets the exchange takes the base's way, whose
    // applyEffect() lets it pass unprocessed.
    bool direct = false;

    {
        ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());
        direct = sl.isLocked() && getNode() != nullptr && getRenderedChannels().size() != 2;
    }

    if (direct)
        renderDirect (buffer);
    else
        MasterEffectProcessor::renderWholeBuffer (buffer);
}

void HardcodedMasterFX::renderDirect (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();

    // A network that may rest on silence rests here too, as it would on the base's pair.
    const bool suspendable = mayRestOnSilence();

    if (restsOnSilentInput (buffer, numSamples, suspendable))
        return;

    applyEffect (buffer, 0, numSamples);
    countSilentOutput (buffer, numSamples, suspendable);
    updateMatrixPeaks (buffer);
}

bool HardcodedMasterFX::isFadingOut() const noexcept
{
    // A network of other than two channels runs without the base's ramp: it never fades.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());

    if (sl.isLocked() && hasLoadedNetwork() && getRenderedChannels().size() != 2)
        return false;

    return MasterEffectProcessor::isFadingOut();
}

//==============================================================================
HardcodedPolyphonicFX::HardcodedPolyphonicFX (MainController* mc, const juce::String& id, int numVoices)
    : VoiceEffectProcessor (mc, id, numVoices),
      HardcodedSwappableEffect (mc, true)
{
    setVoiceResetter (this);
    watchVoiceStack (voiceStack);

    hardcodedHostHelpers::declareParameterChains (modChains, this, Modulation::Gain);
    getDispatcher().setNumAttributes (0);
    modChains.createChains();

    runtimeTargets.setChains (modChains, 0);

    getMatrix().setNumAllowedConnections (16);
    getMatrix().resetMatrixToDefault (this);

    updateRenderedChannels (getMatrix());
}

HardcodedPolyphonicFX::~HardcodedPolyphonicFX()
{
    clearLoadedEffect();
    voiceStack.clear();
}

ModulationDisplayValue::QueryFunction::Ptr HardcodedPolyphonicFX::getModulationQueryFunction (int index) const
{
    return createModulationQueryFunction (index, runtimeTargets);
}

juce::ValueTree HardcodedPolyphonicFX::storeAsValueTree() const
{
    auto v = VoiceEffectProcessor::storeAsValueTree();
    v.appendChild (getMatrix().exportAsValueTree(), nullptr);
    return writeHardcodedData (v);
}

void HardcodedPolyphonicFX::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceEffectProcessor::restoreFromValueTree (v);

    const auto matrixTree = v.getChildWithName (RoutingMatrixIds::RoutingMatrix);

    if (matrixTree.isValid())
        getMatrix().restoreFromValueTree (matrixTree);

    restoreHardcodedData (v);
    connectionChanged();
}

void HardcodedPolyphonicFX::connectionChanged()
{
    ReadWriteSpinLock::ScopedWriteLock sl (getNetworkLock());
    checkHardcodedChannelCount();
}

//==============================================================================
void HardcodedPolyphonicFX::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    VoiceEffectProcessor::prepareToPlay (sampleRate, samplesPerBlock);
    prepareLoadedNetwork();
}

bool HardcodedPolyphonicFX::hasTail() const
{
    // Asked by the voice bookkeeping on the audio thread, which never waits for a network
    // change: meanwhile the voices keep their tails, as the master effect's does.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());
    return ! sl.isLocked() || (getNode() != nullptr && getNode()->hasTail);
}

bool HardcodedPolyphonicFX::isSuspendedOnSilence() const
{
    // Asked by the voice bookkeeping on the audio thread: during a network change the answer
    // is that of an empty effect.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());
    return ! sl.isLocked() || getNode() == nullptr || getNode()->isSuspendedOnSilence;
}

void HardcodedPolyphonicFX::handleKobuEvent (const KobuEvent& e)
{
    VoiceEffectProcessor::handleKobuEvent (e);
    forwardToVoices (voiceStack, e);
}

void HardcodedPolyphonicFX::startVoice (int voiceIndex, const KobuEvent& e)
{
    VoiceEffectProcessor::startVoice (voiceIndex, e);

    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());

    // A voice that starts during a network change enters the network at the next call that
    // holds it, after what came before it.
    if (! sl.isLocked())
    {
        keepVoiceStart (voiceIndex, e);
        return;
    }

    if (isNetworkRunnable())
    {
        // The voice starts from the values set until now.
        takeHandedValues();
        forwardDeferredEvents (voiceStack);
        voiceStack.startVoice (*getNode(), getPolyHandler(), voiceIndex, e);
    }
}

void HardcodedPolyphonicFX::resetVoice (int voiceIndex)
{
    VoiceEffectProcessor::resetVoice (voiceIndex);
    forgetVoiceStart (voiceIndex);
    voiceStack.removeVoice (voiceIndex);
}

void HardcodedPolyphonicFX::onVoiceReset (bool allVoices, int voiceIndex)
{
    if (allVoices)
        ProcessorHelpers::requestAllNotesOff (getHostController());
    else if (voiceIndex >= 0)
        voiceStack.removeVoice (voiceIndex);
}

//==============================================================================
bool HardcodedPolyphonicFX::isSpanSilent (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) const noexcept
{
    for (auto c : getRenderedChannels())
        if (effectHelpers::getMagnitude (buffer, c, startSample, numSamples) > effectHelpers::silenceThreshold)
            return false;

    return true;
}

void HardcodedPolyphonicFX::renderVoice (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    calculateVoiceModulation (voiceIndex, startSample, numSamples);
    applyEffect (voiceIndex, buffer, startSample, numSamples);
}

void HardcodedPolyphonicFX::applyEffect (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // A block that meets a network exchange passes unprocessed rather than wait.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());

    if (! sl.isLocked())
        return;

    if (! isNetworkRunnable())
    {
        RoutableProcessor::updatePeakMeters (getMatrix(), buffer, buffer, true);
        setTailActive (false);
        return;
    }

    // The ends of voices that met a network change reach it before it renders.
    forwardDeferredEvents (voiceStack);

    if (numSamples <= 0)
        return;

    float* channels[vantra::ProcessData::maxChannels] {};
    const int numChannels = getRoutedChannelPointers (buffer, startSample, false, channels);

    if (numChannels < 0)
        return;

    buffer.setNotClear();

    auto& node = *getNode();
    const bool suspends = node.isSuspendedOnSilence;
    const auto spanIsSilent = [&] { return isSpanSilent (buffer, startSample, numSamples); };

    if (suspends && suspendSilentVoice (voiceIndex, spanIsSilent))
        return;

    vantra::ProcessData data;
    data.channels = channels;
    data.numChannels = numChannels;
    data.numSamples = numSamples;

    {
        const brel::Types::PolyHandler::ScopedVoiceSetter voice (getPolyHandler(), voiceIndex);
        processWithExtraModulation (runtimeTargets, data, startSample);
    }

    if (node.hasTail || suspends)
        countSilentBlock (voiceIndex, spanIsSilent());

    RoutableProcessor::updatePeakMeters (getMatrix(), buffer, buffer, true);
    setTailActive (voiceStack.containsVoice (voiceIndex));
}

} // namespace kobu
