/*
 * Runs the modulation chains of the effects and hands audio to their applyEffect(). Preparation
 * comes first, as it sets the silence wait and prepares the chains. A monophonic effect then
 * computes its modulation and processes the summed buffer span by span. A polyphonic one does the
 * shared modulation in renderModulationSpan() and the rest per voice in renderVoice(). Note
 * starts, stops and resets go to the same chains, and for effects that can be suspended, starts
 * and resets also update the voice states that isCurrentlySuspended() reads.
 */
#include "core/effects/EffectProcessor.h"

#include "core/effects/EffectHelpers.h"
#include "core/effects/SendContainer.h"
#include "update/events/ControlRateExpansion.h"

#include <cmath>

namespace kobu
{

namespace effectProcessorHelpers
{
    /** The nearest sound generator above a module, or null. */
    ModulatorSynth* findOwningSoundGenerator (const Processor& p)
    {
        // The walk starts at the parent, so a module that is a sound generator itself does not
        // find itself.
        for (auto* a = p.getCachedParent(); a != nullptr; a = a->getCachedParent())
            if (auto* synth = dynamic_cast<ModulatorSynth*> (a))
                return synth;

        return nullptr;
    }
} // namespace effectProcessorHelpers

//==============================================================================
EffectProcessor::EffectProcessor (MainController* mc, const juce::String& id, int numVoices)
    : Processor (mc, id, numVoices)
{
}

EffectProcessor::~EffectProcessor() = default;

void EffectProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    Processor::prepareToPlay (sampleRate, samplesPerBlock);

    if (sampleRate > 0.0)
    {
        // 500 ms worth of blocks, rounded to the nearest count (ties to even).
        const double blockMilliseconds = (double) samplesPerBlock / sampleRate * 1000.0;
        // 256 samples at 44100 Hz last 5.8 ms, which gives 86 blocks. Blocks of 1 ms or less wait
        // 500 blocks, which also keeps a block size of 0 out of the division.
        numSilentBlocksToWait = blockMilliseconds > 1.0 ? (int) std::nearbyint (500.0 / blockMilliseconds) : 500;
    }

    // The answer depends on the parents at this moment; an effect moved elsewhere in the tree
    // keeps the old one until it is prepared again.
    inSendContainer = dynamic_cast<SendContainer*> (effectProcessorHelpers::findOwningSoundGenerator (*this)) != nullptr;

    modChains.prepareToPlay (sampleRate, samplesPerBlock);
}

void EffectProcessor::handleKobuEvent (const KobuEvent& e)
{
    for (auto* r : modChains)
    {
        auto* c = r->getChain();

        if (! c->isBypassed() && c->hasActiveModulators().load())
            c->handleKobuEvent (e);
    }
}

//==============================================================================
MonophonicEffectProcessor::MonophonicEffectProcessor (MainController* mc, const juce::String& id)
    : EffectProcessor (mc, id, 1)
{
}

MonophonicEffectProcessor::~MonophonicEffectProcessor() = default;

juce::Path MonophonicEffectProcessor::getIconPath() const
{
    // One wave through a single box: the summed signal, processed once.
    juce::Path p;
    p.addRoundedRectangle (0.0f, 0.0f, 10.0f, 10.0f, 1.5f);
    p.startNewSubPath (1.5f, 5.0f);
    p.quadraticTo (3.25f, 1.5f, 5.0f, 5.0f);
    p.quadraticTo (6.75f, 8.5f, 8.5f, 5.0f);
    return p;
}

void MonophonicEffectProcessor::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // The modulation covers the whole span before the first piece is processed. A span of 150
    // samples from 0 then reaches applyEffect() as (0, 64), (64, 64) and (128, 22).
    modChains.calculateMonophonicModulation (startSample, numSamples);

    effectHelpers::forEachPiece (startSample, numSamples, maxSamplesPerCall, [&] (int s, int n)
    {
        applyEffect (buffer, s, n);
    });

    // The flag says that the buffer was cleared and not opened for writing since, so its peaks are
    // 0 without a measurement.
    if (buffer.hasBeenCleared())
    {
        setDisplayValue (1, 0.0f);
        setDisplayValue (3, 0.0f);
        return;
    }

    const float left = effectHelpers::getMagnitude (buffer, 0, startSample, numSamples);
    const float right = buffer.getNumChannels() > 1 ? effectHelpers::getMagnitude (buffer, 1, startSample, numSamples)
                                                    : left;
    setDisplayValue (1, left);
    setDisplayValue (3, right);
}

void MonophonicEffectProcessor::startMonophonicVoice()
{
    for (auto* r : modChains)
        r->startVoice (0);
}

void MonophonicEffectProcessor::stopMonophonicVoice()
{
    // Chains that are bypassed, or have neither voice starts nor envelopes in use, are not told of
    // the stop.
    for (auto* r : modChains)
        if (effectHelpers::chainTakesVoiceStops (*r->getChain()))
            r->getChain()->stopVoice (0);
}

void MonophonicEffectProcessor::resetMonophonicVoice()
{
    for (auto* r : modChains)
        effectHelpers::resetRecordVoice (*r, 0);
}

