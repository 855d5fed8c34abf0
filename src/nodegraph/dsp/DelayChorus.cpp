/*
 * Delays each channel by a sine-swept time, feeds part of the delayed signal back and mixes it
 * with the dry input. Most setters store a value and let update() turn it into glide targets,
 * which processing then approaches sample by sample. processInPlace() cuts a block into pieces;
 * for each piece makeDelayTimes() fills one table of whole and fractional delays, and
 * processBlock() runs every channel through that table. Phase, line positions, feedback samples
 * and glides carry over from piece to piece, so the cuts leave no seam. prepare() must come before
 * processing, since until then no channels are accepted.
 */
#include "nodegraph/dsp/DelayChorus.h"

#include <cmath>

#if JUCE_USE_SSE_INTRINSICS
 #include <emmintrin.h>
#endif

namespace kobu
{

DelayChorus::DelayChorus()
{
    // The mixer starts fully wet with its gains set for 44.1 kHz, as JUCE's does.
    dryVolume.setTargetValue (1.0f - wetProportion);
    wetVolume.setTargetValue (wetProportion);
    // SmoothedValue::reset() also jumps to the target, so it comes after the targets are set; the
    // other way round the gains would begin with a glide.
    dryVolume.reset (sampleRate, 0.05);
    wetVolume.reset (sampleRate, 0.05);
}

void DelayChorus::setRate (float newRateHz)
{
    jassert (juce::isPositiveAndBelow (newRateHz, 100.0f));
    rate = newRateHz;
    update();
}

void DelayChorus::setDepth (float newDepth)
{
    jassert (juce::isPositiveAndNotGreaterThan (newDepth, maxDepth));
    depth = newDepth;
    update();
}

// Unlike the other settings this has no glide and needs no update(): makeDelayTimes() reads the
// value directly, so a change takes effect as a step at the next piece. 0 passes the assertion and
// is raised to 1 ms.
void DelayChorus::setCentreDelay (float newDelayMs)
{
    jassert (juce::isPositiveAndBelow (newDelayMs, maxCentreDelayMs));
    centreDelay = juce::jlimit (1.0f, maxCentreDelayMs, newDelayMs);
}

void DelayChorus::setFeedback (float newFeedback)
{
    jassert (newFeedback >= -1.0f && newFeedback <= 1.0f);
    feedback = newFeedback;
    update();
}

void DelayChorus::setMix (float newMix)
{
    jassert (juce::isPositiveAndNotGreaterThan (newMix, 1.0f));
    mix = newMix;
    update();
}

void DelayChorus::update()
{
    frequency.setTargetValue (rate);
    oscVolume.setTargetValue (depth * oscVolumeMultiplier);

    wetProportion = juce::jlimit (0.0f, 1.0f, mix);
    dryVolume.setTargetValue (1.0f - wetProportion);
    wetVolume.setTargetValue (wetProportion);

    for (auto& v : feedbackVolume)
        v.setTargetValue (feedback);
}

void DelayChorus::prepare (const juce::dsp::ProcessSpec& spec)
{
    jassert (spec.sampleRate > 0.0 && spec.numChannels > 0);

    sampleRate = spec.sampleRate;
    // Channels beyond maxChannels are not prepared, which keeps the fixed pointer arrays in
    // processing large enough.
    numPreparedChannels = juce::jmin ((int) spec.numChannels, maxChannels);
    maxBlockSize = (int) spec.maximumBlockSize;

    const auto maxPossibleDelay = std::ceil ((maximumDelayModulation * maxDepth * oscVolumeMultiplier + maxCentreDelayMs)
                                             * sampleRate / 1000.0);
    totalSize = juce::jmax (4, (int) maxPossibleDelay + 1);
    lineData.assign ((size_t) (totalSize * numPreparedChannels), 0.0f);
    linePosition.assign ((size_t) numPreparedChannels, 0);

    dryBuffer.setSize (numPreparedChannels, maxBlockSize, false, false, true);
    feedbackVolume.resize ((size_t) numPreparedChannels);
    lastOutput.resize ((size_t) numPreparedChannels);

    oscillatorRate = (float) spec.sampleRate;
    delayTimes.assign ((size_t) juce::jmax (1, maxBlockSize), 0.0f);
    delayInts.assign (delayTimes.size(), 0);
    delayFracs.assign (delayTimes.size(), 0.0f);

    // update() goes first so that newly added feedback glides have their target too; reset() then
    // makes every glide start at its target.
    update();
    reset();
}

void DelayChorus::reset()
{
    std::fill (lastOutput.begin(), lastOutput.end(), 0.0f);
    std::fill (lineData.begin(), lineData.end(), 0.0f);
    std::fill (linePosition.begin(), linePosition.end(), 0);

    phase = 0.0f;

    if (oscillatorRate > 0.0f)
        frequency.reset (oscillatorRate, 0.05);

    dryVolume.reset (sampleRate, 0.05);
    wetVolume.reset (sampleRate, 0.05);
    oscVolume.reset (sampleRate, 0.05);

    for (auto& v : feedbackVolume)
        v.reset (sampleRate, 0.05);
}

// With a prepared size of 512, a block of 1200 samples runs as 512, 512 and 176. The limit also
// keeps each piece within the dry buffer and the delay tables.
void DelayChorus::processInPlace (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (numChannels <= 0 || numChannels > numPreparedChannels || maxBlockSize <= 0)
        return;

    float* piece[maxChannels];

    for (int start = 0; start < numSamples; start += maxBlockSize)
    {
        for (int c = 0; c < numChannels; ++c)
            piece[c] = channels[c] + start;

        processBlock (piece, numChannels, juce::jmin (maxBlockSize, numSamples - start));
    }
}

// Called once per piece, not per channel: it advances the oscillator and its glides, and all
// channels share the resulting delays.
void DelayChorus::makeDelayTimes (int numSamples) noexcept
{
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;
    constexpr auto pi = juce::MathConstants<float>::pi;

    float* const d = delayTimes.data();
    const float baseIncrement = twoPi / oscillatorRate;

    // The oscillator adds its sine to a cleared block, stepping its phase as JUCE's does.
    const auto advance = [this] (float increment) noexcept
    {
        const auto last = phase;
        auto next = last + increment;

        while (next >= twoPi)
            next -= twoPi;

        phase = next;
        return last;
    };

    // While the rate glides, each sample needs its own increment; at rest one increment serves the
    // whole piece.
    if (frequency.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
            d[i] = advance (baseIncrement * frequency.getNextValue()) - pi;

        for (int i = 0; i < numSamples; ++i)
            d[i] = 0.0f + std::sin (d[i]);
    }
    else
    {
        const float increment = baseIncrement * frequency.getNextValue();

        for (int i = 0; i < numSamples; ++i)
            d[i] = 0.0f + std::sin (advance (increment) - pi);
    }

    if (oscVolume.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
            d[i] *= oscVolume.getNextValue();
    }
    else
    {
        juce::FloatVectorOperations::multiply (d, oscVolume.getTargetValue(), numSamples);
    }

    // The delay in samples, and the whole and fractional parts that the line reads at. The
    // delay is held within 0 ... the line's length (a time that is not a number becomes the
    // 1 ms floor first), so truncation gives its floor.
    const float upperLimit = (float) (totalSize - 1);
    int i = 0;

   #if JUCE_USE_SSE_INTRINSICS
    {
        // Four at a time, with the same operations: the conversions to and from double and
        // the double product and quotient round as the scalar ones do, and the limits keep
        // their operand order (a time that is not a number still becomes the floor).
        const __m128 one = _mm_set1_ps (1.0f), zero = _mm_setzero_ps(), upper = _mm_set1_ps (upperLimit);
        const __m128 modulation = _mm_set1_ps (maximumDelayModulation), centre = _mm_set1_ps (centreDelay);
        // This local rate is the sample rate and hides the member of that name, which is the
        // modulation rate in Hz.
        const __m128d rate = _mm_set1_pd (sampleRate), thousand = _mm_set1_pd (1000.0);

        for (; i + 4 <= numSamples; i += 4)
        {
            // _mm_max_ps returns its second operand when either is not a number, so the floor has
            // to stand second.
            const __m128 lfo = _mm_max_ps (_mm_add_ps (_mm_mul_ps (modulation, _mm_loadu_ps (d + i)), centre), one);
            const __m128d low = _mm_div_pd (_mm_mul_pd (_mm_cvtps_pd (lfo), rate), thousand);
            const __m128d high = _mm_div_pd (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (lfo, lfo)), rate), thousand);
            const __m128 samples = _mm_movelh_ps (_mm_cvtpd_ps (low), _mm_cvtpd_ps (high));
            const __m128 delay = _mm_max_ps (zero, _mm_min_ps (upper, samples));
            const __m128i whole = _mm_cvttps_epi32 (delay);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (delayInts.data() + i), whole);
            _mm_storeu_ps (delayFracs.data() + i, _mm_sub_ps (delay, _mm_cvtepi32_ps (whole)));
        }
    }
   #endif

    // Finishes the zero to three samples left over from the groups of four, or does all of them
    // without SSE. At 44.1 kHz, 7 ms is 308.7 samples: whole 308, fraction 0.7.
    for (; i < numSamples; ++i)
    {
        const auto lfo = juce::jmax (1.0f, maximumDelayModulation * d[i] + centreDelay);
        const auto delay = juce::jlimit (0.0f, upperLimit, (float) (lfo * sampleRate / 1000.0));
        const auto whole = (int) delay;
        delayInts[(size_t) i] = whole;
        delayFracs[(size_t) i] = delay - (float) whole;
    }
}

