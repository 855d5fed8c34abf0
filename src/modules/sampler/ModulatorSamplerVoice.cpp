/*
 * Turns one note into audio by driving a streaming voice and shaping what it writes. A start takes
 * the sound, its velocity fade and its tempo source, then either starts the streaming voice at
 * once or leaves the start to a job that loads the sample first, with an atomic flag keeping the
 * voice silent meanwhile. For a span, pitch is worked out before the streaming voice renders, and
 * gains, low-pass envelope and effects follow in that order. Both pitch and gain steps borrow the
 * scratch buffer: channel 0 holds pitch values, channel 1 gains. The uptime read back from the
 * streaming voice is the clock the envelope tables are read by.
 */
#include "modules/sampler/ModulatorSamplerVoice.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/modulation/ModulatorChain.h"
#include "frontend/controller/MainController.h"
#include "identifiers/SharedIdentifiers.h"
#include "modules/sampler/EnvelopeFilterBank.h"
#include "modules/sampler/EnvelopeTable.h"
#include "modules/sampler/groups/ComplexGroupManager.h"
#include "complexdata/Table.h"

#include <algorithm>
#include <cmath>

namespace kobu
{

//==============================================================================
ModulatorSamplerVoice::PlayFromPurger::PlayFromPurger (ModulatorSamplerVoice& owner)
    : Job ("Play from purge"),
      voice (owner)
{
}

ModulatorSamplerVoice::PlayFromPurger::~PlayFromPurger()
{
    // Detached here rather than left to the base class, whose destructor runs after noteNumber and
    // velocity are gone, while run() reads both.
    detachFromPool();
}

// Loads what the sound lacks, then starts the note that startNoteCommon() put off. It reports
// itself finished on every path, even when stopped or when a load fails, so the same start is not
// tried again.
SampleThreadPool::Job::JobStatus ModulatorSamplerVoice::PlayFromPurger::run()
{
    auto& sampler = voice.getSampler();
    auto* sound = voice.currentlyPlayingSamplerSound;
    stopped.store (false);

    if (sound == nullptr || ! voice.waitingForPurgedSample.load())
        return jobHasFinished;

    // The size -1 is passed on unscaled, since a factor would turn it into another number. With a
    // scale factor of 2, a preload of 8192 becomes 16384, while -1 stays -1.
    const int preload = (int) sampler.getAttribute (ModulatorSampler::PreloadSize);
    const int size = preload != -1 ? preload * sampler.getPreloadScaleFactor() : -1;

    for (int i = 0; i < sound->getNumMultiMicSamples(); ++i)
    {
        // Asked before each mic sample, because a load can take long. Stopping leaves
        // waitingForPurgedSample set, so the voice stays silent until resetSamplerState() clears
        // it.
        if (shouldStop())
        {
            stopped.store (true);
            return jobHasFinished;
        }

        if (auto* mic = sound->getReferenceToSound (i); mic != nullptr && ! mic->isPurged() && ! mic->isMissing())
        {
            // Not forced: a sample another voice loaded already is not loaded again under it.
            try
            {
                mic->setPreloadSize (size, false);
            }
            catch (const StreamingSamplerSound::LoadingError& e)
            {
                // A failed load is logged and the loop goes on: the other mic samples are still
                // loaded and the note is still started below.
                sampler.getMainController()->getDebugLogger().logMessage ("Error at preloading sample " + e.fileName + ": " + e.errorDescription);
            }
        }
    }

    // A voice reset meanwhile waits for nothing any more: it is not started.
    if (voice.waitingForPurgedSample.load())
    {
        voice.startVoiceInternal (noteNumber.load(), velocity.load());
        // startVoiceInternal() leaves the pitch of the note in uptimeDelta. The base is taken from
        // it, since canRenderAcrossEvents() works from the base value.
        voice.setBaseUptimeDelta (voice.getUptimeDelta());
        sampler.refreshMemoryUsage (true);
        // Cleared last: as long as it is set, calculateBlock() renders silence and keeps away from
        // the streaming voice that is being set up here.
        voice.waitingForPurgedSample.exchange (false);
    }

    return jobHasFinished;
}

//==============================================================================
ModulatorSamplerVoice::ModulatorSamplerVoice (ModulatorSampler* ownerSampler)
    : ModulatorSynthVoice (ownerSampler),
      sampler (ownerSampler),
      wrapper (&ownerSampler->getMainController()->getSampleManager().getGlobalSampleThreadPool())
{
    // Two channels without samples for now; prepareToPlay() gives them their length once the block
    // size is known.
    voiceBuffer.setSize (2, 0);
    setUpStreamingVoice (wrapper);
}

ModulatorSamplerVoice::~ModulatorSamplerVoice()
{
    // The job goes first, while the streaming voice and the other members its run() uses still
    // exist.
    playFromPurger.reset();
}

// Takes the streaming voice as a parameter, so it is not tied to the wrapper. The work buffers
// belong to the sampler and are handed over as pointers: they have to outlive the voice's use of
// them.
void ModulatorSamplerVoice::setUpStreamingVoice (StreamingSamplerVoice& v)
{
    v.setWorkBuffers (&sampler->getTemporaryVoiceBuffer(), &sampler->getTemporaryStereoBuffer());
    v.setStretchBuffer (&sampler->getTemporaryStretchBuffer());
    v.setVoiceIndex (getVoiceIndex());
    v.setLoaderBufferSize ((int) sampler->getAttribute (ModulatorSampler::BufferSize));
    // The loader's data type follows the sampler's temporary buffer, so that both hold the same
    // sample format.
    v.getLoader().setStreamingBufferDataType (sampler->getTemporaryVoiceBuffer().isFloatingPoint());

    // The pre-roll of a stretched note: its start is told on the audio thread, in the block,
    // its end on the loading thread. The envelopes of the voice start again when the audio
    // begins, at the voice's next block, so that the loading thread never takes a lock.
    v.setStretchCallback ([this] (bool preRollStarts, int index)
    {
        if (preRollStarts)
            sampler->resetVoice (true, index);
        else
            envelopeRestartPending.store (true);
    });
}

// The exchange takes the request and clears it in one step, so one end of a pre-roll restarts the
// envelopes once.
void ModulatorSamplerVoice::restartEnvelopesIfPending() noexcept
{
    // Read first: the exchange is a locked instruction, and every span of every voice passes
    // here while a restart is rare.
    if (envelopeRestartPending.load (std::memory_order_relaxed) && envelopeRestartPending.exchange (false))
        sampler->resetVoice (false, getVoiceIndex());
}

// These are hints to the processor cache and change no state. Where __GNUC__ is not defined, the
// hints for this object's own fields drop out and the streaming voice's call remains.
void ModulatorSamplerVoice::prefetchRenderState() const noexcept
{
   #if defined (__GNUC__)
    __builtin_prefetch (&currentlyPlayingSamplerSound);
    __builtin_prefetch (&envelopeRestartPending);
   #endif
    wrapper.prefetchRenderState();
}

void ModulatorSamplerVoice::prefetchRenderData() const noexcept
{
    wrapper.prefetchRenderData();
}

void ModulatorSamplerVoice::prefetchFirstSamples() const noexcept
{
    wrapper.prefetchFirstSamples();
}

// Passes on the buffers and the voice index alone; the loader's buffer size, its data type and the
// stretch callback stay as setUpStreamingVoice() left them.
void ModulatorSamplerVoice::connectToSharedBuffers()
{
    wrapper.setWorkBuffers (&sampler->getTemporaryVoiceBuffer(), &sampler->getTemporaryStereoBuffer());
    wrapper.setStretchBuffer (&sampler->getTemporaryStretchBuffer());
    wrapper.setVoiceIndex (getVoiceIndex());
}

//==============================================================================
float ModulatorSamplerVoice::getVelocityXFadeGain (const ModulatorSamplerSound& sound, int velocity) noexcept
{
    // The upper and lower fades are lengths in velocity steps, counted inwards from the ends of
    // the sound's velocity range. The upper fade is tested first, so it wins where the two
    // overlap.
    const int upper = sound.getVelocityXFade (true);
    const int lower = sound.getVelocityXFade (false);

    if (upper == 0 && lower == 0)
        return 1.0f;

    // The range's bits, not the sample tree: the note starts on the audio thread, which never
    // reads the tree (-1 for both ends of an empty range).
    const auto& range = sound.getVelocityRange();
    const int lo = range.findNextSetBit (0);
    const int hi = range.getHighestBit();
    const int fadeStart = hi - upper;

    // With a range of 20 to 100 and an upper fade of 10, fadeStart is 90 and velocity 95 gives 1 -
    // 5/10 = 0.5. The test can pass only when hi is above fadeStart, so the division is never by
    // zero.
    if (fadeStart <= velocity && velocity < hi)
        return 1.0f - (float) (velocity - fadeStart) / (float) (hi - fadeStart);

    if (velocity < lo)
        return 1.0f;

    // With lo at 20 and a lower fade of 8, fadeEnd is 28: velocity 22 gives 2/8 = 0.25 and
    // velocity 20 gives 0. A negative fade length is held at lo and so fades nothing.
    const int fadeEnd = juce::jmax (lo, lo + lower);

    if (velocity < fadeEnd)
        return (float) (velocity - lo) / (float) (fadeEnd - lo);

    return 1.0f;
}

// The sign of the value chooses its unit: from 0 up it is a fraction of the range, below 0 it is a
// count of samples. For a range of 1000, 0.25 gives 250, -300 gives 300 and -5000 is held at 1000.
int ModulatorSamplerVoice::getSampleStartOffset (float value, int range) noexcept
{
    // Values that are not finite are sorted out before the casts below, because converting NaN to
    // an int is undefined.
    if (range <= 0 || ! std::isfinite (value))
        return 0;

    if (value >= 0.0f)
        return (int) ((float) range * juce::jmin (value, 1.0f));

    return (int) juce::jlimit (0.0f, (float) range, -value);
}

// The playback speed of a note: the global factor, times two to the power of a twelfth per
// semitone from the root. Note 72 on root 60 doubles the speed, note 48 halves it. Without pitch
// tracking, or without a sound, the global factor stands alone.
double ModulatorSamplerVoice::getNotePitch (int noteNumber) const noexcept
{
    double delta = sampler->getMainController()->getGlobalPitchFactor();

    if (sampler->isPitchTrackingEnabled() && currentlyPlayingSamplerSound != nullptr)
    {
        const int root = currentlyPlayingSamplerSound->getRootNote();

        if (noteNumber != root)
            delta *= std::exp2 ((double) (noteNumber - root) / 12.0);
    }

    return delta;
}

//==============================================================================
bool ModulatorSamplerVoice::startNoteCommon (int noteNumber, float velocity, juce::SynthesiserSound* s) noexcept
{
    // The result tells the caller whether to start the streaming voice itself. It is false when
    // there is no sampler sound to play and when the start was handed to the play-from-purge job.
    // The transposed note is what gets started, also by the job.
    const int note = noteNumber + getTransposeAmount();
    currentlyPlayingSamplerSound = dynamic_cast<ModulatorSamplerSound*> (s);
    startedNote = note;
    velocityXFadeGain = 1.0f;

    if (currentlyPlayingSamplerSound == nullptr)
        return false;

    // Rounded: the velocity came as an integer over 127, and truncating could lose one step.
    velocityXFadeGain = getVelocityXFadeGain (*currentlyPlayingSamplerSound, juce::roundToInt (velocity * 127.0f));
    // Done before the loading check, so that the stretch ratio is in place for a delayed start
    // too.
    startTempoSync();

    if (playFromPurger != nullptr && currentlyPlayingSamplerSound->getNumMultiMicSamples() > 0)
    {
        bool mustLoad = false;

        for (int i = 0; i < currentlyPlayingSamplerSound->getNumMultiMicSamples(); ++i)
        {
            auto* mic = currentlyPlayingSamplerSound->getReferenceToSound (i);

            // A sample that is neither purged nor missing but has an empty preload buffer still
            // has to be loaded. One such mic sample is enough to put off the whole note.
            if (mic != nullptr && ! mic->isPurged() && ! mic->isMissing() && mic->getPreloadBuffer().getNumSamples() == 0)
            {
                mustLoad = true;
                break;
            }
        }

        if (mustLoad)
        {
            // Note and velocity are stored before the flag is set and the job is queued: run()
            // reads them, and it gives up at once if it finds the flag unset.
            playFromPurger->noteNumber.store (note);
            playFromPurger->velocity.store (velocity);
            waitingForPurgedSample.exchange (true);

            // When rendering offline, the load runs right here on the calling thread, so the note
            // sounds from its first block instead of after a silent stretch.
            if (nonRealtime)
                playFromPurger->run();
            else
                wrapper.getLoader().getPool()->addJob (playFromPurger.get());

            // False also after the direct run() above, which has done the start itself; a true
            // would start the streaming voice a second time.
            return false;
        }
    }

    return true;
}

void ModulatorSamplerVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* s, int pitchWheelPosition)
{
    ModulatorSynthVoice::startNote (midiNoteNumber, velocity, s, pitchWheelPosition);
    // Tells applyGroupLayerGain() to begin at the new note's own gain instead of ramping from the
    // last value of the note before.
    firstBlock = true;

    clearReleaseStartStateOfNote();

    if (startNoteCommon (midiNoteNumber, velocity, s))
        startVoiceInternal (startedNote, velocity);

    // Done whether the note started now or waits for its sample, so the filters hold nothing of
    // the previous note when the audio begins.
    resetLowPassEnvelope();
}

