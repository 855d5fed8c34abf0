#include "core/events/ControlRateExpansion.h"

#include <juce_core/juce_core.h>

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

    for (int i = 1; i < numValues; ++i)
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

        for (int k = 0; k < 4; ++k)
            groupOutput[k] = start + step * (float) k;

        for (int k = 4; k < raster; ++k)
            groupOutput[k] = (start + step * (float) (k - 4)) + 4.0f * step;
    }

    lastValue = finalValue;
    return true;
}

} // namespace kobu
