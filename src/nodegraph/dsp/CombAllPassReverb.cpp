/*
 * Adds reverb to audio in place: the input, mixed to mono, feeds eight parallel comb lines per
 * channel, their sum runs through four all-pass lines in series, and the result is mixed with the
 * dry signal. setParameters() sets targets that the gains glide to. While one still glides, a
 * block fetches fresh gains for each sample; otherwise the gains are constants and the widest path
 * that the build, the processor and vectorLimit allow runs. All paths share the same lines,
 * positions and damping states and do the same sums in the same order, so consecutive blocks can
 * take different paths.
 */
#include "nodegraph/dsp/CombAllPassReverb.h"

#include <limits>

#if JUCE_USE_SSE_INTRINSICS
 #include <immintrin.h>
#endif

namespace kobu
{

void CombAllPassReverb::Line::setSize (int newSize)
{
    // A line of unchanged length keeps its memory and its position, which means nothing in a
    // cleared ring. A new length starts at 0, as the old position could lie past the end, and its
    // fresh memory is undefined until clear() below.
    if (newSize != size)
    {
        index = 0;
        buffer.malloc ((size_t) newSize);
        size = newSize;
    }

    clear();
}

void CombAllPassReverb::Line::clear() noexcept
{
    buffer.clear ((size_t) size);
}

CombAllPassReverb::CombAllPassReverb()
{
    // The parameters come first: reset() in setSampleRate() puts each smoother straight on its
    // target, so a new object starts without a glide.
    setParameters (Parameters());
    setSampleRate (44100.0);
}

void CombAllPassReverb::setParameters (const Parameters& newParameters) noexcept
{
    const float wetScaleFactor = 3.0f;
    const float dryScaleFactor = 2.0f;

    // The two wet gains add up to three times the wet level. A wet level of 0.4 makes 1.2: a width
    // of 1 splits it into 1.2 and 0, so each side hears only its own lines, and a width of 0 into
    // 0.6 and 0.6, the same wet signal on both sides.
    const float wet = newParameters.wetLevel * wetScaleFactor;
    dryGain.setTargetValue (newParameters.dryLevel * dryScaleFactor);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));

    // A frozen reverb takes no new input. This gain has no smoother and switches at once.
    gain = isFrozen (newParameters.freezeMode) ? 0.0f : 0.015f;
    parameters = newParameters;
    updateDamping();
}

void CombAllPassReverb::updateDamping() noexcept
{
    const float roomScaleFactor = 0.28f;
    const float roomOffset = 0.7f;
    const float dampScaleFactor = 0.4f;

    if (isFrozen (parameters.freezeMode))
    {
        // Frozen, the combs feed back everything undamped, so the tail circulates without fading.
        damping.setTargetValue (0.0f);
        feedback.setTargetValue (1.0f);
    }
    else
    {
        damping.setTargetValue (parameters.damping * dampScaleFactor);
        // Room sizes of 0 to 1 map to 0.7 to 0.98, and 0.5 to 0.84. Below 1 the tail dies away; a
        // room size above about 1.07 would make it grow.
        feedback.setTargetValue (parameters.roomSize * roomScaleFactor + roomOffset);
    }
}

void CombAllPassReverb::setSampleRate (double sampleRate)
{
    jassert (sampleRate > 0.0);

    // The tunings at 44.1 kHz; the right channel's lines are a little longer.
    static constexpr short combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    static constexpr short allPassTunings[] = { 556, 441, 341, 225 };
    constexpr int stereoSpread = 23;
    // Lengths are scaled in whole numbers and round down: 1116 becomes 1214 at 48 kHz. The largest
    // product, the rate times 1640, fits an int up to about 1.3 MHz.
    const int intSampleRate = (int) sampleRate;

    for (int i = 0; i < numCombs; ++i)
    {
        // setSize() clears a line even when its length stays the same, so this call drops the
        // tail. It also allocates when the length changes, so it must not run while a block is
        // processed.
        combs[0][i].setSize ((intSampleRate * combTunings[i]) / 44100);
        combs[1][i].setSize ((intSampleRate * (combTunings[i] + stereoSpread)) / 44100);
        combLast[0][i] = 0.0f;
        combLast[1][i] = 0.0f;
    }

    for (int i = 0; i < numAllPasses; ++i)
    {
        allPasses[0][i].setSize ((intSampleRate * allPassTunings[i]) / 44100);
        allPasses[1][i].setSize ((intSampleRate * (allPassTunings[i] + stereoSpread)) / 44100);
    }

    const double smoothTime = 0.01;
    // reset() also ends a glide in progress by jumping to its target. A later change then ramps
    // over 10 ms, 441 samples at 44.1 kHz.
    damping.reset (sampleRate, smoothTime);
    feedback.reset (sampleRate, smoothTime);
    dryGain.reset (sampleRate, smoothTime);
    wetGain1.reset (sampleRate, smoothTime);
    wetGain2.reset (sampleRate, smoothTime);
}

