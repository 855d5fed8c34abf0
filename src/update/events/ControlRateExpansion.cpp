#include "update/events/ControlRateExpansion.h"

#include <juce_core/juce_core.h>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace kobu
{

bool expandControlRateValues (float* data, int startSample, int numSamples, float& lastValue) noexcept
{
    constexpr int raster = 8;

    jassert (data != nullptr && startSample >= 0);

    const int numValues = numSamples / raster;

    if (data == nullptr || startSample < 0 || numValues <= 0)
        return false;

    const float* values = data + startSample / raster;

    auto minValue = values[0];
    auto maxValue = values[0];
    int i = 1;

   #if defined (__SSE2__)
    // Four running extremes at a time (most spans are constant and only scanned). Each lane
    // keeps its value unless the new one is smaller (larger), as jmin and jmax do, so a NaN
    // after the first value is passed over and a NaN first value stays, as in the plain scan.
    if (numValues >= 5)
    {
        auto lowest = _mm_set1_ps (minValue);
        auto highest = lowest;

        for (; i + 4 <= numValues; i += 4)
        {
            const auto v = _mm_loadu_ps (values + i);
            lowest = _mm_min_ps (v, lowest);
            highest = _mm_max_ps (v, highest);
        }

        float lows[4], highs[4];
        _mm_storeu_ps (lows, lowest);
        _mm_storeu_ps (highs, highest);

        for (int lane = 0; lane < 4; ++lane)
        {
            minValue = juce::jmin (minValue, lows[lane]);
            maxValue = juce::jmax (maxValue, highs[lane]);
        }
    }
   #endif

    for (; i < numValues; ++i)
    {
        minValue = juce::jmin (minValue, values[i]);
        maxValue = juce::jmax (maxValue, values[i]);
    }

    if (maxValue - minValue < 0.001f && minValue <= lastValue && lastValue <= maxValue)
    {
        lastValue = values[0];
        return false;
    }

    // The ramps overwrite the control values they are made from. Written from the last group
    // back to the first, every group's output lies at or behind its own control value and
    // ahead of every control value still to be read, so no scratch copy is needed.
    const auto finalValue = values[numValues - 1];
    float* output = data + startSample;

    for (int group = numValues; --group >= 0;)
    {
        const auto target = values[group];
        const auto start = group > 0 ? values[group - 1] : lastValue;
        const auto step = (target - start) * 0.125f;

        float* groupOutput = output + group * raster;

       #if defined (__SSE2__)
        // The same products and sums as the plain loops below, four at a time.
        const auto stepVector = _mm_set1_ps (step);
        const auto firstHalf = _mm_add_ps (_mm_set1_ps (start), _mm_mul_ps (stepVector, _mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f)));
        _mm_storeu_ps (groupOutput, firstHalf);
        _mm_storeu_ps (groupOutput + 4, _mm_add_ps (firstHalf, _mm_set1_ps (4.0f * step)));
       #else
        for (int k = 0; k < 4; ++k)
            groupOutput[k] = start + step * (float) k;

        for (int k = 4; k < raster; ++k)
            groupOutput[k] = (start + step * (float) (k - 4)) + 4.0f * step;
       #endif
    }

    lastValue = finalValue;
    return true;
}

} // namespace kobu
