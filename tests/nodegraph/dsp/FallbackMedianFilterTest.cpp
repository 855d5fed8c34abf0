// The running median: every output is the median of the zero-padded window centred on its
// input, for odd and even windows, both ways of keeping the window, and against a direct
// per-window selection.

#include "nodegraph/dsp/FallbackMedianFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace kobu::test
{

namespace
{
    /** The median of each zero-padded window, chosen directly. */
    std::vector<float> directMedians (const std::vector<float>& input, int w)
    {
        const auto n = (int) input.size();
        std::vector<float> result ((size_t) n), window ((size_t) w);

        for (int k = 0; k < n; ++k)
        {
            for (int j = 0; j < w; ++j)
            {
                const auto i = k - w / 2 + j;
                window[(size_t) j] = i >= 0 && i < n ? input[(size_t) i] : 0.0f;
            }

            auto middle = window.begin() + (w - 1) / 2;
            std::nth_element (window.begin(), middle, window.end());
            result[(size_t) k] = *middle;
        }

        return result;
    }

    std::vector<float> run (const std::vector<float>& input, int w)
    {
        std::vector<float> output (input.size(), -99.0f);
        FallbackMedianFilter filter (w, (int) input.size());
        filter.process (input.data(), output.data());
        return output;
    }
}

TEST (FallbackMedianFilter, EveryOutputIsTheMedianOfTheWindowCentredOnItsInput)
{
    struct Case { std::vector<float> input; int w; std::vector<float> expected; };

    const Case cases[] = {
        { { 5, 1, 4 },          3, { 1, 4, 1 } },
        { { 1, 9, 2, 8, 3 },    3, { 1, 2, 8, 3, 3 } },
        { { 3, 1, 2, 7 },       1, { 3, 1, 2, 7 } },
        { { 3, 1, 2, 7 },       0, { 3, 1, 2, 7 } },     // below 1 counts as 1
        { { 4, 3, 2, 1 },       4, { 0, 2, 2, 1 } },     // even: the lower middle value
        { { 5, 6 },             7, { 0, 0 } },           // wider than the input
        { { 2, 2, 2, 2 },       3, { 2, 2, 2, 2 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.w);
        EXPECT_EQ (run (c.input, c.w), c.expected);
        EXPECT_EQ (run (c.input, c.w), directMedians (c.input, juce::jmax (1, c.w)));
    }
}

TEST (FallbackMedianFilter, BothWindowFormsAgreeWithADirectSelection)
{
    std::mt19937 random (7);
    std::uniform_int_distribution<int> values (-20, 20);   // many equal values

    for (int w : { 2, 3, 31, 32, FallbackMedianFilter::sortedWindowLimit + 1, FallbackMedianFilter::sortedWindowLimit + 2 })
    {
        SCOPED_TRACE (w);
        std::vector<float> input (6000);

        for (auto& x : input)
            x = (float) values (random) * 0.25f;

        EXPECT_EQ (run (input, w), directMedians (input, w));
    }
}

TEST (FallbackMedianFilter, NonFiniteInputsCountAsZeroAndEmptyRunsWriteNothing)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ (run ({ nan, 1, std::numeric_limits<float>::infinity() }, 1), (std::vector<float> { 0, 1, 0 }));

    FallbackMedianFilter filter (3, 0);
    float out = -1.0f;
    filter.process (nullptr, &out);
    EXPECT_EQ (out, -1.0f);

    // A filter run again over another sequence starts afresh.
    std::vector<float> a { 9, 9, 9 }, b { 1, 2, 3 }, o (3);
    filter.setNumSamples (3);
    filter.process (a.data(), o.data());
    filter.process (b.data(), o.data());
    EXPECT_EQ (o, (std::vector<float> { 1, 2, 2 }));
}

} // namespace kobu::test