// Reached from startNote() and from the play-from-purge job. Pitch and start offset have to be
// handed to the streaming voice before its startNote(), which begins to play from them.
void ModulatorSamplerVoice::startVoiceInternal (int noteNumber, float velocity)
{
    auto* sound = currentlyPlayingSamplerSound;
    auto* first = sound != nullptr ? sound->getReferenceToSound (0) : nullptr;

    if (first == nullptr)
        return;

    // The first mic sample stands for the sound: its start range limits the offset, and it is the
    // one handed to the streaming voice.
    const int range = first->getSampleStartModulation();
    int offset = getSampleStartOffset (sampleStartModValue, range);

    // The sound collector (the group manager's voice-start layers) moves the start position
    // back by its offset. The voice reads only what the preload holds for a start, so the
    // position stays within the sound's sample-start range.
    if (auto* collector = sampler->getSoundCollector())
        offset = juce::jlimit (0, juce::jmax (0, range), offset - collector->getVoiceStartOffset (*this));

    double delta = getNotePitch (noteNumber);

    // The pitch limit holds for samples streamed from disk, where the loader has to keep up. A
    // sample held entirely in memory may play faster.
    if (! first->isEntireSampleLoaded())
        delta = juce::jmin (delta, StreamingSamplerVoice::maxStreamingPitch);

    wrapper.setUptimeDelta (delta);
    wrapper.setSampleStartModValue (offset);
    // Shown as a fraction of the range: an offset of 250 in 1000 is shown as 0.25. An empty range
    // is shown as 0, which also avoids dividing by zero.
    sampler->setDisplayedSampleStartOffset (range > 0 ? juce::jlimit (0.0, 1.0, (double) offset / (double) range) : 0.0);
    wrapper.startNote (noteNumber, velocity, first, 0);

    // Read back from the streaming voice, so that both sides go on with the same position and
    // speed.
    voiceUptime = wrapper.getVoiceUptime();
    uptimeDelta = wrapper.getUptimeDelta();
}

