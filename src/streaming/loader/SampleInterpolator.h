#pragma once

#include "streaming/codec/VectorLevel.h"

#include <cstdint>

namespace kobu
{

/** The linear interpolation that a streaming voice reads its sample with.

    Each output sample is the straight line between the two samples around its position:
    with index = (int) position and f = (float) (position - index), it is
    d[index] * (1 - f) + d[index + 1] * f, in single precision (16-bit data scaled to floats
    first). Positions are computed in double precision: frac + i x step for a constant pitch,
    or given one by one (the running sum of a pitch modulation).

    Every vector level computes that very arithmetic for every sample, so all levels give the
    same output bit for bit; the level only says how fast. The AVX2 level reads eight positions
    at a time from one or two unaligned windows of the sample where the positions lie close
    together (the usual pitches), and pairs of samples elsewhere; the AVX-512 level reads
    sixteen at a time in the same way; the SSE2 level (the codec's "ssse3") reads four at a
    time; the scalar level stays as the fallback for processors without any. getBestLevel()
    asks the processor at run time.

    A position outside [0, limit) ends the run: the functions return the number of samples
    they wrote (all of them when every position lies inside). limit is the last index that
    still has a sample after it; the data must hold limit + 1 samples.

    A mono voice passes nullptr as right; a stereo voice of a mono sample passes the same
    data twice, and the line is then computed once and written to both outputs.
*/
class SampleInterpolator
{
public:
    using Level = mavo::VectorLevel;

    /** The fastest level of this processor. */
    static Level getBestLevel() noexcept                { return mavo::getBestVectorLevel(); }

    /** numSamples positions frac + i x step (frac at least 0, step at least 0). A negative
        or non-finite start or step is read one checked position at a time.
    */
    static int renderConstantStep (Level level, const float* d0, const float* d1, float* left, float* right,
                                   int numSamples, double frac, double step, int limit) noexcept;
    static int renderConstantStep (Level level, const std::int16_t* d0, const std::int16_t* d1, float* left, float* right,
                                   int numSamples, double frac, double step, int limit) noexcept;

    /** The positions given, in any order. */
    static int renderPositions (Level level, const float* d0, const float* d1, float* left, float* right,
                                const double* positions, int numSamples, int limit) noexcept;
    static int renderPositions (Level level, const std::int16_t* d0, const std::int16_t* d1, float* left, float* right,
                                const double* positions, int numSamples, int limit) noexcept;

    /** How many of the positions frac + i x step (i < numSamples) lie below limit, counted
        from the first; frac and step at least 0 and finite.
    */
    static int countPositionsBelow (double frac, double step, int numSamples, int limit) noexcept;
};

} // namespace kobu
