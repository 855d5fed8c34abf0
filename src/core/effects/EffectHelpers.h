#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "core/modulation/ModulationBuffers.h"

#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

/*  Small routines that the effect bases and the effect chain share. Inline: they run on the
    audio thread, per span or per block.
*/

namespace kobu::effectHelpers
{
    /** -90 dB: the silence floor of effect suspension and of meters. */
    constexpr float silenceThreshold = 3.1622778e-5f;

    /** True when a chain passes a voice's stop on to its modulators. */
    inline bool chainTakesVoiceStops (ModulatorChain& c) noexcept
    {
        auto& h = c.getModulatorChainHandler();
        return ! c.isBypassed()
               && (h.anyVoiceStartInUse.load() || h.anyPolyEnvelopeInUse.load() || h.anyMonoEnvelopeInUse.load());
    }

    /** True when a chain passes a voice's reset on to its envelopes. */
    inline bool chainTakesVoiceResets (ModulatorChain& c) noexcept
    {
        auto& h = c.getModulatorChainHandler();
        return ! c.isBypassed() && (h.anyPolyEnvelopeInUse.load() || h.anyMonoEnvelopeInUse.load());
    }

    /** Resets a voice of a record's chain and the record's values of that voice. */
    inline void resetRecordVoice (ModulatorChain::ModulationBuffers& r, int voiceIndex)
    {
        auto* c = r.getChain();

        if (! chainTakesVoiceResets (*c))
            return;

        c->reset (voiceIndex);

        if (juce::isPositiveAndBelow (voiceIndex, ModulatorChain::maxNumVoices))
            r.startValues[voiceIndex] = 0.0f;

        r.monophonicValue = c->getInitialValue();
    }

    /** Calls the function on consecutive pieces of at most maxPiece samples. */
    template <typename Function>
    void forEachPiece (int startSample, int numSamples, int maxPiece, Function&& f)
    {
        while (numSamples > 0)
        {
            const int n = juce::jmin (maxPiece, numSamples);
            f (startSample, n);
            startSample += n;
            numSamples -= n;
        }
    }

    /** True when the view of a whole-buffer effect has a right channel of its own: two
        channels that are not one buffer channel seen twice (a routing of one channel to both
        sides).
    */
    inline bool hasSeparateRightChannel (const juce::AudioBuffer<float>& b) noexcept
    {
        return b.getNumChannels() > 1 && b.getReadPointer (1) != b.getReadPointer (0);
    }

    /** The largest magnitude of a channel over a span; 0 for a missing channel. */
    inline float getMagnitude (const juce::AudioBuffer<float>& b, int channel, int startSample, int numSamples) noexcept
    {
        if (numSamples <= 0 || ! juce::isPositiveAndBelow (channel, b.getNumChannels()))
            return 0.0f;

        const auto range = juce::FloatVectorOperations::findMinAndMax (b.getReadPointer (channel, startSample), numSamples);
        return juce::jmax (-range.getStart(), range.getEnd());
    }

    /** True when no sample of the channels' first samples exceeds -90 dB (stops at the group
        of sixteen that holds the first one that does, looked at in one go). A sample that is
        not a number counts as silent. No samples count as silent.
    */
    inline bool isSilent (const juce::AudioBuffer<float>& b, int numSamples) noexcept
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
        {
            const float* data = b.getReadPointer (c);
            int i = 0;

           #if JUCE_USE_SSE_INTRINSICS
            // The magnitude is the sample without its sign bit; the comparison is false for
            // a sample that is not a number, as the scalar one is.
            const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
            const __m128 threshold = _mm_set1_ps (silenceThreshold);
            const auto loud = [&] (int at) noexcept
            {
                return _mm_cmpgt_ps (_mm_and_ps (_mm_loadu_ps (data + at), magnitude), threshold);
            };

            for (; i + 16 <= numSamples; i += 16)
                if (_mm_movemask_ps (_mm_or_ps (_mm_or_ps (loud (i), loud (i + 4)), _mm_or_ps (loud (i + 8), loud (i + 12)))) != 0)
                    return false;
           #endif

            for (; i < numSamples; ++i)
                if (std::abs (data[i]) > silenceThreshold)
                    return false;
        }

        return true;
    }
} // namespace kobu::effectHelpers
