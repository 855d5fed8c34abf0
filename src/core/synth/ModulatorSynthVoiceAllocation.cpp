/*
 * Turns note, pedal and fade events into voice starts, stops and changes. An accepted event
 * reaches the modulators and effects first, then its handler. A note-on picks its sounds, makes
 * room under the voice limit and then, sound by sound, takes a free voice, sets it up, starts its
 * modulation and last the voice itself; starts that ask for a delay wait in pendingVoiceStarts.
 * Note-offs and fades find their voices by event id, not by note number. activeVoices and
 * pendingRemoveVoices give the voice count together, as an ended voice stays in the first until
 * its removal is carried out.
 */
#include "core/synth/ModulatorSynth.h"

#include "core/effects/EffectProcessorChain.h"
#include "frontend/controller/DebugLogger.h"
#include "frontend/controller/MainController.h"

#include <cmath>

/*  The synth's voice allocation: the events that start and end voices, the voice limit and
    the stealing of voices, the volume and pitch fades of running voices, and the reset of
    every voice.
*/

namespace kobu
{

namespace voiceAllocationHelpers
{
    /** The channel a voice plays for an event: JUCE's voices know channels 1 to 16 only. */
    inline int getVoiceChannel (const KobuEvent& e) noexcept
    {
        // Starts and note-offs must clamp alike, or isPlayingChannel would miss the voice: an
        // event on channel 20 starts a voice on 16, and its note-off looks for 16 too.
        return juce::jlimit (1, 16, e.getChannel());
    }

    /** 10^(gain / 20) of an event's gain in decibels, 0 at -100 dB and below. */
    inline float getEventGainFactor (const KobuEvent& e) noexcept
    {
        // The formula alone would give 0.00001 at -100 dB; the cutoff makes that true silence. -6
        // dB gives 10^-0.3, about 0.501.
        return e.getGain() > -100 ? std::pow (10.0f, (float) e.getGain() * 0.05f) : 0.0f;
    }

    /** 2^(detune / 12) of an event's coarse and fine detune; exactly 1 without detune. */
    inline double getEventPitchFactor (const KobuEvent& e) noexcept
    {
        if (e.getCoarseDetune() == 0 && e.getFineDetune() == 0)
            return 1.0;

        // Coarse detune counts semitones, fine detune hundredths of one: 7 and 50 give 7.5
        // semitones, so 2^0.625, about 1.542.
        return std::exp2 (((double) e.getCoarseDetune() + (double) e.getFineDetune() / 100.0) / 12.0);
    }
} // namespace voiceAllocationHelpers

//==============================================================================
void ModulatorSynth::handleKobuEvent (const KobuEvent& e)
{
    auto* mc = getMainController();

    // While the voices take no note events, only an all-notes-off passes, so that voices already
    // sounding can still be ended. Offline rendering is exempt.
    if (! (mc->voicesTakeNoteEvents() || mc->isNonRealtime()))
    {
        if (e.isAllNotesOff())
        {
            preKobuEventCallback (e);
            allNotesOff (e.endsEveryChannel() ? 0 : e.getChannel(), true);
        }

        return;
    }

    preKobuEventCallback (e);

    switch (e.getType())
    {
        case KobuEvent::Type::NoteOn:       noteOn (e); break;
        case KobuEvent::Type::NoteOff:      noteOff (e); break;
        case KobuEvent::Type::AllNotesOff:  allNotesOff (e.endsEveryChannel() ? 0 : e.getChannel(), true); break;
        case KobuEvent::Type::VolumeFade:   handleVolumeFade (e); break;
        case KobuEvent::Type::PitchFade:    handlePitchFade (e); break;

        case KobuEvent::Type::Controller:
        {
            const int channel = voiceAllocationHelpers::getVoiceChannel (e);
            const bool down = e.getControllerValue() > 63;

            switch (e.getControllerNumber())
            {
                case 64: handleSustainPedal (channel, down); break;
                case 66: handleSostenutoPedal (channel, down); break;
                case 67: handleSoftPedal (channel, down); break;
                default: break;
            }

            break;
        }

        default:
            break;
    }
}

void ModulatorSynth::preKobuEventCallback (const KobuEvent& e)
{
    if (e.isAllNotesOff())
    {
        for (int i = 0; i < 4; ++i)
        {
            timerIntervals[i].store (0.0);
            nextTimerTimes[i].store (0.0);
        }
    }

    for (auto* record : modChains)
    {
        auto* chain = record->getChain();

        if (! chain->isBypassed() && chain->hasActiveModulators().load())
            chain->handleKobuEvent (e);
    }

    if (! effectChain->isBypassed())
        effectChain->handleKobuEvent (e);
}

//==============================================================================
void ModulatorSynth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    KobuEvent e (KobuEvent::Type::NoteOn, (uint8_t) midiChannel, (uint8_t) midiNoteNumber, (uint8_t) (velocity * 127.0f));
    noteOn (e);
}

