#include "streaming/loader/StreamingSamplerVoice.h"

#include "streaming/codec/StreamFormat.h"
#include "streaming/loader/SampleInterpolator.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

namespace kobu
{

namespace
{
    /** Asks the memory system for numBytes from the address on (a hint that never waits). */
    inline void prefetchRange (const void* data, size_t numBytes) noexcept
    {
       #if defined (__GNUC__)
        const auto* bytes = static_cast<const char*> (data);

        for (size_t offset = 0; offset < numBytes; offset += 64)
            __builtin_prefetch (bytes + offset);

        if (numBytes > 0)
            __builtin_prefetch (bytes + numBytes - 1);
       #else
        juce::ignoreUnused (data, numBytes);
       #endif
    }

    /** The positions one pass of a modulated pitch computes before it reads the sample. */
    constexpr int interpolationChunk = 64;
}

StreamingSamplerVoice::StreamingSamplerVoice (SampleThreadPool* pool)
    : loader (pool)
{
    loader.setBufferSize (4096);
}

StreamingSamplerVoice::~StreamingSamplerVoice()
{
    stretchJob.detach();

    // A pre-roll that was queued but never ran still holds its sound.
    if (auto* s = std::exchange (stretchJob.sound, nullptr))
        s->decReferenceCount();
}

int StreamingSamplerVoice::getWorkBufferSize (int maxBlockSize) noexcept
{
    // The block's advance at the highest streaming pitch, its fraction and the sample after.
    return (int) std::ceil (juce::jmax (1, maxBlockSize) * maxStreamingPitch) + 4;
}

void StreamingSamplerVoice::setWorkBuffers (mavo::MavoSampleBuffer* workBuffer, juce::AudioBuffer<float>* conversionBuffer)
{
    tempVoiceBuffer = workBuffer;
    floatScratch = conversionBuffer;

    // A 16-bit work buffer keeps a float copy for the release fade: made here, at its full
    // size, so that the audio thread only ever refills it.
    if (workBuffer != nullptr && ! workBuffer->isFloatingPoint())
        workBuffer->bakeNormalisation (true);
}

//==============================================================================
void StreamingSamplerVoice::startNote (int, float, juce::SynthesiserSound* s, int)
{
    auto* sound = dynamic_cast<StreamingSamplerSound*> (s);

    // The rate must be known already: finding it out would open the file here.
    if (sound == nullptr || sound->getKnownSampleRate() <= 0.0 || sound->getSampleLength() <= 0)
    {
        resetVoice();
        return;
    }

    loader.startNote (sound, sampleStartModValue);
    voiceUptime = (double) sampleStartModValue;

    uptimeDelta *= sound->getKnownSampleRate() / getSampleRate();

    if (! sound->isEntireSampleLoaded())
        uptimeDelta = juce::jmin (uptimeDelta, maxStreamingPitch);

    releaseStartPending = false;
    releaseFadeLength = 0;
    releaseFadeRemaining = 0.0;
    releaseGain = 1.0f;
    active = true;

    // The stretcher is configured and reset by the note's first block, or by the loading
    // thread, never here.
    ++noteCounter;
    stretchNeedsPreparation = timeStretcher.getEngine() != nullptr;
}

void StreamingSamplerVoice::stopNote (float, bool)
{
    clearCurrentNote();
    loader.setReadMode (0);
    loader.reset();
}

void StreamingSamplerVoice::resetVoice()
{
    releaseFadeLength = 0;
    releaseFadeRemaining = 0.0;
    releaseStartPending = false;
    active = false;
    loader.setReadMode (0);
    voiceUptime = 0.0;
    uptimeDelta = 0.0;
    loader.reset();
    clearCurrentNote();
}

//==============================================================================
void StreamingSamplerVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    auto* sound = loader.getSound();

    if (sound == nullptr || tempVoiceBuffer == nullptr || numSamples <= 0)
    {
        if (numSamples > 0)
            clearBlock (output, startSample, numSamples);

        resetVoice();
        return;
    }

