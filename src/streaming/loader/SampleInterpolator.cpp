/*
 * Turns a call with a run-time vector level and plain pointers into one kernel instantiation. The
 * public overloads fix the sample type, the dispatch templates reject empty runs and settle how
 * the outputs are written, and the next layer picks the kernel by level. A constant step has its
 * run length worked out before a kernel starts, while given positions are tested as they are read.
 * Both paths return how many samples were written, and no state is kept between calls.
 */
#include "streaming/loader/SampleInterpolator.h"

#include "streaming/loader/SampleInterpolatorKernels.h"
#include "streaming/loader/SampleInterpolatorSse2Kernels.h"
#include "streaming/loader/SampleInterpolatorAvx2Kernels.h"
#include "streaming/loader/SampleInterpolatorAvx512Kernels.h"

/*  The choice of a kernel for a run; the kernels themselves are in the headers included above,
    one per vector level, all compiled in this unit.
*/

namespace kobu
{

namespace sampleInterpolatorKernels
{
    //==============================================================================
    template <Outputs outputs, typename Sample>
    int constantStep (SampleInterpolator::Level level, const Sample* d0, const Sample* d1, float* left, float* right,
                      int numSamples, double frac, double step, int limit) noexcept
    {
        // A NaN fails these comparisons and an infinity fails the sum, so both take the checked
        // path along with negative values. The search below needs finite positions that never
        // decrease.
        if (! (frac >= 0.0 && step >= 0.0 && frac + step < 1.0e15))
            return checkedSteps<outputs> (d0, d1, left, right, numSamples, frac, step, limit);

        // Positions only grow: the run is as long as the positions below the limit.
        const int n = SampleInterpolator::countPositionsBelow (frac, step, numSamples, limit);

       #ifdef KOBU_INTERPOLATOR_VECTORS
        // The level is taken on trust: running a kernel whose instructions the processor lacks
        // would stop the program, so callers pass one that getBestLevel() allows.
        if (level == SampleInterpolator::Level::avx512)
        {
            avx512Steps<outputs> (d0, d1, left, right, n, frac, step, limit);
            return n;
        }

        if (level == SampleInterpolator::Level::avx2)
        {
            // The limit still matters although n is already cut to it: a window load reads beyond
            // the samples its positions need. With a limit of 100, the groups that run without a
            // bounds check use only positions below 84.
            avx2Steps<outputs> (d0, d1, left, right, n, frac, step, limit);
            return n;
        }

        if (level == SampleInterpolator::Level::ssse3)
        {
            // No limit is passed here or to the scalar kernel, so n is the only bound they get.
            sse2Steps<outputs> (d0, d1, left, right, n, frac, step);
            return n;
        }
       #else
        (void) level;
       #endif

        scalarSteps<outputs> (d0, d1, left, right, 0, n, frac, step);
        return n;
    }

    // Positions may jump either way, so the run's end cannot be searched for beforehand. With a
    // limit of 100, positions 5, 2, 120, 7 give 2: the run ends at 120 even though 7 lies inside.
    template <Outputs outputs, typename Sample>
    int givenPositions (SampleInterpolator::Level level, const Sample* d0, const Sample* d1, float* left, float* right,
                        const double* positions, int numSamples, int limit) noexcept
    {
       #ifdef KOBU_INTERPOLATOR_VECTORS
        if (level == SampleInterpolator::Level::avx512)
        {
            // The group that holds a position outside the data, and those after it, one by one.
            const int k = avx512Positions<outputs> (d0, d1, left, right, positions, numSamples, limit);
            // The loop counts from its own start, so k is added: 32 from the kernel and 5 from the
            // loop return 37. A null right must not be offset.
            return k + checkedPositions<outputs> (d0, d1, left + k, outputs == Outputs::left ? nullptr : right + k,
                                                  positions + k, numSamples - k, limit);
        }

        if (level == SampleInterpolator::Level::avx2)
            return avx2Positions<outputs> (d0, d1, left, right, positions, numSamples, limit);

        if (level == SampleInterpolator::Level::ssse3)
            return sse2Positions<outputs> (d0, d1, left, right, positions, numSamples, limit);
       #else
        (void) level;
       #endif

        return checkedPositions<outputs> (d0, d1, left, right, positions, numSamples, limit);
    }

