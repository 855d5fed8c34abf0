#include "core/synth/ModulatorSynth.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/events/ControlRateExpansion.h"
#include "core/midi/MidiProcessorChain.h"
#include "frontend/controller/MainController.h"

#include <cmath>

namespace kobu
{

namespace synthRenderingHelpers
{
    /** The channel a voice plays for an event: JUCE's voices know channels 1 to 16 only. */
    inline int getVoiceChannel (const KobuEvent& e) noexcept
    {
        return juce::jlimit (1, 16, e.getChannel());
    }

    /** 10^(gain / 20) of an event's gain in decibels, 0 at -100 dB and below. */
    inline float getEventGainFactor (const KobuEvent& e) noexcept
    {
        return e.getGain() > -100 ? std::pow (10.0f, (float) e.getGain() * 0.05f) : 0.0f;
    }

    /** 2^(detune / 12) of an event's coarse and fine detune; exactly 1 without detune. */
    inline double getEventPitchFactor (const KobuEvent& e) noexcept
    {
        if (e.getCoarseDetune() == 0 && e.getFineDetune() == 0)
            return 1.0;

        return std::exp2 (((double) e.getCoarseDetune() + (double) e.getFineDetune() / 100.0) / 12.0);
    }

    /** Moves every timestamp onto the 8-sample grid of the block: a remainder of 4 or less
        rounds down, a result at the block's end moves back by 8, and nothing goes below 0.
        The flags stay.
    */
    inline void alignTimestamps (KobuEventBuffer& events, int numSamples) noexcept
    {
        for (auto& e : events)
        {
            const int t = e.getTimestamp();
            const int remainder = t % 8;
            int aligned = t - remainder + (remainder > 4 ? 8 : 0);

            if (aligned >= numSamples)
                aligned -= 8;

            e.setTimestamp (juce::jmax (0, aligned));
        }
    }

    /** Expands a record's control-rate values of a span to one value per sample; the samples
        past the last full group of 8 keep the last value. Returns false when the span is
        constant (the value is then lastValue).
    */
    inline bool expandSpan (float* values, int startSample, int numSamples, float& lastValue) noexcept
    {
        if (! expandControlRateValues (values, startSample, numSamples, lastValue))
            return false;

        const int numExpanded = (numSamples / 8) * 8;

        if (numExpanded < numSamples)
            juce::FloatVectorOperations::fill (values + startSample + numExpanded, lastValue, numSamples - numExpanded);

        return true;
    }
} // namespace synthRenderingHelpers

//==============================================================================
void ModulatorSynth::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    ScopedAudioLock sl (*this);

    if (newSampleRate == -1.0)
        return;

    const int numChannels = getMatrix().getNumSourceChannels();
    internalBuffer.setSize (numChannels, internalBuffer.getNumSamples(), true, true, true);

    if (samplesPerBlock > 0)
    {
        for (auto* b : { &workBuffers[0], &workBuffers[1], &internalBuffer })
        {
            if (b->getNumSamples() < samplesPerBlock)
            {
                b->setSize (b->getNumChannels(), samplesPerBlock, true, true, false);
                b->clear();
            }
        }
    }

    {
        const juce::ScopedLock voiceLock (lock);

        for (int i = 0; i < getNumVoices(); ++i)
            if (auto* v = getVoiceAt (i))
                v->prepareToPlay (newSampleRate, samplesPerBlock);
    }

    setCurrentPlaybackSampleRate (newSampleRate);
    Processor::prepareToPlay (newSampleRate, samplesPerBlock);

    midiProcessorChain->prepareToPlay (newSampleRate, samplesPerBlock);
    modChains.prepareToPlay (newSampleRate, samplesPerBlock);
    effectChain->prepareToPlay (newSampleRate, samplesPerBlock);

    writeKillFadeFactor();

    if (owningGroup == nullptr)
        envelopeRequired = requiresEnvelope();
}

void ModulatorSynth::clearInternalBuffer() noexcept
{
    internalBuffer.clear();
}