    auto* left = output.getWritePointer (0, startSample);
    auto* right = output.getNumChannels() > 1 ? output.getWritePointer (1, startSample) : nullptr;

    const bool stretching = timeStretcher.getEngine() != nullptr && stretchBuffer != nullptr
                             && stretchBuffer->getNumChannels() >= 2 && stretchBuffer->getNumSamples() > 1;

    if (stretching)
    {
        const double pitch = uptimeDelta * (pitchData != nullptr ? (double) pitchData[0] : 1.0);
        const double semitones = pitch > 0.0 && std::isfinite (pitch) ? 12.0 * std::log2 (pitch) : 0.0;

        switch (prepareStretchedBlock (semitones))
        {
            case StretchStart::ready:
                break;

            case StretchStart::waiting:
                // The pre-roll runs on the loading thread: nothing plays and nothing advances.
                clearBlock (output, startSample, numSamples);
                return;

            case StretchStart::failed:
                clearBlock (output, startSample, numSamples);
                resetVoice();
                return;
        }

        blockAdvance = numSamples * stretchRatio;
    }

    const double frac = voiceUptime - std::floor (voiceUptime);

    // The work buffer was sized when preparing; a block that needs more is shortened instead
    // of growing it here.
    double room = (double) tempVoiceBuffer->getNumSamples() - 3.0 - frac;

    if (stretching)
        room = juce::jmin (room, (double) stretchBuffer->getNumSamples() - 1.0);

    blockAdvance = juce::jlimit (0.0, juce::jmax (0.0, room), blockAdvance);

    const auto where = loader.getBufferForRead (*tempVoiceBuffer, blockAdvance + frac);
    Source source { where.buffer, where.offset };

    bool releaseFadeRan = false;

    if (releaseStartPending || releaseFadeRemaining > 0.0)
        releaseFadeRan = runReleaseFade (source, frac);

    if (stretching)
    {
        // The sample is read at its own pitch; the stretcher transposes and times it.
        const int n = juce::roundToInt (blockAdvance);
        float* input[2] = { stretchBuffer->getWritePointer (0), stretchBuffer->getWritePointer (1) };
        juce::FloatVectorOperations::clear (input[0], n);
        juce::FloatVectorOperations::clear (input[1], n);
        interpolate (source, input[0], input[1], n, frac, blockAdvance, 1.0, nullptr);

        if (tracksLevel (*sound, releaseFadeRan))
            trackLevel (input, 2, n, releaseFadeRan);

        voiceUptime += blockAdvance;

        // A block the stretcher skips (another thread holds its lock) stays silent.
        clearBlock (output, startSample, numSamples);
        float* out[2] = { left, right != nullptr ? right : left };
        const float* const* in = stretchBuffer->getArrayOfReadPointers();
        timeStretcher.process (in, n, out, numSamples);

        if (timeStretcher.getNumChannels() == 1 && right != nullptr)
            juce::FloatVectorOperations::copy (right, left, numSamples);
    }
    else
    {
        // Every sample of the span is written: what lies past the sample's end is silence.
        const int written = interpolate (source, left, right, numSamples, frac, blockAdvance, uptimeDelta, pitchData);

        if (written < numSamples)
        {
            juce::FloatVectorOperations::clear (left + written, numSamples - written);

            if (right != nullptr)
                juce::FloatVectorOperations::clear (right + written, numSamples - written);
        }

        if (tracksLevel (*sound, releaseFadeRan))
        {
            float* channels[2] = { left, right };
            trackLevel (channels, right != nullptr ? 2 : 1, numSamples, releaseFadeRan);
        }

        voiceUptime += blockAdvance;
    }

    if (! loader.advanceReadIndex (voiceUptime))
    {
        // The data came too late: silence rather than stale samples.
        clearBlock (output, startSample, numSamples);
        resetVoice();
        return;
    }

