/*
 * Plays one note of a synth group by starting voices of the child synths, rendering them and
 * summing them into its own stereo buffer. startNote() fixes FM mode, the unison amount and the
 * participating children for the whole note and fills the unison slots; calculateBlock() then
 * works from those decisions for every span. The slots only point at voices that the children own,
 * so a voice's event id is compared with slotEventId before it is rendered, stopped, killed or
 * reset. Voices other than the modulator's set a bit in aliveMask, and the group voice resets
 * itself once no bit is left. In FM mode the modulator must be rendered before the carriers,
 * because they read their pitch factors from fmBuffer.
 */
#include "core/synth/ModulatorSynthGroupVoice.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/modulation/ModulatorChain.h"
#include "core/synth/ModulatorSynth.h"
#include "core/synth/ModulatorSynthGroup.h"

#include <cmath>

namespace kobu
{

namespace groupVoiceHelpers
{
    /** 10^(gain / 20) of an event's gain in decibels, 0 below -99 dB. */
    inline float getChildEventGain (const KobuEvent& e) noexcept
    {
        // The factor 0.05 is the division by 20: -6 dB gives about 0.501. At -100 dB the formula
        // would still give 0.00001, so the cut-off makes it true silence.
        return e.getGain() < -99 ? 0.0f : std::pow (10.0f, (float) e.getGain() * 0.05f);
    }

    /** 2^(detune / 12) of an event's coarse and fine detune; exactly 1 without detune. */
    inline double getChildEventPitchFactor (const KobuEvent& e) noexcept
    {
        if (e.getCoarseDetune() == 0 && e.getFineDetune() == 0)
            return 1.0;

        // Fine detune counts hundredths of a semitone: coarse 1 and fine 50 make 1.5 semitones, so
        // the factor is 2^(1.5 / 12), about 1.0905.
        return std::exp2 (((double) e.getFineDetune() / 100.0 + (double) e.getCoarseDetune()) / 12.0);
    }

    /** The value of a chain at control-rate index startSample / 8, or its constant value. */
    inline float getControlValue (const ModulatorChain::ModulationBuffers* record, int startSample) noexcept
    {
        // Without a record the result is the neutral factor 1, so detune and spread keep their set
        // amounts.
        if (record == nullptr)
            return 1.0f;

        // The index counts from the start of the block, not of the span: startSample 64 reads
        // value 8. The division truncates, so 68 reads value 8 as well.
        if (const float* values = record->getValues())
            return values[startSample / 8];

        return record->constantValue;
    }

    /** Adds (or, for the first contribution of a span, copies) a scaled channel. */
    inline void mixChannel (float* dest, const float* source, float gain, int numSamples) noexcept
    {
        // This adds onto whatever dest holds, which is why calculateBlock() clears the span first.
        // A gain of 0, as on the far side of a hard-panned copy, skips the work.
        if (gain != 0.0f)
            juce::FloatVectorOperations::addWithMultiply (dest, source, gain, numSamples);
    }
} // namespace groupVoiceHelpers

//==============================================================================
ModulatorSynthGroupVoice::ModulatorSynthGroupVoice (ModulatorSynthGroup* ownerGroup)
    : ModulatorSynthVoice (ownerGroup),
      group (*ownerGroup)
{
    // With a random seed, the start offsets drawn in startChildVoice() differ between group
    // voices.
    random.setSeedRandomly();
    // Two channels are needed because mixChildVoice() writes to channels 0 and 1 without checking.
    voiceBuffer.setSize (2, 0);

    fmBuffer.allocate ((size_t) minFmBufferSize, true);
    fmBufferSize = minFmBufferSize;
}

ModulatorSynthGroupVoice::~ModulatorSynthGroupVoice() = default;

void ModulatorSynthGroupVoice::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    ModulatorSynthVoice::prepareToPlay (sampleRate, samplesPerBlock);

    // A span is never longer than the block the engine prepares; the buffer only grows.
    if (samplesPerBlock > fmBufferSize)
    {
        // Reallocating drops the old contents, which no span relies on: renderModulatorVoice()
        // fills the part it uses each time. The size must change along with the buffer, since
        // calculateBlock() compares the span length with it.
        fmBuffer.allocate ((size_t) samplesPerBlock, true);
        fmBufferSize = samplesPerBlock;
    }
}

