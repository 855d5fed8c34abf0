// The Math object: type-preserving integer paths (taken by 32-bit ints only; script literals
// are 64-bit, so those cases call the methods with native values), the double functions, value
// ranges in their three key sets, and the random generator that all threads share.

#include "ScriptTestHelpers.h"

#include "scripting/engine/MathClass.h"
#include "scripting/engine/Parser.h"

#include <cmath>
#include <limits>

namespace kobu::test
{

namespace
{
    using MathClass = KobuJavascriptEngine::RootObject::MathClass;

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    struct NativeCase
    {
        const char* method;
        std::vector<juce::var> arguments;
        juce::var expected;
    };

    juce::var callMath (MathClass& math, const char* method, const std::vector<juce::var>& arguments)
    {
        const auto slot = math.findMethod (method);
        EXPECT_TRUE (slot.exists()) << method;
        EXPECT_EQ (slot.numArguments, (int) arguments.size()) << method;
        return math.callFunction (slot.index, arguments.data(), (int) arguments.size());
    }

    bool isSameOrBothNaN (const juce::var& a, const juce::var& b)
    {
        if (a.isDouble() && b.isDouble() && std::isnan ((double) a) && std::isnan ((double) b))
            return true;

        return isSameValue (a, b);
    }
}

TEST (ScriptMathValues, IntegerPathsKeepIntsAndDoublesStayDoubles)
{
    MathClass math;

    const NativeCase cases[] = {
        { "round",  { 2.5 },                  2 },
        { "round",  { 3.5 },                  4 },
        { "round",  { -2.5 },                 -2 },
        { "round",  { 2.6 },                  3 },
        { "round",  { 7 },                    7 },
        { "round",  { (juce::int64) 7 },      7 },
        { "abs",    { -3 },                   3 },
        { "abs",    { -3.0 },                 3.0 },
        { "abs",    { (juce::int64) -3 },     3.0 },
        { "abs",    { std::numeric_limits<int>::min() }, std::numeric_limits<int>::min() },
        { "min",    { 1, 2.5 },               1.0 },
        { "min",    { 1, 2 },                 1 },
        { "min",    { nan, 1.0 },             nan },
        { "min",    { 1.0, nan },             1.0 },
        { "max",    { 1, 2 },                 2 },
        { "max",    { 3, 2.5 },               3.0 },
        { "max",    { 1.0, nan },             1.0 },
        { "range",  { 5, 10, 0 },             10 },
        { "range",  { 1.5, 0, 1 },            1.0 },
        { "range",  { 3, 0.5, 2.5 },          2 },
        { "range",  { nan, 0, 1 },            nan },
        { "sign",   { 0 },                    0 },
        { "sign",   { -7 },                   -1 },
        { "sign",   { 4 },                    1 },
        { "sign",   { -0.0 },                 0.0 },
        { "sign",   { nan },                  0.0 },
        { "sign",   { -2.5 },                 -1.0 },
        { "sign",   { (juce::int64) 9 },      1.0 },
    };

    for (const auto& c : cases)
    {
        const auto result = callMath (math, c.method, c.arguments);
        EXPECT_TRUE (isSameOrBothNaN (result, c.expected)) << c.method << " gave " << describe (result)
                                                           << ", expected " << describe (c.expected);
    }
}

TEST (ScriptMathValues, DoubleFunctions)
{
    MathClass math;

    const NativeCase cases[] = {
        { "wrap",       { -1, 5 },            4.0 },
        { "wrap",       { -5, 5 },            0.0 },
        { "wrap",       { 7, 5 },             2.0 },
        { "fmod",       { -7, 5 },            -2.0 },
        { "smoothstep", { 0.5, 0, 1 },        0.5 },
        { "smoothstep", { 2, 0, 1 },          1.0 },
        { "smoothstep", { 0.5, 1, 1 },        0.0 },
        { "smoothstep", { 0.5, 1, 0 },        0.0 },
        { "smoothstep", { 0.5, juce::var::undefined(), 1 }, 0.0 },
        { "smoothstep", { 0.25, juce::var(), 1 }, 0.15625 },
        { "skew",       { 0, 1, 0.5 },        1.0 },
        { "skew",       { 0, 10, 2.5 },       0.5 },
        { "sanitize",   { 1e-310 },           0.0 },
        { "sanitize",   { inf },              0.0 },
        { "sanitize",   { nan },              0.0 },
        { "sanitize",   { 0.25 },             0.25 },
        { "isinf",      { -inf },             true },
        { "isinf",      { 1.0 },              false },
        { "isnan",      { nan },              true },
        { "toDegrees",  { 3.141592653589793 }, 180.0 },
        { "sqr",        { 3 },                9.0 },
        { "ceil",       { 1.2 },              2.0 },
        { "floor",      { -1.2 },             -2.0 },
        { "pow",        { 2, 10 },            1024.0 },
        { "sqrt",       { "16" },             4.0 },
    };

    for (const auto& c : cases)
    {
        const auto result = callMath (math, c.method, c.arguments);
        EXPECT_TRUE (isSameOrBothNaN (result, c.expected)) << c.method << " gave " << describe (result)
                                                           << ", expected " << describe (c.expected);
    }

    // sanitize(-0.0) is +0.0.
    EXPECT_FALSE (std::signbit ((double) callMath (math, "sanitize", { -0.0 })));
}

class ScriptMathTest : public ScriptTest {};

TEST_F (ScriptMathTest, RangesAreReadFromEachKeySet)
{
    struct Case { const char* expression; double expected; };

    const Case cases[] = {
        { "Math.from0To1(0.5, {min: 0, max: 10, middlePosition: 2.5})",    2.5 },
        { "Math.to0To1(2.5, {min: 0, max: 10, middlePosition: 2.5})",      0.5 },
        { "Math.from0To1(0.95, {min: 0, max: 10, stepSize: 3})",           9.0 },
        { "Math.to0To1(5, {min: 0, max: 10, stepSize: 3})",                0.3 },
        { "Math.to0To1(2, {min: 0, max: 10, Inverted: true})",             0.8 },
        { "Math.from0To1(0.2, {min: 0, max: 10, Inverted: true})",         8.0 },
        { "Math.from0To1(0.5, 42)",                                        0.5 },
        { "Math.from0To1(0.5, {MinValue: 0, MaxValue: 100, min: 0, max: 10})", 50.0 },
        { "Math.from0To1(0.5, {Start: 0, End: 100, min: 0, max: 10})",     5.0 },
        { "Math.from0To1(0.5, {Start: 10, End: 20})",                      15.0 },
        { "Math.from0To1(0.25, {MinValue: 0, MaxValue: 1, SkewFactor: 0.5})", 0.0625 },
        { "Math.from0To1(0.5, {Inverted: true})",                          0.5 },
        { "Math.from0To1(0.25, {Inverted: true})",                         0.75 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR ((double) evaluate (c.expression), c.expected, 1e-12) << c.expression;
}

TEST_F (ScriptMathTest, ScriptsReachTheMethodsAndConstants)
{
    struct Case { const char* expression; juce::var expected; };

    const Case cases[] = {
        { "Math.round(2.5)",          2 },
        { "Math.round(-2.5)",         -2 },
        { "Math.range(3 << 0, 0.5, 2.5)", 2 },
        { "Math.range(3, 0.5, 2.5)",  2.5 },
        { "Math.abs(-3 << 0)",        3 },
        { "Math.min(1 << 0, 2 << 0)", 1 },
        { "Math.PI",                  3.141592653589793 },
        { "Math.LOG10E",              0.4342944819032518 },
        { "Math.sin(0)",              0.0 },
        { "Math.randInt(5, 5)",       5 },
        { "Math.randInt(5, 3)",       5 },
    };

    for (const auto& c : cases)
    {
        const auto result = evaluate (c.expression);
        EXPECT_TRUE (isSameValue (result, c.expected)) << c.expression << " gave " << describe (result);
    }

    MathClass math;
    juce::Array<juce::Identifier> constants;
    math.addConstantNames (constants);
    EXPECT_EQ (constants, (juce::Array<juce::Identifier> { "PI", "E", "SQRT2", "SQRT1_2", "LN2", "LN10", "LOG2E", "LOG10E" }));
    EXPECT_EQ (math.getObjectName(), juce::Identifier ("Math"));
}

TEST_F (ScriptMathTest, CallsOfPureMethodsWithConstantArgumentsAreConstant)
{
    run ("var x = 1;");

    const std::pair<const char*, bool> cases[] = {
        { "Math.sin(1)",                    true },
        { "Math.max(1, Math.abs(-2))",      true },
        { "Math.range(1, 2, 3)",            true },
        { "Math.sin(x)",                    false },
        { "Math.max(1, Math.random())",     false },
        { "Math.random()",                  false },
        { "Math.randInt(1, 2)",             false },
    };

    for (const auto& [expression, isConstant] : cases)
    {
        RootObject::Parser parser (expression, {});
        parser.setRoot (root());
        EXPECT_EQ (parser.readExpression()->isConstant(), isConstant) << expression;
    }

    // A constant key is read once: a random one must not be.
    run ("var seen = {}; for (var i = 0; i < 20; i++) { seen[Math.randInt(0, 1000)] = 1; }");
    EXPECT_GT (get ("seen").getDynamicObject()->getProperties().size(), 1);
}

TEST (ScriptMathRandom, DrawsFollowTheSequenceOfASeed)
{
    const juce::int64 seed = 0x123456789abLL;
    MathClass::setRandomSeed (seed);
    juce::Random reference (seed);

    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (MathClass::nextRandomBits(), (juce::uint32) reference.nextInt()) << i;

    MathClass math;
    MathClass::setRandomSeed (seed);
    reference.setSeed (seed);

    for (int i = 0; i < 100; ++i)
    {
        const auto r = (double) callMath (math, "random", {});
        EXPECT_EQ (r, reference.nextDouble());
        EXPECT_GE (r, 0.0);
        EXPECT_LT (r, 1.0);
    }

    // randInt stays below its upper bound, also across the whole int range.
    for (int i = 0; i < 1000; ++i)
    {
        const auto v = (int) callMath (math, "randInt", { 0, 10 });
        EXPECT_GE (v, 0);
        EXPECT_LT (v, 10);

        const auto wide = (int) callMath (math, "randInt", { std::numeric_limits<int>::min(), std::numeric_limits<int>::max() });
        EXPECT_LT (wide, std::numeric_limits<int>::max());
    }
}

} // namespace kobu::test
