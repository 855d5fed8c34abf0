#include "streaming/loader/StreamingSamplerVoice.h"

#include "streaming/codec/StreamFormat.h"

#include <cmath>

namespace kobu
{

StreamingSamplerVoice::StreamingSamplerVoice (SampleThreadPool* pool)
    : loader (pool)
{
    loader.setBufferSize (4096);
}

StreamingSamplerVoice::~StreamingSamplerVoice() = default;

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
        resetVoice();
        return;
    }

    auto* left = output.getWritePointer (0, startSample);
    auto* right = output.getNumChannels() > 1 ? output.getWritePointer (1, startSample) : nullptr;

    const double frac = voiceUptime - std::floor (voiceUptime);

    // The work buffer was sized when preparing; a block that needs more is shortened instead
    // of growing it here.
    const double room = (double) tempVoiceBuffer->getNumSamples() - 3.0 - frac;
    blockAdvance = juce::jlimit (0.0, juce::jmax (0.0, room), blockAdvance);

    const auto where = loader.getBufferForRead (*tempVoiceBuffer, blockAdvance + frac);
    Source source { where.buffer, where.offset };

    bool releaseFadeRan = false;

    if (releaseStartPending || releaseFadeRemaining > 0.0)
        releaseFadeRan = runReleaseFade (source, frac);

    interpolate (source, left, right, numSamples, frac, blockAdvance);
    trackLevel (output, startSample, numSamples, releaseFadeRan);

    voiceUptime += blockAdvance;

    if (! loader.advanceReadIndex (voiceUptime))
    {
        // The data came too late: silence rather than stale samples.
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            juce::FloatVectorOperations::clear (output.getWritePointer (ch, startSample), numSamples);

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

void StreamingSamplerVoice::trackLevel (juce::AudioBuffer<float>& output, int startSample, int numSamples, bool releaseFadeRan) noexcept
{
    if (! releaseFadeRan && releaseGain != 1.0f)
    {
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
        {
            if (releaseGain == 0.0f)
                juce::FloatVectorOperations::clear (output.getWritePointer (ch, startSample), numSamples);
            else
                juce::FloatVectorOperations::multiply (output.getWritePointer (ch, startSample), releaseGain, numSamples);
        }

        return;
    }

    auto* sound = loader.getSound();
    auto* data = sound != nullptr ? sound->getReleaseStartData() : nullptr;
    auto options = sound != nullptr ? sound->getReleaseStartOptions() : nullptr;

    if (data == nullptr || options == nullptr)
        return;

    const float v = output.getMagnitude (0, startSample, numSamples);
    const float current = data->currentPeak.load();
    const float s = options->peakSmoothing;
    data->currentPeak.store (v > current ? v : current * (1.0f - s) + v * s);
}

void StreamingSamplerVoice::interpolate (Source source, float* left, float* right, int numSamples,
                                         double frac, double advance) noexcept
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

    const auto sampleAt = [&] (const float* f, const std::int16_t* i, int index) noexcept -> float
    {
        return f != nullptr ? f[index] : (float) i[index] * mavo::StreamFormat::int16ToFloat;
    };

    const auto write = [&] (int i, float p) noexcept
    {
        const int index = (int) p;
        const float f = p - (float) index;
        left[i] = sampleAt (x0, i0, index) * (1.0f - f) + sampleAt (x0, i0, index + 1) * f;

        if (right != nullptr)
            right[i] = sampleAt (x1, i1, index) * (1.0f - f) + sampleAt (x1, i1, index + 1) * f;
    };

    float p = (float) frac;

    if (pitchData != nullptr)
    {
        for (int i = 0; i < numSamples && (int) p < limit; ++i)
        {
            write (i, p);
            p += pitchData[i];
        }

        return;
    }

    const float step = (float) uptimeDelta;
    const int k = step > 0.0f ? juce::jmin (numSamples, (int) (((float) limit - (float) frac) / step) + 1) : numSamples;

    for (int i = 0; i < k && (int) p < limit; ++i)
    {
        write (i, p);
        p += step;
    }
}

} // namespace kobu