juce::AudioBuffer<float> ModulatorSynth::getInternalView (int numSamples) noexcept
{
    // Taken through the read pointers, which leave the internal buffer's clear flag alone.
    auto* channels = const_cast<float* const*> (internalBuffer.getArrayOfReadPointers());
    juce::AudioBuffer<float> view (channels, internalBuffer.getNumChannels(), numSamples);

    // A view starts as "not clear"; it takes the internal buffer's state (its data is zero).
    if (internalBuffer.hasBeenCleared())
        view.clear();

    return view;
}

//==============================================================================
void ModulatorSynth::renderWithModulators (juce::AudioBuffer<float>& outputAudio, KobuEventBuffer& inputEvents)
{
    const int numSamples = outputAudio.getNumSamples();

    // The internal buffer is sized by the preparation; a longer block is a caller's error.
    jassert (numSamples <= internalBuffer.getNumSamples());

    if (numSamples <= 0 || numSamples > internalBuffer.getNumSamples())
        return;

    clearInternalBuffer();
    preprocessEventBuffer (inputEvents, numSamples);

    int position = 0;
    int remaining = numSamples;

    for (int i = 0; i < eventBuffer.getNumUsed(); ++i)
    {
        const auto e = eventBuffer.getEvent (i);

        if (e.isIgnored())
            continue;

        if (remaining == 0)
        {
            handleKobuEvent (e);
            continue;
        }

        const int span = juce::jlimit (0, remaining, e.getTimestamp() - position);

        if (span > 0)
        {
            preVoiceRendering (position, span);
            renderActiveVoices (position, span);
            postVoiceRendering (position, span);
        }

        // Only the due note-on starts the pending voices; a note-off of the same event id is
        // handled as a note-off (it ends the note or drops its pending start).
        if (e.isNoteOn() && dueEventIds.contains (e.getEventId()))
            startPendingVoices (e);
        else
            handleKobuEvent (e);

        position += span;
        remaining -= span;
    }

    if (remaining > 0)
    {
        preVoiceRendering (position, remaining);
        renderActiveVoices (position, remaining);
        postVoiceRendering (position, remaining);
    }

    auto view = getInternalView (numSamples);

    effectChain->renderMasterEffects (view);

    if (! view.hasBeenCleared())
        internalBuffer.getWritePointer (0);

    mixIntoOutput (view, outputAudio, numSamples);
    RoutableProcessor::updatePeakMeters (getMatrix(), view, outputAudio, true);
    updatePeakValues (numSamples);
}

void ModulatorSynth::mixIntoOutput (juce::AudioBuffer<float>& internalView, juce::AudioBuffer<float>& outputAudio, int numSamples) noexcept
{
    const auto& m = getMatrix();
    const float g = gain.load();
    const float balanceGains[2] = { leftBalanceGain.load(), rightBalanceGain.load() };
    const int numSources = juce::jmin (internalView.getNumChannels(), m.getNumSourceChannels());

    for (int i = 0; i < numSources; ++i)
    {
        const int d = m.getConnectionForSourceChannel (i);

        if (d < 0 || d >= m.getNumDestinationChannels() || d >= outputAudio.getNumChannels())
            continue;

        juce::FloatVectorOperations::addWithMultiply (outputAudio.getWritePointer (d), internalView.getReadPointer (i),
                                                      g * balanceGains[i % 2], numSamples);
    }
}

void ModulatorSynth::updatePeakValues (int numSamples)
{
    const bool clear = internalBuffer.hasBeenCleared();
    const float g = gain.load();

    auto peak = [this, numSamples] (int channel)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (internalBuffer.getReadPointer (channel), numSamples);
        return juce::jmax (-range.getStart(), range.getEnd());
    };

    const float left = (clear || internalBuffer.getNumChannels() < 1) ? 0.0f : peak (0) * g * leftBalanceGain.load();
    const float right = (clear || internalBuffer.getNumChannels() < 2) ? 0.0f : peak (1) * g * rightBalanceGain.load();

    setDisplayValue (1, left);
    setDisplayValue (3, right);
}