juce::SynthesiserVoice* ModulatorSynth::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber) const
{
    for (auto* v : activeVoices)
        if (v->isActive() && v->isKilled())
            return v;

    return juce::Synthesiser::findVoiceToSteal (soundToPlay, midiChannel, midiNoteNumber);
}

void ModulatorSynth::noteOn (const KobuEvent& e)
{
    const DebugLogger::ScopedPerformanceWarning timing (this, DebugLogger::Location::NoteOnCallback);

    const int numSounds = collectSoundsToBeStarted (e);

    if (numSounds == 0)
        return;

    // Comes before the loop because it may shorten soundsToBeStarted; the loop therefore reads the
    // size afresh instead of using numSounds.
    handleVoiceLimit (numSounds);

    for (int i = 0; i < soundsToBeStarted.size(); ++i)
    {
        auto* sound = soundsToBeStarted[i];
        auto startEvent = e;
        VoiceStartData data;

        if (soundCollector != nullptr)
        {
            data = soundCollector->getVoiceStartData (e, sound);

            if (! data.isVoid())
            {
                const int offset = (int) ((double) data.event.getStartOffset() + data.startOffset);
                data.event.setStartOffset ((uint16_t) offset);

                if (data.delaySamples != 0.0)
                {
                    // Takes off the part of a full block that follows the event: with a delay of
                    // 1000 samples, a block size of 512 and a timestamp of 100, 1000 - 412 = 588
                    // samples remain.
                    data.delaySamples -= (double) (getLargestBlockSize() - e.getTimestamp());
                    pendingVoiceStarts.insert (data);
                    continue;
                }

                startEvent = data.event;
            }
        }

        // Skips the sound rather than ending the loop, as a later sound may have a delayed start,
        // which needs no voice yet.
        if (! hasRoomForAnotherVoice())
            continue;

        auto* voice = findFreeVoice (startEvent);

        if (voice == nullptr)
            continue;

        // The order matters: setUpVoice stores the event whose id startVoice reads back from the
        // voice, and applyVoiceStartData comes last because it overwrites the gain and volume fade
        // that setUpVoice wrote.
        setUpVoice (voice, startEvent);
        prepareVoiceStart (voice->getVoiceIndex(), startEvent);
        startVoice (voice, sound, startEvent);

        if (! data.isVoid())
            applyVoiceStartData (voice, data);
    }
}

void ModulatorSynth::setUpVoice (ModulatorSynthVoice* voice, const KobuEvent& e)
{
    using namespace voiceAllocationHelpers;

    voice->setStartTime (getMainController()->getUptime());
    voice->setCurrentEvent (e);
    voice->setTransposeAmount (e.getTransposeAmount());

    const float g = getEventGainFactor (e);
    const double p = getEventPitchFactor (e);

    voice->setEventGain (g);
    voice->setEventPitchFactor (p);
    // Puts both fades at rest on the new values, so that a fade left over from the voice's
    // previous note can't run on into this one.
    voice->getVolumeFade().rest (g);
    voice->getPitchFade().rest (p);
}

void ModulatorSynth::applyVoiceStartData (ModulatorSynthVoice* voice, const VoiceStartData& data)
{
    const auto targetGain = (float) data.targetGain;

    if (data.fadeInSeconds != 0.0)
    {
        // A fade of 0.01 s at 44100 Hz has 441 samples, each adding 1/441 of the target, from 0
        // up. Below one sample the target is set at once, which also keeps the division by
        // numFadeSamples away from zero.
        const int numFadeSamples = (int) std::floor (voice->getSampleRate() * data.fadeInSeconds);
        auto& fade = voice->getVolumeFade();

        if (numFadeSamples < 1)
        {
            voice->setEventGain (targetGain);
            fade.rest (targetGain);
        }
        else
        {
            voice->setEventGain (0.0f);
            fade.current = 0.0f;
            fade.target = targetGain;
            fade.remaining = fade.total = numFadeSamples;
            fade.step = targetGain / (float) numFadeSamples;
        }

        if (data.stopPosition > 0.0)
            voice->setStopPosition (data.stopPosition, data.fadeInSeconds);
    }
    else if (targetGain != 1.0f)
    {
        voice->setEventGain (targetGain);
        voice->getVolumeFade().rest (targetGain);
    }
}

