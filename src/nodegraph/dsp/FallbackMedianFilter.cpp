/*
 * Computes a running median by sliding a window one position per output sample. Each run starts by
 * dropping the values of the previous one, then takes one of two paths by window size: a sorted
 * array shifted in place, or two balanced multisets. Both fill the whole window, write output 0,
 * and then swap one value per step. Both read samples through the same zero-padding accessor, so
 * the value that leaves equals the one that entered earlier.
 */
#include "nodegraph/dsp/FallbackMedianFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kobu
{

FallbackMedianFilter::FallbackMedianFilter (int w, int n)
{
    setWindowSize (w);
    setNumSamples (n);
}

void FallbackMedianFilter::reset()
{
    upper.clear();
    lower.clear();
    sorted.clear();
}

float FallbackMedianFilter::padded (const float* input, int i) const noexcept
{
    // Position i of the window sequence is input i - w / 2; outside the input it is zero.
    const auto k = (long long) i - windowSize / 2;

    if (k < 0 || k >= numSamples)
        return 0.0f;

    const auto x = input[k];
    return std::isfinite (x) ? x : 0.0f;
}

// Input and output must not overlap: with w = 5 the step for output 10 reads input 7 again, after
// output 7 was written.
void FallbackMedianFilter::process (const float* input, float* output)
{
    if (numSamples <= 0 || input == nullptr || output == nullptr)
        return;

    reset();

    if (windowSize <= sortedWindowLimit)
        processSorted (input, output);
    else
        processHalves (input, output);
}

void FallbackMedianFilter::processSorted (const float* input, float* output)
{
    const auto w = windowSize;
    sorted.reserve ((size_t) w);

    for (int i = 0; i < w; ++i)
    {
        const auto x = padded (input, i);
        sorted.insert (std::upper_bound (sorted.begin(), sorted.end(), x), x);
    }

    // The lower of the two middle values for an even window.
    const auto medianIndex = (size_t) ((w - 1) / 2);
    // Index 2 for w = 5, index 1 for w = 4.
    output[0] = sorted[medianIndex];

    for (int k = 1; k < numSamples; ++k)
    {
        const auto leaving = padded (input, k - 1);
        const auto entering = padded (input, k + w - 1);

        if (leaving != entering)
        {
            auto* data = sorted.data();
            const auto size = sorted.size();
            auto out = (size_t) (std::lower_bound (data, data + size, leaving) - data);
            auto in = (size_t) (std::upper_bound (data, data + size, entering) - data);

            // Shift the values between the two places by one instead of erasing and inserting.
            if (in > out)
            {
                // The entering place was found with the leaving value still in the array, so it
                // drops by one. Replacing 3 by 6 in 1 3 5 7 gives out = 1 and in = 3, then in = 2,
                // and the result is 1 5 6 7.
                --in;
                std::memmove (data + out, data + out + 1, (in - out) * sizeof (float));
            }
            else
            {
                std::memmove (data + in + 1, data + in, (out - in) * sizeof (float));
            }

            data[in] = entering;
        }

        output[k] = sorted[medianIndex];
    }
}

void FallbackMedianFilter::insertValue (float x)
{
    if (lower.empty() || x <= *lower.rbegin())
    {
        lower.insert (x);

        // Passing the largest value up keeps every value in lower at or below those in upper. For
        // w = 5 the halves hold at most 3 and 2 values.
        if ((int) lower.size() > (windowSize + 1) / 2)
        {
            auto largest = std::prev (lower.end());
            upper.insert (*largest);
            lower.erase (largest);
        }
    }
    else
    {
        upper.insert (x);

        if ((int) upper.size() > windowSize / 2)
        {
            auto smallest = upper.begin();
            lower.insert (*smallest);
            upper.erase (smallest);
        }
    }
}

void FallbackMedianFilter::removeValue (float x)
{
    // Erasing by iterator takes out a single duplicate; erasing by value would remove all equal
    // ones.
    if (auto it = upper.find (x); it != upper.end())
        upper.erase (it);
    else if (auto jt = lower.find (x); jt != lower.end())
        lower.erase (jt);

    // Keep the lower half at (w + 1) / 2 values and the upper at w / 2 while the window fills.
    if ((int) lower.size() < (windowSize + 1) / 2 && ! upper.empty())
    {
        auto smallest = upper.begin();
        lower.insert (*smallest);
        upper.erase (smallest);
    }
}

float FallbackMedianFilter::median() const noexcept
{
    return lower.empty() ? 0.0f : *lower.rbegin();
}

void FallbackMedianFilter::processHalves (const float* input, float* output)
{
    const auto w = windowSize;

    for (int i = 0; i < w; ++i)
        insertValue (padded (input, i));

    output[0] = median();

    for (int k = 1; k < numSamples; ++k)
    {
        // Removal comes first because the size limits of the halves add up to exactly w values.
        removeValue (padded (input, k - 1));
        insertValue (padded (input, k + w - 1));
        output[k] = median();
    }
}

} // namespace kobu
