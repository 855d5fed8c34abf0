// The distribution of the clone cable: the value each clone receives in every mode, for a row
// of clones and for one clone, and the mode property that chooses the mode.

#include "nodegraph/control/duplilogic/dynamic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vantra::clonedistributiontest
{

using duplilogic::dynamic;

namespace
{
    // Calls the static getValue once per clone index, so no mode property is involved and modes
    // outside the list can be tried too.
    std::vector<double> row (unsigned int mode, int n, double v, double g)
    {
        std::vector<double> result;

        for (int i = 0; i < n; ++i)
            result.push_back (dynamic::getValue (mode, i, n, v, g));

        return result;
    }

    void expectRow (const std::vector<double>& actual, const std::vector<double>& expected, const char* what)
    {
        ASSERT_EQ (actual.size(), expected.size()) << what;

        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (actual[i], expected[i], 1e-12) << what << ", clone " << i;
    }
} // namespace

TEST (CloneDistribution, EveryModeSpreadsTheInputOverTheRow)
{
    // s * s is 0.5, so at full gamma the second and fourth of five clones in "Triangle" get 1 -
    // 0.5 = 0.5.
    const double s = std::sin (juce::MathConstants<double>::pi * 0.25);

    // Here v is the input and g the gamma. "Spread" follows 0.5 + (i / (n - 1) - 0.5) * v: clone 0
    // of 3 at v = 0.5 gets 0.25. "Scale" follows i / (n - 1) * v, raised to 1 + g below full
    // gamma; at exactly 1 the plain value returns.
    struct Case { const char* what; unsigned int mode; int n; double v, g; std::vector<double> expected; };

    // "Nyquist" is 1 minus a smoothstep from g to 1 of (i + 1) * v: 0.3 gives 1 - 0.09 * 2.4 =
    // 0.784, and 1.2 is past the end and gives 0. "Ducker" ignores v: 4 ^ -(1 - g) is 0.25, or 0.5
    // at g = 0.5. "Toggle" is 1 while i / n <= v, so 2 / 4 still counts at 0.5.
    const Case cases[] = {
        { "Spread, gamma 0",       dynamic::Spread,    5, 1.0,  0.0,  { 0.0, 0.25, 0.5, 0.75, 1.0 } },
        { "Spread, half width",    dynamic::Spread,    3, 0.5,  0.0,  { 0.25, 0.5, 0.75 } },
        { "Spread, full gamma",    dynamic::Spread,    3, 1.0,  1.0,  { 0.0, 0.5, 1.0 } },
        { "Scale, gamma 0",        dynamic::Scale,     3, 0.8,  0.0,  { 0.0, 0.4, 0.8 } },
        { "Scale, gamma 1",        dynamic::Scale,     3, 0.8,  1.0,  { 0.0, 0.4, 0.8 } },
        { "Scale, gamma 0.99",     dynamic::Scale,     3, 0.8,  0.99, { 0.0, std::pow (0.4, 1.99), std::pow (0.8, 1.99) } },
        { "Harmonics, unclamped",  dynamic::Harmonics, 4, 0.5,  0.0,  { 0.5, 1.0, 1.5, 2.0 } },
        { "Triangle, gamma 0",     dynamic::Triangle,  5, 1.0,  0.0,  { 0.0, 0.5, 1.0, 0.5, 0.0 } },
        { "Triangle, full gamma",  dynamic::Triangle,  5, 1.0,  1.0,  { 0.0, 1.0 - s * s, 1.0, 1.0 - s * s, 0.0 } },
        { "Fixed",                 dynamic::Fixed,     3, 0.3,  0.5,  { 0.3, 0.3, 0.3 } },
        { "Nyquist, gamma 0",      dynamic::Nyquist,   4, 0.3,  0.0,  { 0.784, 0.352, 0.028, 0.0 } },
        { "Nyquist, gamma 0.99",   dynamic::Nyquist,   3, 0.4975, 0.99, { 1.0, 0.5, 0.0 } },
        { "Ducker, gamma 0",       dynamic::Ducker,    4, 0.7,  0.0,  { 0.25, 0.25, 0.25, 0.25 } },
        { "Ducker, gamma 0.5",     dynamic::Ducker,    4, 0.7,  0.5,  { 0.5, 0.5, 0.5, 0.5 } },
        { "Toggle, by i / n",      dynamic::Toggle,    4, 0.5,  0.0,  { 1.0, 1.0, 1.0, 0.0 } },
        { "unknown mode 9",        9,                  3, 0.5,  0.5,  { 0.0, 0.0, 0.0 } },
        { "unknown mode -1",       (unsigned int) -1,  3, 0.5,  0.5,  { 0.0, 0.0, 0.0 } },
    };

    for (const auto& c : cases)
        expectRow (row (c.mode, c.n, c.v, c.g), c.expected, c.what);
}

TEST (CloneDistribution, OneCloneHasItsOwnValues)
{
    // With one clone i / (n - 1) would be 0 / 0, so this case needs values of its own. "Spread"
    // sits at the centre whatever the input is.
    EXPECT_DOUBLE_EQ (dynamic::getValue (dynamic::Spread, 0, 1, 0.3, 0.5), 0.5);
    EXPECT_DOUBLE_EQ (dynamic::getValue (dynamic::Scale, 0, 1, 0.3, 0.5), 0.3);
    EXPECT_DOUBLE_EQ (dynamic::getValue (dynamic::Fixed, 0, 1, 0.3, 0.5), 0.3);
    EXPECT_DOUBLE_EQ (dynamic::getValue (dynamic::Triangle, 0, 1, 0.3, 0.5), 1.0);
    EXPECT_DOUBLE_EQ (dynamic::getValue (dynamic::Ducker, 0, 1, 0.3, 0.5), 1.0);
    // 0 / 1 <= 0 holds, so a single clone is on even at input 0.
    EXPECT_DOUBLE_EQ (dynamic::getValue (dynamic::Toggle, 0, 1, 0.0, 0.0), 1.0);

    for (int k = 0; k < 50; ++k)
    {
        // The draw moves around the centre by at most the input: 0.5 - 0.2 = 0.3 up to, but not
        // including, 0.7.
        const auto r = dynamic::getValue (dynamic::Random, 0, 1, 0.2, 0.0);
        EXPECT_GE (r, 0.3);
        EXPECT_LT (r, 0.7);
    }
}

TEST (CloneDistribution, RandomMovesEachCloneAroundItsPlaceAndStaysInRange)
{
    std::vector<double> first;
    bool changed = false;

    for (int k = 0; k < 100; ++k)
    {
        const auto values = row (dynamic::Random, 3, 0.25, 0.0);

        // The clones' places are 0, 0.5 and 1, each moved by up to 0.25. The outer two are clamped
        // to the range 0 to 1, so clone 0 ends up between 0 and 0.25.
        EXPECT_GE (values[0], 0.0);
        EXPECT_LE (values[0], 0.25);
        EXPECT_GE (values[1], 0.25);
        EXPECT_LT (values[1], 0.75);
        EXPECT_GE (values[2], 0.75);
        EXPECT_LE (values[2], 1.0);

        if (first.empty())
            first = values;
        else
            changed = changed || values != first;
    }

    EXPECT_TRUE (changed) << "every call draws a new number";

    // A width of 1 reaches both ends, clamped.
    for (int k = 0; k < 100; ++k)
    {
        // Clone 0 has its place at 0 and may move by up to 1, so draws below 0 rely on the clamp.
        const auto v = dynamic::getValue (dynamic::Random, 0, 2, 1.0, 0.0);
        EXPECT_GE (v, 0.0);
        EXPECT_LE (v, 1.0);
    }
}

TEST (CloneDistribution, TheModePropertyChoosesTheModeByItsExactText)
{
    dynamic logic;
    EXPECT_EQ (logic.getModeIndex(), dynamic::Spread);
    EXPECT_EQ (dynamic::getModeNames(), juce::StringArray ({ "Spread", "Scale", "Harmonics", "Random", "Triangle",
                                                              "Fixed", "Nyquist", "Ducker", "Toggle" }));

    logic.setMode ("Mode", "Harmonics");
    EXPECT_EQ (logic.getModeIndex(), dynamic::Harmonics);
    // Clone 3 gets (3 + 1) * 0.5 = 2.0: the distribution itself does not limit the result to 1.
    EXPECT_DOUBLE_EQ (logic.getValue (3, 4, 0.5, 0.0), 2.0);

    // The comparison is case-sensitive. A text without a match doesn't keep the previous mode but
    // sets the index to -1, for which getValue returns 0.
    logic.setMode ("Mode", "harmonics");
    EXPECT_EQ (logic.getModeIndex(), -1);
    EXPECT_DOUBLE_EQ (logic.getValue (3, 4, 0.5, 0.0), 0.0) << "no mode: every clone gets 0";
}

} // namespace vantra::clonedistributiontest
