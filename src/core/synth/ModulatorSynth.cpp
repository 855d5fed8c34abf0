/*
 * Manages a sound generator's attributes, child chains, voices and timers. The constructor builds
 * the MIDI and effect chains but only declares the gain and pitch chains; finaliseModChains()
 * creates those and has to run before they can be used. Attribute changes, also those of a
 * restored state, go through setInternalAttribute(), which keeps the derived values in step: the
 * two balance gains, the effective voice limit and the kill fade factor that the voices hold.
 * Attributes and timer values are kept in atomics, while clearing or resetting voices and resizing
 * the internal buffer take the AudioLock.
 */
#include "core/synth/ModulatorSynth.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/midi/MidiProcessorChain.h"
#include "core/modulation/ModulatorChain.h"
#include "core/modulation/ModulatorFactories.h"
#include "frontend/controller/MainController.h"

#include <cmath>

namespace kobu
{

namespace modulatorSynthIds
{
    const juce::Identifier GainId ("Gain");
    const juce::Identifier BalanceId ("Balance");
    const juce::Identifier VoiceLimitId ("VoiceLimit");
    const juce::Identifier KillFadeTimeId ("KillFadeTime");
    const juce::Identifier IconColourId ("IconColour");
    const juce::Identifier RoutingMatrixId ("RoutingMatrix");