//==============================================================================
void ModulatorSynth::preprocessEventBuffer (const KobuEventBuffer& inputEvents, int numSamples)
{
    using namespace synthRenderingHelpers;

    auto* mc = getMainController();

    eventBuffer = inputEvents;
    midiActivity = eventBuffer.isEmpty() ? juce::jmax (0.0f, midiActivity - 0.02f) : 1.0f;

    if (timersActive.load())
    {
        const double uptime = mc->getUptime();
        const double blockLength = (double) numSamples / getSampleRate();

        for (int i = 0; i < 4; ++i)
        {
            const double t = nextTimerTimes[i].load();

            if (t != 0.0 && (t < uptime || t < uptime + blockLength))
                addTimerEvents (i, numSamples);
        }
    }

    if (mc->getMainSynthChain() == this)
        addTransportEvents (numSamples);

    // A request of the MIDI processors to end every note replaces the block's events;
    // otherwise the notes attached to ending notes end with them.
    if (! midiProcessorChain->handleAllNotesOffRequest (eventBuffer))
        midiProcessorChain->expandAttachedNotes (eventBuffer);

    midiProcessorChain->processWholeBufferProcessors (eventBuffer, numSamples);
    alignTimestamps (eventBuffer, numSamples);

    if (! (eventBuffer.isEmpty() && midiProcessorChain->getFutureEventBuffer().isEmpty()))
    {
        midiProcessorChain->cancelDelayedNoteOns (eventBuffer);
        midiProcessorChain->processEvents (eventBuffer);
        midiProcessorChain->moveFutureEvents (eventBuffer, numSamples);
    }

    dueEventIds.clear();

    for (auto& p : pendingVoiceStarts)
    {
        if (p.delaySamples < (double) numSamples)
        {
            auto e = p.event;
            e.setTimestamp ((int) juce::jlimit (0.0, (double) KobuEvent::maxTimestampValue, std::round (p.delaySamples)));
            eventBuffer.addEvent (e);
            dueEventIds.insert (e.getEventId());
        }

        p.delaySamples -= (double) numSamples;
    }

    alignTimestamps (eventBuffer, numSamples);
}

void ModulatorSynth::addTimerEvents (int timerIndex, int numSamples)
{
    double interval = timerIntervals[timerIndex].load();

    if (interval <= 0.0)
        return;

    const double uptime = getMainController()->getUptime();
    const double sampleRate = getSampleRate();
    double t = nextTimerTimes[timerIndex].load();
    int offset = (int) (juce::jmax (t - uptime, 0.0) * sampleRate);

    while ((offset & ~7) < numSamples)
    {
        if (eventBuffer.getNumUsed() <= 255)
        {
            KobuEvent e (KobuEvent::Type::TimerEvent, (uint8_t) timerIndex, 0, 0);
            e.setArtificial();
            e.setTimestamp ((offset & 0xFFFF) & ~7);
            eventBuffer.addEvent (e);
        }

        t += interval;
        nextTimerTimes[timerIndex].store (t);
        offset = (int) ((t - uptime) * sampleRate);

        interval = timerIntervals[timerIndex].load();

        if (interval <= 0.0)
            break;
    }
}

void ModulatorSynth::addTransportEvents (int numSamples)
{
    auto* mc = getMainController();
    int gridOffset = -1;

    if (mc->isHostPlaying())
    {
        const int exponent = clockGridExponent.load();

        if (exponent != clockGridOff)
        {
            const double stepsPerQuarter = std::exp2 ((double) exponent);
            const double ppq = mc->getHostPpqPosition();
            const double bpm = mc->getBpm() > 0.0 ? mc->getBpm() : 120.0;
            const double sampleRate = getSampleRate();

            const int s0 = (int) (stepsPerQuarter * ppq);
            const int s1 = (int) (stepsPerQuarter * ((double) numSamples / sampleRate * bpm / 60.0 + ppq));

            if (s0 != s1)
            {
                lastGridIndex = s0;
                const double offset = ((double) s1 / stepsPerQuarter - ppq) * (60.0 / bpm) * sampleRate;

                if (offset < (double) numSamples)
                    gridOffset = juce::jmax (0, (int) offset);
            }
        }

        if (! transportPlaying)
        {
            eventBuffer.addEvent (KobuEvent (KobuEvent::Type::MidiStart, 1, 0, 0));
            transportPlaying = true;
        }
    }
    else if (transportPlaying)
    {
        eventBuffer.addEvent (KobuEvent (KobuEvent::Type::MidiStop, 1, 0, 0));
        transportPlaying = false;
    }

    if (gridOffset >= 0)
    {
        KobuEvent e (KobuEvent::Type::SongPosition, 1, (uint8_t) (gridOffset & 0x7F), (uint8_t) ((gridOffset >> 7) & 0x7F));
        e.setTimestamp (gridOffset);
        eventBuffer.addEvent (e);
    }
}

