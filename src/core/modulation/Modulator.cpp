/*
 * Implements the shared behaviour of modulators and of three kinds that differ in when their
 * values arise. A voice-start modulator computes a pending value at the note-on and copies it to a
 * voice in startVoice(), so the event has to be handled before the voice starts. Time-variant and
 * envelope modulators prepare a control rate instead, and the envelope also keeps per-voice
 * states, held keys and a monophonic flag. Changes of bypass or of that flag are passed to the
 * parent chain, which sorts its modulators by them. Saving and restoring go through Processor
 * first, then add the modulation properties.
 */
#include "core/modulation/Modulator.h"

#include "core/modules/ProcessorIcons.h"

#include "core/modulation/ModulationIds.h"
#include "core/modulation/ModulatorChain.h"
#include "frontend/controller/KillStateHandler.h"
#include "frontend/controller/MainController.h"

namespace kobu
{

//==============================================================================
namespace modulatorHelpers
{
    // A null controller gives a null updater, so the constructors can pass their controller on
    // unchecked.
    PooledUIUpdater* getUpdater (MainController* mc) noexcept   { return mc != nullptr ? mc->getGlobalUIUpdater() : nullptr; }
} // namespace modulatorHelpers

//==============================================================================
Modulator::Modulator (MainController* mc, const juce::String& id, int numVoices)
    : Processor (mc, id, numVoices)
{
}

Modulator::~Modulator() = default;

void Modulator::setColour (juce::Colour newColour)
{
    // Recurses through internal chains, which are modulators themselves, so the alpha shrinks at
    // each level: 255 becomes 204 for a child and 163 for a grandchild. Children of another type
    // are skipped.
    colour = newColour;

    const auto childAlpha = (juce::uint8) juce::jmin (255, juce::roundToInt ((float) newColour.getAlpha() * 0.8f));
    const auto childColour = newColour.withAlpha (childAlpha);

    for (int i = 0; i < getNumChildProcessors(); ++i)
        if (auto* child = dynamic_cast<Modulator*> (getChildProcessor (i)))
            child->setColour (childColour);
}

void Modulator::setBypassed (bool shouldBeBypassed, dispatch::DispatchType type)
{
    // Compared before the base call, which may already alter the state that isBypassed() reports.
    const auto changed = shouldBeBypassed != isBypassed();

    Processor::setBypassed (shouldBeBypassed, type);

    // The chain is told only about a real change and after the base has taken the new state. A
    // modulator without a parent chain simply keeps its flag.
    if (changed)
        if (auto* chain = dynamic_cast<ModulatorChain*> (getCachedParent()))
            if (auto* handler = dynamic_cast<ModulatorChain::ModulatorChainHandler*> (chain->getHandler()))
                handler->handleBypassChange (this, shouldBeBypassed);
}

//==============================================================================
VoiceStartModulator::VoiceStartModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
    : Modulation (m),
      Modulator (mc, id, numVoices),
      VoiceModulation (numVoices),
      voiceValues ((size_t) juce::jmax (1, numVoices), 1.0f)
{
    deliverIntensityAtPooledTicks (modulatorHelpers::getUpdater (mc));
}

VoiceStartModulator::~VoiceStartModulator() = default;

void VoiceStartModulator::handleKobuEvent (const KobuEvent& e)
{
    // Only computes. No voice is known yet, so the value waits in pendingValue until startVoice()
    // assigns it.
    if (e.isNoteOn())
        pendingValue = computeStartValue (e);
}

float VoiceStartModulator::startVoice (int voiceIndex)
{
    // An index outside the array still gets the pending value, but nothing is stored, displayed or
    // consumed.
    if (! juce::isPositiveAndBelow (voiceIndex, (int) voiceValues.size()))
        return pendingValue;

    voiceValues[(size_t) voiceIndex] = pendingValue;
    setDisplayValue (1, pendingValue);

    // With consumeOnce, a pending 0.7 goes to this voice and -1 takes its place, so a further
    // start without a new note-on receives -1.
    if (consumeOnce)
        pendingValue = -1.0f;

    // Read back from the array because pendingValue may just have been overwritten with -1.
    return voiceValues[(size_t) voiceIndex];
}

void VoiceStartModulator::reset (int voiceIndex)
{
    if (juce::isPositiveAndBelow (voiceIndex, (int) voiceValues.size()))
        voiceValues[(size_t) voiceIndex] = -1.0f;
}

float VoiceStartModulator::getVoiceValue (int voiceIndex) const noexcept
{
    // An index without a slot reads as 1, whereas a voice that was reset reads as -1.
    if (! juce::isPositiveAndBelow (voiceIndex, (int) voiceValues.size()))
        return 1.0f;

    return voiceValues[(size_t) voiceIndex];
}

juce::ValueTree VoiceStartModulator::storeAsValueTree() const
{
    auto v = Processor::storeAsValueTree();
    // The cast serves only the parent lookup; nothing is modified through it.
    auto* self = const_cast<VoiceStartModulator*> (this);

    v.setProperty (ModulationIds::Intensity, (double) getIntensity(), nullptr);
    storeModulationMode (v, self->getCachedParent());

    if (getMode() != Gain)
        v.setProperty (ModulationIds::Bipolar, isBipolar(), nullptr);

    return v;
}

void VoiceStartModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    Processor::restoreFromValueTree (v);