    const juce::Identifier OverviewFoldedId ("OverviewFolded");
    const juce::Identifier MidiProcessorShownId ("MidiProcessorShown");
    const juce::Identifier GainModulationShownId ("GainModulationShown");
    const juce::Identifier PitchModulationShownId ("PitchModulationShown");
    const juce::Identifier EffectChainShownId ("EffectChainShown");
} // namespace modulatorSynthIds

//==============================================================================
ModulatorSynth::Documentation::Documentation()
{
    auto addAttribute = [this] (int index, const char* id, const char* text)
    {
        attributes.add ({ index, juce::Identifier (id), id, text, {} });
    };

    addAttribute (Gain, "Gain", "The volume of the synth. It is stored as gain value from `0...1` so you need to use the conversion functions when using decibel ranges");
    addAttribute (Balance, "Balance", "The stereo balance of the synth. The range is `-100...100`");
    addAttribute (VoiceLimit, "VoiceLimit", "The number of voices that this synth can play.");
    addAttribute (KillFadeTime, "KillFadeTime", "If you play more than the number of available voices this determines the fade out time of the voice that is going to be killed in ms");

    auto addChain = [this] (int index, const char* id, const char* name, const char* text)
    {
        childChains.add ({ index, juce::Identifier (id), name, text, {} });
    };

    addChain (MidiProcessor, "Midi Processor", "MIDI", "Every MIDI message that is received by the sound generator will be processed by this chain. If you ignore the message here, it won't be passed to child modules");
    addChain (GainModulation, "GainModulation", "Gain", "The volume modulation of this sound generator. The modulation range 0...1 will be used as gain value");
    addChain (PitchModulation, "PitchModulation", "Pitch", "The pitch modulation of this sound generator. The modulation range 0...1 will be converted to pitch values according to the BiPolar parameter");
    addChain (EffectChain, "FX", "FX", "the effect chain of this module");
}

//==============================================================================
ModulatorSynth::ScopedAudioLock::ScopedAudioLock (Processor& p)
    : lock (p.getMainController()->getEngineLocks(), LockHelpers::Type::AudioLock, p.isAttachedToTree())
{
}

//==============================================================================
ModulatorSynth::ModulatorSynth (MainController* mc, const juce::String& id, int numVoices)
    : Processor (mc, id, numVoices)
{
    using namespace modulatorSynthIds;

    midiProcessorChain = std::make_unique<MidiProcessorChain> (mc, "Midi Processor", this);
    midiProcessorChain->setOwnerSynth (this);
    midiProcessorChain->setEditorState (Processor::Visible, false);

    effectChain = std::make_unique<EffectProcessorChain> (this, "FX", numVoices);
    effectChain->setEditorState (Processor::Visible, false);
    // The effect chain receives the address of a member of this object; the destructor resets the
    // chain in its body, while that member still exists.
    effectChain->setOwnerEventBuffer (&eventBuffer);

    // The order of these two declarations fixes the chain indices: finaliseModChains() takes chain
    // 0 as gain and chain 1 as pitch, so exchanging the lines would exchange the two modulations.
    modChains.addDeclaration (this, "GainModulation", ModulatorChainList::Kind::Normal, Modulation::Gain);
    modChains.addDeclaration (this, "PitchModulation", ModulatorChainList::Kind::Normal, Modulation::Pitch);

    effectChain->setParentProcessor (this);
    midiProcessorChain->setParentProcessor (this);

    setVoiceLimit (numVoices);

    getMatrix().resetMatrixToDefault (this);
    getMatrix().setAllowResizing (true);

    // restoreFromValueTree() pairs the same four ids with the attribute indices by position, so a
    // new attribute needs its matching place there too.
    addAttributeIds ({ GainId, BalanceId, VoiceLimitId, KillFadeTimeId });

    for (auto& stateId : { OverviewFoldedId, MidiProcessorShownId, GainModulationShownId, PitchModulationShownId, EffectChainShownId })
        addEditorStateId (stateId);
}

ModulatorSynth::~ModulatorSynth()
{
    {
        // Destroyed by a thread that may not take the AudioLock now, the generator is about to
        // disappear anyway: its voices go without the lock.
        ScopedAudioLock sl (*this);

        // The lists that refer to voices are emptied before clearVoices() removes the voices
        // themselves, so no entry is left pointing at a removed voice.
        activeVoices.clear();
        pendingRemoveVoices.clear();
        lastStartedVoice = nullptr;
        clearVoices();
    }

    midiProcessorChain.reset();
    effectChain.reset();

    // These two pointers were obtained from modChains, which creates the chains, so they are only
    // cleared and not deleted.
    gainChain = nullptr;
    pitchChain = nullptr;

    pendingVoiceStarts.clear();
    dueEventIds.clear();
    soundsToBeStarted.clear();
    soundCollector.reset();
}

// Creates the chains declared so far, so a declaration has to be added before this call. When the
// gain or pitch chain is missing it returns early, without parents set for the chains and with
// chainsFinalised left as it was.
void ModulatorSynth::finaliseModChains()
{
    modChains.createChains();

    gainChain = modChains.getChain (0);
    pitchChain = modChains.getChain (1);

    jassert (gainChain != nullptr && pitchChain != nullptr);

    if (gainChain == nullptr || pitchChain == nullptr)
        return;

    auto& gainRecord = modChains[0];
    auto& pitchRecord = modChains[1];

    for (auto* record : { &gainRecord, &pitchRecord })
        record->expandToAudioRate = true;

    // The monophonic gain applies to the whole internal buffer after the voices, so it stays out
    // of the voice values.
    gainRecord.includeMonophonicValues = false;
    gainRecord.alwaysCopyMonophonicValues = true;

    // Pitch values are expanded to audio rate in place for each voice, so every voice needs its
    // own copy of the monophonic values rather than the shared buffer itself.
    pitchRecord.alwaysCopyMonophonicValues = true;

    gainChain->setTextConverter (getGainValueText);
    pitchChain->setTextConverter (getPitchValueText);

    for (int i = 0; i < numInternalChains; ++i)
        disabledChains.clearBit (i);

    // Covers the whole list rather than just gain and pitch, so a further declared chain gets its
    // parent here as well.
    for (auto* record : modChains)
        record->getChain()->setParentProcessor (this);

    // Set last, when the chains have their parent and the gain and pitch chains their text
    // converters.
    chainsFinalised = true;
}

//==============================================================================
ProcessorDocumentation* ModulatorSynth::createDocumentation() const
{
    return new Documentation();
}

juce::String ModulatorSynth::getGainValueText (float value)
{
    // Zero and negative gains have no usable logarithm and read as the floor of -100 dB, as does
    // anything quieter than that. A gain of 1 gives "0.0 dB" and 0.5 gives "-6.0 dB".
    const float decibels = value > 0.0f ? juce::jmax (-100.0f, 20.0f * std::log10 (value)) : -100.0f;
    return juce::String (decibels, 1) + " dB";
}

juce::String ModulatorSynth::getPitchValueText (float value)
{
    // A value of 1 stands for one octave: 1 gives "12.00 st" and -0.5 gives "-6.00 st".
    return juce::String (value * 12.0f, 2) + " st";
}

//==============================================================================
juce::ValueTree ModulatorSynth::storeAsValueTree() const
{
    using namespace modulatorSynthIds;

    auto v = Processor::storeAsValueTree();
    v.addChild (getMatrix().exportAsValueTree(), -1, nullptr);

    v.setProperty (GainId, (double) getAttribute (ModulatorSynth::Gain), nullptr);
    v.setProperty (BalanceId, (double) getAttribute (ModulatorSynth::Balance), nullptr);
    v.setProperty (VoiceLimitId, (double) getAttribute (ModulatorSynth::VoiceLimit), nullptr);
    v.setProperty (KillFadeTimeId, (double) getAttribute (ModulatorSynth::KillFadeTime), nullptr);
    // Written as plain hexadecimal text, which restoreFromValueTree() parses back with
    // getHexValue32(): the colour 0xff804020 becomes "ff804020".
    v.setProperty (IconColourId, juce::String::toHexString (iconColour), nullptr);

    return v;
}

void ModulatorSynth::restoreFromValueTree (const juce::ValueTree& v)
{
    using namespace modulatorSynthIds;

    getMatrix().restoreFromValueTree (v.getChildWithName (RoutingMatrixId));

    const juce::Identifier ids[] = { GainId, BalanceId, VoiceLimitId, KillFadeTimeId };

    // Going through setInternalAttribute() also refreshes the values derived from each attribute.
    // A property that the state lacks reads as 0 and not as getDefaultValue(); for the voice
    // limit, setVoiceLimit() turns that 0 into 2.
    for (int i = 0; i < numModulatorSynthParameters; ++i)
        setInternalAttribute (i, (float) (double) v.getProperty (ids[i], 0.0));

    iconColour = (juce::uint32) v.getProperty (IconColourId, "0").toString().getHexValue32();

    // The gain chain holds what the state holds, also no envelope: only a new generator gets
    // its default envelope (see addDefaultEnvelope()).
    Processor::restoreFromValueTree (v);
}

//==============================================================================
float ModulatorSynth::getAttribute (int index) const
{
    switch (index)
    {
        case Gain:          return gain.load();
        case Balance:       return balance.load();
        // Returns the limit as it was set, not the effective one, so a stored state does not
        // depend on the voice amount multiplier in use.
        case VoiceLimit:    return (float) voiceLimit.load();
        case KillFadeTime:  return killFadeTime.load();
        default:            return 0.0f;
    }
}

float ModulatorSynth::getDefaultValue (int index) const
{
    switch (index)
    {
        case Gain:          return 1.0f;
        case Balance:       return 0.0f;
        case VoiceLimit:    return 64.0f;
        case KillFadeTime:  return 20.0f;
        default:            return 0.0f;
    }
}

// Stores the attribute and then updates what is derived from it. An unknown index changes nothing.
void ModulatorSynth::setInternalAttribute (int index, float newValue)
{
    switch (index)
    {
        case Gain:
            gain.exchange (newValue);
            break;

        case Balance:
        {
            balance.exchange (newValue);

            // The centre keeps both gains at exactly 1 and skips the trigonometry, whose rounded
            // constants could miss 1 slightly.
            float left = 1.0f, right = 1.0f;
            const float x = 100.0f * newValue;

            if (x != 0.0f)
            {
                constexpr float pi = 3.1415927f;
                constexpr float sqrt2 = 1.4142135f;

                const float p = x / 100.0f;
                // Maps -1...1 to an angle of 0 to 90 degrees and holds values beyond at the nearer
                // end. The squares of the two gains add up to 2, so the summed power stays the
                // same over the range. For 0.5 the angle is 67.5 degrees, which gives about 0.54
                // left and 1.31 right; for -1 it is 0, which gives 1.41 left and 0 right.
                const float theta = p < -1.0f ? 0.0f : (p > 1.0f ? pi * 0.5f : (p + 1.0f) * pi / 4.0f);

                left = sqrt2 * std::cos (theta);
                right = sqrt2 * std::sin (theta);
            }

            leftBalanceGain.exchange (left);
            rightBalanceGain.exchange (right);
            break;
        }

        case VoiceLimit:
            // The cast drops the fraction, so 16.9 sets a limit of 16.
            setVoiceLimit ((int) newValue);
            break;

        case KillFadeTime:
            // A negative time would give a fade factor above 1: a killed voice would grow louder.
            killFadeTime.exchange (juce::jmax (0.0f, newValue));
            writeKillFadeFactor();
            break;

        default:
            break;
    }
}

float ModulatorSynth::getKillFadeFactor() const noexcept
{
    const int numFadeSamples = (int) (killFadeTime.load() * 0.001 * getSampleRate());

    // Shorter than one sample: the killed voice is silent from its next sample on.
    if (numFadeSamples <= 0)
        return 0.0f;

    return std::pow (0.001f, 1.0f / (float) numFadeSamples);
}

// Hands the current factor to the voices that exist now; addModulatorSynthVoice() does so for
// later ones. As the factor depends on the sample rate too, it has to be written again when that
// rate changes.
void ModulatorSynth::writeKillFadeFactor()
{
    const float factor = getKillFadeFactor();

    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = getVoiceAt (i))
            v->setKillFadeFactor (factor);
}