//==============================================================================
bool ModulatorSamplerVoice::renderSilenceIfWaiting (int startSample, int numSamples) noexcept
{
    // On true the caller has to leave the span alone: the loading job may be setting up the
    // streaming voice at this moment.
    if (! waitingForPurgedSample.load())
        return false;

    // JUCE marks the buffer clear only when the range covers all of it.
    voiceBuffer.clear (startSample, numSamples);
    return true;
}

// Returns per-sample speeds, or null when one speed holds for the span. totalAdvance is how far
// the span moves through the sample: at a constant 1.5, 512 samples advance 768. With too little
// scratch space it falls back to the constant case. The result points into scratch channel 0,
// which the gain steps leave alone.
const float* ModulatorSamplerVoice::preparePitchValues (double pitch, int startSample, int numSamples, double& totalAdvance) noexcept
{
    const float* values = getPitchValues();

    if (values == nullptr || numSamples > scratch.getNumSamples())
    {
        totalAdvance = pitch * (double) numSamples;
        return nullptr;
    }

    // The synth's values are indexed from the span's start; the copy from 0.
    float* out = scratch.getWritePointer (0);
    const float* in = values + startSample;
    double sum = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        out[i] = (float) (pitch * (double) in[i]);
        // Sums the values as rounded to float, so the total matches the steps the streaming voice
        // is given.
        sum += (double) out[i];
    }

    totalAdvance = sum;
    return out;
}