    const int length = sound->getSampleLength();
    const bool loops = sound->isLoopEnabled() && sound->getLoopEnd() > sound->getLoopStart();

    if (! loops && (int) voiceUptime >= length)
        resetVoice();
    else if (loops && loader.getReadMode() == 1 && voiceUptime > (double) length)
        resetVoice();
}

bool StreamingSamplerVoice::playsOnWithoutEnding (double advance) const noexcept
{
    auto* sound = loader.getSound();

    if (sound == nullptr || tempVoiceBuffer == nullptr || timeStretcher.getEngine() != nullptr
        || ! (advance >= 0.0 && advance < (double) tempVoiceBuffer->getNumSamples() - 4.0))
        return false;

    // The release start measures the level of each span and fades at its start.
    if (releaseStartPending || releaseFadeRemaining > 0.0 || releaseGain != 1.0f || sound->getReleaseStartData() != nullptr)
        return false;

    if (sound->isLoopEnabled() && sound->getLoopEnd() > sound->getLoopStart())
        return loader.getReadMode() == 0;

    // A margin of a few samples past the run: the voice ends once its uptime reaches the length.
    return voiceUptime + advance + 8.0 < (double) sound->getSampleLength();
}

void StreamingSamplerVoice::clearBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) noexcept
{
    for (int ch = 0; ch < output.getNumChannels(); ++ch)
        juce::FloatVectorOperations::clear (output.getWritePointer (ch, startSample), numSamples);
}

//==============================================================================
void StreamingSamplerVoice::setTimeStretchEnabled (bool shouldBeEnabled, const juce::Identifier& engineId)
{
    timeStretcher.setEnabled (shouldBeEnabled, engineId);
    timeStretcher.setResampleBuffer (1.0, nullptr, 0);
    sizeForStretching();
}

void StreamingSamplerVoice::prepareTimeStretch (int numChannels, double sampleRate)
{
    timeStretcher.configure (juce::jlimit (1, 2, numChannels), sampleRate);
    timeStretcher.setResampleBuffer (1.0, nullptr, 0);
    sizeForStretching();
}

void StreamingSamplerVoice::sizeForStretching()
{
    auto* engine = timeStretcher.getEngine();

    if (engine == nullptr)
        return;

    sizePreRollBuffer();

    // The pre-roll moves a note on by up to the latency at once, from a preload that may hold
    // only 2048 samples beyond the start: the streaming buffer must reach past that jump by
    // eight blocks of 512, so that the next fill has time.
    const int needed = (int) std::ceil (engine->getLatency (maxStretchRatio)) + 8 * 512;

    if (loader.getStreamingBufferSize() < needed)
        loader.setMinimumBufferSize (needed);
}

void StreamingSamplerVoice::sizePreRollBuffer()
{
    if (auto* engine = timeStretcher.getEngine())
    {
        const int needed = (int) std::ceil (engine->getLatency (maxStretchRatio)) + 2;

        if (preRollBuffer.getNumSamples() < needed)
            preRollBuffer.setSize (2, needed);
    }
}

int StreamingSamplerVoice::getStretchBufferSize (int maxBlockSize) noexcept
{
    return (int) std::ceil (juce::jmax (1, maxBlockSize) * maxStretchRatio) + 2;
}

void StreamingSamplerVoice::setStretchRatio (double ratio) noexcept
{
    stretchRatio = std::isfinite (ratio) ? juce::jlimit (minStretchRatio, maxStretchRatio, ratio) : 1.0;
}