//==============================================================================
ModulatorSynthGroupVoice::UnisonFactors ModulatorSynthGroupVoice::calculateUnisonFactors (int unisonIndex, int amount, double detune,
                                                                                         float spread, float detuneMod, float spreadMod) noexcept
{
    UnisonFactors f;

    // A single copy keeps the neutral factors. The early return also keeps amount - 1 from being a
    // zero divisor below.
    if (amount <= 1)
        return f;

    // Callers pass amount * voiceIndex + copy, and the modulo recovers the copy. With 4 copies,
    // voice 3 passes 12 to 15; index 14 gives k = 2 and p = 2 * 2 / 3 - 1 = 0.333. Across the
    // copies p runs evenly from -1 to 1.
    const int k = unisonIndex % amount;
    const double p = 2.0 * (double) k / (double) (amount - 1) - 1.0;

    // Detuned copies add up roughly by power rather than amplitude, so 4 copies play at 0.5 each
    // to keep the loudness about level.
    f.gainFactor = 1.0f / std::sqrt ((float) amount);
    // The detune is the distance of the outermost copies from the centre. With 3 copies, 0.5
    // semitones and a modulation value of 1, the factors are about 0.9715, 1 and 1.0293.
    f.detuneFactor = (float) std::exp2 (detune * p * (double) detuneMod / 12.0);

    const double pan = p * 100.0 * (double) spread * (double) spreadMod;

    // A centred copy keeps both gains at exactly 1, which is also what the pan law below yields at
    // its middle, without rounding.
    if (pan == 0.0)
        return f;

    // Maps the pan position to a quarter circle, clamped at both ends so that spread and
    // modulation together cannot push a copy past hard left or right.
    const double q = pan / 100.0;
    const double angle = q < -1.0 ? 0.0 : (q > 1.0 ? juce::MathConstants<double>::halfPi
                                                   : (q + 1.0) * juce::MathConstants<double>::pi / 4.0);

    // The factor sqrt(2) puts the centre at gain 1, and the squares of both gains add up to 2 at
    // every position. For p = -1 and a spread of 0.5, q is -0.5 and the angle pi / 8, giving about
    // 1.307 left and 0.541 right.
    f.leftGain = (float) (juce::MathConstants<double>::sqrt2 * std::cos (angle));
    f.rightGain = (float) (juce::MathConstants<double>::sqrt2 * std::sin (angle));
    return f;
}

//==============================================================================
ModulatorSynth* ModulatorSynthGroupVoice::getChild (int oneBasedIndex) const noexcept
{
    // Index 0 becomes -1 here and returns null, as does an index beyond the list. startNote()
    // takes a null carrier outside FM mode to mean that no single child is selected.
    return juce::isPositiveAndBelow (oneBasedIndex - 1, numChildren) ? children[oneBasedIndex - 1].child : nullptr;
}

bool ModulatorSynthGroupVoice::isChildActive (const ModulatorSynth* child) const noexcept
{
    for (int i = 0; i < numChildren; ++i)
        if (children[i].child == child)
            return children[i].active;

    return false;
}

int ModulatorSynthGroupVoice::getNumChildVoices() const noexcept
{
    int n = 0;

    for (const auto& slot : slots)
        n += slot.count;

    return n;
}

bool ModulatorSynthGroupVoice::isStillOurs (ModulatorSynthVoice* v) const noexcept
{
    // A child voice that was reset (and maybe started again for another note) meanwhile is no
    // longer this voice's to render.
    return v->isActive() && v->getCurrentlyPlayingSound() != nullptr
        && v->getCurrentEvent().getEventId() == slotEventId;
}

void ModulatorSynthGroupVoice::setAliveBit (ModulatorSynthVoice* v, bool shouldBeSet) noexcept
{
    const int index = v->getVoiceIndex();

    // std::bitset::set() throws for a position out of range, which would end the program from this
    // noexcept function, so such an index is ignored.
    if (juce::isPositiveAndBelow (index, (int) aliveMask.size()))
        aliveMask.set ((size_t) index, shouldBeSet);
}