double ModulatorSamplerVoice::getTempoSyncedRatio() const noexcept
{
    return sampler->getCurrentTimestretchRatio (getVoiceIndex());
}

// Reads the table at the uptime the span starts with, so the envelope moves in steps of one span.
// A sound without a pitch table keeps its factor.
double ModulatorSamplerVoice::applyPitchEnvelope (double pitchFactor) const noexcept
{
    if (auto* sound = currentlyPlayingSamplerSound)
        if (auto* table = sound->getEnvelopeTable (ModulatorSamplerSound::EnvelopeTable::Pitch))
            return pitchFactor * (double) table->getValueAt (voiceUptime);

    return pitchFactor;
}

float ModulatorSamplerVoice::applyGainEnvelope (double uptimeBefore, double uptimeAfter, int startSample, int numSamples) noexcept
{
    auto* sound = currentlyPlayingSamplerSound;
    auto* table = sound != nullptr ? sound->getEnvelopeTable (ModulatorSamplerSound::EnvelopeTable::Gain) : nullptr;

    if (table == nullptr || numSamples <= 0)
        return 1.0f;

    const float g0 = table->getValueAt (uptimeBefore);
    const float g1 = table->getValueAt (uptimeAfter);

    if (std::abs (g0 - g1) < 0.001f)
        return g0;

    // A buffer marked as cleared is silent, and a ramp would not change it.
    if (! voiceBuffer.hasBeenCleared())
        voiceBuffer.applyGainRamp (startSample, numSamples, g0, g1);

    return 1.0f;
}

void ModulatorSamplerVoice::applyLowPassEnvelope (double uptimeBefore, int startSample, int numSamples) noexcept
{
    auto* sound = currentlyPlayingSamplerSound;
    auto* table = sound != nullptr ? sound->getEnvelopeTable (ModulatorSamplerSound::EnvelopeTable::LowPass) : nullptr;
    auto* bank = sampler->getEnvelopeFilters();

    if (table == nullptr || bank == nullptr)
        return;

    // Stage count and cutoff have to be set before the span is processed. The cutoff is the
    // table's value at the start of the span and holds for all of it.
    bank->setNumActiveStages (sampler->getLowPassEnvelopeStages());
    bank->setFrequency (getVoiceIndex(), (double) table->getValueAt (uptimeBefore));
    bank->process (getVoiceIndex(), voiceBuffer, startSample, numSamples);
}

void ModulatorSamplerVoice::resetLowPassEnvelope() noexcept
{
    auto* sound = currentlyPlayingSamplerSound;

    if (sound == nullptr || sound->getEnvelopeTable (ModulatorSamplerSound::EnvelopeTable::LowPass) == nullptr)
        return;

    if (auto* bank = sampler->getEnvelopeFilters())
    {
        bank->setNumActiveStages (sampler->getLowPassEnvelopeStages());
        bank->resetVoice (getVoiceIndex());
    }
}

// Runs at note start, and does nothing unless the mode is tempo-synced. The source has to be
// updated first, because the ratio is then asked of the sampler for this voice.
void ModulatorSamplerVoice::startTempoSync() noexcept
{
    if (currentlyPlayingSamplerSound == nullptr
        || sampler->getTimestretchMode() != ModulatorSampler::TimestretchOptions::TempoSynced)
        return;

    sampler->updateTempoSyncSource (getVoiceIndex(), *currentlyPlayingSamplerSound);
    setTimestretchRatio (getTempoSyncedRatio());
}

