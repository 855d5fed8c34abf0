/*
 * Plays the voices of a sound generator through one shared compiled network and passes starts,
 * later events and voice ends between the two. prepareVoiceStart only marks a voice;
 * calculateBlock puts it on voiceStack in the first span that can use the network, and resetVoice
 * takes it off again. Rendering and voice starts try the read side of the network lock and carry
 * on without it, while connectionChanged takes the write side to refresh the channel list. The
 * object registers itself as voice resetter, so a reset for one voice arrives in onVoiceReset and
 * ends in Voice::resetVoice.
 */
#include "modules/generators/HardcodedSynthesiser.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/modules/ProcessorHelpers.h"

namespace kobu
{

//==============================================================================
HardcodedSynthesiser::Voice::Voice (HardcodedSynthesiser& ownerSynth)
    : ModulatorSynthVoice (&ownerSynth),
      synth (ownerSynth)
{
    voiceBuffer.setSize (2, 0);
}

void HardcodedSynthesiser::Voice::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ModulatorSynthVoice::prepareToPlay (sampleRate, samplesPerBlock);

    const int numChannels = synth.getNumNetworkChannels();

    // A channel count of zero leaves the buffer as it is. Otherwise the longer length wins: a
    // buffer of 1024 samples prepared for blocks of 512 keeps 1024. The clear is needed because
    // setSize does not promise silent contents.
    if (numChannels > 0 && voiceBuffer.getNumChannels() != numChannels)
    {
        voiceBuffer.setSize (numChannels, juce::jmax (samplesPerBlock, voiceBuffer.getNumSamples()));
        voiceBuffer.clear();
    }
}

void HardcodedSynthesiser::Voice::resetVoice()
{
    ModulatorSynthVoice::resetVoice();
    // A voice that is reset before its first rendered span must lose its mark, or it would enter
    // the network after its end.
    pendingStart = false;
    synth.voiceStack.removeVoice (getVoiceIndex());
}

void HardcodedSynthesiser::Voice::calculateBlock (int startSample, int numSamples)
{
    // A span that meets a network change (or that the buffer cannot hold) renders silence.
    voiceBuffer.clear (startSample, numSamples);

    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (synth.getNetworkLock());

    if (! sl.isLocked() || ! synth.isNetworkRunnable())
        return;

    auto& node = *synth.getNode();
    const int numChannels = voiceBuffer.getNumChannels();

    // The buffer gets its channel count in prepareToPlay, so it can differ from the routed
    // channels until the next preparation. The span then stays silent.
    if (numChannels != synth.getRenderedChannels().size())
        return;

    // A note's end that met a network change reaches the network now; it may end this voice.
    synth.forwardDeferredEvents (synth.voiceStack);

    if (! isActive())
        return;

    // The returns above for a missing lock, a network that cannot run or a wrong channel count
    // leave the mark set, so the voice tries again in its next span.
    if (pendingStart)
    {
        // The voice starts from the values set until now.
        synth.takeHandedValues();
        synth.voiceStack.startVoice (node, synth.getPolyHandler(), getVoiceIndex(), getCurrentEvent());
        pendingStart = false;
    }

    float* channels[vantra::ProcessData::maxChannels] {};

    // The pointers already include startSample, so the network sees the span from its own sample
    // 0: with startSample 128 and 64 samples it writes 128 to 191. That is why startSample is
    // passed to processWithExtraModulation separately.
    for (int c = 0; c < numChannels; ++c)
        channels[c] = voiceBuffer.getWritePointer (c, startSample);

    vantra::ProcessData data;
    data.channels = channels;
    data.numChannels = numChannels;
    data.numSamples = numSamples;

    {
        // The poly handler has this voice as its current one just for this scope; gain modulation
        // and voice effects run after it has ended.
        const brel::Types::PolyHandler::ScopedVoiceSetter voice (synth.getPolyHandler(), getVoiceIndex());
        synth.processWithExtraModulation (synth.runtimeTargets, data, startSample);
    }

    applyGainModulation (startSample, numSamples);
    renderPolyphonicEffects (startSample, numSamples);
}