StreamingSamplerVoice::StretchStart StreamingSamplerVoice::prepareStretchedBlock (double semitones) noexcept
{
    if (stretchJob.inFlight.load (std::memory_order_acquire))
        return StretchStart::waiting;

    if (awaitingPreparation)
    {
        awaitingPreparation = false;

        // A pre-roll that finished for an earlier note of this voice is of no use to this one.
        if (preparedNote == noteCounter && stretchNeedsPreparation)
        {
            stretchNeedsPreparation = false;
            voiceUptime += stretchJob.fed;

            if (! loader.advanceReadIndex (voiceUptime))
                return StretchStart::failed;
        }
    }

    if (stretchNeedsPreparation)
    {
        const bool mayRunHere = stretchPrepareMode == preparedInAudioThread || loader.isNonRealtime();
        const bool withPreRoll = stretchPrepareMode == preparedInAudioThread || stretchPrepareMode == preparedOnLoadingThread;

        if (mayRunHere && preRollInAudioThread (semitones))
        {
            stretchNeedsPreparation = false;

            if (! loader.advanceReadIndex (voiceUptime))
                return StretchStart::failed;
        }
        else if (! withPreRoll && isConfiguredForSound() && timeStretcher.tryReset())
        {
            stretchNeedsPreparation = false;
        }
        else
        {
            if (! queuePreparation (semitones, withPreRoll))
                return StretchStart::failed;

            // Offline, the preparation has run already.
            if (stretchJob.inFlight.load (std::memory_order_acquire))
                return StretchStart::waiting;

            return prepareStretchedBlock (semitones);
        }
    }

    if (auto* engine = timeStretcher.getEngine())
        engine->setTransposeSemitones (semitones, tonality);

    return StretchStart::ready;
}

bool StreamingSamplerVoice::isConfiguredForSound() const noexcept
{
    auto* sound = loader.getSound();
    return sound != nullptr && timeStretcher.isConfiguredFor (sound->isStereo() ? 2 : 1, sound->getKnownSampleRate());
}

bool StreamingSamplerVoice::preRollInAudioThread (double semitones) noexcept
{
    auto* sound = loader.getSound();
    auto* engine = timeStretcher.getEngine();
    const auto* from = loader.getReadBuffer();

    // Configuring the stretcher would lock and allocate.
    if (sound == nullptr || engine == nullptr || from == nullptr || ! isConfiguredForSound())
        return false;

    // A sound in memory that loops and has a release start keeps the plain sample in memory:
    // its loop is only applied by the sound's own reads.
    if (sound->isEntireSampleLoaded() && sound->isLoopEnabled() && sound->isReleaseStartActive())
        return false;

    // Every sample of the pre-roll must be in memory already.
    const int numSamples = (int) std::ceil (engine->getLatency (stretchRatio)) + 1;
    const int offset = (int) loader.getReadIndex();

    if (offset < 0 || numSamples > preRollBuffer.getNumSamples() || offset + numSamples >= from->getNumSamples())
        return false;

    const double fed = runPreRoll (*from, offset, numSamples, { semitones, tonality, stretchRatio }, true);

    if (fed < 0.0)
        return false;

    voiceUptime += fed;
    return true;
}

double StreamingSamplerVoice::runPreRoll (const mavo::MavoSampleBuffer& from, int offset, int numSamples,
                                         const PreRollSettings& settings, bool inAudioThread) noexcept
{
    // The audio thread only tries the lock: -1 sends the pre-roll to the loading thread.
    std::unique_lock<const RecursivePriorityMutex> sl (timeStretcher.getLock(), std::defer_lock);

    if (inAudioThread)
    {
        if (! sl.try_lock())
            return -1.0;
    }
    else
    {
        sl.lock();
    }
    auto* engine = timeStretcher.getEngine();
    numSamples = juce::jmin (numSamples, preRollBuffer.getNumSamples(), from.getNumSamples() - offset);

    if (engine == nullptr || numSamples <= 0)
        return 0.0;

    engine->setTransposeSemitones (settings.semitones, settings.tonality);

    auto* const* channels = preRollBuffer.getArrayOfWritePointers();
    int numFromChannels;

    if (from.isFloatingPoint())
    {
        const auto& f = from.getFloatBuffer();
        numFromChannels = juce::jmin (2, f.getNumChannels());

        for (int ch = 0; ch < numFromChannels; ++ch)
            juce::FloatVectorOperations::copy (channels[ch], f.getReadPointer (ch, offset), numSamples);
    }
    else
    {
        numFromChannels = (from.getNumChannels() == 1 || from.isMono()) ? 1 : 2;
        from.convertToFloat (channels, numFromChannels, offset, numSamples);
    }

    if (numFromChannels < 2)
        juce::FloatVectorOperations::copy (channels[1], channels[0], numSamples);

    // Locked by this thread already: skipLatency() neither waits nor calls the system.
    const float* const inputs[2] = { channels[0], channels[1] };
    return timeStretcher.skipLatency (inputs, settings.ratio);
}