// Gives the group's gain in one of two forms. With varying false, the result is one factor for the
// span. With varying true, the result is 1 and the per-sample gains lie in scratch channel 1,
// where the caller has to apply them before that channel is written again.
float ModulatorSamplerVoice::getGroupGain (int startSample, int numSamples, bool& varying) noexcept
{
    varying = false;

    if (! sampler->isCrossfadeGroupsEnabled())
    {
        // The current group counts from 1, the sampler's gains from 0.
        const auto& selection = sampler->getGroupSelection();
        return sampler->getGroupGain ((int) selection.currentGroup - 1);
    }

    auto* chain = sampler->getCrossFadeChain();

    if (chain == nullptr || chain->isBypassed() || ! chain->hasActiveModulators().load() || currentlyPlayingSamplerSound == nullptr)
        return 1.0f;

    int tableIndex = (int) currentlyPlayingSamplerSound->getBitmask() - 1;

    if (auto* manager = sampler->getComplexGroupManager())
    {
        // With group layers the table-fade layer carries the group.
        tableIndex = manager->getCrossfadeTableIndex (currentlyPlayingSamplerSound->getBitmask());
    }
    else
    {
        const auto& selection = sampler->getGroupSelection();

        // Wraps the sound's group into the number of groups: with 4 groups, index 5 becomes 1. An
        // index of -1 stays -1 here and is caught by the range check below, which ends in a gain
        // of 1.
        if (! selection.allGroups && selection.groupCount > 0)
            tableIndex %= (int) selection.groupCount;
    }

    auto* table = juce::isPositiveAndBelow (tableIndex, ModulatorSampler::numCrossfadeTables) ? sampler->getTable (tableIndex) : nullptr;

    if (table == nullptr)
        return 1.0f;

    auto& records = sampler->getModulationChains();
    ModulatorChain::ModulationBuffers* record = nullptr;

    for (auto* r : records)
        if (r->getChain() == chain)
            record = r;

    if (record == nullptr)
        return 1.0f;

    const float* values = record->getValues();

    // One table lookup serves the whole span when there are no per-sample values, when the span is
    // longer than the scratch buffer, or when its first and last values are nearly the same.
    if (values == nullptr || numSamples > scratch.getNumSamples()
        || std::abs (values[startSample] - values[startSample + numSamples - 1]) < 1.0e-4f)
    {
        const float input = juce::jlimit (0.0f, 1.0f, values != nullptr ? values[startSample] : record->constantValue);
        table->setDisplayedPosition (input);
        return table->getInterpolatedValue (input);
    }

    float* fade = scratch.getWritePointer (1);

    for (int i = 0; i < numSamples; ++i)
        fade[i] = table->getInterpolatedValue (juce::jlimit (0.0f, 1.0f, values[startSample + i]));

    varying = true;
    return 1.0f;
}

bool ModulatorSamplerVoice::hasGroupLayerGains() const noexcept
{
    auto* manager = sampler->getComplexGroupManager();
    return manager != nullptr && manager->getNumGainLayers() != 0;
}

// Like the gain envelope, it either returns one factor for the caller or multiplies the gains in
// and returns 1. lastLayerGain carries the last value from one block to the next, so that a change
// is ramped across the border between them.
float ModulatorSamplerVoice::applyGroupLayerGain (const ModulatorSamplerSound& sound, int startSample, int numSamples) noexcept
{
    auto* manager = sampler->getComplexGroupManager();

    if (manager == nullptr || manager->getNumGainLayers() == 0)
        return 1.0f;

    // The layers work at control rate: one value per 8 samples.
    const int first = startSample / controlRateFactor;
    // Whole groups of 8 only: 100 samples give 12 control values, and the 4 samples left over are
    // dealt with after the ramps.
    const int count = numSamples / controlRateFactor;
    float* values = manager->getGainBuffer();

    if (values == nullptr || count <= 0 || first + count > manager->getGainBufferSize() || numSamples > scratch.getNumSamples())
        return 1.0f;

    // Filled with 1 first, so that an entry left unwritten means no change in gain.
    std::fill (values + first, values + first + count, 1.0f);

    // Kept in a local because the flag is cleared before the layers are worked out, while the
    // start of the ramp below still depends on it.
    const bool wasFirstBlock = firstBlock;
    firstBlock = false;

    if (! manager->applyGainModulation (getCurrentEvent(), getVoiceIndex(), values, first, count, sound.getBitmask(), wasFirstBlock))
    {
        // Remembered although nothing is ramped here: the next varying block starts its ramp from
        // this value.
        lastLayerGain = values[first];
        return values[first];
    }

    const auto range = juce::FloatVectorOperations::findMinAndMax (values + first, count);

    if (wasFirstBlock || ! std::isfinite (lastLayerGain))
        lastLayerGain = values[first];

    // Both tests are needed. A flat span that differs from the last block's gain still has to be
    // ramped, or the jump would be heard as a click.
    if (range.getLength() < 1.0e-4f && std::abs (lastLayerGain - values[first]) < 1.0e-4f)
    {
        lastLayerGain = values[first + count - 1];
        return values[first];
    }

    // Expanded to audio rate: each control value is reached at the end of its 8 samples,
    // starting from the value this voice ended its last block with.
    float* gains = scratch.getWritePointer (1);
    float previous = lastLayerGain;

    for (int k = 0; k < count; ++k)
    {
        // From 1.0 to a target of 0.2 the step is -0.1: the first sample gets 0.9 and the eighth
        // gets 0.2, up to rounding.
        const float target = values[first + k];
        const float step = (target - previous) / (float) controlRateFactor;

        for (int i = 0; i < controlRateFactor; ++i)
            gains[k * controlRateFactor + i] = previous + step * (float) (i + 1);

        previous = target;
    }

    // Samples beyond the last whole group hold the last control value, which is also where the
    // next block's ramp begins.
    for (int i = count * controlRateFactor; i < numSamples; ++i)
        gains[i] = previous;

    lastLayerGain = previous;

    for (int c = 0; c < voiceBuffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (c, startSample), gains, numSamples);

    return 1.0f;
}