int ModulatorSynth::collectSoundsToBeStarted (const KobuEvent& e)
{
    soundsToBeStarted.clear();

    if (soundCollector != nullptr)
    {
        soundCollector->collectSounds (e, soundsToBeStarted);
        return soundsToBeStarted.size();
    }

    const float velocity = (float) e.getVelocity() / 127.0f;

    for (auto* s : sounds)
    {
        auto* sound = static_cast<ModulatorSynthSound*> (s);

        // The transposed note chooses the sound, while startVoice gives the voice the untransposed
        // number, which findFreeVoice compares to find retriggers.
        if (soundCanBePlayed (sound, e.getChannel(), e.getTransposedNoteNumber(), velocity))
            soundsToBeStarted.insert (sound);
    }

    return soundsToBeStarted.size();
}

bool ModulatorSynth::soundCanBePlayed (ModulatorSynthSound* sound, int midiChannel, int midiNoteNumber, float velocity)
{
    return sound->appliesToChannel (midiChannel)
        && sound->appliesToNote (midiNoteNumber)
        && sound->appliesToVelocity ((int) (velocity * 127.0f));
}

ModulatorSynthVoice* ModulatorSynth::findFreeVoice (const KobuEvent& e)
{
    const bool mpe = getMainController()->isMpeEnabled();
    const int channel = voiceAllocationHelpers::getVoiceChannel (e);
    ModulatorSynthVoice* result = nullptr;

    // Every voice is looked at (the note may sound in several that it retriggers), once per
    // note-on: the voices are read straight from the array. Each is read at its first line
    // (note, channel, virtual table), which the voices rendered since have pushed out: the
    // line of a voice some places ahead is asked for while this one is looked at, so that
    // the waits overlap.
    constexpr int lookAhead = 8;
    const int numVoices = voices.size();

    for (int i = 0; i < juce::jmin (lookAhead, numVoices); ++i)
        ModulatorSynthVoice::prefetchFirstLine (voices.getUnchecked (i));

    for (int i = 0; i < numVoices; ++i)
    {
        auto* v = static_cast<ModulatorSynthVoice*> (voices.getUnchecked (i));

        if (i + lookAhead < numVoices)
            ModulatorSynthVoice::prefetchFirstLine (voices.getUnchecked (i + lookAhead));

        if (v == nullptr)
            continue;

        // Comparing the events spares voices that this same note-on has just started for an
        // earlier sound; otherwise a note with several sounds would kill its own voices. With MPE
        // the channel is ignored, as repeats of one note can arrive on different channels.
        if (v->getCurrentlyPlayingNote() == e.getNoteNumber() && (mpe || v->isPlayingChannel (channel))
            && v->getCurrentEvent() != e)
            killRetriggeredVoice (v);

        // The first inactive voice is kept while the walk goes on, since later voices still need
        // the retrigger check. A voice killed just above may still be active and is then not free.
        if (result == nullptr && ! v->isVoiceActive())
            result = v;
    }

    return result;
}

void ModulatorSynth::killRetriggeredVoice (ModulatorSynthVoice* voice)
{
    if (killRetriggeredNotes)
        voice->killVoice();
}

void ModulatorSynth::prepareVoiceStart (int voiceIndex, const KobuEvent& e)
{
    lastStartedVoice = getVoiceAt (voiceIndex);

    for (auto* record : modChains)
        record->startVoice (voiceIndex);

    if (! effectChain->isBypassed())
        effectChain->startVoice (voiceIndex, e);
}