    // The mode comes first because both the check for Gain and the default of the bipolar flag
    // depend on it. Without a stored flag, Raw becomes unipolar and the other non-Gain modes
    // bipolar.
    restoreModulationMode (v, getCachedParent());

    if (getMode() != Gain)
        setBipolar ((bool) v.getProperty (ModulationIds::Bipolar, getMode() != Raw));

    setIntensity ((float) (double) v.getProperty (ModulationIds::Intensity, 1.0));
}

//==============================================================================
TimeVariantModulator::TimeVariantModulator (MainController* mc, const juce::String& id)
    : Modulation (Gain),
      Modulator (mc, id, 1),
      lastBlockStartValue (getNeutralValue (getMode()))
{
    deliverIntensityAtPooledTicks (modulatorHelpers::getUpdater (mc));
}

TimeVariantModulator::~TimeVariantModulator() = default;

void TimeVariantModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    Processor::prepareToPlay (sampleRate, samplesPerBlock);
    prepareControlRate (sampleRate);
}

juce::ValueTree TimeVariantModulator::storeAsValueTree() const
{
    auto v = Processor::storeAsValueTree();
    auto* self = const_cast<TimeVariantModulator*> (this);

    v.setProperty (ModulationIds::Intensity, (double) getIntensity(), nullptr);
    storeModulationMode (v, self->getCachedParent());

    if (getMode() != Gain)
        v.setProperty (ModulationIds::Bipolar, isBipolar(), nullptr);

    return v;
}

void TimeVariantModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    Processor::restoreFromValueTree (v);

    setIntensity ((float) (double) v.getProperty (ModulationIds::Intensity, 1.0));
    restoreModulationMode (v, getCachedParent());

    // Evaluated with the mode restored just above. If the property is absent, Raw and Combined
    // default to unipolar, and Gain leaves the flag untouched.
    if (getMode() != Gain)
        setBipolar ((bool) v.getProperty (ModulationIds::Bipolar, getMode() != Raw && getMode() != Combined));
}

//==============================================================================
EnvelopeModulator::EnvelopeModulator (MainController* mc, const juce::String& id, int numVoices)
    : Modulation (Gain),
      Modulator (mc, id, numVoices),
      VoiceModulation (numVoices)
{
    deliverIntensityAtPooledTicks (modulatorHelpers::getUpdater (mc));
    addAttributeIds ({ ModulationIds::Monophonic, ModulationIds::Retrigger });
}

EnvelopeModulator::~EnvelopeModulator()
{
    monophonicValues.setSize (0, 0);
    monophonicState.reset();

    while (! voiceStates.isEmpty())
        voiceStates.removeLast();
}

// Calls the pure virtual createVoiceState(), so it has to run from the concrete envelope's
// constructor or later, not from this base's. States are appended, and getVoiceState() uses the
// position as the voice index, so a second call would add surplus entries rather than replace the
// first set. Both containers own what they receive.
void EnvelopeModulator::createVoiceStates (bool withMonophonicState)
{
    for (int i = 0; i < getVoiceAmount(); ++i)
        voiceStates.add (createVoiceState (i));

    if (withMonophonicState)
        monophonicState.reset (createVoiceState (-1));
}

void EnvelopeModulator::stopVoice (int voiceIndex)
{
    // The display follows the last started voice, so an older voice that stops must not blank it.
    if (voiceIndex == getLastStartedVoice())
        setDisplayValue (1, 0.0f);
}

bool EnvelopeModulator::isDisplayingCurrentVoice() const
{
    return isInMonophonicMode() || getCurrentVoice() == getLastStartedVoice();
}

float EnvelopeModulator::getAttribute (int index) const
{
    switch (index)
    {
        // Reports the effective mode: an envelope with one voice gives 1 even while its own flag
        // is still false.
        case Monophonic: return isInMonophonicMode() ? 1.0f : 0.0f;
        case Retrigger:  return retrigger.load() ? 1.0f : 0.0f;
        default:         return 0.0f;
    }
}

float EnvelopeModulator::getDefaultValue (int index) const
{
    switch (index)
    {
        case Monophonic: return getVoiceAmount() == 1 ? 1.0f : 0.0f;
        case Retrigger:  return 1.0f;
        default:         return 0.0f;
    }
}

