// Where a curve of a complex-data editor stands at a column: the handles of the table editor
// and the dots of the envelope graphs sit there.

#include "complexdata/ui/PathYAtX.h"

#include <gtest/gtest.h>

#include <functional>

namespace kobu
{

TEST (PathYAtX, TheFirstRightwardPieceThatHoldsTheColumnGivesTheHeight)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::Path&)> build;
        float x, expected;
    };

    const Case cases[] = {
        { "between the ends of a line", [] (juce::Path& p) { p.startNewSubPath (0, 0); p.lineTo (10, 20); }, 2.5f, 5.0f },
        { "at the start of a line", [] (juce::Path& p) { p.startNewSubPath (4, 7); p.lineTo (10, 20); }, 4.0f, 7.0f },
        { "at the end of the last line", [] (juce::Path& p) { p.startNewSubPath (0, 0); p.lineTo (10, 20); }, 10.0f, -1.0f },
        { "where two sub-paths meet, the later one",
          [] (juce::Path& p) { p.startNewSubPath (0, 0); p.lineTo (10, 10); p.startNewSubPath (10, 50); p.lineTo (20, 50); }, 10.0f, 50.0f },
        { "a line drawn leftwards", [] (juce::Path& p) { p.startNewSubPath (20, 0); p.lineTo (0, 20); }, 10.0f, -1.0f },
        { "the line that closes a sub-path, even rightwards",
          [] (juce::Path& p) { p.startNewSubPath (10, 10); p.lineTo (0, 0); p.lineTo (0, 5); p.closeSubPath(); }, 5.0f, -1.0f },
        { "a vertical line", [] (juce::Path& p) { p.startNewSubPath (5, 0); p.lineTo (5, 10); }, 5.0f, -1.0f },
        { "left of everything", [] (juce::Path& p) { p.startNewSubPath (0, 0); p.lineTo (10, 20); }, -1.0f, -1.0f },
        { "an empty path", [] (juce::Path&) {}, 0.0f, -1.0f },
        { "the floor under a filled curve is passed over for the curve",
          [] (juce::Path& p) { p.startNewSubPath (0, 100); p.lineTo (0, 40); p.lineTo (100, 60); p.lineTo (100, 100); p.closeSubPath(); },
          50.0f, 50.0f },
    };

    for (const auto& c : cases)
    {
        juce::Path p;
        c.build (p);
        EXPECT_FLOAT_EQ (getPathYAtX (p, c.x), c.expected) << c.what;
    }
}

TEST (PathYAtX, ACurveIsReadCloseToItsTrueHeightWhereItIsSteep)
{
    // From (0, 100) bent around (0, 0) to (100, 0): x = 100 t^2, y = 100 (1 - t)^2. At x = 1
    // (t = 0.1) the curve falls 18 pixels per pixel across.
    juce::Path p;
    p.startNewSubPath (0.0f, 100.0f);
    p.quadraticTo (0.0f, 0.0f, 100.0f, 0.0f);

    for (const float t : { 0.1f, 0.2f, 0.5f, 0.9f })
        EXPECT_NEAR (getPathYAtX (p, 100.0f * t * t), 100.0f * (1.0f - t) * (1.0f - t), 0.5f) << t;
}

} // namespace kobu