void CombAllPassReverb::reset() noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        for (int i = 0; i < numCombs; ++i)
        {
            combLast[c][i] = 0.0f;
            combs[c][i].clear();
        }

        for (int i = 0; i < numAllPasses; ++i)
            allPasses[c][i].clear();
    }
}

bool CombAllPassReverb::isGliding() const noexcept
{
    // Asked once per block: a glide that ends inside a block still finishes that block sample by
    // sample, where the smoothers just return their targets.
    return damping.isSmoothing() || feedback.isSmoothing() || dryGain.isSmoothing()
        || wetGain1.isSmoothing() || wetGain2.isSmoothing();
}

void CombAllPassReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    jassert (left != nullptr && right != nullptr);

    if (isGliding())
        processGliding<true> (left, right, numSamples);
    else
        processSteady<true> (left, right, numSamples);
}

void CombAllPassReverb::processMono (float* samples, int numSamples) noexcept
{
    jassert (samples != nullptr);

    // Mono uses the first channel's lines alone; the second channel's keep their content and
    // position, and the null right pointer is never read.
    if (isGliding())
        processGliding<false> (samples, nullptr, numSamples);
    else
        processSteady<false> (samples, nullptr, numSamples);
}

template <bool Stereo>
void CombAllPassReverb::processSample (float* left, float* right, int i, const Gains& g) noexcept
{
    constexpr int channels = Stereo ? 2 : 1;

    const float input = Stereo ? (left[i] + right[i]) * gain : left[i] * gain;
    const float undamped = 1.0f - g.damp;
    float out[channels] = {};

    for (int j = 0; j < numCombs; ++j)
    {
        for (int c = 0; c < channels; ++c)
        {
            auto& line = combs[c][j];
            float* const data = line.buffer.get();

            // The slot at index holds what was written one line length ago; it is read before the
            // new value replaces it.
            const float output = data[line.index];
            // A one-pole low-pass inside the loop: the higher the damping, the more of the
            // previous state stays, so highs fade faster than lows with each pass.
            float l = (output * undamped) + (combLast[c][j] * g.damp);
            // The guard adds and subtracts 0.1, which rounds tiny values to 0. It alters ordinary
            // values a little too, so the vector paths have to apply it at the same points.
            JUCE_UNDENORMALISE (l);
            combLast[c][j] = l;

            float temp = input + (l * g.feedback);
            JUCE_UNDENORMALISE (temp);
            data[line.index] = temp;

            if (++line.index == line.size)
                line.index = 0;

            out[c] += output;
        }
    }

    for (int j = 0; j < numAllPasses; ++j)
    {
        for (int c = 0; c < channels; ++c)
        {
            auto& line = allPasses[c][j];
            float* const data = line.buffer.get();

            const float buffered = data[line.index];
            float temp = out[c] + (buffered * 0.5f);
            JUCE_UNDENORMALISE (temp);
            data[line.index] = temp;

            if (++line.index == line.size)
                line.index = 0;

            out[c] = buffered - out[c];
        }
    }

    if constexpr (Stereo)
    {
        const float outL = out[0];
        const float outR = out[1];
        // left[i] and right[i] still hold the dry input here, as nothing earlier in the sample
        // writes them.
        left[i] = outL * g.wet1 + outR * g.wet2 + left[i] * g.dry;
        right[i] = outR * g.wet1 + outL * g.wet2 + right[i] * g.dry;
    }
    else
    {
        left[i] = out[0] * g.wet1 + left[i] * g.dry;
    }
}