void ModulatorSynthGroupVoice::removeFromSlot (Slot& slot, int index) noexcept
{
    // Closes the gap by moving the later entries down one place. The render loops depend on this:
    // after a removal, the same index holds the next entry. The index must be below the slot's
    // count.
    for (int i = index; i < slot.count - 1; ++i)
        slot.entries[i] = slot.entries[i + 1];

    --slot.count;
    slot.entries[slot.count] = {};
}

void ModulatorSynthGroupVoice::resetSlots() noexcept
{
    for (auto& slot : slots)
    {
        for (int i = 0; i < slot.count; ++i)
        {
            auto* v = slot.entries[i].voice;

            setAliveBit (v, false);

            // A voice that has since taken up another note is left playing; only this voice's
            // claim on it is dropped.
            if (isStillOurs (v))
                v->resetVoice();

            if (auto* owner = v->getOwnerSynth())
            {
                owner->setDisplayValue (1, 0.0f);
                owner->setDisplayValue (3, 0.0f);
            }

            slot.entries[i] = {};
        }

        slot.count = 0;
    }

    // The modulator's voice was one of the slot entries, so this pointer must not outlive them.
    modulatorVoice = nullptr;
    aliveMask.reset();
}

//==============================================================================
void ModulatorSynthGroupVoice::addChild (ModulatorSynth* child) noexcept
{
    // A child beyond the eighth is ignored without a report to the caller.
    if (numChildren < maxNumChildren)
        children[numChildren++] = { child, false };
}

void ModulatorSynthGroupVoice::removeChild (ModulatorSynth* child) noexcept
{
    // The slots must be emptied before the list changes, since they point at voices of the
    // children. This ends the voices of all children, not just the removed one; with aliveMask
    // empty, a sounding group voice then resets itself at the end of its next calculateBlock().
    resetSlots();

    for (int i = 0; i < numChildren; ++i)
    {
        if (children[i].child != child)
            continue;

        // The order has to be kept because carrier and modulator are chosen by position. Removing
        // the first of three children moves the second to one-based index 1.
        for (int j = i; j < numChildren - 1; ++j)
            children[j] = children[j + 1];

        children[--numChildren] = {};
        break;
    }
}

void ModulatorSynthGroupVoice::clearChildren() noexcept
{
    resetSlots();

    for (auto& c : children)
        c = {};

    numChildren = 0;
}

void ModulatorSynthGroupVoice::killChildVoices() noexcept
{
    // The entries stay in their slots, so the voices can still be rendered while they fade.
    for (auto& slot : slots)
        for (int i = 0; i < slot.count; ++i)
            if (isStillOurs (slot.entries[i].voice))
                slot.entries[i].voice->killVoice();
}

//==============================================================================
void ModulatorSynthGroupVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, sound, pitchWheelPosition);

    // The render functions multiply this delta into those of the child voices, so it starts at the
    // neutral 1.
    uptimeDelta = 1.0;
    baseUptimeDelta = 0.0;
    voiceUptime = 0.0;

    // This must come before slotEventId is overwritten: resetSlots() needs the old id to recognise
    // voices left over from the previous note. With the new id they would look like strangers and
    // play on.
    resetSlots();
    slotEventId = getCurrentEvent().getEventId();

    // The mode is held for the whole note. calculateBlock() checks readiness again, but a note
    // started in FM mode never changes over to normal rendering.
    fmMode = group.isFmReady();

    auto* carrier = getChild (group.getCarrierIndex());
    auto* modulator = getChild (group.getModulatorIndex());

    for (int i = 0; i < numChildren; ++i)
    {
        auto& entry = children[i];

        // FM mode uses just the carrier and the modulator. Outside it, a selected carrier plays
        // alone, and without one every child that is not bypassed plays. The choice is made once
        // per note, so lifting a bypass later does not bring a child into a running note.
        if (fmMode)
            entry.active = entry.child == carrier || entry.child == modulator;
        else if (carrier != nullptr)
            entry.active = entry.child == carrier;
        else
            entry.active = ! entry.child->isBypassed();
    }

    // At least one copy is needed, because this amount bounds the loops and is the multiplier of
    // the unison index.
    unisonAmount = juce::jmax (1, group.getUnisonoVoiceAmount());
    const int index = getVoiceIndex();

    // The modulator gets a single voice shared by all carrier copies, so its index is the plain
    // voice index rather than one scaled by the unison amount.
    if (fmMode && modulator != nullptr)
        startChildVoice (modulator, index, true);

    for (int i = 0; i < unisonAmount; ++i)
    {
        // Gives every group voice its own range of indices: with 4 copies, voice 2 uses 8 to 11.
        const int u = unisonAmount * index + i;

        // The index only grows, so the remaining copies would be out of range too. With 16 copies,
        // voice 15 uses 240 to 255, while voice 16 would begin at 256 and starts nothing.
        if (u > maxUnisonIndex)
            break;

        if (fmMode)
        {
            // A child chosen as both carrier and modulator is started only as the modulator.
            if (carrier != nullptr && carrier != modulator)
                startChildVoice (carrier, u, false);

            continue;
        }

        for (int c = 0; c < numChildren; ++c)
            if (children[c].active)
                startChildVoice (children[c].child, u, false);
    }
}