    template <typename Sample>
    int dispatchConstant (SampleInterpolator::Level level, const Sample* d0, const Sample* d1, float* left, float* right,
                          int numSamples, double frac, double step, int limit) noexcept
    {
        if (numSamples <= 0 || limit <= 0)
            return 0;

        // This test comes before the comparison of the inputs: a mono call that passes the same
        // data twice would otherwise reach a kernel that stores through the null right.
        if (right == nullptr)
            return constantStep<Outputs::left> (level, d0, d1, left, right, numSamples, frac, step, limit);

        // Pointers are compared, not contents: equal samples in two buffers take the stereo path.
        if (d1 == d0)
            return constantStep<Outputs::shared> (level, d0, d1, left, right, numSamples, frac, step, limit);

        return constantStep<Outputs::stereo> (level, d0, d1, left, right, numSamples, frac, step, limit);
    }

    template <typename Sample>
    int dispatchPositions (SampleInterpolator::Level level, const Sample* d0, const Sample* d1, float* left, float* right,
                           const double* positions, int numSamples, int limit) noexcept
    {
        if (numSamples <= 0 || limit <= 0)
            return 0;

        if (right == nullptr)
            return givenPositions<Outputs::left> (level, d0, d1, left, right, positions, numSamples, limit);

        if (d1 == d0)
            return givenPositions<Outputs::shared> (level, d0, d1, left, right, positions, numSamples, limit);

        return givenPositions<Outputs::stereo> (level, d0, d1, left, right, positions, numSamples, limit);
    }
} // namespace sampleInterpolatorKernels

//==============================================================================
int SampleInterpolator::countPositionsBelow (double frac, double step, int numSamples, int limit) noexcept
{
    // Each position is computed from its index, not by a running sum, as in the kernels, so
    // rounding does not build up and the count fits the positions they read.
    const auto at = [frac, step] (int i) { return frac + (double) i * step; };

    if (numSamples <= 0 || ! (at (0) < (double) limit))
        return 0;

    if (at (numSamples - 1) < (double) limit)
        return numSamples;

    // at (low) lies below the limit, at (high) does not.
    int low = 0, high = numSamples - 1;

    // With frac 0.5, step 1.5, limit 6 and 8 samples, the pair (low, high) goes from (0, 7) to (3,
    // 7), (3, 5) and (3, 4). The result is 4, for positions 0.5, 2, 3.5 and 5.
    while (high - low > 1)
    {
        const int mid = low + (high - low) / 2;
        (at (mid) < (double) limit ? low : high) = mid;
    }

    // The first index not below the limit equals the number of indices before it.
    return high;
}

int SampleInterpolator::renderConstantStep (Level level, const float* d0, const float* d1, float* left, float* right,
                                            int numSamples, double frac, double step, int limit) noexcept
{
    return sampleInterpolatorKernels::dispatchConstant (level, d0, d1, left, right, numSamples, frac, step, limit);
}

int SampleInterpolator::renderConstantStep (Level level, const std::int16_t* d0, const std::int16_t* d1, float* left, float* right,
                                            int numSamples, double frac, double step, int limit) noexcept
{
    return sampleInterpolatorKernels::dispatchConstant (level, d0, d1, left, right, numSamples, frac, step, limit);
}

int SampleInterpolator::renderPositions (Level level, const float* d0, const float* d1, float* left, float* right,
                                         const double* positions, int numSamples, int limit) noexcept
{
    return sampleInterpolatorKernels::dispatchPositions (level, d0, d1, left, right, positions, numSamples, limit);
}

int SampleInterpolator::renderPositions (Level level, const std::int16_t* d0, const std::int16_t* d1, float* left, float* right,
                                         const double* positions, int numSamples, int limit) noexcept
{
    return sampleInterpolatorKernels::dispatchPositions (level, d0, d1, left, right, positions, numSamples, limit);
}

} // namespace kobu