template <bool Stereo>
void CombAllPassReverb::processGliding (float* left, float* right, int numSamples) noexcept
{
    Gains g;
    g.wet2 = wetGain2.getCurrentValue();

    for (int i = 0; i < numSamples; ++i)
    {
        g.damp = damping.getNextValue();
        g.feedback = feedback.getNextValue();
        g.dry = dryGain.getNextValue();
        g.wet1 = wetGain1.getNextValue();

        // The mono path has no cross-feed and leaves that glide where it is.
        if constexpr (Stereo)
            g.wet2 = wetGain2.getNextValue();

        processSample<Stereo> (left, right, i, g);
    }
}

int CombAllPassReverb::getSamplesBeforeAWrap (int channels) const noexcept
{
    // Each position stays below its line's size, so the result is at least 1 and the loops that
    // use it as their run length always move on. A run never exceeds a line's size, so the slots
    // it touches are all different.
    int n = std::numeric_limits<int>::max();

    for (int c = 0; c < channels; ++c)
    {
        for (const auto& line : combs[c])
            n = juce::jmin (n, line.size - line.index);

        for (const auto& line : allPasses[c])
            n = juce::jmin (n, line.size - line.index);
    }

    return n;
}

// The answer depends on the build and on the processor: the AVX path is built with GCC or Clang on
// 64-bit x86, but may run only where the processor has AVX.
CombAllPassReverb::VectorWidth CombAllPassReverb::getWidestVectors() noexcept
{
   #if JUCE_USE_SSE_INTRINSICS && defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
    // A read of the flags filled at start-up (no guarded static on the audio thread).
    return __builtin_cpu_supports ("avx") ? VectorWidth::eight : VectorWidth::four;
   #elif JUCE_USE_SSE_INTRINSICS
    return VectorWidth::four;
   #else
    return VectorWidth::one;
   #endif
}

template <bool Stereo>
void CombAllPassReverb::processSteady (float* left, float* right, int numSamples) noexcept
{
    const auto width = juce::jmin ((int) vectorLimit, (int) getWidestVectors());

   #if JUCE_USE_SSE_INTRINSICS && defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
    if (width >= (int) VectorWidth::eight)
    {
        processSteadyInEights<Stereo> (left, right, numSamples);
        return;
    }
   #endif

    if (width >= (int) VectorWidth::four)
    {
        processSteadyInFours<Stereo> (left, right, numSamples);
        return;
    }

    Gains g;
    g.damp = damping.getTargetValue();
    g.feedback = feedback.getTargetValue();
    g.dry = dryGain.getTargetValue();
    g.wet1 = wetGain1.getTargetValue();
    g.wet2 = wetGain2.getTargetValue();

    for (int i = 0; i < numSamples; ++i)
        processSample<Stereo> (left, right, i, g);
}