void ModulatorSynth::startVoice (ModulatorSynthVoice* voice, ModulatorSynthSound* sound, const KobuEvent& e)
{
    if (envelopeRequired)
    {
        if (gainChain == nullptr || gainChain->isBypassed())
            return;

        auto& h = gainChain->getModulatorChainHandler();

        if (! (h.anyPolyEnvelopeInUse.load() || h.anyMonoEnvelopeInUse.load()))
            return;
    }

    if (! activeVoices.contains (voice) && ! hasRoomForAnotherVoice())
        return;

    // A voice can be reused while its removal is still pending; left in that list, it would be
    // taken out of activeVoices while it plays its new note.
    pendingRemoveVoices.remove (voice);
    activeVoices.insertIfAbsent (voice);
    voice->setRenderedUpTo (deferredPosition);

    // A voice started in a block that renders across events renders up to each later event.
    if (deferringVoices && juce::isPositiveAndBelow (voice->getVoiceIndex(), stackCapacity))
        deferredVoices[(size_t) voice->getVoiceIndex()] = { e.getNoteNumber(), voice->getCurrentEvent().getEventId(), true, false };

    if (sound != nullptr)
    {
        const auto channel = voiceAllocationHelpers::getVoiceChannel (e);
        juce::Synthesiser::startVoice (voice, sound, channel, e.getNoteNumber(), (float) e.getVelocity() / 127.0f);
        // Has to follow JUCE's startVoice, which sets this flag from the base class's own pedal
        // record, while handleSustainPedal keeps the pedals in sustainedChannels. With the pedal
        // down on channel 2, bit 2 is set and the new voice is held.
        voice->setSustainPedalDown (juce::isPositiveAndBelow (channel, 32) && (sustainedChannels & (1u << channel)) != 0);
    }

    voice->setBaseUptimeDelta (voice->getUptimeDelta());
}

void ModulatorSynth::startPendingVoices (const KobuEvent& e)
{
    const auto id = e.getEventId();

    // The index advances only past entries of other events, as a removal puts another entry in its
    // place. A matching entry goes even when no voice could be had: a start that finds no room is
    // dropped, not retried.
    for (int i = 0; i < pendingVoiceStarts.size();)
    {
        const auto data = pendingVoiceStarts[i];

        if (data.event.getEventId() != id)
        {
            ++i;
            continue;
        }

        if (getNumVoices() > 0 && hasRoomForAnotherVoice())
        {
            if (auto* voice = findFreeVoice (e))
            {
                setUpVoice (voice, e);
                prepareVoiceStart (voice->getVoiceIndex(), e);
                startVoice (voice, data.sound, e);
                applyVoiceStartData (voice, data);
            }
        }

        pendingVoiceStarts.removeElement (i);
    }

    dueEventIds.removeAll (id);
}

void ModulatorSynth::removePendingVoiceStarts (uint16_t eventId) noexcept
{
    for (int i = 0; i < pendingVoiceStarts.size();)
    {
        if (pendingVoiceStarts[i].event.getEventId() == eventId)
            pendingVoiceStarts.removeElement (i);
        else
            ++i;
    }
}

void ModulatorSynth::noteOff (const KobuEvent& e)
{
    // A note released before its delayed start must not sound afterwards, when its note-off has
    // already gone by.
    removePendingVoiceStarts (e.getEventId());

    const int channel = voiceAllocationHelpers::getVoiceChannel (e);

    for (int i = getNumVoices(); --i >= 0;)
    {
        auto* v = getVoiceAt (i);

        if (v == nullptr || v->getCurrentEvent().getEventId() != e.getEventId() || ! v->isPlayingChannel (channel))
            continue;

        auto sound = v->getCurrentlyPlayingSound();

        if (sound == nullptr || ! sound->appliesToChannel (channel))
            continue;

        // The key is marked as up even when a pedal holds the voice: once the sustain pedal rises,
        // handleSustainPedal stops only voices whose key is up.
        v->setKeyDown (false);

        if (! (v->isSostenutoPedalDown() || v->isSustainPedalDown()))
            v->stopNote ((float) e.getVelocity() / 127.0f, true);
    }
}

void ModulatorSynth::allNotesOff (int midiChannel, bool allowTailOff)
{
    for (auto* voice : voices)
        if (midiChannel <= 0 || voice->isPlayingChannel (midiChannel))
            voice->stopNote (1.0f, allowTailOff);

    sustainedChannels = 0;
}

