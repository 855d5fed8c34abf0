// Every node type of every family, each parameter at the ends of its range and at stored
// values far beyond (±1e30, ±1e9, -1 and NaN, which a network with a widened range, a script or
// a cable can give), at 22,050 and 192,000 Hz in blocks of 1 and 512 samples: the output stays
// finite and within the bound of its row (NodeParameterSweep.h gives each bound and why), and
// every value a modulation output sends is finite. The renders here are short;
// NodeParameterSweepStressTest.cpp renders the rows with a filter, a feedback loop or an
// envelope for half a minute.

#include "NodeParameterSweep.h"

namespace vantra::sweep
{

namespace
{
    void sweepShort (const char* pattern)     { sweep (pattern, SweepSettings::shortRenders()); }
} // namespace

TEST (NodeParameterSweep, EveryNodeTypeHasARowAndEveryRowANodeType)
{
    const auto types = getAllNodeTypes();

    for (const auto& type : types)
        EXPECT_NE (findBound (type.path), nullptr) << type.getName();

    for (const auto& b : getBounds())
    {
        const auto used = std::any_of (types.begin(), types.end(), [&] (const NodeType& t) { return findBound (t.path) == &b; });
        EXPECT_TRUE (used) << b.pattern << " matches no node type before another row does";
    }
}

TEST (NodeParameterSweep, Containers)    { sweepShort ("container.*"); }
TEST (NodeParameterSweep, Core)          { sweepShort ("core.*"); }
TEST (NodeParameterSweep, Math)          { sweepShort ("math.*"); }
TEST (NodeParameterSweep, Routing)       { sweepShort ("routing.*"); }
TEST (NodeParameterSweep, Analysers)     { sweepShort ("analyse.*"); }
TEST (NodeParameterSweep, Effects)       { sweepShort ("fx.*"); }
TEST (NodeParameterSweep, Control)       { sweepShort ("control.*"); }
TEST (NodeParameterSweep, Dynamics)      { sweepShort ("dynamics.*"); }
TEST (NodeParameterSweep, Envelopes)     { sweepShort ("envelope.*"); }
TEST (NodeParameterSweep, Filters)       { sweepShort ("filters.*"); }
TEST (NodeParameterSweep, JuceDsp)       { sweepShort ("jdsp.*"); }

} // namespace vantra::sweep
