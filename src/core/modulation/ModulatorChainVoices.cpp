/*
 * Carries a voice through the chain: a note-on leaves its slot number behind, startVoice() ties
 * that slot to the voice, starts the modulators and returns the envelopes' combined first level,
 * and stopVoice() passes the stop on to the envelopes. isPlaying() then reports whether the voice
 * still sounds, and reset() clears its active bit. The chain's mode decides how the values
 * combine, by multiplying around a gain or by adding offsets. Note-on events must reach
 * handleKobuEvent() before the voice starts, because the slot is shared through a member.
 */
#include "core/modulation/ModulatorChain.h"

#include "core/modulation/ExternalDataOwners.h"
#include "core/modulation/ModulationBuffers.h"
#include "core/modulation/ModulationIds.h"
#include "core/modulation/ModulatorFactories.h"
#include "nodegraph/core/OpaqueNode.h"
#include "complexdata/Table.h"

#include <cmath>

/*  The modulator chain's voices: the events that reset them, their start values, starting,
    stopping and whether they still play.
*/

namespace kobu
{

//==============================================================================
void ModulatorChain::handleKobuEvent (const KobuEvent& e)
{
    // Keeps the low eight bits of the event id, so id 258 gives slot 2. Every voice started before
    // the next note-on is tied to this slot.
    if (e.isNoteOn())
        lastNoteOnSlot = (int) (e.getEventId() & 0xFF);
    else if (e.isAllNotesOff())
        resetAllVoices();

    for (auto* m : handler.allInUse)
    {
        m->handleKobuEvent (e);

        // Called after the modulator has handled the event, so the hook sees the state that the
        // event led to.
        if (eventHook)
            eventHook (m, e);
    }
}

void ModulatorChain::resetAllVoices()
{
    if (isBypassed())
        return;

    if (handler.anyVoiceStartInUse.load() || handler.anyPolyEnvelopeInUse.load() || handler.anyMonoEnvelopeInUse.load())
        for (int i = 0; i < getVoiceAmount(); ++i)
            reset (i);
}

// Reaches the envelopes only; unlike reset(), it leaves the chain's active bit for the voice as it
// is.
void ModulatorChain::resetVoice (bool resetAll, int voiceIndex)
{
    if (isBypassed())
        return;

    if (! (handler.anyPolyEnvelopeInUse.load() || handler.anyMonoEnvelopeInUse.load()))
        return;

    for (auto* e : handler.polyEnvelopesInUse)
        e->resetVoice (resetAll, voiceIndex);

    for (auto* e : handler.monoEnvelopesInUse)
        e->resetVoice (resetAll, voiceIndex);
}

// The active bit stays set here, so in a chain without poly envelopes isPlaying() keeps returning
// true until reset() is called.
void ModulatorChain::stopVoice (int voiceIndex)
{
    // The display follows the last started voice: stopping an older one must not blank the newer
    // one's value.
    if (voiceIndex == getLastStartedVoice())
        setDisplayValue (1, 0.0f);

    for (auto* e : handler.polyEnvelopesInUse)
        e->stopVoice (voiceIndex);

    for (auto* e : handler.monoEnvelopesInUse)
        e->stopVoice (voiceIndex);
}

void ModulatorChain::reset (int voiceIndex)
{
    if (juce::isPositiveAndBelow (voiceIndex, maxNumVoices))
        activeVoices.reset ((size_t) voiceIndex);

    for (auto* e : handler.polyEnvelopesInUse)
        e->reset (voiceIndex);

    for (auto* e : handler.monoEnvelopesInUse)
        e->reset (voiceIndex);
}

bool ModulatorChain::isPlaying (int voiceIndex) const
{
    if (isBypassed())
        return false;

    // One finished poly envelope ends the voice even if the others still run. Mono envelopes are
    // not asked.
    if (handler.anyPolyEnvelopeInUse.load())
    {
        for (auto* e : handler.polyEnvelopesInUse)
            if (! e->isPlaying (voiceIndex))
                return false;

        return true;
    }

    return isVoiceActive (voiceIndex);
}

float ModulatorChain::getVoiceStartValue (int voiceIndex) const
{
    const float init = getInitialValue();

    if (isBypassed() || ! handler.anyVoiceStartInUse.load())
        return init;

    const auto mode = getMode();

    switch (mode)
    {
        case Gain:
        {
            float r = init;

            for (auto* m : handler.voiceStartsInUse)
            {
                const float i = m->getIntensity();
                // Intensity fades between no change and the full value: with intensity 0.5 and
                // value 0.4 the factor is 0.5 + 0.2 = 0.7.
                r *= (1.0f - i) + m->getVoiceValue (voiceIndex) * i;
            }

            return r;
        }

        case Offset:
        {
            float r = init;

            for (auto* m : handler.voiceStartsInUse)
                r += m->getVoiceValue (voiceIndex) * m->getIntensity();

            return r;
        }

        case Combined:
        {
            const float g0 = getGainOrigin();
            float g = init;
            float o = 0.0f;

            for (auto* m : handler.voiceStartsInUse)
            {
                const float i = m->getIntensity();
                const float s = m->getVoiceValue (voiceIndex);

                // Gain scales the distance from the origin, not the value itself: with an origin
                // of -100, a start of 0 and a factor of 0.5, g becomes -100 + 100 * 0.5 = -50.
                // Offsets are summed apart, so their place in the list does not matter.
                if (m->getMode() == Gain)
                    g = g0 + (g - g0) * ((1.0f - i) + s * i);
                else if (m->getMode() == Offset)
                    o += s * i;
            }

            // A side effect of this const method: startVoice() reads the offset back after calling
            // it.
            if (combinedOffsets != nullptr)
                combinedOffsets->voiceStartOffset = o;

            return g;
        }

        case Pitch:
        case Pan:
        case Raw:
        case numModes:
        default:
        {
            // Pitch is summed as exponents of two: an initial ratio of 1 gives 0 here, and a sum
            // of 1 comes back as a ratio of 2.
            float a = mode == Pitch ? std::log2 (init) : init;

            for (auto* m : handler.voiceStartsInUse)
            {
                const float s = m->getVoiceValue (voiceIndex);
                // Bipolar modulators map 0..1 to -1..1, so 0.5 is no change and 0.75 gives 0.5.
                const float sb = m->isBipolar() ? 2.0f * s - 1.0f : s;
                a += sb * m->getIntensity();
            }

            return mode == Pan ? a : std::exp2 (a);
        }
    }
}

float ModulatorChain::startVoice (int voiceIndex)
{
    // An index out of range starts nothing and touches no per-voice array.
    if (! juce::isPositiveAndBelow (voiceIndex, maxNumVoices))
        return getInitialValue();

    voiceEventSlots[voiceIndex] = lastNoteOnSlot;

    // Clears the slot's state for the new note; pull() hands this same array to the runtime
    // targets.
    if (juce::isPositiveAndBelow (lastNoteOnSlot, 256))
        eventStates[lastNoteOnSlot] = 0;

    activeVoices.set ((size_t) voiceIndex);
    setLastStartedVoice (voiceIndex);

    // The voice-start modulators must take their values for this voice before getVoiceStartValue()
    // reads them.
    for (auto* m : handler.voiceStartsInUse)
        m->startVoice (voiceIndex);

    const float s = getVoiceStartValue (voiceIndex);
    voiceStartValues[voiceIndex] = s;
    setDisplayValue (1, s);

    const auto mode = getMode();
    // Set anew at each start, so that the mono envelopes' share does not build up from voice to
    // voice.
    monoEnvelopeStartTerm = (mode == Pan || mode == Offset) ? 0.0f : 1.0f;

    auto startEnvelope = [voiceIndex] (EnvelopeModulator* e)
    {
        e->setLastStartedVoice (voiceIndex);
        return e->startVoice (voiceIndex);
    };

    switch (mode)
    {
        case Gain:
        {
            float r = 1.0f;

            for (auto* e : handler.polyEnvelopesInUse)
            {
                const float x = startEnvelope (e);
                const float i = e->getIntensity();
                r *= (1.0f - i) + x * i;
            }

            for (auto* e : handler.monoEnvelopesInUse)
            {
                const float x = startEnvelope (e);
                const float i = e->getIntensity();
                monoEnvelopeStartTerm *= (1.0f - i) + x * i;
            }

            return r;
        }

        case Combined:
        {
            monoEnvelopeStartTerm = 0.0f;
            float r = 1.0f;
            float o = 0.0f;

            for (auto* e : handler.polyEnvelopesInUse)
            {
                const float x = startEnvelope (e);
                const float i = e->getIntensity();

                if (e->getMode() == Gain)
                    r *= (1.0f - i) + x * i;
                else if (e->getMode() == Offset)
                    o += x * i;
            }

            for (auto* e : handler.monoEnvelopesInUse)
            {
                const float x = startEnvelope (e);
                const float i = e->getIntensity();

                if (e->getMode() == Gain)
                    monoEnvelopeStartTerm *= (1.0f - i) + x * i;
                else if (e->getMode() == Offset)
                    o += x * i;
            }

            const float voiceStartOffset = combinedOffsets != nullptr ? combinedOffsets->voiceStartOffset : 0.0f;
            voiceStartValues[voiceIndex] += o + voiceStartOffset;
            return r + o + voiceStartOffset;
        }

        case Pitch:
        case Pan:
        case Raw:
        case Offset:
        case numModes:
        default:
        {
            const float init = getInitialValue();
            float a = mode == Pitch ? std::log2 (init) : init;

            for (auto* e : handler.polyEnvelopesInUse)
            {
                const float x = startEnvelope (e);
                a += (e->isBipolar() ? 2.0f * x - 1.0f : x) * e->getIntensity();
            }

            for (auto* e : handler.monoEnvelopesInUse)
            {
                const float x = startEnvelope (e);
                monoEnvelopeStartTerm += (e->isBipolar() ? 2.0f * x - 1.0f : x) * e->getIntensity();
            }

            return mode == Pan ? a : std::exp2 (a);
        }
    }
}

} // namespace kobu