bool StreamingSamplerVoice::queuePreparation (double semitones, bool withPreRoll) noexcept
{
    auto* sound = loader.getSound();

    if (sound == nullptr)
        return false;

    // The job gives the reference back on the loading thread, where the sound may be freed.
    sound->incReferenceCount();
    stretchJob.sound = sound;
    stretchJob.startPosition = (int) voiceUptime;
    stretchJob.readMode = loader.getReadMode();
    stretchJob.numChannels = sound->isStereo() ? 2 : 1;
    stretchJob.sampleRate = sound->getKnownSampleRate();
    stretchJob.settings = { semitones, tonality, stretchRatio };
    stretchJob.withPreRoll = withPreRoll;
    stretchJob.fed = 0.0;

    preparedNote = noteCounter;
    awaitingPreparation = true;
    stretchJob.inFlight.store (true, std::memory_order_release);

    if (loader.isNonRealtime())
    {
        stretchJob.run();
        return true;
    }

    auto* pool = loader.getPool();

    if (pool == nullptr || ! pool->addJob (&stretchJob))
    {
        stretchJob.inFlight.store (false, std::memory_order_release);
        awaitingPreparation = false;
        stretchJob.sound = nullptr;

        // The sampler holds the sound as well: this is never the last reference.
        sound->decReferenceCountWithoutDeleting();
        return false;
    }

    if (stretchCallback)
        stretchCallback (true, voiceIndex);

    return true;
}

SampleThreadPool::Job::JobStatus StreamingSamplerVoice::StretchPreparation::run()
{
    auto* s = sound;

    if (s != nullptr)
    {
        // On this thread the stretcher may wait for its lock, be configured and allocate.
        auto& stretcher = voice.timeStretcher;
        const RecursivePriorityMutex::ScopedLockType sl (stretcher.getLock());
        stretcher.configure (numChannels, sampleRate);
        voice.sizePreRollBuffer();

        auto* engine = stretcher.getEngine();

        if (engine != nullptr && withPreRoll)
        {
            const int numSamples = (int) std::ceil (engine->getLatency (settings.ratio)) + 1;
            const bool isFloat = s->getPreloadBuffer().isFloatingPoint();
            const int channels = s->isStereo() ? 2 : 1;

            // Exactly as long as the read, so that the read leaves no normalisation behind.
            if (source == nullptr || source->isFloatingPoint() != isFloat || source->getNumChannels() != channels
                 || source->getNumSamples() != numSamples)
                source = std::make_unique<mavo::MavoSampleBuffer> (isFloat, channels, numSamples);

            source->clear();
            s->fillSampleBuffer (*source, numSamples, startPosition, readMode);

            fed = juce::jmax (0.0, voice.runPreRoll (*source, 0, numSamples, settings, false));
        }
        else if (engine != nullptr)
        {
            stretcher.reset();
        }

        sound = nullptr;
        s->decReferenceCount();
    }

    inFlight.store (false, std::memory_order_release);

    if (voice.stretchCallback && ! voice.loader.isNonRealtime())
        voice.stretchCallback (false, voice.voiceIndex);

    return jobHasFinished;
}

