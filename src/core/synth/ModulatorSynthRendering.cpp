#include "core/synth/ModulatorSynth.h"

#include "core/effects/EffectProcessorChain.h"
#include "update/events/ControlRateExpansion.h"
#include "core/midi/MidiProcessorChain.h"
#include "frontend/controller/DebugLogger.h"
#include "frontend/controller/MainController.h"

#include <cmath>

namespace kobu
{

namespace synthDebugHelpers
{
    /** While the debug logger records: the values out of range in the channels' span. */
    static void checkRange (ModulatorSynth& synth, DebugLogger::Location location, float* const* channels,
                            int numChannels, int startSample, int numSamples) noexcept
    {
        auto& logger = synth.getMainController()->getDebugLogger();

        if (! logger.isLogging() || numSamples <= 0)
            return;

        for (int c = 0; c < numChannels; ++c)
            logger.checkSampleRange (&synth, (int) location, c == 0, channels[c] + startSample, numSamples, {});
    }
} // namespace synthDebugHelpers

namespace synthRenderingHelpers
{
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

    const DebugLogger::ScopedPerformanceWarning timing (this, DebugLogger::Location::SynthRendering);

    clearInternalBuffer();
    preprocessEventBuffer (inputEvents, numSamples);

    // Voices that no event concerns may render their whole run at once: each voice carries the
    // position it has been rendered to, and an event renders only the voices it concerns up
    // to itself before it is handled (renderVoicesBeforeEvent()). The rest render at the end.
    deferringVoices = voicesAcrossEvents.load() && canRenderVoicesAcrossEvents();
    deferredPosition = 0;

    if (deferringVoices)
    {
        removePendingVoices();

        for (auto& d : deferredVoices)
            d = {};

        anySteadyVoice = false;

        for (int i = 0; i < activeVoices.size(); ++i)
        {
            auto* v = activeVoices[i];
            prefetchVoicesToCheckAfter (i);

            v->setRenderedUpTo (0);

            if (juce::isPositiveAndBelow (v->getVoiceIndex(), stackCapacity))
            {
                const bool steady = v->canRenderAcrossEvents (numSamples);
                deferredVoices[(size_t) v->getVoiceIndex()] = { v->getCurrentlyPlayingNote(), v->getCurrentEvent().getEventId(), true, steady };
                anySteadyVoice = anySteadyVoice || steady;
            }
        }
    }

    int position = 0;
    int remaining = numSamples;

    for (int i = 0; i < eventBuffer.getNumUsed(); ++i)
    {
        const auto e = eventBuffer.getEvent (i);

        if (e.isIgnored())
            continue;

        if (remaining == 0)
        {
            if (deferringVoices)
                renderVoicesBeforeEvent (e, position);

            handleKobuEvent (e);
            continue;
        }

        const int span = juce::jlimit (0, remaining, e.getTimestamp() - position);

        if (span > 0)
        {
            preVoiceRendering (position, span);

            if (! deferringVoices)
            {
                renderActiveVoices (position, span);
                postVoiceRendering (position, span);
            }
        }

        if (deferringVoices)
            renderVoicesBeforeEvent (e, position + span);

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

        if (! deferringVoices)
        {
            renderActiveVoices (position, remaining);
            postVoiceRendering (position, remaining);
        }
    }

    if (deferringVoices)
    {
        // Every voice to the block's end, in the order of the active voices.
        const DebugLogger::ScopedPerformanceWarning timing (this, DebugLogger::Location::SynthVoiceRendering);
        removePendingVoices();
        bool first = true;

        for (int i = 0; i < activeVoices.size(); ++i)
        {
            prefetchVoicesAfter (i);
            renderVoiceUpTo (activeVoices[i], numSamples, first);
        }

        removePendingVoices();
        deferringVoices = false;
    }

