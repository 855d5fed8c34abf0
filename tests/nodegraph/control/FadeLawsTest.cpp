// The crossfade laws: the gain of each output for the input, the number of outputs and the
// mode, including the limits of the switch and the modes that are not listed.

#include "nodegraph/control/faders/FadeLaws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vantra::control_tests
{

using faders::FadeLaws;

std::vector<double> gains (int mode, int n, double x)
{
    std::vector<double> g;

    for (int i = 0; i < n; ++i)
        g.push_back (FadeLaws::getGain (mode, i, n, x));

    return g;
}

TEST (FadeLaws, GainsOfEveryOutput)
{
    const double sinQuarterPi = std::sin (3.141592653589793 / 4.0);

    const struct { const char* mode; int n; double x; std::vector<double> expected; } cases[] = {
        { "Linear", 2, 0.0, { 1.0, 0.0 } },
        { "Linear", 2, 0.25, { 0.75, 0.25 } },
        { "Linear", 2, 1.0, { 0.0, 1.0 } },
        { "Linear", 3, 0.5, { 0.0, 1.0, 0.0 } },
        { "Linear", 3, 0.25, { 0.5, 0.5, 0.0 } },
        { "Linear", 1, 0.25, { 0.75 } },
        { "Linear", 1, 1.5, { -0.5 } },                 // one output: 1 - x, not limited
        { "Squared", 1, 0.25, { 0.5625 } },
        { "Switch", 2, 0.49, { 1.0, 0.0 } },
        { "Switch", 2, 0.5, { 0.0, 1.0 } },
        { "Switch", 2, 1.0, { 0.0, 1.0 } },             // n x = 2 is limited to the last output
        { "Switch", 3, 1.0e12, { 0.0, 0.0, 0.0 } },     // beyond 32 bits: no output
        { "Threshold", 4, 0.5, { 1.0, 1.0, 1.0, 0.0 } },
        { "Threshold", 3, 0.0, { 1.0, 0.0, 0.0 } },
        { "Harmonics", 3, 0.2, { 0.2, 0.4, 0.6000000000000001 } },
        { "Cosine", 2, 0.5, { 0.5, 0.5 } },
        { "Cosine Half", 2, 0.5, { sinQuarterPi, sinQuarterPi } },
        { "Overlap", 2, 0.25, { 1.0, 0.5 } },
        { "Overlap", 2, 0.5, { 1.0, 1.0 } },
        { "Overlap", 3, 0.5, { 0.0, 1.0, 0.0 } },
        { "Overlap", 3, 0.25, { 1.0, 1.0, 0.0 } },
        { "Overlap", 3, 0.75, { 0.0, 1.0, 1.0 } },       // the third of three outputs is reached
        { "RMS", 2, 0.25, { std::sqrt (0.75), 0.5 } },
        { "RMS", 1, 2.0, { 0.0 } },                     // never the root of a negative
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.mode << ", " << c.n << " outputs, x = " << c.x);

        const auto mode = FadeLaws::getModeNames().indexOf (c.mode);
        ASSERT_GE (mode, 0);

        const auto g = gains (mode, c.n, c.x);

        for (size_t i = 0; i < g.size(); ++i)
            EXPECT_DOUBLE_EQ (g[i], c.expected[i]) << "output " << i;
    }
}

TEST (FadeLaws, HarmonicsAreNotLimited)
{
    EXPECT_EQ (FadeLaws::getGain (FadeLaws::Harmonics, 7, 8, 1.0), 8.0);
}

TEST (FadeLaws, ModesOutsideTheListSilenceEveryOutput)
{
    EXPECT_EQ (FadeLaws::getModeNames().indexOf ("linear"), -1) << "names are compared exactly";

    for (const int mode : { -1, (int) FadeLaws::numModes, 1000 })
        EXPECT_EQ (gains (mode, 3, 0.3), (std::vector<double> { 0.0, 0.0, 0.0 })) << mode;
}

} // namespace vantra::control_tests