bool StreamingSamplerVoice::runReleaseFade (Source& source, double frac) noexcept
{
    auto* sound = loader.getSound();
    auto* data = sound != nullptr ? sound->getReleaseStartData() : nullptr;
    auto options = sound != nullptr ? sound->getReleaseStartOptions() : nullptr;

    // Nothing to fade into: the note plays on as it is.
    if (data == nullptr || options == nullptr)
    {
        releaseStartPending = false;
        releaseFadeRemaining = 0.0;
        return false;
    }

    if (releaseStartPending)
    {
        releaseGain = 1.0f;

        if (options->gainMatchingMode == StreamingSamplerSound::ReleaseStartOptions::Volume && data->releasePeak > 0.0f)
            releaseGain = juce::jlimit (0.0f, 4.0f, data->currentPeak.load() / data->releasePeak);

        releaseFadeLength = juce::jmax (1, options->releaseFadeTime);
        releaseFadeRemaining = releaseFadeLength;
        releaseStartPending = false;
    }

    auto& work = *tempVoiceBuffer;
    const int m = juce::jmin ((int) std::ceil (blockAdvance + frac) + 2, work.getNumSamples());

    if (source.buffer != &work)
    {
        work.copyFrom (*source.buffer, 0, source.offset, m);
        source = { &work, 0 };
    }

    if (! work.isFloatingPoint())
        work.bakeNormalisation (true);

    const float fadeLength = (float) releaseFadeLength;
    const float g0 = (float) juce::jmax (releaseFadeRemaining, 0.0) / fadeLength;
    const float g1 = (float) juce::jmax ((releaseFadeRemaining - m) / fadeLength, 0.0);
    StreamingSamplerSound::applyGainRamp (work, 0, m, g0, g1, options->fadeGamma);
    StreamingSamplerSound::applyGainRamp (work, 1, m, g0, g1, options->fadeGamma);

    const auto& release = data->releaseBuffer;
    const int p = releaseFadeLength - (int) releaseFadeRemaining;
    const int k = juce::jmin (m, release.getNumSamples() - p - m);

    if (k > 0 && p >= 0 && release.isFloatingPoint() == work.isFloatingPoint())
    {
        if (! work.isFloatingPoint() || releaseGain == 1.0f)
        {
            work.addFrom (release, p, k);
        }
        else if (releaseGain != 0.0f)
        {
            auto& w = work.getFloatBuffer();
            const auto& r = release.getFloatBuffer();

            for (int ch = 0; ch < w.getNumChannels(); ++ch)
                w.addFrom (ch, 0, r, juce::jmin (ch, r.getNumChannels() - 1), p, k, releaseGain);
        }
    }

    releaseFadeRemaining -= blockAdvance + frac;

    if (releaseFadeRemaining <= 0.0)
    {
        voiceUptime = releaseFadeLength + (sound->getReleaseStartPosition() - sound->getSampleStart())
                        - releaseFadeRemaining - blockAdvance;
        releaseFadeRemaining = 0.0;
        loader.requestReleaseStart();
        loader.setReadMode (1);
    }

    return true;
}

bool StreamingSamplerVoice::tracksLevel (const StreamingSamplerSound& sound, bool releaseFadeRan) const noexcept
{
    // Most spans play at full gain without a release start: nothing to apply or measure.
    return (! releaseFadeRan && releaseGain != 1.0f)
            || (sound.getReleaseStartData() != nullptr && sound.getReleaseStartOptions() != nullptr);
}

void StreamingSamplerVoice::trackLevel (float* const* channels, int numChannels, int numSamples, bool releaseFadeRan) noexcept
{
    if (! releaseFadeRan && releaseGain != 1.0f)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            if (releaseGain == 0.0f)
                juce::FloatVectorOperations::clear (channels[ch], numSamples);
            else
                juce::FloatVectorOperations::multiply (channels[ch], releaseGain, numSamples);
        }

        return;
    }

    auto* sound = loader.getSound();
    auto* data = sound != nullptr ? sound->getReleaseStartData() : nullptr;
    auto options = sound != nullptr ? sound->getReleaseStartOptions() : nullptr;

    if (data == nullptr || options == nullptr || numSamples <= 0)
        return;

    const auto range = juce::FloatVectorOperations::findMinAndMax (channels[0], numSamples);
    const float v = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
    const float current = data->currentPeak.load();
    const float s = options->peakSmoothing;
    data->currentPeak.store (v > current ? v : current * (1.0f - s) + v * s);
}

