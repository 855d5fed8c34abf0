// The long half of the parameter sweep (NodeParameterSweepTest.cpp): the node types with a
// filter, a feedback loop or an envelope, each parameter at the ends of its range (a value
// beyond the range is held at an end, or runs away within the short sweep), rendered for half
// a minute at 22,050 and 192,000 Hz, where a loop that gains a little per sample shows. Blocks
// of 512: what a block size changes (ramps and per-block updates) settles within the short
// renders, which also run blocks of 1. A type with a 256-voice form renders its one-voice form
// only: the other runs the same code for the voice it renders, and the short sweep has it.

#include "NodeParameterSweep.h"

#include <utility>
#include <vector>

namespace vantra::sweep
{

namespace
{
    /** A group of node types that the long sweep renders, in parts that run as tests of their
        own (each part a share of the group's types), so that ctest spreads them.
    */
    struct LongSweep
    {
        const char* name;
        const char* patterns;
        int numParts;
    };

    const LongSweep longSweeps[] = {
        { "Smoother", "core.smoother", 1 },
        { "Effects", "fx.*", 2 },
        { "Dynamics", "dynamics.*", 3 },
        { "Envelopes", "envelope.*", 2 },
        { "OnePoleStateVariableAndBiquadFilters", "filters.one_pole filters.svf filters.svf_eq filters.biquad", 2 },
        { "LadderMoogRingModAllpassAndCrossoverFilters",
          "filters.ladder filters.moog filters.ring_mod filters.allpass filters.linkwitzriley filters.convolution", 6 },
        { "JuceDsp", "jdsp.*", 3 },
    };

    /** Every part of every group: the group's index and the part's. */
    std::vector<std::pair<size_t, int>> getLongSweepParts()
    {
        std::vector<std::pair<size_t, int>> parts;

        for (size_t i = 0; i < std::size (longSweeps); ++i)
            for (int part = 0; part < longSweeps[i].numParts; ++part)
                parts.emplace_back (i, part);

        return parts;
    }
} // namespace

class NodeParameterSweepStress : public ::testing::TestWithParam<std::pair<size_t, int>>
{
};

TEST_P (NodeParameterSweepStress, EveryParameterAtTheEndsOfItsRangeForHalfAMinute)
{
    const auto& group = longSweeps[GetParam().first];
    sweep (group.patterns, SweepSettings::longRenders(), GetParam().second, group.numParts);
}

INSTANTIATE_TEST_SUITE_P (Groups, NodeParameterSweepStress, ::testing::ValuesIn (getLongSweepParts()),
                          [] (const auto& info)
                          {
                              const auto& group = longSweeps[info.param.first];
                              juce::String name (group.name);

                              if (group.numParts > 1)
                                  name << "_" << (info.param.second + 1) << "of" << group.numParts;

                              return name.toStdString();
                          });

} // namespace vantra::sweep