void ModulatorSynth::handleSustainPedal (int midiChannel, bool isDown)
{
    // Shifting a 32-bit value by 32 or more is undefined, so channels without a bit of their own
    // are turned away.
    if (! juce::isPositiveAndBelow (midiChannel, 32))
        return;

    if (isDown)
    {
        sustainedChannels |= 1u << midiChannel;

        // Only voices whose key is still down are caught; one already released is not held again.
        // Notes started later read the channel's bit in startVoice.
        for (auto* voice : voices)
            if (voice->isPlayingChannel (midiChannel) && voice->isKeyDown())
                voice->setSustainPedalDown (true);

        return;
    }

    for (auto* voice : voices)
    {
        if (! voice->isPlayingChannel (midiChannel))
            continue;

        voice->setSustainPedalDown (false);

        if (! (voice->isKeyDown() || voice->isSostenutoPedalDown()))
            stopVoice (voice, 1.0f, true);
    }

    sustainedChannels &= ~(1u << midiChannel);
}

void ModulatorSynth::handleSostenutoPedal (int midiChannel, bool isDown)
{
    for (auto* voice : voices)
    {
        if (! voice->isPlayingChannel (midiChannel))
            continue;

        if (isDown)
            voice->setSostenutoPedalDown (true);
        else if (voice->isSostenutoPedalDown())
            stopVoice (voice, 1.0f, true);
    }
}

void ModulatorSynth::stopVoiceModulation (int voiceIndex)
{
    for (auto* record : modChains)
    {
        auto* chain = record->getChain();
        auto& h = chain->getModulatorChainHandler();

        if (! chain->isBypassed() && (h.anyVoiceStartInUse.load() || h.anyPolyEnvelopeInUse.load() || h.anyMonoEnvelopeInUse.load()))
            chain->stopVoice (voiceIndex);
    }

    if (! effectChain->isBypassed())
        effectChain->stopVoice (voiceIndex);
}

bool ModulatorSynth::hasRoomForAnotherVoice() noexcept
{
    if (activeVoices.size() < maxNumPlayingVoices)
        return true;

    // Ended voices stay listed until they are removed, so a full list may still have places to
    // give back; that work is done only when the first count fails.
    removePendingVoices();
    return activeVoices.size() < maxNumPlayingVoices;
}

void ModulatorSynth::addToPendingRemoval (ModulatorSynthVoice* voice) noexcept
{
    // A voice that is reset while it is not active (a kill resets every voice) has nothing to
    // leave: listed, it would count against the active ones, and the count would go below 0.
    if (activeVoices.contains (voice))
        pendingRemoveVoices.insertIfAbsent (voice);
}

//==============================================================================
bool ModulatorSynth::handleVoiceLimit (int numSoundsToStart)
{
    const int limit = getPlayableVoiceLimit();
    // Voices awaiting removal count as free: with a limit of 8 and 7 listed, 1 of them pending, 8
    // - (7 - 1) = 2 are free. This relies on the pending list holding only voices that are also in
    // activeVoices.
    const int numFree = limit - (activeVoices.size() - pendingRemoveVoices.size());

    if (limit < numSoundsToStart)
    {
        soundsToBeStarted.truncate (juce::jmax (0, limit));
        numSoundsToStart = juce::jmax (0, limit);
    }

    if (numFree > numSoundsToStart)
        return false;

    // Equal numbers also lead here. Starting 2 sounds with 2 free flags a voice, since numFree
    // isn't 0, and a total of 3 ends the loop. With 0 free, the first choice is reset at once to
    // give its place back, and later ones are flagged.
    int killed = killLastVoice (numFree != 0);

    if (killed == 0)
        return false;

    int total = killed + numFree;

    while (total <= numSoundsToStart)
    {
        killed = killLastVoice (total != 0);

        if (killed == 0)
            break;

        total += killed;
    }

    return true;
}

