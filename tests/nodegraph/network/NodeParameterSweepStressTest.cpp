// The long half of the parameter sweep (NodeParameterSweepTest.cpp): the node types with a
// filter, a feedback loop or an envelope, each parameter at the ends of its range (a value
// beyond the range is held at an end, or runs away within the short sweep), rendered for half
// a minute at 22,050 and 192,000 Hz, where a loop that gains a little per sample shows. Blocks
// of 512: what a block size changes (ramps and per-block updates) settles within the short
// renders, which also run blocks of 1. A type with a 256-voice form renders its one-voice form
// only: the other runs the same code for the voice it renders, and the short sweep has it.

#include "NodeParameterSweep.h"

namespace vantra::sweep
{

namespace
{
    void sweepLong (const char* pattern)    { sweep (pattern, SweepSettings::longRenders()); }
} // namespace

TEST (NodeParameterSweepStress, Smoother)                   { sweepLong ("core.smoother"); }
TEST (NodeParameterSweepStress, Effects)                    { sweepLong ("fx.*"); }
TEST (NodeParameterSweepStress, Dynamics)                   { sweepLong ("dynamics.*"); }
TEST (NodeParameterSweepStress, Envelopes)                  { sweepLong ("envelope.*"); }
TEST (NodeParameterSweepStress, OnePoleStateVariableAndBiquadFilters)
{
    sweepLong ("filters.one_pole filters.svf filters.svf_eq filters.biquad");
}

TEST (NodeParameterSweepStress, LadderMoogRingModAllpassAndCrossoverFilters)
{
    sweepLong ("filters.ladder filters.moog filters.ring_mod filters.allpass filters.linkwitzriley filters.convolution");
}
TEST (NodeParameterSweepStress, JuceDsp)                    { sweepLong ("jdsp.*"); }

} // namespace vantra::sweep
