// The long half of the parameter sweep (NodeParameterSweepTest.cpp): the node types with a
// filter, a feedback loop or an envelope, each parameter at the ends of its range (a value
// beyond the range is held at an end, or runs away within the short sweep), rendered for half
// a minute at 22,050 and 192,000 Hz, where a loop that gains a little per sample shows. Blocks
// of 512: what a block size changes (ramps and per-block updates) settles within the short
// renders, which also run blocks of 1.

#include "NodeParameterSweep.h"

namespace vantra::sweep
{

namespace
{
    constexpr double longSeconds = 30.0;

    void sweepLong (const char* pattern)
    {
        sweep (pattern, { 512 }, longSeconds, true, true);
    }
} // namespace

TEST (NodeParameterSweepStress, CoreAndContainers)  { sweepLong ("co*"); }
TEST (NodeParameterSweepStress, Effects)            { sweepLong ("fx.*"); }
TEST (NodeParameterSweepStress, Dynamics)           { sweepLong ("dynamics.*"); }
TEST (NodeParameterSweepStress, Envelopes)          { sweepLong ("envelope.*"); }
TEST (NodeParameterSweepStress, Filters)            { sweepLong ("filters.*"); }
TEST (NodeParameterSweepStress, JuceDsp)            { sweepLong ("jdsp.*"); }

} // namespace vantra::sweep