void DelayChorus::processBlock (float* const* channels, int numChannels, int numSamples) noexcept
{
    makeDelayTimes (numSamples);

    // The dry copy must be taken before the loop below overwrites the channels with the delayed
    // signal.
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::copy (dryBuffer.getWritePointer (c), channels[c], numSamples);

    const int size = totalSize;
    const int* const ints = delayInts.data();
    const float* const fracs = delayFracs.data();

    for (int c = 0; c < numChannels; ++c)
    {
        float* const samples = channels[c];
        float* const line = lineData.data() + (size_t) c * (size_t) size;
        // Each channel has its own feedback glide because the channels run one after another; a
        // shared one would have moved on before the second channel began.
        auto& smoothedFeedback = feedbackVolume[(size_t) c];
        int position = linePosition[(size_t) c];
        float last = lastOutput[(size_t) c];

        for (int i = 0; i < numSamples; ++i)
        {
            // The feedback is subtracted, not added, and it is the previous output already scaled
            // by its gain.
            line[position] = samples[i] - last;

            // The position steps backwards, so a sample written n steps ago lies n slots higher.
            // Position and delay are both at most size - 1, so their sum stays below twice the
            // size and one subtraction wraps it.
            int index1 = position + ints[i];

            if (index1 >= size)
                index1 -= size;

            // The neighbour is one sample older. At the longest delay it wraps round to the newest
            // sample instead, but the fraction is 0 there, so it adds nothing.
            int index2 = index1 + 1;

            if (index2 == size)
                index2 = 0;

            const float value1 = line[index1];
            const float value2 = line[index2];
            const float output = value1 + fracs[i] * (value2 - value1);

            position = (position == 0 ? size : position) - 1;

            samples[i] = output;
            last = output * smoothedFeedback.getNextValue();
        }

        linePosition[(size_t) c] = position;
        lastOutput[(size_t) c] = last;
    }

    // The mixer: the wet block scaled, then the scaled dry block added.
    const auto scale = [numChannels, numSamples] (float* const* block, juce::SmoothedValue<float>& gain) noexcept
    {
        if (! gain.isSmoothing())
        {
            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::multiply (block[c], gain.getTargetValue(), numSamples);

            return;
        }

        // Samples form the outer loop so that all channels get the same gain at each moment and
        // the glide advances once per sample.
        for (int i = 0; i < numSamples; ++i)
        {
            const auto g = gain.getNextValue();

            for (int c = 0; c < numChannels; ++c)
                block[c][i] *= g;
        }
    };

    scale (channels, wetVolume);
    scale (dryBuffer.getArrayOfWritePointers(), dryVolume);

    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::add (channels[c], dryBuffer.getReadPointer (c), numSamples);
}

} // namespace kobu
