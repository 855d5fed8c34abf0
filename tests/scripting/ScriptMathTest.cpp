// The Math object: type-preserving integer paths (taken by 32-bit ints only; script literals
// are 64-bit, so those cases call the methods with native values), the double functions, value
// ranges in their three key sets and as fixed-layout records, and the random generator that
// all threads share.

#include "ScriptTestHelpers.h"

#include "scripting/api/ScriptingApiEngine.h"
#include "scripting/engine/MathClass.h"
#include "scripting/engine/Parser.h"

#include <cmath>
#include <limits>

namespace kobu::test
{

namespace
{
    using MathClass = KobuJavascriptEngine::RootObject::MathClass;

    // NaN never equals itself, so cases that expect it can't rest on a plain comparison;
    // isSameOrBothNaN makes up for that.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // One direct call of a Math method. The C++ type of each value in the braces decides the type
    // of the var: 7 gives a 32-bit int, (juce::int64) 7 a 64-bit one and 7.0 a double. Changing a
    // literal's type in a table can therefore send the case down another path of the method.
    struct NativeCase
    {
        const char* method;
        std::vector<juce::var> arguments;
        juce::var expected;
    };

    // Calls a method the way a compiled call can: the name is looked up once for its slot, and the
    // call goes by the slot's index. The arguments skip the parser, so they arrive with the types
    // the table gave them.
    juce::var callMath (MathClass& math, const char* method, const std::vector<juce::var>& arguments)
    {
        const auto slot = math.findMethod (method);
        EXPECT_TRUE (slot.exists()) << method;
        // The number of declared arguments must match the table row, so a row with one argument
        // too few is reported under the method's name and not only as a wrong result.
        EXPECT_EQ (slot.numArguments, (int) arguments.size()) << method;
        return math.callFunction (slot.index, arguments.data(), (int) arguments.size());
    }