// Sets two limits: voiceLimit is the clamped request that getAttribute() reports,
// effectiveVoiceLimit is that number reduced by the voice amount multiplier. The multiplier is
// read during this call, so a later change of it takes effect here only with the next call.
void ModulatorSynth::setVoiceLimit (int newLimit)
{
    int limit = juce::jmin (newLimit, 256);

    // Requests below 3, including zero and negative ones, end up as 2, so the stored limit lies in
    // 2...256.
    if (limit < 3)
        limit = 2;

    voiceLimit.store (limit);

    int effective = limit;

    // Limits up to 8 are left as they are, and larger ones are not reduced below 8. With a
    // multiplier of 4, a limit of 64 gives 16, while 20 would give 5 and is raised to 8.
    if (limit >= 9)
    {
        float factor = 1.0f;

        switch (getMainController()->getVoiceAmountMultiplier())
        {
            case 2:  factor = 0.5f; break;
            case 4:  factor = 0.25f; break;
            case 8:  factor = 0.125f; break;
            default: factor = 1.0f; break;
        }

        effective = juce::jmax (8, (int) ((float) limit * factor));
    }

    effectiveVoiceLimit.store (effective);
}

//==============================================================================
Processor* ModulatorSynth::getChildProcessor (int index)
{
    switch (index)
    {
        case MidiProcessor:     return midiProcessorChain.get();
        case GainModulation:    return gainChain;
        case PitchModulation:   return pitchChain;
        case EffectChain:       return effectChain.get();
        default:                return nullptr;
    }
}