//==============================================================================
void ModulatorSynth::preVoiceRendering (int startSample, int numSamples)
{
    for (auto* record : modChains)
        record->calculateMonophonicBlock (startSample, numSamples);

    effectChain->renderVoiceEffectModulation (startSample, numSamples);
}

void ModulatorSynth::removePendingVoices() noexcept
{
    for (auto* v : pendingRemoveVoices)
    {
        activeVoices.remove (v);

        if (v == lastStartedVoice)
            lastStartedVoice = activeVoices.isEmpty() ? nullptr : activeVoices.getLast();
    }

    pendingRemoveVoices.clear();
}

void ModulatorSynth::renderActiveVoices (int startSample, int numSamples)
{
    removePendingVoices();

    bool first = true;

    for (int i = 0; i < activeVoices.size(); ++i)
    {
        auto* v = activeVoices[i];

        v->setIsFirstVoiceInSpan (first);
        first = false;

        currentVoiceIndex = v->getVoiceIndex();
        calculateVoiceModulation (v, startSample, numSamples);
        v->renderNextBlock (internalBuffer, startSample, numSamples);
    }

    currentVoiceIndex = -1;
    removePendingVoices();
}

void ModulatorSynth::calculateVoiceModulation (ModulatorSynthVoice* voice, int startSample, int numSamples)
{
    const int voiceIndex = voice->getVoiceIndex();

    for (auto* record : modChains)
    {
        record->calculateVoiceBlock (voiceIndex, startSample, numSamples);

        if (! record->expandToAudioRate || record->getValues() == nullptr
            || ! juce::isPositiveAndBelow (voiceIndex, ModulatorChain::maxNumVoices))
            continue;

        float& lastValue = record->startValues[voiceIndex];

        if (synthRenderingHelpers::expandSpan (record->getValues(), startSample, numSamples, lastValue))
        {
            record->constantValue = Modulation::getNeutralValue (record->getChain()->getMode());
        }
        else
        {
            record->constantValue = lastValue;
            record->clearValuePointer();
        }
    }

    auto* pitchRecord = getPitchRecord();
    auto& pitchFade = voice->getPitchFade();
    const bool fading = pitchFade.isRunning();

    const double pitchConstant = pitchRecord != nullptr ? (double) pitchRecord->constantValue : 1.0;
    voice->setUptimeDelta (pitchConstant * voice->getBaseUptimeDelta() * (fading ? 1.0 : voice->getEventPitchFactor()));

    pitchScratchUsed = false;

    if (fading && pitchRecord != nullptr && numSamples > 0)
    {
        float* values = pitchRecord->getValues();

        if (values == nullptr)
        {
            values = pitchRecord->getScratchValues();

            if (values == nullptr)
                return;

            juce::FloatVectorOperations::fill (values + startSample, 1.0f, numSamples);
            pitchScratchUsed = true;
        }

        juce::FloatVectorOperations::multiply (values + startSample, (float) voice->getEventPitchFactor(), numSamples);

        for (int i = 0; i < numSamples; ++i)
            pitchFade.next();

        voice->setEventPitchFactor (pitchFade.current);
    }
}

const float* ModulatorSynth::getPitchValuesForVoice() const noexcept
{
    auto* record = getPitchRecord();

    if (record == nullptr)
        return nullptr;

    return pitchScratchUsed ? record->getScratchValues() : record->getValues();
}

