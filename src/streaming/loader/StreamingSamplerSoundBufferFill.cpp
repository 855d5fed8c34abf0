#include "streaming/loader/StreamingSamplerSound.h"

#include <algorithm>
#include <cmath>

/*  The filling of a voice's buffer from the preload, the loop buffer and the file, and the gain
    ramps of the cross-fade and the release start.
*/

namespace kobu
{

namespace streamingSoundHelpers
{
    // fillInternal()'s own mode: the sample's data, also inside the cross-fade area.
    constexpr int plainSampleMode = 2;
}

//==============================================================================
void StreamingSamplerSound::applyGainRamp (mavo::MavoSampleBuffer& b, int channel, int n,
                                           float startGain, float endGain, float gamma)
{
    if (n <= 0 || channel < 0 || channel >= b.getNumChannels())
        return;

    if (b.isFloatingPoint())
    {
        auto& fb = b.getFloatBuffer();

        if (channel >= fb.getNumChannels())
            return;

        n = juce::jmin (n, fb.getNumSamples());

        if (gamma != 1.0f)
        {
            auto* d = fb.getWritePointer (channel);

            for (int i = 0; i < n; ++i)
                d[i] *= std::pow ((float) i / (float) n * (endGain - startGain) + startGain, gamma);

            return;
        }

        if (fb.hasBeenCleared() || (startGain == 1.0f && endGain == 1.0f))
            return;

        if (startGain == endGain)
        {
            if (startGain == 0.0f)
                juce::FloatVectorOperations::clear (fb.getWritePointer (channel), n);
            else
                juce::FloatVectorOperations::multiply (fb.getWritePointer (channel), startGain, n);

            return;
        }

        auto* d = fb.getWritePointer (channel);

        for (int i = 0; i < n; ++i)
            d[i] *= startGain + (float) i * (endGain - startGain) / (float) n;

        return;
    }

    auto& ch = b.getChannel (channel);
    auto* d = ch.getData();
    const int count = juce::jmin (n, ch.getSize());

    if (gamma != 1.0f)
    {
        for (int i = 0; i < count; ++i)
            d[i] = (std::int16_t) ((float) d[i] * std::pow ((float) i / (float) n * (endGain - startGain) + startGain, gamma));

        return;
    }

    // The last sample gets the end gain exactly.
    const float step = n > 1 ? (endGain - startGain) / (float) (n - 1) : 0.0f;

    for (int i = 0; i < count; ++i)
        d[i] = (std::int16_t) ((float) d[i] * (startGain + (float) i * step));
}

//==============================================================================
void StreamingSamplerSound::copyFromLoopBuffer (mavo::MavoSampleBuffer& b, int dstOffset, int sourceStart, int count)
{
    if (count > 0)
        b.copyFrom (*loopBuffer, dstOffset, sourceStart, count);
}

void StreamingSamplerSound::fillSampleBuffer (mavo::MavoSampleBuffer& b, int n, int uptime, int mode)
{
    const juce::ScopedLock sl (sampleLock);

    n = juce::jmin (n, b.getNumSamples());

    if (n <= 0)
        return;

    if (b.getNumSamples() == n && ! b.isFloatingPoint())
        b.removeNormalisationRanges (0, 0);

    if (fileReader.voiceCount.load() == 0 && ! entireSampleLoaded)
        return;

    const bool reversed = fileReader.reversed;
    const int p = reversed ? uptime : uptime + sampleStart;
    const int ls = reversed ? sampleEnd - loopEnd : loopStart;
    const int le = reversed ? sampleEnd - loopStart : loopEnd;
    const int L = le - ls;

    if (loopEnabled && L > 0 && mode == 0 && p + n > le)
    {
        const int r = (p - ls) % L;   // negative when p lies before the loop start

        if (loopBuffer != nullptr)
        {
            int written;

            if (r >= 0)
            {
                written = juce::jmin (L - r, n);
                copyFromLoopBuffer (b, 0, r, written);
            }
            else
            {
                written = juce::jmin (ls - p, n);
                fillInternal (b, written, p, 0, 0);
            }

            while (n - written > L)
            {
                copyFromLoopBuffer (b, written, 0, L);
                written += L;
            }

            copyFromLoopBuffer (b, written, 0, n - written);
            return;
        }

        const int h = L - r;
        const int s = r > 0 ? ls + r : p;

        if (L < n)
        {
            fillInternal (b, h, s, 0, 0);
            int written = h;

            while (n - written > L)
            {
                fillInternal (b, L, ls, 0, written);
                written += L;
            }

            fillInternal (b, n - written, ls, 0, written);
        }
        else if (n < h)
        {
            fillInternal (b, n, ls + r, 0, 0);
        }
        else
        {
            fillInternal (b, h, ls + r, 0, 0);
            fillInternal (b, n - h, ls, 0, h);
        }

        return;
    }

    if (mode == 1)
        n = juce::jmax (0, juce::jmin (n, (reversed ? sampleLength : sampleEnd) - p));

    fillInternal (b, n, p, mode, 0);
}

void StreamingSamplerSound::fillInternal (mavo::MavoSampleBuffer& b, int n, int p, int mode, int dstOffset)
{
    if (n <= 0)
        return;

    const auto area = crossfadeArea;

    if (mode != streamingSoundHelpers::plainSampleMode && loopEnabled && ! area.isEmpty() && area.intersects ({ p, p + n }))
    {
        const int pre = juce::jmax (0, area.getStart() - p);

        if (pre > 0)
            fillInternal (b, pre, p, mode, dstOffset);

        if (mode == 1)
        {
            // A release tail runs through the loop end: past the cross-fade start it wants the
            // sample's own data, not the cross-faded loop, nor what the buffer held before.
            fillInternal (b, n - pre, p + pre, streamingSoundHelpers::plainSampleMode, dstOffset + pre);
            return;
        }

        const int k = juce::jmin (area.getLength(), n - pre);

        if (k > 0 && crossfadeBuffer != nullptr)
        {
            const int from = juce::jmax (0, p - area.getStart());
            const int m = juce::jmin (crossfadeBuffer->getNumSamples() - from, k);

            if (m > 0)
                b.copyFrom (*crossfadeBuffer, dstOffset + pre, from, m);
        }

        return;
    }

    // The preload of a looping sound may hold the unrolled, cross-faded loop where the plain
    // sample is wanted: that comes from the file.
    const bool preloadHoldsLoop = loopEnabled && ! isReleaseStartActive();

    // The preload counts from the sample start (from the sample end when reversed). A read
    // that ends exactly with it (a loop that ends with the sample) is still inside: a sound
    // wholly in memory never reads its file, which the audio thread may not do.
    const int q = fileReader.reversed ? p : p - sampleStart;
    const bool insidePreload = q >= 0 && q + n <= juce::jmin (internalPreloadSize, preloadBuffer->getNumSamples());

    if (! insidePreload || (mode == streamingSoundHelpers::plainSampleMode && preloadHoldsLoop))
    {
        fileReader.readFromDisk (b, dstOffset, n, p, true);
        return;
    }

    b.copyFrom (*preloadBuffer, dstOffset, q, n);
}

} // namespace kobu