void ModulatorSamplerVoice::updateDisplayedPosition (StreamingSamplerVoice& v) noexcept
{
    auto* sound = v.getLoader().getSound();

    if (sound == nullptr || sound->getSampleLength() <= 0)
        return;

    double x = v.getVoiceUptime();
    const double length = (double) sound->getSampleLength();
    const int loopLength = sound->getLoopEnd() - sound->getLoopStart();

    if (sound->isLoopEnabled() && loopLength > 0 && v.getLoader().getReadMode() == 0)
    {
        // Uptime counts from the sample start, the loop points from the start of the file. With
        // start 100, loop 1000 to 3000 and uptime 4400, the absolute position is 4500. It folds to
        // 1000 + 1500 = 2500, which is 2400 from the sample start.
        const double absolute = x + (double) sound->getSampleStart();

        if (absolute > (double) sound->getLoopEnd())
            x = (double) sound->getLoopStart() + std::fmod (absolute - (double) sound->getLoopStart(), (double) loopLength)
                - (double) sound->getSampleStart();
    }

    const double position = juce::jlimit (0.0, 1.0, x / length);
    // A reversed sound is shown mirrored: a quarter of the way through is shown as 0.75.
    sampler->setDisplayedPosition (sound->isReversed() ? 1.0 - position : position);
}

void ModulatorSamplerVoice::calculateBlock (int startSample, int numSamples)
{
    restartEnvelopesIfPending();

    if (renderSilenceIfWaiting (startSample, numSamples))
        return;

    auto* sound = currentlyPlayingSamplerSound;

    if (sound == nullptr)
    {
        // Without a sound nothing would write the span, so it is silenced before the voice is
        // given up.
        voiceBuffer.clear (startSample, numSamples);
        resetVoice();
        return;
    }

    // Asked again for each span, so a held note follows changes of the ratio.
    if (sampler->getTimestretchMode() == ModulatorSampler::TimestretchOptions::TempoSynced)
        wrapper.setStretchRatio (getTempoSyncedRatio());

    const double pitchFactor = applyPitchEnvelope (sound->getPitchFactor());
    // Multiplied in place, so uptimeDelta has to be set afresh before each call, or the factor
    // would build up from span to span.
    uptimeDelta *= pitchFactor;

    double totalAdvance = 0.0;
    const float* pitchValues = preparePitchValues (uptimeDelta, startSample, numSamples, totalAdvance);

    // All three have to be in place before the render below. A null pointer here means that the
    // constant speed set last holds for the span.
    wrapper.setPitchData (pitchValues);
    wrapper.setBlockAdvance (totalAdvance);
    wrapper.setUptimeDelta (uptimeDelta);

    // The streaming voice writes every sample of the span (silence where it has nothing to
    // play): the span needs no clearing first.
    const double uptimeBefore = voiceUptime;
    wrapper.renderNextBlock (voiceBuffer, startSample, numSamples);

    // A voice that has not reached its sample yet (negative uptime) gets no envelope. Most
    // sounds have no envelope tables: they are looked for here, without a call each.
    using Tables = ModulatorSamplerSound::EnvelopeTable;
    const float envelopeGain = wrapper.getVoiceUptime() >= 0.0 && sound->getEnvelopeTable (Tables::Gain) != nullptr
                                 ? applyGainEnvelope (uptimeBefore, wrapper.getVoiceUptime(), startSample, numSamples)
                                 : 1.0f;
    // Taken over after the gain envelope; the low-pass envelope further down still uses
    // uptimeBefore, the position the span started at.
    voiceUptime = wrapper.getVoiceUptime();

    // What the rest of the block needs of the sound, read before a reset lets go of it.
    const bool ended = ! wrapper.isActive();

    auto* owner = getOwnerSynth();
    const float* const gains = owner->getGainValuesForVoice();
    const bool lowPass = sound->getEnvelopeTable (Tables::LowPass) != nullptr;

    // The group fade reads nothing of the span: worked out first, it tells whether the gain
    // values are the span's last per-sample gains.
    bool fadeVaries = false;
    const float groupGain = getGroupGain (startSample, numSamples, fadeVaries);

    // Where nothing after them reads the span (a low-pass envelope, voice effects), its last
    // gains are left to the mix, which applies them as it adds the span.
    const bool withEffects = hasPolyphonicEffects();
    const bool deferGains = ! lowPass && ! withEffects;
    const bool deferValues = deferGains && gains != nullptr && ! fadeVaries && ! hasGroupLayerGains();

    if (gains != nullptr && ! deferValues)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (c, startSample), gains + startSample, numSamples);
    }

    // Has to come before the layer gain, because applyGroupLayerGain() writes its own gains into
    // the same scratch channel.
    if (fadeVaries)
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (c, startSample), scratch.getReadPointer (1), numSamples);

    const float layerGain = hasGroupLayerGains() ? applyGroupLayerGain (*sound, startSample, numSamples) : 1.0f;

    // A peak of -1 counts as not set and leaves the level as it is.
    const float normalisation = sound->isNormalizedEnabled() && sound->getNormalizedPeak() != -1.0f ? sound->getNormalizedPeak() : 1.0f;
    // Gain modulation enters once: as per-sample values where there are some, otherwise as this
    // constant.
    const float constantGainMod = gains != nullptr ? 1.0f : owner->getConstantGainModValue();
    const float gain = sound->getGain() * envelopeGain * constantGainMod * groupGain * layerGain * normalisation * velocityXFadeGain;

    const float left = gain * sound->getBalance (true);
    const float right = gain * sound->getBalance (false);

    // When both factors are exactly 1 and no values are left over, there is nothing to defer, and
    // the other branch multiplies nothing either.
    if (deferGains && (deferValues || left != 1.0f || right != 1.0f))
    {
        deferSpanGains (deferValues ? gains + startSample : nullptr, left, right);
    }
    else
    {
        if (left != 1.0f)
            juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (0, startSample), left, numSamples);

        if (right != 1.0f)
            juce::FloatVectorOperations::multiply (voiceBuffer.getWritePointer (1, startSample), right, numSamples);
    }

    // The filter runs on the span with its gains already applied, and the voice effects then hear
    // the filtered result.
    if (lowPass)
        applyLowPassEnvelope (uptimeBefore, startSample, numSamples);

    firstBlock = false;

    if (withEffects)
        renderPolyphonicEffects (startSample, numSamples);

    // With several voices sounding, the one started last drives the position display, so that it
    // does not jump between them.
    if (sampler->getLastStartedVoice() == this)
        updateDisplayedPosition (wrapper);

    // Left to the very end, since the effects and the display above still need the voice's state.
    if (ended)
        resetVoice();
}