const float* ModulatorSynth::getGainValuesForVoice() const noexcept
{
    auto* record = getGainRecord();
    return record != nullptr ? record->getValues() : nullptr;
}

float ModulatorSynth::getConstantGainModValue() const noexcept
{
    auto* record = getGainRecord();
    return record != nullptr ? record->constantValue : 1.0f;
}

void ModulatorSynth::postVoiceRendering (int startSample, int numSamples)
{
    auto* gainRecord = getGainRecord();

    if (gainRecord != nullptr && numSamples > 0 && ! gainChain->isBypassed())
    {
        auto& h = gainChain->getModulatorChainHandler();
        float* values = gainRecord->getMonophonicValues();

        if ((h.anyTimeVariantInUse.load() || h.anyMonoEnvelopeInUse.load()) && values != nullptr)
        {
            expandMonophonicGain (values, startSample, numSamples);

            const float first = values[startSample];
            const bool voiceShown = lastStartedVoice != nullptr && lastStartedVoice->isActive();
            gainChain->setDisplayValue (1, voiceShown ? gainChain->getDisplayValue (1) * first : first);

            for (int c = 0; c < internalBuffer.getNumChannels(); ++c)
                juce::FloatVectorOperations::multiply (internalBuffer.getWritePointer (c, startSample), values + startSample, numSamples);
        }
    }

    if (disabledChains[EffectChain] || effectChain->isBypassed())
        return;

    if (effectChain->isContainerChain())
        effectChain->renderVoiceEffectModulation (startSample, numSamples);

    effectChain->renderNextBlock (internalBuffer, startSample, numSamples);
}

void ModulatorSynth::expandMonophonicGain (float* values, int startSample, int numSamples) noexcept
{
    if (! synthRenderingHelpers::expandSpan (values, startSample, numSamples, lastMonophonicGainValue))
        juce::FloatVectorOperations::fill (values + startSample, lastMonophonicGainValue, numSamples);
}

//==============================================================================
void ModulatorSynth::handleKobuEvent (const KobuEvent& e)
{
    auto* mc = getMainController();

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
            const int channel = synthRenderingHelpers::getVoiceChannel (e);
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
    const int numSounds = collectSoundsToBeStarted (e);

    if (numSounds == 0)
        return;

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
                    data.delaySamples -= (double) (getLargestBlockSize() - e.getTimestamp());
                    pendingVoiceStarts.insert (data);
                    continue;
                }

                startEvent = data.event;
            }
        }

        auto* voice = findFreeVoice (startEvent);

        if (voice == nullptr)
            continue;

        setUpVoice (voice, startEvent);
        prepareVoiceStart (voice->getVoiceIndex(), startEvent);
        startVoice (voice, sound, startEvent);

        if (! data.isVoid())
            applyVoiceStartData (voice, data);
    }
}

void ModulatorSynth::setUpVoice (ModulatorSynthVoice* voice, const KobuEvent& e)
{
    using namespace synthRenderingHelpers;

    voice->setStartTime (getMainController()->getUptime());
    voice->setCurrentEvent (e);
    voice->setTransposeAmount (e.getTransposeAmount());

    const float g = getEventGainFactor (e);
    const double p = getEventPitchFactor (e);

    voice->setEventGain (g);
    voice->setEventPitchFactor (p);
    voice->getVolumeFade().rest (g);
    voice->getPitchFade().rest (p);
}