//==============================================================================
VoiceEffectProcessor::VoiceEffectProcessor (MainController* mc, const juce::String& id, int numVoices)
    : EffectProcessor (mc, id, numVoices)
{
    // Zeroed memory makes each voice start inactive, awake and with no silent blocks counted; at
    // least one state is allocated even for a voice count of 0.
    voiceStates.calloc ((size_t) juce::jmax (1, numVoices));
}

VoiceEffectProcessor::~VoiceEffectProcessor() = default;

juce::Path VoiceEffectProcessor::getIconPath() const
{
    // Three stacked waves: one processing per voice.
    juce::Path p;

    for (int i = 0; i < 3; ++i)
    {
        const float y = 2.0f + 3.0f * (float) i;
        p.startNewSubPath (0.0f, y);
        p.quadraticTo (2.5f, y - 1.5f, 5.0f, y);
        p.quadraticTo (7.5f, y + 1.5f, 10.0f, y);
    }

    return p;
}

bool VoiceEffectProcessor::isCurrentlySuspended() const
{
    if (! canBeSuspended())
        return false;

    // One active voice that is awake keeps the effect running. Inactive voices do not count, so an
    // effect without active voices reports itself suspended.
    for (int i = 0; i < getVoiceAmount(); ++i)
        if (voiceStates[i].active && ! voiceStates[i].suspended)
            return false;

    return true;
}

void VoiceEffectProcessor::renderModulationSpan (int startSample, int numSamples)
{
    if (renderAsMonophonic)
    {
        // No voices: the modulation of the whole span is computed once, as voice 0.
        modChains.calculateMonophonicModulation (startSample, numSamples);
        return;
    }

    // Only the part shared by the voices is computed here; calculateVoiceModulation() adds each
    // voice's own part.
    for (auto* r : modChains)
        r->calculateMonophonicBlock (startSample, numSamples);
}

void VoiceEffectProcessor::renderVoice (int voiceIndex, juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    calculateVoiceModulation (voiceIndex, startSample, numSamples);

    effectHelpers::forEachPiece (startSample, numSamples, maxSamplesPerCall, [&] (int s, int n)
    {
        applyEffect (voiceIndex, buffer, s, n);
    });
}

void VoiceEffectProcessor::calculateVoiceModulation (int voiceIndex, int startSample, int numSamples)
{
    for (auto* r : modChains)
    {
        r->calculateVoiceBlock (voiceIndex, startSample, numSamples);

        // Chains that do not ask for audio rate, or have no value array for this span, keep what
        // calculateVoiceBlock() left.
        if (! r->expandToAudioRate || r->getValues() == nullptr)
            continue;

        // Without a start value slot for the voice, the values stay at control rate.
        if (! juce::isPositiveAndBelow (voiceIndex, ModulatorChain::maxNumVoices))
            continue;

        // On true the array stays in use and the constant becomes neutral for the chain's mode. On
        // false the voice's start value serves as the constant for the whole span, and the array
        // pointer is dropped so that readers do not use the array.
        if (expandControlRateValues (r->getValues(), startSample, numSamples, r->startValues[voiceIndex]))
        {
            r->constantValue = Modulation::getNeutralValue (r->getChain()->getMode());
        }
        else
        {
            r->constantValue = r->startValues[voiceIndex];
            r->clearValuePointer();
        }
    }
}

void VoiceEffectProcessor::startVoice (int voiceIndex, const KobuEvent&)
{
    for (auto* r : modChains)
        r->startVoice (voiceIndex);

    // The fields are the silent block count, suspended and active: a reused voice index starts
    // awake, without the silence counted for its previous note.
    if (canBeSuspended() && juce::isPositiveAndBelow (voiceIndex, getVoiceAmount()))
        voiceStates[voiceIndex] = { 0, false, true };
}

void VoiceEffectProcessor::stopVoice (int voiceIndex)
{
    for (auto* r : modChains)
        if (effectHelpers::chainTakesVoiceStops (*r->getChain()))
            r->getChain()->stopVoice (voiceIndex);
}

void VoiceEffectProcessor::resetVoice (int voiceIndex)
{
    for (auto* r : modChains)
        effectHelpers::resetRecordVoice (*r, voiceIndex);

    // Only the active flag changes; the count and the suspended flag stay until startVoice()
    // overwrites all three.
    if (canBeSuspended() && juce::isPositiveAndBelow (voiceIndex, getVoiceAmount()))
        voiceStates[voiceIndex].active = false;
}

//==============================================================================
vantra::ProcessData MasterEffectProcessor::makeProcessData (float* const* channels, int numChannels, int numSamples) const noexcept
{
    vantra::ProcessData data;
    data.channels = channels;
    data.numChannels = numChannels;
    data.numSamples = numSamples;

    if (auto* events = getEventBuffer())
    {
        // The events are passed by pointer, not copied: they remain the owner's, and a write
        // through the process data would change its buffer.
        data.events = const_cast<KobuEvent*> (events->begin());
        data.numEvents = events->getNumUsed();
    }

    return data;
}

} // namespace kobu