// Tells whether a run of numSamples can be rendered as one span. Whatever has to be looked at anew
// per span rules it out: a pending start or envelope restart, envelope tables, or a sample that
// might end within the run.
bool ModulatorSamplerVoice::canRenderAcrossEvents (int numSamples) const noexcept
{
    auto* sound = currentlyPlayingSamplerSound;

    if (sound == nullptr || ! playsSteadily() || waitingForPurgedSample.load() || envelopeRestartPending.load())
        return false;

    // The tables are read once per span.
    for (int type : { ModulatorSamplerSound::EnvelopeTable::Gain, ModulatorSamplerSound::EnvelopeTable::Pitch,
                      ModulatorSamplerSound::EnvelopeTable::LowPass })
        if (sound->getEnvelopeTable (type) != nullptr)
            return false;

    // The pitch a run plays at, as calculateBlock() works it out from the owner's constant
    // pitch modulation (the sampler allows runs only without pitch modulators).
    const double delta = baseUptimeDelta * getScriptPitchFactor() * getEventPitchFactor() * sound->getPitchFactor();

    // Written as a negated comparison so that NaN is refused along with negative speeds; infinity
    // is caught by the second test.
    if (! (delta >= 0.0) || ! std::isfinite (delta))
        return false;

    // Asks for one per cent and one sample more than the plain advance, as room for rounding: 512
    // samples at speed 1 ask for 518.12.
    return wrapper.playsOnWithoutEnding ((double) numSamples * delta * 1.01 + 1.0);
}

//==============================================================================
void ModulatorSamplerVoice::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The buffers grow but do not shrink, so a smaller block size later keeps the memory already
    // there.
    if (samplesPerBlock > 0 && voiceBuffer.getNumSamples() < samplesPerBlock)
    {
        voiceBuffer.setSize (2, samplesPerBlock);
        voiceBuffer.clear();
    }

    ModulatorSynthVoice::prepareToPlay (sampleRate, samplesPerBlock);

    if (samplesPerBlock > 0 && scratch.getNumSamples() < samplesPerBlock)
        scratch.setSize (2, samplesPerBlock);

    // A rate of -1 leaves the loader's minimum size and the playback rate as they are. Otherwise
    // the minimum is eight blocks, 4096 samples for a block of 512, and at least 8 samples when no
    // block size is given.
    if (sampleRate != -1.0)
    {
        wrapper.getLoader().setMinimumBufferSize (juce::jmax (1, samplesPerBlock) * 8);
        wrapper.setCurrentPlaybackSampleRate (sampleRate);
    }

    sampler->prepareSharedVoiceBuffers (samplesPerBlock);
}

// Lets the voice render into buffers owned by someone else. JUCE keeps just the pointers, so the
// given buffers must stay alive and must not be resized while the voice uses them. Buffers with
// fewer than two channels, or shorter than the present ones, are refused and the voice keeps what
// it has.
void ModulatorSamplerVoice::referToSharedBuffers (juce::AudioBuffer<float>& voice, juce::AudioBuffer<float>& scratchValues)
{
    if (voice.getNumChannels() < 2 || scratchValues.getNumChannels() < 2
        || voice.getNumSamples() < voiceBuffer.getNumSamples() || scratchValues.getNumSamples() < scratch.getNumSamples())
        return;

    voiceBuffer.setDataToReferTo (voice.getArrayOfWritePointers(), 2, voice.getNumSamples());
    scratch.setDataToReferTo (scratchValues.getArrayOfWritePointers(), 2, scratchValues.getNumSamples());
}