void ModulatorSynth::applyVoiceStartData (ModulatorSynthVoice* voice, const VoiceStartData& data)
{
    const auto targetGain = (float) data.targetGain;

    if (data.fadeInSeconds != 0.0)
    {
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
    const int channel = synthRenderingHelpers::getVoiceChannel (e);
    ModulatorSynthVoice* result = nullptr;

    for (int i = 0; i < getNumVoices(); ++i)
    {
        auto* v = getVoiceAt (i);

        if (v == nullptr)
            continue;

        if (v->getCurrentlyPlayingNote() == e.getNoteNumber() && (mpe || v->isPlayingChannel (channel))
            && v->getCurrentEvent() != e)
            killRetriggeredVoice (v);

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

    pendingRemoveVoices.remove (voice);
    activeVoices.insertIfAbsent (voice);

    if (sound != nullptr)
    {
        const auto channel = synthRenderingHelpers::getVoiceChannel (e);
        juce::Synthesiser::startVoice (voice, sound, channel, e.getNoteNumber(), (float) e.getVelocity() / 127.0f);
        voice->setSustainPedalDown (juce::isPositiveAndBelow (channel, 32) && (sustainedChannels & (1u << channel)) != 0);
    }

    voice->setBaseUptimeDelta (voice->getUptimeDelta());
}

void ModulatorSynth::startPendingVoices (const KobuEvent& e)
{
    const auto id = e.getEventId();

    for (int i = 0; i < pendingVoiceStarts.size();)
    {
        const auto data = pendingVoiceStarts[i];

        if (data.event.getEventId() != id)
        {
            ++i;
            continue;
        }

        if (getNumVoices() > 0)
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
    removePendingVoiceStarts (e.getEventId());

    const int channel = synthRenderingHelpers::getVoiceChannel (e);

    for (int i = getNumVoices(); --i >= 0;)
    {
        auto* v = getVoiceAt (i);

        if (v == nullptr || v->getCurrentEvent().getEventId() != e.getEventId() || ! v->isPlayingChannel (channel))
            continue;

        auto sound = v->getCurrentlyPlayingSound();

        if (sound == nullptr || ! sound->appliesToChannel (channel))
            continue;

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
    if (! juce::isPositiveAndBelow (midiChannel, 32))
        return;

    if (isDown)
    {
        sustainedChannels |= 1u << midiChannel;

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

void ModulatorSynth::addToPendingRemoval (ModulatorSynthVoice* voice) noexcept
{
    pendingRemoveVoices.insertIfAbsent (voice);
}

//==============================================================================
bool ModulatorSynth::handleVoiceLimit (int numSoundsToStart)
{
    const int limit = effectiveVoiceLimit.load();
    const int numFree = limit - (activeVoices.size() - pendingRemoveVoices.size());

    if (limit < numSoundsToStart)
    {
        soundsToBeStarted.truncate (juce::jmax (0, limit));
        numSoundsToStart = juce::jmax (0, limit);
    }

    if (numFree > numSoundsToStart)
        return false;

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

int ModulatorSynth::killLastVoice (bool flagOnly)
{
    // Flags or resets the voice and every other active voice that was started by the same event.
    auto treatGroup = [this] (ModulatorSynthVoice* chosen, bool justFlag)
    {
        const auto event = chosen->getCurrentEvent();
        int count = 0;

        ModulatorSynthVoice* group[stackCapacity];
        int groupSize = 0;

        for (auto* v : activeVoices)
            if (v != chosen && v->isActive() && v->getCurrentEvent() == event && groupSize < stackCapacity - 1)
                group[groupSize++] = v;

        group[groupSize++] = chosen;

        for (int i = 0; i < groupSize; ++i)
        {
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

    for (auto* v : activeVoices)
        if (v->isActive() && v->isKilled())
            return treatGroup (v, false);

    return 0;
}

//==============================================================================
void ModulatorSynth::handleVolumeFade (const KobuEvent& e)
{
    const double seconds = (double) e.getFadeTime() / 1000.0;
    const float target = synthRenderingHelpers::getEventGainFactor (e);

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

        if (! fade.isRunning())
            v->setEventGain (fade.current);
    }
}

void ModulatorSynth::handlePitchFade (const KobuEvent& e)
{
    const double seconds = (double) e.getFadeTime() / 1000.0;
    const double target = synthRenderingHelpers::getEventPitchFactor (e);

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
    if (owningGroup == nullptr)
        for (auto* v : activeVoices)
            if (v->isActive())
                v->killVoice();

    effectChain->killMasterEffects();
}

bool ModulatorSynth::areVoicesActive() const
{
    if (softBypassed.load())
        return false;

    for (int i = 0; i < getNumVoices(); ++i)
        if (auto* v = getVoiceAt (i); v != nullptr && v->isActive())
            return true;

    return effectChain->getTailCountdown() > 0;
}

} // namespace kobu