template <bool Stereo>
void CombAllPassReverb::processSteadyInFours (float* left, float* right, int numSamples) noexcept
{
    // Without a glide each gain is what getNextValue() would return for every sample.
    Gains g;
    g.damp = damping.getTargetValue();
    g.feedback = feedback.getTargetValue();
    g.dry = dryGain.getTargetValue();
    g.wet1 = wetGain1.getTargetValue();
    g.wet2 = wetGain2.getTargetValue();

   #if JUCE_USE_SSE_INTRINSICS
    constexpr int channels = Stereo ? 2 : 1;

    const __m128 damp = _mm_set1_ps (g.damp);
    const __m128 undamped = _mm_set1_ps (1.0f - g.damp);
    const __m128 feedbackLevel = _mm_set1_ps (g.feedback);
    const __m128 tenth = _mm_set1_ps (0.1f);
    const __m128 half = _mm_set1_ps (0.5f);
    const __m128 inputGain = _mm_set1_ps (gain);
    const __m128 dry = _mm_set1_ps (g.dry);
    const __m128 wet1 = _mm_set1_ps (g.wet1);
    const __m128 wet2 = _mm_set1_ps (g.wet2);

    // JUCE's denormal guard, in the same two steps.
    const auto guard = [tenth] (__m128 x) noexcept { return _mm_sub_ps (_mm_add_ps (x, tenth), tenth); };

    int position = 0;

    while (position < numSamples)
    {
        // Within a run no line wraps, and no comb or all-pass reads back what the run writes
        // (every line is longer than the run), so each line's reads are one contiguous span
        // known in advance: the all-passes go four samples at a time, and the combs, whose
        // states run from sample to sample, four combs at a time.
        const int run = juce::jmin (numSamples - position, getSamplesBeforeAWrap (channels));
        // Rounds down to a multiple of four: of a run of 10, eight samples go through the
        // registers and two through processSample().
        const int vectorised = run & ~3;

        // Two registers per channel hold the damping states of combs 0 to 3 and 4 to 7 during the
        // run; combLast is out of date until they are stored back.
        __m128 last[channels][2];

        for (int c = 0; c < channels; ++c)
            for (int k = 0; k < 2; ++k)
                last[c][k] = _mm_loadu_ps (combLast[c] + 4 * k);

        for (int t = 0; t < vectorised; t += 4)
        {
            float* const l = left + position + t;
            float* const r = Stereo ? right + position + t : nullptr;

            const __m128 input = Stereo ? _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (l), _mm_loadu_ps (r)), inputGain)
                                        : _mm_mul_ps (_mm_loadu_ps (l), inputGain);
            // Each register repeats one of the four input samples, because one step of the
            // feedback below handles the same sample for four combs.
            const __m128 in0 = _mm_shuffle_ps (input, input, 0x00);
            const __m128 in1 = _mm_shuffle_ps (input, input, 0x55);
            const __m128 in2 = _mm_shuffle_ps (input, input, 0xaa);
            const __m128 in3 = _mm_shuffle_ps (input, input, 0xff);

            __m128 out[channels];

            for (int c = 0; c < channels; ++c)
            {
                __m128 sum = _mm_setzero_ps();

                for (int k = 0; k < 2; ++k)
                {
                    // The positions stay put during the vector loop and t supplies the offset;
                    // they move on once, after it.
                    float* const d0 = combs[c][4 * k].buffer.get() + combs[c][4 * k].index + t;
                    float* const d1 = combs[c][4 * k + 1].buffer.get() + combs[c][4 * k + 1].index + t;
                    float* const d2 = combs[c][4 * k + 2].buffer.get() + combs[c][4 * k + 2].index + t;
                    float* const d3 = combs[c][4 * k + 3].buffer.get() + combs[c][4 * k + 3].index + t;

                    // One comb's four samples per register, summed in comb order...
                    __m128 s0 = _mm_loadu_ps (d0), s1 = _mm_loadu_ps (d1), s2 = _mm_loadu_ps (d2), s3 = _mm_loadu_ps (d3);
                    // Float addition depends on its order, so adding the combs one by one keeps
                    // the sum equal to processSample()'s. It has to come before the transpose,
                    // after which each register mixes four combs.
                    sum = _mm_add_ps (sum, s0);
                    sum = _mm_add_ps (sum, s1);
                    sum = _mm_add_ps (sum, s2);
                    sum = _mm_add_ps (sum, s3);

                    // ...then one sample of four combs per register for the feedback.
                    _MM_TRANSPOSE4_PS (s0, s1, s2, s3);

                    auto& state = last[c][k];
                    // The four samples go strictly in turn, as each damped state needs the one
                    // before: the state after sample 0 makes w0 and then enters the state of
                    // sample 1.
                    state = guard (_mm_add_ps (_mm_mul_ps (s0, undamped), _mm_mul_ps (state, damp)));
                    __m128 w0 = guard (_mm_add_ps (in0, _mm_mul_ps (state, feedbackLevel)));
                    state = guard (_mm_add_ps (_mm_mul_ps (s1, undamped), _mm_mul_ps (state, damp)));
                    __m128 w1 = guard (_mm_add_ps (in1, _mm_mul_ps (state, feedbackLevel)));
                    state = guard (_mm_add_ps (_mm_mul_ps (s2, undamped), _mm_mul_ps (state, damp)));
                    __m128 w2 = guard (_mm_add_ps (in2, _mm_mul_ps (state, feedbackLevel)));
                    state = guard (_mm_add_ps (_mm_mul_ps (s3, undamped), _mm_mul_ps (state, damp)));
                    __m128 w3 = guard (_mm_add_ps (in3, _mm_mul_ps (state, feedbackLevel)));

                    // Turned back to one comb per register, the values go to the slots they were
                    // read from, to come out one line length later.
                    _MM_TRANSPOSE4_PS (w0, w1, w2, w3);
                    _mm_storeu_ps (d0, w0);
                    _mm_storeu_ps (d1, w1);
                    _mm_storeu_ps (d2, w2);
                    _mm_storeu_ps (d3, w3);
                }

                out[c] = sum;
            }

            for (int j = 0; j < numAllPasses; ++j)
            {
                for (int c = 0; c < channels; ++c)
                {
                    // An all-pass keeps no state besides its line, and its four slots are read
                    // before they are written, so four samples can go at once.
                    float* const d = allPasses[c][j].buffer.get() + allPasses[c][j].index + t;
                    const __m128 buffered = _mm_loadu_ps (d);
                    _mm_storeu_ps (d, guard (_mm_add_ps (out[c], _mm_mul_ps (buffered, half))));
                    out[c] = _mm_sub_ps (buffered, out[c]);
                }
            }

            if constexpr (Stereo)
            {
                const __m128 newLeft = _mm_add_ps (_mm_add_ps (_mm_mul_ps (out[0], wet1), _mm_mul_ps (out[1], wet2)),
                                                   _mm_mul_ps (_mm_loadu_ps (l), dry));
                const __m128 newRight = _mm_add_ps (_mm_add_ps (_mm_mul_ps (out[1], wet1), _mm_mul_ps (out[0], wet2)),
                                                    _mm_mul_ps (_mm_loadu_ps (r), dry));
                _mm_storeu_ps (l, newLeft);
                _mm_storeu_ps (r, newRight);
            }
            else
            {
                _mm_storeu_ps (l, _mm_add_ps (_mm_mul_ps (out[0], wet1), _mm_mul_ps (_mm_loadu_ps (l), dry)));
            }
        }

        for (int c = 0; c < channels; ++c)
        {
            // States and positions go back before the leftover samples, since processSample()
            // reads and moves both.
            for (int k = 0; k < 2; ++k)
                _mm_storeu_ps (combLast[c] + 4 * k, last[c][k]);

            // Testing for equality is enough, as the run was cut at the nearest wrap: from
            // position 1100 of 1116 it is at most 16 long and lands on 1116, never past it.
            for (auto& line : combs[c])
                if ((line.index += vectorised) == line.size)
                    line.index = 0;

            for (auto& line : allPasses[c])
                if ((line.index += vectorised) == line.size)
                    line.index = 0;
        }

        for (int t = vectorised; t < run; ++t)
            processSample<Stereo> (left, right, position + t, g);

        position += run;
    }
   #else
    for (int i = 0; i < numSamples; ++i)
        processSample<Stereo> (left, right, i, g);
   #endif
}

