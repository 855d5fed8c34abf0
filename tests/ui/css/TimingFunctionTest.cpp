// Timing functions and transition declarations.

#include "CssTestHelpers.h"

namespace kobu::simple_css::test
{

// Feeds timing function texts and split transition declarations to the static functions of Parser
// and checks what comes back. A usable text gives a callable that maps progress to eased progress,
// and any other text tested gives an empty one. The first tests sample curves and steps at chosen
// points, the middle ones look for NaN and endless loops with extreme control points, and the last
// one checks the fields of a parsed transition, including the callable it carries. The tests share
// no state.
TEST (CssTimingFunction, EasesProgress)
{
    struct Case { const char* text; double t; double eased; double tolerance; };

    // Steps show how the position changes the rounding: at 0.3, 0.3 * 4 = 1.2, which "start" takes
    // up to 2 / 4 = 0.5, while no position takes it to the nearest, 1 / 4 = 0.25. With "end", 0.99
    // * 4 = 3.96 goes down to 3 / 4 = 0.75. For "sideways", 0.3 * 2 = 0.6 gives 0.5 because it
    // rounds; going down would give 0.
    const Case cases[] = {
        { "ease", 0.5, 0.8024, 1e-4 },
        { "ease-in", 0.5, 0.3154, 1e-4 },
        { "ease-out", 0.5, 0.6846, 1e-4 },
        { "ease-in-out", 0.5, 0.5, 1e-4 },
        { "linear", 0.3, 0.3, 0.0 },
        { "steps(4)", 0.3, 0.25, 0.0 },
        { "steps(4)", 0.375, 0.5, 0.0 },          // halves away from zero
        { "steps(4, end)", 0.99, 0.75, 0.0 },
        { "steps(4,jump-end)", 0.99, 0.75, 0.0 },
        { "steps(4, start)", 0.3, 0.5, 0.0 },
        { "steps(4, start)", 0.0, 0.0, 0.0 },
        { "steps(4, jump-both)", 0.3, 0.25, 0.0 },
        { "steps(2, sideways)", 0.3, 0.5, 0.0 },   // an unknown position rounds
    };

    for (const auto& c : cases)
    {
        const auto f = Parser::parseTimingFunction (c.text);
        // Must come before the call below: calling an empty function would throw instead of naming
        // the text that failed.
        ASSERT_TRUE (f) << c.text;
        EXPECT_NEAR (f (c.t), c.eased, c.tolerance) << c.text << " at " << c.t;
    }

    for (const auto* name : { "ease", "ease-in", "ease-out", "ease-in-out" })
    {
        const auto f = Parser::parseTimingFunction (name);
        EXPECT_NEAR (f (0.0), 0.0, 1e-9) << name;
        EXPECT_NEAR (f (1.0), 1.0, 1e-9) << name;
    }
}

TEST (CssTimingFunction, TextsThatAreNoTimingFunction)
{
    // Covers counts that are zero, negative or absent, a curve with three numbers instead of four,
    // and names that differ only in case, since names are matched case-sensitively.
    for (const auto* text : { "steps(0)", "steps(-2)", "steps()", "steps", "cubic-bezier(0.1, 0.7, 1.0)",
                              "cubic-bezier()", "Ease", "EASE-IN", "", "bounce" })
        EXPECT_FALSE (Parser::parseTimingFunction (text)) << text;
}

TEST (CssTimingFunction, CubicBezierCurves)
{
    // These are the control points that CSS defines for "ease", so both functions must agree.
    const auto custom = Parser::parseTimingFunction ("cubic-bezier(0.25, 0.1, 0.25, 1)");
    const auto ease = Parser::parseTimingFunction ("ease");
    ASSERT_TRUE (custom);

    // 0.05 has no exact binary form, so the sum may miss 1.0 at the end; EasesProgress checks the
    // end points of "ease" itself.
    for (double t = 0.0; t <= 1.0; t += 0.05)
        EXPECT_NEAR (custom (t), ease (t), 1e-4) << t;

    // Control points outside 0...1, and curves whose x turns back, still give an answer.
    for (const auto* text : { "cubic-bezier(0.5, -1, 0.5, 2)", "cubic-bezier(3, 0, -2, 1)",
                              "cubic-bezier(1e30, 0, -1e30, 1)", "cubic-bezier(0, 0, 0, 0)" })
    {
        const auto f = Parser::parseTimingFunction (text);
        ASSERT_TRUE (f) << text;

        // 0.125 is exact in binary, so this takes nine samples, 1.0 included. Only NaN is ruled
        // out; the values themselves are left open.
        for (double t = 0.0; t <= 1.0; t += 0.125)
            EXPECT_FALSE (std::isnan (f (t))) << text << " at " << t;
    }
}

TEST (CssTimingFunction, ACurveWithHugeControlPointsEnds)
{
    // x rises so steeply here that bisection reaches two neighbouring numbers without getting
    // within the tolerance, and would halve that interval for ever.
    const auto f = Parser::parseTimingFunction ("cubic-bezier(-6.014884714046207e22, 0.13042280077934265, 5.910294647524028e23, 0.06552886217832565)");
    ASSERT_TRUE (f);

    // Declared before the loop so that it covers all 1025 evaluations.
    const ScopedTimeLimit limit ("the easing of a curve with huge control points");

    for (int i = 0; i <= 1024; ++i)
        EXPECT_FALSE (std::isnan (f (i / 1024.0)));
}

TEST (CssTimingFunction, TransitionDeclarations)
{
    struct Case { std::vector<juce::String> tokens; const char* target; double duration; double delay; const char* timing; bool hasFunction; };

    // Tokens are read by place: target, duration, timing function, delay. A lone time is the
    // exception and applies to "all". Times become seconds in whole milliseconds, so "1.5ms" gives
    // 0.001.
    const Case cases[] = {
        { { "opacity", "200ms", "ease-in", "50ms" }, "opacity", 0.2, 0.05, "ease-in", true },
        { { "0.3s" }, "all", 0.3, 0.0, "", false },
        { { "all", "1s", "steps(4,jump-end)", "1.5ms" }, "all", 1.0, 0.001, "steps(4,jump-end)", true },
        { { "0.5s", "ease" }, "0.5s", 0.0, 0.0, "", false },     // the order is fixed
        { { "color", "1s", "wobbly" }, "color", 1.0, 0.0, "wobbly", false },
        { { "color", "fast" }, "color", 0.0, 0.0, "", false },
    };

    for (const auto& c : cases)
    {
        const auto [target, data] = Parser::parseTransition (c.tokens);
        EXPECT_TRUE (data.active);
        EXPECT_EQ (target, c.target);
        EXPECT_NEAR (data.duration, c.duration, 1e-12) << c.tokens[0];
        EXPECT_NEAR (data.delay, c.delay, 1e-12) << c.tokens[0];
        // The text is kept even when it names no function: "wobbly" stays readable here while the
        // callable is empty.
        EXPECT_EQ (data.timingFunctionText, c.timing);
        EXPECT_EQ ((bool) data.timingFunction, c.hasFunction) << c.tokens[0];
    }

    // 0.99 * 4 = 3.96 goes down to 3, so 0.75; a position lost at the comma would round to 1.0.
    const auto steps = Parser::parseTransition ({ "all", "1s", "steps(4,jump-end)" }).second.timingFunction;
    EXPECT_EQ (steps (0.99), 0.75);
}

} // namespace kobu::simple_css::test