void ModulatorSynthGroupVoice::startChildVoice (ModulatorSynth* child, int u, bool isModulator)
{
    using namespace groupVoiceHelpers;

    if (u > maxUnisonIndex || u < 0)
        return;

    // Up to 16 consecutive copies land in different slots: indices 20 to 23 use slots 4 to 7. With
    // more copies, or with several children, entries share a slot, so the render loops have to
    // filter by index and owner.
    auto& slot = slots[u % numUnisonSlots];
    const auto& groupEvent = getCurrentEvent();

    for (auto* s : child->getSoundsToBeStarted())
    {
        if (slot.count >= slotCapacity)
        {
            // The slot is full: this child voice does not start.
            group.childVoiceRefused();
            continue;
        }

        ModulatorSynthVoice* v = nullptr;

        for (int i = 0; i < child->getNumVoices(); ++i)
        {
            auto* candidate = child->getVoiceAt (i);

            if (candidate != nullptr && ! candidate->isVoiceActive() && ! candidate->isActive() && candidate->canPlaySound (s))
            {
                v = candidate;
                break;
            }
        }

        if (v == nullptr || ! child->hasRoomForAnotherVoice())
        {
            // No free voice: the note plays without this one rather than cutting off every
            // voice of the group at once.
            group.childVoiceRefused();
            continue;
        }

        // This is a copy, so a random offset stays with this one child voice. It keeps the group
        // event's id, which isStillOurs() later compares with slotEventId.
        auto e = groupEvent;

        // Adds 0 to 440 so that the copies do not start in step; a single copy starts exactly
        // where the event says. The sum is limited because the 16-bit cast would wrap: 65400 + 300
        // would become 164.
        if (unisonAmount != 1)
            e.setStartOffset ((uint16_t) juce::jmin (65535, (int) e.getStartOffset() + random.nextInt (441)));

        v->setStartTime (group.getUptime());
        v->setCurrentEvent (e);
        v->setTransposeAmount (e.getTransposeAmount());

        const float g = getChildEventGain (e);
        const double p = getChildEventPitchFactor (e);

        v->setEventGain (g);
        v->setEventPitchFactor (p);
        v->getVolumeFade().rest (g);
        v->getPitchFade().rest (p);

        child->prepareVoiceStart (v->getVoiceIndex(), e);
        child->startVoice (v, s, e);

        // A child that needs an envelope and has none does not start its voice.
        if (! v->isActive())
            continue;

        // The modulator's voice gets no alive bit, so a long modulator release does not hold the
        // note open after its carriers have ended.
        if (isModulator)
            modulatorVoice = v;
        else
            setAliveBit (v, true);

        // Only voices that did start are recorded. The capacity check at the top of the loop
        // guarantees a free entry.
        slot.entries[slot.count++] = { v, u };
    }
}