#if JUCE_USE_SSE_INTRINSICS && defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))

namespace
{
    // The attribute allows AVX in these helpers whatever the rest of the file is built for; forced
    // inlining puts them into their caller, which has the same target.
    #define KOBU_REVERB_AVX __attribute__ ((target ("avx"), always_inline)) inline

    /** JUCE's denormal guard, in the same two steps. */
    KOBU_REVERB_AVX __m256 guard8 (__m256 x, __m256 tenth) noexcept
    {
        return _mm256_sub_ps (_mm256_add_ps (x, tenth), tenth);
    }

    /** Rows become columns: r[k] holds the k-th value of every input register afterwards. */
    KOBU_REVERB_AVX void transpose8 (__m256 (&r)[8]) noexcept
    {
        // Call the input registers a to h. The unpacks work within each 128-bit half and
        // interleave two rows: t0 is a0 b0 a1 b1 | a4 b4 a5 b5.
        const __m256 t0 = _mm256_unpacklo_ps (r[0], r[1]), t1 = _mm256_unpackhi_ps (r[0], r[1]);
        const __m256 t2 = _mm256_unpacklo_ps (r[2], r[3]), t3 = _mm256_unpackhi_ps (r[2], r[3]);
        const __m256 t4 = _mm256_unpacklo_ps (r[4], r[5]), t5 = _mm256_unpackhi_ps (r[4], r[5]);
        const __m256 t6 = _mm256_unpacklo_ps (r[6], r[7]), t7 = _mm256_unpackhi_ps (r[6], r[7]);

        // 0x44 joins the low pairs of its two inputs and 0xee the high pairs: u0 is a0 b0 c0 d0 |
        // a4 b4 c4 d4, and u1 the same for columns 1 and 5.
        const __m256 u0 = _mm256_shuffle_ps (t0, t2, 0x44), u1 = _mm256_shuffle_ps (t0, t2, 0xee);
        const __m256 u2 = _mm256_shuffle_ps (t1, t3, 0x44), u3 = _mm256_shuffle_ps (t1, t3, 0xee);
        const __m256 u4 = _mm256_shuffle_ps (t4, t6, 0x44), u5 = _mm256_shuffle_ps (t4, t6, 0xee);
        const __m256 u6 = _mm256_shuffle_ps (t5, t7, 0x44), u7 = _mm256_shuffle_ps (t5, t7, 0xee);

        // 0x20 joins the low halves and 0x31 the high ones: u0 and u4 give a0 to h0 in r[0] and a4
        // to h4 in r[4].
        r[0] = _mm256_permute2f128_ps (u0, u4, 0x20);
        r[1] = _mm256_permute2f128_ps (u1, u5, 0x20);
        r[2] = _mm256_permute2f128_ps (u2, u6, 0x20);
        r[3] = _mm256_permute2f128_ps (u3, u7, 0x20);
        r[4] = _mm256_permute2f128_ps (u0, u4, 0x31);
        r[5] = _mm256_permute2f128_ps (u1, u5, 0x31);
        r[6] = _mm256_permute2f128_ps (u2, u6, 0x31);
        r[7] = _mm256_permute2f128_ps (u3, u7, 0x31);
    }