void EnvelopeModulator::setInternalAttribute (int index, float newValue)
{
    if (index == Retrigger)
    {
        // The threshold is exclusive, so 0.5 itself counts as off. The flag is atomic and needs no
        // job, since no list depends on it.
        retrigger.store (newValue > 0.5f);
        return;
    }

    if (index != Monophonic)
        return;

    // With one voice the request is overridden: passing 0 still yields monophonic.
    const bool shouldBeMonophonic = getVoiceAmount() == 1 || newValue > 0.5f;

    // Setting the same state again returns here and schedules no job.
    if (shouldBeMonophonic == monophonic.load())
        return;

    // The flag changes at once, while the lists follow later in the deferred job. The job reads
    // the envelope's state when it runs, not when it was queued.
    monophonic.store (shouldBeMonophonic);

    auto* mc = getMainController();

    if (mc == nullptr)
        return;

    // The chain keeps polyphonic and monophonic envelopes in separate lists; they are re-sorted
    // with every voice killed, so that no block sees the envelope in the wrong list.
    getKillStateHandler().deferToThread (this, [] (Processor* p)
    {
        auto* envelope = dynamic_cast<EnvelopeModulator*> (p);

        // Another type, or an envelope without a parent chain below, leaves nothing to sort and
        // still counts as success.
        if (envelope == nullptr)
            return SafeFunctionCall::succeeded;

        // The bypass state is passed on unchanged; the call is used here only to have the envelope
        // filed again under its new flag.
        if (auto* chain = dynamic_cast<ModulatorChain*> (envelope->getCachedParent()))
            chain->getModulatorChainHandler().handleBypassChange (envelope, envelope->isBypassed());

        return SafeFunctionCall::succeeded;
    }, TargetThread::SampleLoadingThread);
}

void EnvelopeModulator::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    Processor::prepareToPlay (sampleRate, samplesPerBlock);
    prepareControlRate (sampleRate);
    // At least one sample is allocated, so getMonophonicValues() has an element to point at even
    // for a block size of 0. Resizing does not guarantee zeroed contents, hence the clear.
    monophonicValues.setSize (1, juce::jmax (1, samplesPerBlock));
    monophonicValues.clear();
    // Has to follow prepareControlRate(), which sets up the ramp.
    switchOffIntensityRamp();
}

void EnvelopeModulator::handleKobuEvent (const KobuEvent& e)
{
    if (isInMonophonicMode())
    {
        if (e.isNoteOn())
        {
            // The mask keeps the index within the 128 bits of heldNotes, whose test() throws
            // beyond them.
            const auto note = (size_t) (e.getNoteNumber() & 127);

            // Each key counts once: note-ons 60, 60, 64 give a count of 2, and a note-off for 60
            // then leaves 1.
            if (! heldNotes.test (note))
            {
                heldNotes.set (note);
                ++numPressedKeys;
            }
        }
        else if (e.isNoteOff())
        {
            const auto note = (size_t) (e.getNoteNumber() & 127);

            // A note-off for a key that is not in the set is ignored, so the count stays in step
            // with the set.
            if (heldNotes.test (note))
            {
                heldNotes.reset (note);

                // The counter is an unsigned byte and would wrap from 0 to 255.
                if (numPressedKeys > 0)
                    --numPressedKeys;
            }
        }
        else if (e.isAllNotesOff())
        {
            heldNotes.reset();
            numPressedKeys = 0;
        }
    }

    // Applies in polyphonic mode as well, unlike the key tracking above.
    if (e.isAllNotesOff())
        resetAllVoices();
}

void EnvelopeModulator::resetVoice (bool resetAll, int voiceIndex)
{
    if (! resetAll)
        startVoice (voiceIndex);
}

juce::ValueTree EnvelopeModulator::storeAsValueTree() const
{
    auto v = Processor::storeAsValueTree();
    auto* self = const_cast<EnvelopeModulator*> (this);

    // Stores the effective state from getAttribute(), so an envelope with one voice is saved as
    // monophonic.
    v.setProperty (ModulationIds::Monophonic, (double) getAttribute (Monophonic), nullptr);
    v.setProperty (ModulationIds::Retrigger, (double) getAttribute (Retrigger), nullptr);
    storeModulationMode (v, self->getCachedParent());

    if (getMode() != Gain)
        v.setProperty (ModulationIds::Bipolar, isBipolar(), nullptr);

    v.setProperty (ModulationIds::Intensity, (double) getIntensity(), nullptr);
    return v;
}

void EnvelopeModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    Processor::restoreFromValueTree (v);

    // Goes through the attribute setter, so a changed monophonic flag also schedules the
    // re-sorting of the parent chain.
    setInternalAttribute (Monophonic, (float) (double) v.getProperty (ModulationIds::Monophonic, 0.0));
    setInternalAttribute (Retrigger, (float) (double) v.getProperty (ModulationIds::Retrigger, 0.0));
    restoreModulationMode (v, getCachedParent());

    if (getMode() != Gain)
        setBipolar ((bool) v.getProperty (ModulationIds::Bipolar, getMode() != Raw));

    setIntensity ((float) (double) v.getProperty (ModulationIds::Intensity, 1.0));
}

//==============================================================================
juce::Path VoiceStartModulator::getIconPath() const     { return ProcessorIcons::get ("voice-start-modulator"); }
juce::Path TimeVariantModulator::getIconPath() const    { return ProcessorIcons::get ("time-variant-modulator"); }
juce::Path EnvelopeModulator::getIconPath() const       { return ProcessorIcons::get ("envelope"); }

} // namespace kobu
