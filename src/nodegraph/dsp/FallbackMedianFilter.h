#pragma once

#include "nodegraph/dsp/MedianFilter.h"

#include <set>
#include <vector>

namespace kobu
{

/** The running median of MedianFilter::Base for any window size.

    Output k is the median of the window of w values centred on input k (inputs k - w / 2 to
    k + (w - 1) / 2), the sequence being zero outside its ends, so that every output of a run
    is written and the tail of the input counts like its head. For an even window the median
    is the lower of the two middle values. A window below 1 counts as 1 (the output is the
    input).

    The window is kept sorted: for windows up to sortedWindowLimit values in one array that
    each step shifts by a binary search (no allocation after the first run of a size), above
    it in two ordered multisets, the lower half holding the median as its largest value.
    Non-finite inputs count as zero, so that the order stays defined.
*/
class FallbackMedianFilter : public MedianFilter::Base
{
public:
    static constexpr int sortedWindowLimit = 4096;

    FallbackMedianFilter (int windowSize, int numSamples);

    void reset() override;
    void setNumSamples (int n) override             { numSamples = n < 0 ? 0 : n; }
    void process (const float* input, float* output) override;

    void setWindowSize (int newWindowSize) noexcept { windowSize = newWindowSize < 1 ? 1 : newWindowSize; }

    /** Adds a value to the two halves and balances them (the large-window path). */
    void insertValue (float x);

    /** Removes one value equal to x from the two halves and balances them. */
    void removeValue (float x);

    int windowSize = 1;
    int numSamples = 0;

private:
    float padded (const float* input, int i) const noexcept;
    float median() const noexcept;

    void processSorted (const float* input, float* output);
    void processHalves (const float* input, float* output);

    std::multiset<float> upper, lower;
    std::vector<float> sorted;
};

} // namespace kobu