    finishRenderBlock (outputAudio, numSamples);
}

bool ModulatorSynth::canRenderVoicesAcrossEvents() const
{
    // A group's child renders through the group's voices.
    if (owningGroup != nullptr || getNumVoices() == 0)
        return false;

    // The effects render each span after its voices.
    if (! (disabledChains[EffectChain] || effectChain->isBypassed() || effectChain->getNumChildProcessors() == 0))
        return false;

    // Monophonic modulation is computed span by span and reacts to the events in between; the
    // monophonic gain is applied to each span after its voices.
    for (auto* record : modChains)
    {
        auto* chain = record->getChain();

        if (chain == nullptr || chain->isBypassed())
            continue;

        const auto& h = chain->getModulatorChainHandler();

        if (h.anyTimeVariantInUse.load() || h.anyMonoEnvelopeInUse.load())
            return false;
    }

    return true;
}

void ModulatorSynth::renderVoicesBeforeEvent (const KobuEvent& e, int position)
{
    deferredPosition = position;

    // Note events change only the voices of their event or key (and the voice they steal,
    // which renderVoiceBeforeChange() takes); any other event renders every voice first.
    const bool noteOn = e.isNoteOn();
    const bool noteOff = e.isNoteOff();

    removePendingVoices();
    bool first = true;

    // Without a voice that may wait, every voice renders, in the order of the active voices
    // (as span by span).
    if (! (noteOn || noteOff) || ! anySteadyVoice)
    {
        for (int i = 0; i < activeVoices.size(); ++i)
        {
            prefetchVoicesAfter (i);
            renderVoiceUpTo (activeVoices[i], position, first);
        }
    }
    else
    {
        const int note = e.getNoteNumber();
        const auto id = e.getEventId();
        const int numVoices = juce::jmin (getNumVoices(), stackCapacity);

        for (int i = 0; i < numVoices; ++i)
        {
            auto& d = deferredVoices[(size_t) i];

            if (! d.tracked)
                continue;

            const bool concerned = ! d.steady || (noteOff && d.eventId == id) || (noteOn && d.note == note);

            if (concerned)
            {
                // Once an event has reached a voice it renders up to every later one.
                d.steady = false;

                auto* v = getVoiceAt (i);

                // An ended voice has nothing more to render in this block.
                if (v == nullptr || ! v->isActive())
                    d.tracked = false;
                else
                    renderVoiceUpTo (v, position, first);
            }
        }
    }

    removePendingVoices();
}

void ModulatorSynth::renderVoiceBeforeChange (ModulatorSynthVoice* voice)
{
    if (! deferringVoices || voice == nullptr)
        return;

    if (juce::isPositiveAndBelow (voice->getVoiceIndex(), stackCapacity))
        deferredVoices[(size_t) voice->getVoiceIndex()].steady = false;

    bool first = false;
    renderVoiceUpTo (voice, deferredPosition, first);
}

void ModulatorSynth::renderVoiceUpTo (ModulatorSynthVoice* v, int position, bool& first)
{
    const int from = v->getRenderedUpTo();

    if (from >= position)
        return;

    // Marked first: a reset while it renders must not render it again.
    v->setRenderedUpTo (position);
    v->setIsFirstVoiceInSpan (first);
    first = false;

    currentVoiceIndex = v->getVoiceIndex();
    calculateVoiceModulation (v, from, position - from);
    v->renderNextBlock (internalBuffer, from, position - from);
    currentVoiceIndex = -1;
}

void ModulatorSynth::prefetchVoicesToCheckAfter (int i) const noexcept
{
    const int numActive = activeVoices.size();

    // The voice three places ahead from its address alone, so that the virtual call for the
    // one two places ahead finds its table at hand.
    if (i == 0)
        for (int k = 1; k <= 2 && k < numActive; ++k)
            ModulatorSynthVoice::prefetchBaseState (activeVoices[k]);

    if (i + 3 < numActive)
        ModulatorSynthVoice::prefetchBaseState (activeVoices[i + 3]);

    if (i + 2 < numActive)
        activeVoices[i + 2]->prefetchRenderState();
}

void ModulatorSynth::prefetchVoicesAfter (int i) const noexcept
{
    const int numActive = activeVoices.size();

    // Four steps, each of a voice one place nearer and each reading only lines that the step
    // before asked for, so that none of them waits: the base's members from the voice's
    // address alone (four places ahead), the subclass's members through the virtual table now
    // at hand (three ahead), the objects those members point to (two ahead), and what those
    // hold, the first samples of the span, with the envelopes' states (the next voice).
    if (i == 0)
        for (int k = 1; k <= 3 && k < numActive; ++k)
            ModulatorSynthVoice::prefetchBaseState (activeVoices[k]);

    if (i + 4 < numActive)
        ModulatorSynthVoice::prefetchBaseState (activeVoices[i + 4]);

    if (i + 3 < numActive)
        activeVoices[i + 3]->prefetchRenderState();

    if (i + 2 < numActive)
        activeVoices[i + 2]->prefetchRenderData();

    if (auto* next = i + 1 < numActive ? activeVoices[i + 1] : nullptr)
    {
        next->prefetchFirstSamples();

        const int voiceIndex = next->getVoiceIndex();

        for (auto* chain : { gainChain, pitchChain })
        {
            if (chain == nullptr || chain->isBypassed())
                continue;

            const auto& h = chain->getModulatorChainHandler();

            if (h.anyPolyEnvelopeInUse.load (std::memory_order_relaxed))
                for (auto* e : h.polyEnvelopesInUse)
                    if (e != nullptr && juce::isPositiveAndBelow (voiceIndex, e->getVoiceAmount()))
                        e->prefetchVoiceState (voiceIndex);
        }
    }
}

void ModulatorSynth::finishRenderBlock (juce::AudioBuffer<float>& outputAudio, int numSamples)
{
    auto view = getInternalView (numSamples);

    if (! view.hasBeenCleared())
        synthDebugHelpers::checkRange (*this, DebugLogger::Location::SynthRendering, view.getArrayOfWritePointers(),
                                       view.getNumChannels(), 0, numSamples);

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

    // Each source's events are put on the grid before the next source adds its own.
    midiProcessorChain->processWholeBufferProcessors (eventBuffer, numSamples);

    if (! eventBuffer.isEmpty() || midiProcessorChain->hasFutureEvents())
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

    MidiProcessorChain::alignTimestamps (eventBuffer, numSamples);
}

void ModulatorSynth::addTimerEvents (int timerIndex, int numSamples)
{
    const DebugLogger::ScopedPerformanceWarning timing (this, DebugLogger::Location::TimerCallback);

    double interval = timerIntervals[timerIndex].load();

    if (interval <= 0.0)
        return;

    const double uptime = getMainController()->getUptime();
    const double sampleRate = getSampleRate();
    double t = nextTimerTimes[timerIndex].load();

    // The clock moves on in blocks that are not rendered (a silent block while another thread
    // holds the audio lock, a suspension): the ticks missed meanwhile are dropped, and the
    // timer fires once at the block's start. Caught up tick by tick, they would come as a
    // burst at positions before the block (a negative offset, wrapped far past its end).
    if (uptime - t >= interval)
        t += std::floor ((uptime - t) / interval) * interval;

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
        offset = (int) (juce::jmax (t - uptime, 0.0) * sampleRate);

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
    const DebugLogger::ScopedPerformanceWarning timing (this, DebugLogger::Location::SynthVoiceRendering);

    removePendingVoices();

    bool first = true;

    for (int i = 0; i < activeVoices.size(); ++i)
    {
        auto* v = activeVoices[i];
        prefetchVoicesAfter (i);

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

    // The voice's pitch members are read before the records are computed (which never change
    // them): the voice is often not in the cache yet, and its load then overlaps the records'
    // work instead of waiting at the end.
    auto& pitchFade = voice->getPitchFade();
    const bool fading = pitchFade.isRunning();
    const double baseUptimeDelta = voice->getBaseUptimeDelta();
    const double eventPitchFactor = voice->getEventPitchFactor();

    const bool voiceInRange = juce::isPositiveAndBelow (voiceIndex, ModulatorChain::maxNumVoices);

    for (auto* record : modChains)
    {
        const bool expands = record->expandToAudioRate && voiceInRange;

        // The expansion below holds the voice's last value: a run of just that value is left
        // unwritten, and the record hands out the value as its constant.
        record->calculateVoiceBlock (voiceIndex, startSample, numSamples,
                                     expands && numSamples >= 8 ? &record->startValues[voiceIndex] : nullptr);

        if (! expands || record->getValues() == nullptr)
            continue;

        float& lastValue = record->startValues[voiceIndex];

        // A run of one value that the voice holds already is constant: the expansion would
        // find just that after scanning the run.
        if (float steady; numSamples >= 8 && record->isSteadyRun (steady) && steady == lastValue)
        {
            record->constantValue = lastValue;
            record->clearValuePointer();
            continue;
        }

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

    // A script's pitch value scales the ratio as a pitch modulator would.
    const double pitchConstant = pitchRecord != nullptr ? (double) pitchRecord->constantValue : 1.0;
    voice->setUptimeDelta (pitchConstant * baseUptimeDelta * voice->getScriptPitchFactor() * (fading ? 1.0 : eventPitchFactor));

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

        juce::FloatVectorOperations::multiply (values + startSample, (float) eventPitchFactor, numSamples);

        for (int i = 0; i < numSamples; ++i)
            pitchFade.next();

        voice->setEventPitchFactor (pitchFade.current);
    }
}

float* ModulatorSynth::getWritablePitchValuesForVoice (int startSample, int numSamples) noexcept
{
    auto* record = getPitchRecord();

    if (record == nullptr)
        return nullptr;

    if (pitchScratchUsed)
        return record->getScratchValues();

    if (auto* values = record->getValues())
        return values;

    auto* scratch = record->getScratchValues();

    if (scratch == nullptr || numSamples <= 0)
        return nullptr;

    juce::FloatVectorOperations::fill (scratch + startSample, 1.0f, numSamples);
    pitchScratchUsed = true;
    return scratch;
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

            synthDebugHelpers::checkRange (*this, DebugLogger::Location::SynthPostVoiceRenderingGainMod, &values, 1, startSample, numSamples);
            synthDebugHelpers::checkRange (*this, DebugLogger::Location::SynthPostVoiceRendering,
                                           internalBuffer.getArrayOfWritePointers(), internalBuffer.getNumChannels(), startSample, numSamples);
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

} // namespace kobu