//==============================================================================
void ModulatorSynthGroupVoice::stopNote (float velocity, bool allowTailOff)
{
    if (! isActive())
        return;

    // Every child voice of this note is released by its own index, so that each one's
    // envelopes start their release.
    for (auto& slot : slots)
        for (int i = 0; i < slot.count; ++i)
            if (auto* v = slot.entries[i].voice; isStillOurs (v) && ! v->isReleased())
                v->stopNote (velocity, allowTailOff);

    ModulatorSynthVoice::stopNote (velocity, allowTailOff);
}

void ModulatorSynthGroupVoice::checkRelease()
{
    if (! isActive())
        return;

    // The fade value is compared with a small tolerance instead of exact zero, so a remainder of
    // 0.0005 already counts as finished.
    if (isKilled() && getKillFadeValue() > -0.001f && getKillFadeValue() < 0.001f)
    {
        resetVoice();
        return;
    }

    if (auto* gainChain = group.getGainChain(); gainChain != nullptr && ! gainChain->isBypassed())
    {
        auto& h = gainChain->getModulatorChainHandler();

        // When the group has its own gain envelope, its end ends the note, and resetVoice() also
        // resets child voices still sounding. Without an envelope in use, the chain has no say and
        // the note lasts until aliveMask is empty.
        if ((h.anyPolyEnvelopeInUse.load() || h.anyMonoEnvelopeInUse.load()) && ! gainChain->isPlaying (getVoiceIndex()))
            resetVoice();
    }
}

void ModulatorSynthGroupVoice::resetVoice()
{
    ModulatorSynthVoice::resetVoice();
    resetSlots();
}

//==============================================================================
void ModulatorSynthGroupVoice::mixChildVoice (ModulatorSynthVoice* v, int startSample, int numSamples, float left, float right, bool mono) noexcept
{
    using namespace groupVoiceHelpers;

    auto& source = v->getVoiceBuffer();

    if (source.getNumChannels() == 0)
        return;

    const float* l = source.getReadPointer (0, startSample);
    // A source with one channel uses channel 0 for both sides.
    const float* r = source.getReadPointer (juce::jmin (1, source.getNumChannels() - 1), startSample);
    float* outLeft = voiceBuffer.getWritePointer (0, startSample);
    float* outRight = voiceBuffer.getWritePointer (1, startSample);

    if (! mono)
    {
        mixChannel (outLeft, l, left, numSamples);
        mixChannel (outRight, r, right, numSamples);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Averaging keeps the level of a signal that is equal on both sides: 0.4 and 0.4 stay 0.4.
        // The left and right gains come afterwards, so unison spread and balance still place the
        // mono signal in the stereo field.
        const float m = (l[i] + r[i]) * 0.5f;
        outLeft[i] += m * left;
        outRight[i] += m * right;
    }
}

void ModulatorSynthGroupVoice::renderChildVoices (ModulatorSynth* child, int u, int startSample, int numSamples, const float* groupPitch)
{
    if (u > maxUnisonIndex || child->isSoftBypassed())
        return;

    // Worked out anew for every span, since the detune and spread modulation values may have
    // changed.
    const auto f = calculateUnisonFactors (u, unisonAmount, group.getUnisonoDetune(), group.getUnisonoSpread(), detuneModValue, spreadModValue);
    const float left = child->getGain() * f.gainFactor * f.leftGain * child->getBalance (false);
    const float right = child->getGain() * f.gainFactor * f.rightGain * child->getBalance (true);
    const bool mono = group.isForcedMono();

    auto& slot = slots[u % numUnisonSlots];

    // The index advances only past entries that stay. After a removal the next entry has moved to
    // the same index, and advancing would skip it.
    for (int i = 0; i < slot.count;)
    {
        auto& entry = slot.entries[i];
        auto* v = entry.voice;

        // The slot may also hold other children's voices and, with more than 16 copies, other
        // indices: 0 and 16 both use slot 0.
        if (entry.unisonIndex != u || v->getOwnerSynth() != child)
        {
            ++i;
            continue;
        }

        if (! isStillOurs (v))
        {
            setAliveBit (v, false);
            removeFromSlot (slot, i);
            continue;
        }

        if (isActive())
        {
            child->calculateVoiceModulation (v, startSample, numSamples);

            // Pitch values are factors, so the group's modulation stacks on the child's: 2.0 from
            // the child and 0.5 from the group give 1.0. This has to happen after the child's
            // modulation is calculated and before the voice renders.
            if (groupPitch != nullptr)
                if (float* p = child->getWritablePitchValuesForVoice (startSample, numSamples))
                    juce::FloatVectorOperations::multiply (p + startSample, groupPitch + startSample, numSamples);

            v->setUptimeDelta (getUptimeDelta() * v->getUptimeDelta() * (double) f.detuneFactor);
        }

        if (renderChildVoice (v, slot, i, startSample, numSamples, left, right, mono))
            ++i;
    }

    child->removePendingVoices();
    child->setDisplayValue (1, child->getGain());
    child->setDisplayValue (3, child->getGain());
}