const Processor* ModulatorSynth::getChildProcessor (int index) const
{
    // The const_cast lets both versions share one switch; the other version only reads members.
    return const_cast<ModulatorSynth*> (this)->getChildProcessor (index);
}

ModulatorSynthVoice* ModulatorSynth::getVoiceAt (int index) const noexcept
{
    // The cast is unchecked, so only voices derived from ModulatorSynthVoice may be added to this
    // synth.
    return static_cast<ModulatorSynthVoice*> (voices[index]);
}

void ModulatorSynth::addModulatorSynthVoice (ModulatorSynthVoice* voice)
{
    // The current number of voices is the position the new voice is about to take, so the index
    // must be set before addVoice() raises that number.
    voice->setVoiceIndex (getNumVoices());
    voice->setKillFadeFactor (getKillFadeFactor());
    addVoice (voice);
}

void ModulatorSynth::addModulatorSynthSound (ModulatorSynthSound* sound)
{
    addSound (sound);
}

void ModulatorSynth::deleteAllVoices()
{
    // Held for the whole method, so that a thread that takes the same lock does not meet lists
    // that are only partly cleared.
    ScopedAudioLock sl (*this);

    activeVoices.clear();
    pendingRemoveVoices.clear();
    lastStartedVoice = nullptr;
    currentVoiceIndex = -1;
    pendingVoiceStarts.clear();
    clearVoices();
}