void ModulatorSamplerVoice::resetSamplerState() noexcept
{
    // The displays belong to the voice started last; an older voice that ends must not wipe what a
    // newer one shows.
    if (sampler->getLastStartedVoice() == this)
    {
        sampler->clearNoteVelocity (startedNote);
        sampler->setDisplayedPosition (-1.0);
    }

    // A play-from-purge start that did not happen (its job stopped, or the voice ended before
    // it ran) must not keep the voice silent for its next note.
    waitingForPurgedSample.exchange (false);
    envelopeRestartPending.store (false);
}

// The sampler's state is reset before the base class, while startedNote still names the note whose
// velocity display has to be cleared.
void ModulatorSamplerVoice::resetVoice()
{
    resetSamplerState();
    firstBlock = true;
    wrapper.resetVoice();
    ModulatorSynthVoice::resetVoice();
}

//==============================================================================
void ModulatorSamplerVoice::triggerReleaseStart()
{
    if (getReleaseStartState() != releaseStartAllowed)
        return;

    auto* sound = wrapper.getLoader().getSound();

    if (sound == nullptr)
        return;

    // Both positions are counted from the sample start, to be comparable with the uptime. With a
    // sample start of 100 and a release start of 5000, r is 4900.
    const int r = sound->getReleaseStartPosition() - sound->getSampleStart();
    const int p = juce::roundToInt (wrapper.getVoiceUptime());

    if (! sound->isLoopEnabled())
    {
        // Without a loop the voice can only jump forward: at 2000 it goes to the release part at
        // 4900, at 6000 it is past that point and simply plays on.
        if (p < r)
            wrapper.setReleaseStartPending();

        return;
    }

    // With a loop, no jump is needed between the release start and the loop start. With these at
    // 1000 and 4000, position 2000 plays on, while 500 and 5000 both ask for the jump.
    if (! (r <= p && p <= sound->getLoopStart() - sound->getSampleStart()))
        wrapper.setReleaseStartPending();
}

void ModulatorSamplerVoice::setNonRealtime (bool shouldBeNonRealtime)
{
    // Kept here as well as in the loader, because startNoteCommon() chooses by it between loading
    // directly and queueing the job.
    nonRealtime = shouldBeNonRealtime;
    wrapper.getLoader().setNonRealtime (shouldBeNonRealtime);
}

void ModulatorSamplerVoice::setLoaderBufferSize (int numSamples)
{
    wrapper.setLoaderBufferSize (numSamples);
}

double ModulatorSamplerVoice::getDiskUsage()
{
    return (double) wrapper.getLoader().getDiskUsage();
}

int ModulatorSamplerVoice::getStreamingBufferSize() const
{
    // The cast is needed because getLoader() is called on a const member here; the call just reads
    // a size.
    return const_cast<StreamingSamplerVoice&> (wrapper).getLoader().getStreamingBufferSize() * 4;
}

void ModulatorSamplerVoice::setStreamingBufferDataType (bool shouldBeFloat)
{
    wrapper.getLoader().setStreamingBufferDataType (shouldBeFloat);
}

void ModulatorSamplerVoice::applyTimestretchOptions (StreamingSamplerVoice& v, const ModulatorSampler::TimestretchOptions& options,
                                                     bool withPreferredEngine)
{
    const bool enabled = options.mode != ModulatorSampler::TimestretchOptions::Disabled;
    // An empty identifier stands for no particular engine, both when the caller does not want the
    // preferred one and when the options name none.
    const auto engine = withPreferredEngine && options.preferredEngine.isNotEmpty() ? juce::Identifier (options.preferredEngine)
                                                                                    : juce::Identifier();
    v.setTimeStretchEnabled (enabled, engine);
    v.setStretchPrepareMode (options.skipLatency ? StreamingSamplerVoice::preparedInAudioThread
                                                 : StreamingSamplerVoice::preparedOnLoadingThread);
    v.setTonality (juce::jlimit (0.0, 1.0, options.tonality));
}

void ModulatorSamplerVoice::setTimestretchOptions (const ModulatorSampler::TimestretchOptions& options)
{
    applyTimestretchOptions (wrapper, options, true);
}

void ModulatorSamplerVoice::setTimestretchRatio (double ratio) noexcept
{
    wrapper.setStretchRatio (ratio);
}

//==============================================================================
void ModulatorSamplerVoice::setPlayFromPurge (bool shouldPlayFromPurge)
{
    // A repeated call with the same setting changes nothing, so a job that is still waiting to
    // load is not thrown away.
    if (shouldPlayFromPurge == (playFromPurger != nullptr))
        return;

    // The job object is itself the switch: startNoteCommon() looks for unloaded samples only while
    // it exists.
    if (shouldPlayFromPurge)
        playFromPurger = std::make_unique<PlayFromPurger> (*this);
    else
        playFromPurger.reset();
}

} // namespace kobu