bool ModulatorSynthGroupVoice::renderChildVoice (ModulatorSynthVoice* v, Slot& slot, int index, int startSample, int numSamples,
                                                 float left, float right, bool mono) noexcept
{
    // The samples are mixed before checkRelease(), which may end the voice, so that its last span
    // is still heard.
    v->renderForContainer (startSample, numSamples);
    mixChildVoice (v, startSample, numSamples, left, right, mono);
    v->checkRelease();

    // A voice without a sound has ended. The false result tells the calling loop not to advance
    // its index.
    if (v->getCurrentlyPlayingSound() != nullptr)
        return true;

    setAliveBit (v, false);
    removeFromSlot (slot, index);
    return false;
}

void ModulatorSynthGroupVoice::renderModulatorVoice (ModulatorSynth* modulator, int startSample, int numSamples, const float* groupPitch)
{
    float* fm = fmBuffer.get();
    auto* v = modulatorVoice;

    if (v == nullptr || ! isStillOurs (v))
    {
        // The modulator's voice has ended (or never started): the carrier plays on at its own
        // pitch until it ends too.
        modulatorVoice = nullptr;
        // A factor of 1 leaves the carrier's pitch values unchanged.
        juce::FloatVectorOperations::fill (fm, 1.0f, numSamples);
        return;
    }

    if (isActive())
    {
        modulator->calculateVoiceModulation (v, startSample, numSamples);

        if (groupPitch != nullptr)
            if (float* p = modulator->getWritablePitchValuesForVoice (startSample, numSamples))
                juce::FloatVectorOperations::multiply (p + startSample, groupPitch + startSample, numSamples);

        v->setUptimeDelta (v->getUptimeDelta() * getUptimeDelta());
    }

    v->renderForContainer (startSample, numSamples);

    const float gain = modulator->getGain();
    // Only the first channel modulates. The result is written from index 0 of fmBuffer, not from
    // startSample, and the carriers read it the same way.
    juce::FloatVectorOperations::copyWithMultiply (fm, v->getVoiceBuffer().getReadPointer (0, startSample), gain, numSamples);

    // Measured before the 1 is added, so the display shows the modulator's own highest sample.
    const auto range = juce::FloatVectorOperations::findMinAndMax (fm, numSamples);
    modulator->setDisplayValue (1, range.getEnd());
    modulator->setDisplayValue (3, range.getEnd());

    // Turns the signal into a pitch factor around 1: a sample of 0.3 at gain 0.5 becomes 0.15 and
    // then 1.15, which raises the carrier's pitch by 15 percent for that sample.
    juce::FloatVectorOperations::add (fm, 1.0f, numSamples);

    // Comes after the samples were copied out. If the voice ends here, the next span finds it no
    // longer belongs to this note and clears modulatorVoice.
    v->checkRelease();
    modulator->removePendingVoices();
}