//==============================================================================
void ModulatorSynth::numSourceChannelsChanged()
{
    const int numChannels = getMatrix().getNumSourceChannels();

    {
        ScopedAudioLock sl (*this);

        // A buffer without samples has not been given a size yet, so there is nothing to adapt.
        if (internalBuffer.getNumSamples() > 0)
            internalBuffer.setSize (numChannels, internalBuffer.getNumSamples());
    }

    // Called after the inner scope has ended, so the AudioLock taken above is released before the
    // effects' matrices are changed.
    numDestinationChannelsChanged();
}

void ModulatorSynth::numDestinationChannelsChanged()
{
    // The effects work on the internal buffer, so their channel number follows the source side of
    // this matrix, not its destination side, and is kept at 1 or more.
    const int numChannels = juce::jlimit (1, RoutableProcessor::maxNumChannels, getMatrix().getNumSourceChannels());

    for (int i = 0; i < effectChain->getNumChildProcessors(); ++i)
    {
        auto* routable = dynamic_cast<RoutableProcessor*> (effectChain->getChildProcessor (i));

        if (routable == nullptr)
            continue;

        auto& m = routable->getMatrix();

        // Setting only a count that differs spares an effect that already fits a needless change
        // of its matrix.
        if (m.getNumSourceChannels() != numChannels)
            m.setNumSourceChannels (numChannels);

        if (m.getNumDestinationChannels() != numChannels)
            m.setNumDestinationChannels (numChannels);
    }
}

//==============================================================================
void ModulatorSynth::setBypassed (bool shouldBeBypassed, dispatch::DispatchType type)
{
    // Without this check a repeated call with the same state would kill or restore the master
    // effects again.
    if (shouldBeBypassed == isBypassed())
        return;

    Processor::setBypassed (shouldBeBypassed, type);

    if (shouldBeBypassed)
        effectChain->killMasterEffects();
    else
        effectChain->restoreMasterEffects();

    setSoftBypass (shouldBeBypassed);
}

void ModulatorSynth::setSoftBypass (bool shouldBeSoftBypassed)
{
    // The flag is written by a job for the sample loading thread, so it may still hold the old
    // state when this method returns. The job works on the processor it is handed and captures
    // nothing but the new state.
    getMainController()->getKillStateHandler().deferToThread (this, [shouldBeSoftBypassed] (Processor* p)
    {
        if (auto* synth = dynamic_cast<ModulatorSynth*> (p))
            synth->softBypassed.store (shouldBeSoftBypassed);

        return SafeFunctionCall::succeeded;
    }, TargetThread::SampleLoadingThread);
}

// Resets one voice or all of them in the modulation chains and the effect chain, under the
// AudioLock. For a single voice, chains with an envelope in use first get their recorded values
// put back.
void ModulatorSynth::resetVoice (bool resetAll, int voiceIndex)
{
    ScopedAudioLock sl (*this);

    if (! resetAll)
    {
        for (auto* record : modChains)
        {
            auto* chain = record->getChain();
            auto& h = chain->getModulatorChainHandler();

            // Skips bypassed chains and those in which neither a polyphonic nor a monophonic
            // envelope is in use.
            if (chain->isBypassed() || ! (h.anyPolyEnvelopeInUse.load() || h.anyMonoEnvelopeInUse.load()))
                continue;

            chain->reset (voiceIndex);

            // Guards the write into the array of start values against a voice index outside it,
            // such as -1.
            if (juce::isPositiveAndBelow (voiceIndex, ModulatorChain::maxNumVoices))
                record->startValues[voiceIndex] = 0.0f;

            record->constantValue = chain->getInitialValue();
        }
    }

    // Unlike the loop above, this covers every chain, bypassed ones and those without envelopes
    // included.
    for (auto* record : modChains)
        record->getChain()->resetVoice (resetAll, voiceIndex);

    effectChain->resetVoice (resetAll, voiceIndex);
}