    #undef KOBU_REVERB_AVX
} // namespace

template <bool Stereo>
__attribute__ ((target ("avx")))
void CombAllPassReverb::processSteadyInEights (float* left, float* right, int numSamples) noexcept
{
    static_assert (numCombs == 8, "one register holds a sample of every comb");
    constexpr int channels = Stereo ? 2 : 1;

    const __m256 damp = _mm256_set1_ps (damping.getTargetValue());
    const __m256 undamped = _mm256_set1_ps (1.0f - damping.getTargetValue());
    const __m256 feedbackLevel = _mm256_set1_ps (feedback.getTargetValue());
    const __m256 tenth = _mm256_set1_ps (0.1f);
    const __m256 half = _mm256_set1_ps (0.5f);
    const __m256 inputGain = _mm256_set1_ps (gain);
    const __m256 dry = _mm256_set1_ps (dryGain.getTargetValue());
    const __m256 wet1 = _mm256_set1_ps (wetGain1.getTargetValue());
    const __m256 wet2 = _mm256_set1_ps (wetGain2.getTargetValue());

    int position = 0;

    while (position < numSamples)
    {
        // As in processSteadyInFours(): within a run no line wraps and no line reads back
        // what the run writes. Eight samples at a time, the combs' states for one sample of all
        // eight combs in one register; what is left of the run goes four at a time.
        const int run = juce::jmin (numSamples - position, getSamplesBeforeAWrap (channels));
        // A run of 23 gives 16 samples here and leaves 7 to processSteadyInFours(), which does
        // four in registers and three one by one.
        const int vectorised = run & ~7;

        __m256 last[channels];

        for (int c = 0; c < channels; ++c)
            last[c] = _mm256_loadu_ps (combLast[c]);

        for (int t = 0; t < vectorised; t += 8)
        {
            float* const l = left + position + t;
            float* const r = Stereo ? right + position + t : nullptr;

            // Kept in memory so that each sample can be spread over a whole register in the
            // feedback loop. The aligned store needs an address on a 32-byte boundary.
            alignas (32) float input[8];
            _mm256_store_ps (input, Stereo ? _mm256_mul_ps (_mm256_add_ps (_mm256_loadu_ps (l), _mm256_loadu_ps (r)), inputGain)
                                           : _mm256_mul_ps (_mm256_loadu_ps (l), inputGain));

            __m256 out[channels];

            for (int c = 0; c < channels; ++c)
            {
                float* d[numCombs];
                __m256 s[numCombs];
                __m256 sum = _mm256_setzero_ps();

                // One comb's eight samples per register, summed in comb order...
                for (int j = 0; j < numCombs; ++j)
                {
                    d[j] = combs[c][j].buffer.get() + combs[c][j].index + t;
                    s[j] = _mm256_loadu_ps (d[j]);
                    sum = _mm256_add_ps (sum, s[j]);
                }

                // ...then one sample of the eight combs per register for the feedback.
                transpose8 (s);

                auto state = last[c];

                for (int k = 0; k < 8; ++k)
                {
                    // s[k] holds sample k of the eight combs on the way in and the values to write
                    // back on the way out. The state runs from one k to the next, so the loop has
                    // to follow time upwards.
                    state = guard8 (_mm256_add_ps (_mm256_mul_ps (s[k], undamped), _mm256_mul_ps (state, damp)), tenth);
                    s[k] = guard8 (_mm256_add_ps (_mm256_broadcast_ss (input + k), _mm256_mul_ps (state, feedbackLevel)), tenth);
                }

                last[c] = state;
                transpose8 (s);

                for (int j = 0; j < numCombs; ++j)
                    _mm256_storeu_ps (d[j], s[j]);

                out[c] = sum;
            }

            for (int j = 0; j < numAllPasses; ++j)
            {
                for (int c = 0; c < channels; ++c)
                {
                    float* const d = allPasses[c][j].buffer.get() + allPasses[c][j].index + t;
                    const __m256 buffered = _mm256_loadu_ps (d);
                    _mm256_storeu_ps (d, guard8 (_mm256_add_ps (out[c], _mm256_mul_ps (buffered, half)), tenth));
                    out[c] = _mm256_sub_ps (buffered, out[c]);
                }
            }

            if constexpr (Stereo)
            {
                const __m256 newLeft = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (out[0], wet1), _mm256_mul_ps (out[1], wet2)),
                                                      _mm256_mul_ps (_mm256_loadu_ps (l), dry));
                const __m256 newRight = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (out[1], wet1), _mm256_mul_ps (out[0], wet2)),
                                                       _mm256_mul_ps (_mm256_loadu_ps (r), dry));
                _mm256_storeu_ps (l, newLeft);
                _mm256_storeu_ps (r, newRight);
            }
            else
            {
                _mm256_storeu_ps (l, _mm256_add_ps (_mm256_mul_ps (out[0], wet1), _mm256_mul_ps (_mm256_loadu_ps (l), dry)));
            }
        }

        for (int c = 0; c < channels; ++c)
        {
            _mm256_storeu_ps (combLast[c], last[c]);

            for (auto& line : combs[c])
                if ((line.index += vectorised) == line.size)
                    line.index = 0;

            for (auto& line : allPasses[c])
                if ((line.index += vectorised) == line.size)
                    line.index = 0;
        }

        // The second pointer stays null in mono. The call loads the states and positions stored
        // just above and moves them by the rest of the run, so position can then advance by the
        // whole run.
        if (vectorised < run)
            processSteadyInFours<Stereo> (left + position + vectorised, Stereo ? right + position + vectorised : nullptr,
                                          run - vectorised);

        position += run;
    }
}

#endif

} // namespace kobu