void ModulatorSynthGroupVoice::renderCarrierVoices (ModulatorSynth* carrier, ModulatorSynth* modulator, int u, int startSample,
                                                    int numSamples, const float* groupPitch)
{
    if (u > maxUnisonIndex)
        return;

    const auto f = calculateUnisonFactors (u, unisonAmount, group.getUnisonoDetune(), group.getUnisonoSpread(), detuneModValue, spreadModValue);
    const float left = carrier->getGain() * f.gainFactor * f.leftGain * carrier->getBalance (false);
    const float right = carrier->getGain() * f.gainFactor * f.rightGain * carrier->getBalance (true);
    const bool mono = group.isForcedMono();
    const float* fm = fmBuffer.get();

    auto& slot = slots[u % numUnisonSlots];

    for (int i = 0; i < slot.count;)
    {
        auto& entry = slot.entries[i];
        auto* v = entry.voice;

        // The modulator's voice can share both slot and index with a carrier: with one copy, voice
        // 3 starts both at index 3. The owner test keeps it out of the audible mix.
        if (entry.unisonIndex != u || v->getOwnerSynth() == modulator || v->getOwnerSynth() != carrier)
        {
            ++i;
            continue;
        }

        if (carrier->isSoftBypassed())
            break;

        if (! isStillOurs (v))
        {
            setAliveBit (v, false);
            removeFromSlot (slot, i);
            continue;
        }

        if (isActive())
        {
            carrier->calculateVoiceModulation (v, startSample, numSamples);
            v->setUptimeDelta (getUptimeDelta() * v->getUptimeDelta() * (double) f.detuneFactor);
        }

        if (float* p = carrier->getWritablePitchValuesForVoice (startSample, numSamples))
        {
            // With the group's pitch values, those replace the carrier's own.
            if (groupPitch != nullptr)
                juce::FloatVectorOperations::copy (p + startSample, groupPitch + startSample, numSamples);

            // The pitch values are addressed from startSample but the FM factors from 0, matching
            // how renderModulatorVoice() wrote them.
            juce::FloatVectorOperations::multiply (p + startSample, fm, numSamples);
        }

        if (renderChildVoice (v, slot, i, startSample, numSamples, left, right, mono))
            ++i;
    }

    carrier->removePendingVoices();
}

//==============================================================================
void ModulatorSynthGroupVoice::calculateBlock (int startSample, int numSamples)
{
    // The group's handler changes the child lists only under the audio lock, which the audio
    // thread holds for the whole block.
    voiceBuffer.clear (startSample, numSamples);

    // Both modulation values are read once, at the span's first sample, and hold for every copy in
    // it.
    detuneModValue = groupVoiceHelpers::getControlValue (group.getDetuneRecord(), startSample);
    spreadModValue = groupVoiceHelpers::getControlValue (group.getSpreadRecord(), startSample);

    const float* groupPitch = group.getPitchValuesForVoice();
    const int index = getVoiceIndex();

    if (fmMode)
    {
        auto* carrier = getChild (group.getCarrierIndex());
        auto* modulator = getChild (group.getModulatorIndex());

        // If a condition fails, nothing is rendered and the cleared span stays silent. The length
        // check keeps the modulator from writing past the end of fmBuffer.
        const bool canRender = group.isFmReady() && carrier != nullptr && modulator != nullptr
                               && ! modulator->isBypassed() && ! modulator->isSoftBypassed()
                               && numSamples <= fmBufferSize;

        if (canRender)
        {
            // Fills fmBuffer once for the span; every carrier copy below reads the same factors.
            renderModulatorVoice (modulator, startSample, numSamples, groupPitch);

            for (int i = 0; i < unisonAmount; ++i)
                renderCarrierVoices (carrier, modulator, i + unisonAmount * index, startSample, numSamples, groupPitch);
        }
    }
    else
    {
        for (int i = 0; i < unisonAmount; ++i)
        {
            const int u = i + unisonAmount * index;

            if (u > maxUnisonIndex)
                break;

            for (int c = 0; c < numChildren; ++c)
                if (children[c].active)
                    renderChildVoices (children[c].child, u, startSample, numSamples, groupPitch);
        }
    }

    // The span in which the last child voice ends still holds its last samples: they take the
    // group's gain and effects as every span before did, and only then does the voice end.
    applyGainModulation (startSample, numSamples, 2);
    renderPolyphonicEffects (startSample, numSamples);

    // A group voice ends when every child voice that holds it open has ended.
    if (aliveMask.none())
        resetVoice();
}

} // namespace kobu