//==============================================================================
HardcodedSynthesiser::HardcodedSynthesiser (MainController* mc, const juce::String& id, int numVoices)
    : HardcodedModuleHost<ModulatorSynth> (mc, true, id, numVoices)
{
    // The order counts: the extra chains are declared before finaliseModChains, and finish then
    // connects the finalised chains to runtimeTargets.
    ExtraModulationChains::declare (*this, modChains, Modulation::Gain);
    finaliseModChains();
    ExtraModulationChains::finish (modChains, runtimeTargets);

    for (int i = 0; i < numVoices; ++i)
        addModulatorSynthVoice (new Voice (*this));

    addModulatorSynthSound (new Sound());

    connectionChanged();

    setVoiceResetter (this);
    watchVoiceStack (voiceStack);
}

HardcodedSynthesiser::~HardcodedSynthesiser()
{
    // Members are destroyed after this body, so the network goes while voiceStack and
    // runtimeTargets still exist.
    clearLoadedEffect();
}

//==============================================================================
Processor* HardcodedSynthesiser::getChildProcessor (int index)
{
    if (auto* chain = ExtraModulationChains::getChild (modChains, index))
        return chain;

    return ModulatorSynth::getChildProcessor (index);
}

const Processor* HardcodedSynthesiser::getChildProcessor (int index) const
{
    return const_cast<HardcodedSynthesiser*> (this)->getChildProcessor (index);
}

ModulationDisplayValue::QueryFunction::Ptr HardcodedSynthesiser::getModulationQueryFunction (int index) const
{
    // Network parameters follow the four generator attributes, so attribute 6 is network parameter
    // 2.
    return createModulationQueryFunction (index - numModulatorSynthParameters, runtimeTargets);
}

juce::StringArray HardcodedSynthesiser::getReservedParameterIds() const
{
    auto ids = HardcodedSwappableEffect::getReservedParameterIds();
    ids.addArray ({ "Gain", "Balance", "VoiceLimit", "KillFadeTime", "IconColour" });
    return ids;
}

juce::ValueTree HardcodedSynthesiser::storeAsValueTree() const
{
    auto v = ModulatorSynth::storeAsValueTree();
    return writeHardcodedData (v);
}

void HardcodedSynthesiser::restoreFromValueTree (const juce::ValueTree& v)
{
    ModulatorSynth::restoreFromValueTree (v);
    restoreHardcodedData (v);
    connectionChanged();
}

//==============================================================================
void HardcodedSynthesiser::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ModulatorSynth::prepareToPlay (sampleRate, samplesPerBlock);
    prepareLoadedNetwork();
}

void HardcodedSynthesiser::preKobuEventCallback (const KobuEvent& e)
{
    ModulatorSynth::preKobuEventCallback (e);
    forwardToVoices (voiceStack, e);
}

void HardcodedSynthesiser::prepareVoiceStart (int voiceIndex, const KobuEvent& e)
{
    ModulatorSynth::prepareVoiceStart (voiceIndex, e);

    // Without the lock nobody can ask here whether a network is loaded, so the voice is marked
    // anyway. calculateBlock does not look at the mark while no network can run.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getNetworkLock());

    // A voice that starts while a network change holds the network starts in it at its first
    // block that holds it, as every other voice does.
    if (! sl.isLocked() || hasLoadedNetwork())
        if (auto* v = dynamic_cast<Voice*> (getVoiceAt (voiceIndex)))
            v->setPendingStart (true);
}

void HardcodedSynthesiser::connectionChanged()
{
    {
        // The write lock ends with this inner block, before prepareToPlay goes on to prepare the
        // voices and the network.
        ReadWriteSpinLock::ScopedWriteLock sl (getNetworkLock());
        checkHardcodedChannelCount();
    }

    if (getSampleRate() > 0.0 && getLargestBlockSize() > 0 && hasLoadedNetwork())
        prepareToPlay (getSampleRate(), getLargestBlockSize());
}

void HardcodedSynthesiser::onVoiceReset (bool allVoices, int voiceIndex)
{
    if (allVoices)
    {
        ProcessorHelpers::requestAllNotesOff (getHostController());
        return;
    }

    // An index outside the voice list is ignored. The reset goes through Voice::resetVoice, which
    // also removes the voice from voiceStack.
    if (juce::isPositiveAndBelow (voiceIndex, getNumVoices()))
        if (auto* v = getVoiceAt (voiceIndex))
            v->resetVoice();
}

} // namespace kobu