// Returns how many voices were flagged or reset, and 0 only when no listed voice is active.
// Released voices are tried before held ones, and within a pass the earliest start time wins. When
// resetting, a voice already flagged is taken as soon as the walk meets it, ahead of older
// unflagged ones.
int ModulatorSynth::killLastVoice (bool flagOnly)
{
    // Flags or resets the voice and every other active voice that was started by the same event.
    auto treatGroup = [this] (ModulatorSynthVoice* chosen, bool justFlag)
    {
        const auto event = chosen->getCurrentEvent();
        int count = 0;

        ModulatorSynthVoice* group[stackCapacity];
        int groupSize = 0;

        // The group is gathered before anything is changed, so that a flag or reset can't disturb
        // this walk over activeVoices. The bound leaves one slot for the chosen voice, added last.
        for (auto* v : activeVoices)
            if (v != chosen && v->isActive() && v->getCurrentEvent() == event && groupSize < stackCapacity - 1)
                group[groupSize++] = v;

        group[groupSize++] = chosen;

        for (int i = 0; i < groupSize; ++i)
        {
            renderVoiceBeforeChange (group[i]);

            if (justFlag)
                group[i]->killVoice();
            else
                group[i]->resetVoice();

            ++count;
        }

        return count;
    };

    for (int pass = 0; pass < 2; ++pass)
    {
        const bool releasedOnly = pass == 0;
        ModulatorSynthVoice* candidate = nullptr;

        for (auto* v : activeVoices)
        {
            if (! v->isActive() || (releasedOnly && ! v->isReleased()))
                continue;

            if (v->isKilled())
            {
                if (! flagOnly)
                    return treatGroup (v, false);

                continue;
            }

            if (candidate == nullptr || v->getStartTime() < candidate->getStartTime())
                candidate = v;
        }

        if (candidate != nullptr)
            return treatGroup (candidate, flagOnly);
    }

    // Reached when flagOnly is set and every active voice is flagged already. Flagging again would
    // gain nothing, so one is reset despite the argument.
    for (auto* v : activeVoices)
        if (v->isActive() && v->isKilled())
            return treatGroup (v, false);

    return 0;
}

//==============================================================================
void ModulatorSynth::handleVolumeFade (const KobuEvent& e)
{
    const double seconds = (double) e.getFadeTime() / 1000.0;
    const float target = voiceAllocationHelpers::getEventGainFactor (e);

    for (auto* v : activeVoices)
    {
        if (v->getCurrentEvent().getEventId() != e.getEventId())
            continue;

        auto& fade = v->getVolumeFade();

        if (seconds == 0.0)
        {
            v->setEventGain (target);
            fade.rest (target);
            continue;
        }

        fade.start (target, (int) std::floor (v->getSampleRate() * seconds));

        // When start leaves nothing to run, no later fade step would bring the value to the voice,
        // so it is written here.
        if (! fade.isRunning())
            v->setEventGain (fade.current);
    }
}

void ModulatorSynth::handlePitchFade (const KobuEvent& e)
{
    const double seconds = (double) e.getFadeTime() / 1000.0;
    const double target = voiceAllocationHelpers::getEventPitchFactor (e);

    for (int i = getNumVoices(); --i >= 0;)
    {
        auto* v = getVoiceAt (i);

        if (v == nullptr || ! v->isActive() || v->getCurrentEvent().getEventId() != e.getEventId())
            continue;

        auto& fade = v->getPitchFade();

        if (seconds == 0.0)
        {
            v->setEventPitchFactor (target);
            fade.rest (target);
            continue;
        }

        fade.start (target, (int) std::floor (v->getSampleRate() * seconds));

        if (! fade.isRunning())
            v->setEventPitchFactor (fade.current);
    }
}

//==============================================================================
void ModulatorSynth::resetAllVoices()
{
    {
        // The lists are cleared after the resets, because resetting an active voice can add it to
        // pendingRemoveVoices; an entry left there would distort the count of free voices in
        // handleVoiceLimit.
        ScopedAudioLock sl (*this);

        for (int i = 0; i < getNumVoices(); ++i)
            if (auto* v = getVoiceAt (i))
                v->resetVoice();

        lastStartedVoice = nullptr;
        activeVoices.clear();
        pendingRemoveVoices.clear();
    }

    effectChain->endTailPhase();
}

void ModulatorSynth::killAllVoices()
{
    killVoices();
    effectChain->killMasterEffects();
}

void ModulatorSynth::killVoices()
{
    // Voices are flagged here, not reset as in resetAllVoices. In a synth with an owning group
    // nothing is flagged, yet killAllVoices still goes on to the master effects.
    if (owningGroup == nullptr)
        for (auto* v : activeVoices)
            if (v->isActive())
                v->killVoice();
}

bool ModulatorSynth::areVoicesActive() const
{
    if (softBypassed.load())
        return false;

    // An effect tail keeps the synth active after its last voice has ended; areVoicesSounding
    // leaves the tail out.
    return areVoicesSounding() || effectChain->getTailCountdown() > 0;
}

bool ModulatorSynth::areVoicesSounding() const
{
    if (softBypassed.load())
        return false;

    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = getVoiceAt (i); v != nullptr && v->isActive())
            return true;

    return false;
}

} // namespace kobu