    bool isSameOrBothNaN (const juce::var& a, const juce::var& b)
    {
        // Both sides must already be doubles: a NaN result passes only against an expected NaN,
        // and a value of another type isn't converted to make it match.
        if (a.isDouble() && b.isDouble() && std::isnan ((double) a) && std::isnan ((double) b))
            return true;

        return isSameValue (a, b);
    }
}

// Plain TESTs need a suite name of their own, because GoogleTest doesn't allow TEST and TEST_F to
// share one.
TEST (ScriptMathValues, IntegerPathsKeepIntsAndDoublesStayDoubles)
{
    MathClass math;

    // Ties round to the even neighbour: 2.5 gives 2, 3.5 gives 4. A 64-bit -3 leaves the int path,
    // so abs gives 3.0. The lowest int has no positive counterpart in 32 bits and stays as it is.
    // With NaN the order counts: min(nan, 1.0) keeps NaN and min(1.0, nan) keeps 1.0, since
    // comparisons with NaN are false and the first argument stays. In range(3, 0.5, 2.5) the int
    // value makes the bounds ints too, so the upper one is 2; with crossed bounds, as in range(5,
    // 10, 0), the lower one wins.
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

    // Int arguments still give doubles here. wrap brings -1 into 0..5 as 4, whereas fmod keeps the
    // sign of its first argument. smoothstep gives 0 when the bounds are equal or crossed; an
    // undefined lower bound gives 0 too, but a void one counts as 0: t = 0.25 gives 0.25 * 0.25 *
    // (3 - 0.5) = 0.15625. skew returns the exponent that puts the middle at one half: log(0.5) /
    // log(2.5 / 10) = 0.5. sanitize turns denormals, infinities and NaN into 0, and the text "16"
    // is read as a number.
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

// Gives the script-driven math tests a suite name of their own while they keep the engine and
// helpers of ScriptTest.
class ScriptMathTest : public ScriptTest {};

TEST_F (ScriptMathTest, RangesAreReadFromEachKeySet)
{
    struct Case { const char* expression; double expected; };

    // A middle of 2.5 in 0..10 means a skew of 0.5, so 0.5 maps to 10 * 0.5^2 = 2.5. Steps snap
    // downwards: 0.95 gives 9.5 and then 9, and 5 falls to 3, which is 0.3. Where key sets are
    // mixed, MinValue/MaxValue win over min/max, and min/max win over Start/End. Without limits,
    // or with 42 in place of an object, the range is 0..1. Inverting leaves 0.5 where it is, so
    // only the 0.25 case shows that the flag works on its own.
    const Case cases[] = {
        { "Math.from0To1(0.5, {min: 0, max: 10, middlePosition: 2.5})",    2.5 },
        { "Math.to0To1(2.5, {min: 0, max: 10, middlePosition: 2.5})",      0.5 },
        { "Math.from0To1(0.95, {min: 0, max: 10, stepSize: 3})",           9.0 },
        { "Math.to0To1(5, {min: 0, max: 10, stepSize: 3})",                0.3 },
        // Values on a step of 0.1 keep it, although the binary remainder is almost a step.
        { "Math.from0To1(1.0, {min: 0, max: 1, stepSize: 0.1})",           1.0 },
        { "Math.from0To1(0.3, {min: 0, max: 1, stepSize: 0.1})",           0.3 },
        { "Math.to0To1(1.0, {min: 0, max: 1, stepSize: 0.1})",             1.0 },
        { "Math.from0To1(0.0, {min: -1, max: 1, stepSize: 0.1})",          -1.0 },
        { "Math.to0To1(-0.3, {min: -1, max: 1, stepSize: 0.1})",           0.35 },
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

    // The tolerance covers rounding in the last digits only; a value that lands on the wrong step,
    // such as 0.2 for 0.3, is far outside it.
    for (const auto& c : cases)
        EXPECT_NEAR ((double) evaluate (c.expression), c.expected, 1e-12) << c.expression;
}

/** A math test whose scripts also reach "Engine", to make fixed-layout records. */
class ScriptMathRecordTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        engineApi = new ScriptingApi::Engine (nullptr);
        // Must happen before a script that names Engine is run, which is why it sits in the set-up
        // and not in the tests.
        root()->addApiObject ("Engine", engineApi.get());
    }

    // Holds a reference for as long as the fixture lives, so the API object outlasts every script
    // of the test.
    juce::ReferenceCountedObjectPtr<ScriptingApi::Engine> engineApi;
};

TEST_F (ScriptMathRecordTest, RangesAreReadFromRecordsOfTheRangeLayouts)
{
    // Each prototype's members are all floats; its last member's name is chosen so that the
    // layout gets the identifier that native code gives that range layout.
    struct Case { const char* layout; const char* prototype; const char* expression; double expected; };

    // The layout decides what a member means, not its name: in the middle-position rows the member
    // called skew holds the middle value 2.5. The last of five floats is the inverted flag, and
    // 0.75 already counts as set. In the first row 0.25 is inverted to 0.75 and skewed to 0.75^2 =
    // 0.5625, which gives 5.625. An interval of 0 means no steps.
    const Case cases[] = {
        { "five floats, skew (1207537023)",
          "{start: 0.0, end: 10.0, skew: 0.5, interval: 0.0, ybyayalz: 1.0}",  "Math.from0To1(0.25, r)", 5.625 },
        { "five floats, skew (-748746349)",
          "{start: 0.0, end: 10.0, skew: 1.0, interval: 3.0, xcwuodav: 0.0}",  "Math.from0To1(0.95, r)", 9.0 },
        { "five floats, skew (-748746349)",
          "{start: 0.0, end: 10.0, skew: 1.0, interval: 3.0, xcwuodav: 0.0}",  "Math.to0To1(5, r)",      0.3 },
        { "five floats, skew (-748746349), inverted",
          "{start: 0.0, end: 10.0, skew: 1.0, interval: 0.0, xcwuodav: 0.75}", "Math.to0To1(2, r)",      0.8 },
        { "five floats, middle position (-1419086716)",
          "{start: 0.0, end: 10.0, skew: 2.5, interval: 0.0, xorvtfsh: 0.0}",  "Math.from0To1(0.5, r)",  2.5 },
        { "five floats, middle position (-1419086716)",
          "{start: 0.0, end: 10.0, skew: 2.5, interval: 0.0, xorvtfsh: 0.0}",  "Math.to0To1(2.5, r)",    0.5 },
        { "three floats, middle position (1468876904)", "{start: 0.0, end: 10.0, xbxebnaa: 2.5}", "Math.from0To1(0.5, r)",  2.5 },
        { "three floats, skew (2138798677)",            "{start: 0.0, end: 10.0, yadmhxe: 0.5}",  "Math.from0To1(0.5, r)",  2.5 },
        { "three floats, skew (-575529029)",            "{start: 0.0, end: 10.0, xbboregm: 1.0}", "Math.from0To1(0.5, r)",  5.0 },
        { "three floats, interval (1610048532)",        "{start: 0.0, end: 10.0, xhguvzla: 3.0}", "Math.from0To1(0.95, r)", 9.0 },
        { "three floats, interval (-1126239209)",       "{start: 2.0, end: 4.0, xbugmmia: 0.0}",  "Math.from0To1(0.5, r)",  3.0 },
        { "three floats, interval (-1567604795)",       "{start: 0.0, end: 10.0, zenbsvpt: 3.0}", "Math.to0To1(5, r)",      0.3 },
    };

    for (const auto& c : cases)
    {
        run (juce::String ("var r = Engine.createFixObjectFactory(") + c.prototype + ").create();");
        // Wider than the 1e-12 used for plain script objects, because the members are floats with
        // about seven significant digits.
        EXPECT_NEAR ((double) evaluate (c.expression), c.expected, 1e-6) << c.layout << ": " << c.expression;
    }
}

TEST_F (ScriptMathRecordTest, ARecordOfAnotherLayoutIsAnErrorAtTheCall)
{
    // The keys min and max are enough for a plain object, but a record is recognised by its
    // layout, and two floats match none of the range layouts.
    run ("var r = Engine.createFixObjectFactory({min: 0.0, max: 10.0}).create(); var reached = 0;");

    for (const auto* call : { "Math.from0To1(0.5, r)", "Math.to0To1(5, r)" })
    {
        const auto e = errorOf (juce::String ("reached = ") + call + ";");
        // The record's one-line JSON text, as records write themselves.
        EXPECT_EQ (e.message, juce::String ("unknown type layout { \"min\": 0., \"max\": 10. } ")) << call;
        // "reached = " takes ten characters, so column 11 is where the Math call starts: the error
        // points at the call, not at the statement.
        EXPECT_EQ (e.column, 11) << call;
    }

    // The error leaves the statement before the assignment, so the variable keeps its 0.
    EXPECT_EQ ((int) get ("reached"), 0) << "the call gives no result";
}

TEST_F (ScriptMathTest, ScriptsReachTheMethodsAndConstants)
{
    struct Case { const char* expression; juce::var expected; };

    // Shifting by 0 turns a 64-bit literal into a 32-bit int. That is why range(3 << 0, 0.5, 2.5)
    // gives the int 2 while range(3, 0.5, 2.5) takes the double path and gives 2.5. An empty or
    // crossed randInt range gives its lower bound.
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
    // Array equality also compares order and length, so a constant that is added, dropped or moved
    // must be changed here as well.
    EXPECT_EQ (constants, (juce::Array<juce::Identifier> { "PI", "E", "SQRT2", "SQRT1_2", "LN2", "LN10", "LOG2E", "LOG10E" }));
    EXPECT_EQ (math.getObjectName(), juce::Identifier ("Math"));
}

TEST_F (ScriptMathTest, CallsOfPureMethodsWithConstantArgumentsAreConstant)
{
    run ("var x = 1;");

    // A call is constant only if its method is pure and all its arguments are constant: max is
    // pure, but with Math.random() inside it the whole call is not.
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
        // The expression is only parsed, never evaluated: isConstant is asked of the tree as the
        // parser leaves it.
        RootObject::Parser parser (expression, {});
        parser.setRoot (root());
        EXPECT_EQ (parser.readExpression()->isConstant(), isConstant) << expression;
    }