int StreamingSamplerVoice::interpolate (Source source, float* left, float* right, int numSamples,
                                        double frac, double advance, double stepSize, const float* pitch) noexcept
{
    const auto& b = *source.buffer;
    int offset = source.offset;
    const float* x0 = nullptr;
    const float* x1 = nullptr;
    const std::int16_t* i0 = nullptr;
    const std::int16_t* i1 = nullptr;

    // The last position that still has a sample after it.
    int limit = b.getNumSamples() - offset - 1;

    if (b.isFloatingPoint())
    {
        const auto& fb = b.getFloatBuffer();
        x0 = fb.getReadPointer (0, offset);
        x1 = fb.getReadPointer (fb.getNumChannels() > 1 ? 1 : 0, offset);
    }
    else if (! b.getRanges().isEmpty() && floatScratch != nullptr)
    {
        // Normalised 16-bit data: converted first, then read as floats.
        const int count = juce::jmin ((int) std::ceil (frac + advance) + 1, b.getNumSamples() - offset,
                                      floatScratch->getNumSamples());
        const int numChannels = (b.getNumChannels() == 1 || b.isMono()) ? 1 : 2;
        b.convertToFloat (floatScratch->getArrayOfWritePointers(), juce::jmin (numChannels, floatScratch->getNumChannels()), offset, count);
        x0 = floatScratch->getReadPointer (0);
        x1 = floatScratch->getReadPointer (numChannels > 1 && floatScratch->getNumChannels() > 1 ? 1 : 0);
        limit = count - 1;
        offset = 0;
    }
    else
    {
        i0 = b.getChannel (0).getData() + offset;
        i1 = (b.getNumChannels() > 1 ? b.getChannel (1).getData() : b.getChannel (0).getData()) + offset;
    }

    if (numSamples <= 0 || limit <= 0)
        return 0;

    // The block reads a few cache lines of each channel, hundreds of voices after each other:
    // they are asked for at once, before the first is needed.
    {
        const int last = juce::jlimit (0, limit, (int) std::ceil (frac + advance) + 1) + 1;

        if (x0 != nullptr)
        {
            prefetchRange (x0, (size_t) last * sizeof (float));

            if (right != nullptr && x1 != x0)
                prefetchRange (x1, (size_t) last * sizeof (float));
        }
        else
        {
            prefetchRange (i0, (size_t) last * sizeof (std::int16_t));

            if (right != nullptr && i1 != i0)
                prefetchRange (i1, (size_t) last * sizeof (std::int16_t));
        }
    }

    // Each position is computed from the block's fraction in double precision (start + i x step,
    // or the running sum of the pitch values), never stepped on in single precision: the last
    // samples of a block land where the block's advance says, and the positions are
    // independent of each other.
    const auto render = [&] (const auto* d0, const auto* d1) noexcept
    {
        if (pitch == nullptr)
            return SampleInterpolator::renderConstantStep (vectorLevel, d0, d1, left, right, numSamples, frac, stepSize, limit);

        double positions[interpolationChunk];
        double p = frac;

        for (int i = 0; i < numSamples; i += interpolationChunk)
        {
            const int n = juce::jmin (interpolationChunk, numSamples - i);

            for (int k = 0; k < n; ++k)
            {
                positions[k] = p;
                p += (double) pitch[i + k];
            }

            const int written = SampleInterpolator::renderPositions (vectorLevel, d0, d1, left + i, right != nullptr ? right + i : nullptr,
                                                                     positions, n, limit);

            if (written < n)
                return i + written;
        }

        return numSamples;
    };

    if (x0 != nullptr)
        return render (x0, x1);

    return render (i0, i1);
}

} // namespace kobu