// Gives the gain chain an envelope unless one exists at any depth below it. Does nothing before
// finaliseModChains() has created that chain.
void ModulatorSynth::addDefaultEnvelope()
{
    if (gainChain == nullptr)
        return;

    int numEnvelopes = 0;

    {
        // Keeps the module tree from changing during the recursive count. The scope ends before
        // the new envelope is added, so the lock is not held while the tree is modified.
        LockHelpers::ScopedLock sl (getMainController()->getEngineLocks(), LockHelpers::Type::IteratorLock, isAttachedToTree());

        // Counts the envelopes below the gain chain; modulator chains (the gain chain itself and
        // the internal chains of modulators) are envelopes by class, not by what they do.
        std::function<void (Processor*)> count = [&] (Processor* p)
        {
            if (dynamic_cast<EnvelopeModulator*> (p) != nullptr && dynamic_cast<ModulatorChain*> (p) == nullptr)
                ++numEnvelopes;

            for (int i = 0; i < p->getNumChildProcessors(); ++i)
                if (auto* child = p->getChildProcessor (i))
                    count (child);
        };

        count (gainChain);
    }

    if (numEnvelopes > 0)
        return;

    auto* envelope = ModulatorTypes::createEnvelope ("SimpleEnvelope", getMainController(), "DefaultEnvelope",
                                                     getVoiceAmount(), Modulation::Gain);
    gainChain->getHandler()->add (envelope, nullptr);
    setEditorState (GainModulationShown, true);
}

//==============================================================================
int ModulatorSynth::getNumActiveVoices() const
{
    // A voice waiting for removal is still in activeVoices, so it is subtracted here.
    return activeVoices.size() - pendingRemoveVoices.size();
}

int ModulatorSynth::getNumFreeVoices() const noexcept
{
    // Voices waiting for removal count as free. With a playable limit of 16, 5 active voices and 2
    // of them pending, 13 are free.
    return getPlayableVoiceLimit() - (activeVoices.size() - pendingRemoveVoices.size());
}

bool ModulatorSynth::isFirstVoiceRenderedInBlock (int voiceIndex) const
{
    auto* v = getVoiceAt (voiceIndex);
    return v != nullptr && v->isFirstVoiceInSpan();
}

// Starts a timer with a positive interval and stops it with zero or a negative one. An index
// outside 0...3 is ignored.
void ModulatorSynth::setTimerInterval (int timerIndex, double seconds, double startDelaySeconds)
{
    if (! juce::isPositiveAndBelow (timerIndex, 4))
        return;

    timerIntervals[timerIndex].store (seconds);

    if (seconds > 0.0)
    {
        // The first tick comes one full interval after the delay: at an uptime of 10 s, an
        // interval of 0.5 s and a delay of 0.1 s give 10.6 s. The active flag is raised after the
        // interval and tick time are in place.
        nextTimerTimes[timerIndex].store (startDelaySeconds + getMainController()->getUptime() + seconds);
        timersActive.store (true);
    }
    else
    {
        // A tick time of 0 means that no tick is due. The active flag stays as it is, since
        // another of the four timers may still run.
        nextTimerTimes[timerIndex].store (0.0);
    }
}

double ModulatorSynth::getTimerInterval (int timerIndex) const noexcept
{
    return juce::isPositiveAndBelow (timerIndex, 4) ? timerIntervals[timerIndex].load() : 0.0;
}

// Drops the pending tick but keeps the interval, so getTimerInterval() still reports it.
void ModulatorSynth::clearNextTimerTick (int timerIndex) noexcept
{
    if (juce::isPositiveAndBelow (timerIndex, 4))
        nextTimerTimes[timerIndex].store (0.0);
}

double ModulatorSynth::getNextTimerTick (int timerIndex) const noexcept
{
    return juce::isPositiveAndBelow (timerIndex, 4) ? nextTimerTimes[timerIndex].load() : 0.0;
}

void ModulatorSynth::setTimerSlotHolder (int timerIndex, const void* holder) noexcept
{
    // The holder is only stored and handed back as a plain address, without being dereferenced or
    // owned here.
    if (juce::isPositiveAndBelow (timerIndex, 4))
        timerSlotHolders[timerIndex].store (holder);
}

const void* ModulatorSynth::getTimerSlotHolder (int timerIndex) const noexcept
{
    return juce::isPositiveAndBelow (timerIndex, 4) ? timerSlotHolders[timerIndex].load() : nullptr;
}

} // namespace kobu