    // A constant key is read once: a random one must not be.
    run ("var seen = {}; for (var i = 0; i < 20; i++) { seen[Math.randInt(0, 1000)] = 1; }");
    // If the key were folded to its first draw, all 20 passes would write one property. Twenty
    // equal draws out of 1000 values are practically impossible, so more than one property shows
    // that each pass draws again.
    EXPECT_GT (get ("seen").getDynamicObject()->getProperties().size(), 1);
}

TEST (ScriptMathRandom, DrawsFollowTheSequenceOfASeed)
{
    const juce::int64 seed = 0x123456789abLL;
    // The seed belongs to the class, not to a MathClass object, so it sets the sequence for every
    // user of the generator. The comparison below holds only while nothing else draws in between.
    MathClass::setRandomSeed (seed);
    juce::Random reference (seed);

    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (MathClass::nextRandomBits(), (juce::uint32) reference.nextInt()) << i;

    MathClass math;
    // Both generators go back to the start, so this part doesn't depend on how many draws the loop
    // above made.
    MathClass::setRandomSeed (seed);
    reference.setSeed (seed);

    for (int i = 0; i < 100; ++i)
    {
        const auto r = (double) callMath (math, "random", {});
        // Exact equality is intended: random must take one step of the sequence per call and scale
        // it as juce::Random does. An extra draw would shift all later values.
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

        // The width of this range is 4294967295, which doesn't fit into an int, so a width
        // computed in 32 bits would overflow. Only the upper bound is checked, as no int lies
        // below the lower one.
        const auto wide = (int) callMath (math, "randInt", { std::numeric_limits<int>::min(), std::numeric_limits<int>::max() });
        EXPECT_LT (wide, std::numeric_limits<int>::max());
    }
}

} // namespace kobu::test
