/*
 * Implements the script's Math object: the constructor registers each function as a captureless
 * lambda, marks the pure ones as foldable and adds the constants. Range conversions first turn
 * their argument, a fixed-layout record or a plain object, into a Range through readRange, and
 * then map the value with from0To1 or to0To1. The random functions share one process-wide atomic
 * state, which nextRandomBits advances and setRandomSeed replaces.
 */
#include "scripting/engine/MathClass.h"

#include "update/json/JSONWriter.h"
#include "scripting/objects/fixobj/ObjectReference.h"
#include "update/IntervalSteps.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace mathmethods
{
    // The natural logarithm of 0.5, the proportion at which a middle value has to land.
    constexpr double minusLn2 = -0.6931471805599453;

    inline double number (const juce::var& v)   { return (double) v; }

    // Solves ((middle - start) / (end - start)) ^ skew = 0.5 for the skew. For 0 to 100 with the
    // middle 25 it is ln 0.5 / ln 0.25 = 0.5. The middle must lie strictly between the ends:
    // outside them the logarithm or the resulting skew is of no use.
    inline double skewFromMiddle (double start, double end, double middle)
    {
        return minusLn2 / std::log ((middle - start) / (end - start));
    }

    /** The generator's state, seeded at random when a script first draws. */
    std::atomic<juce::int64>& getRandomState()
    {
        // The mask keeps the 48 bits that the generator works with.
        static std::atomic<juce::int64> state { juce::Random::getSystemRandom().nextInt64() & 0xffffffffffffLL };
        return state;
    }

    // One step of a 48-bit linear congruential generator. The product is formed unsigned, so it
    // wraps instead of overflowing; a state of 0 moves on to 11, so zero is no dead end.
    constexpr juce::int64 nextRandomState (juce::int64 state) noexcept
    {
        return (juce::int64) ((((juce::uint64) state) * 0x5deece66dULL + 11u) & 0xffffffffffffULL);
    }

    // Lets through numbers, bools, strings and void; arrays and objects have no order here.
    inline bool isComparable (const juce::var& v)
    {
        return v.isVoid() || v.isInt() || v.isInt64() || v.isBool() || v.isDouble() || v.isString();
    }

    /** Whether b compares greater than a, as juce::var compares values. */
    inline bool isGreater (const juce::var& b, const juce::var& a)
    {
        // Two strings compare as text, so "10" is not greater than "9"; a string against a number
        // compares by numeric value.
        if (a.isString() && b.isString())
            return b.toString().compare (a.toString()) > 0;

        // With NaN on either side the difference is NaN and the answer is false.
        return number (b) - number (a) > 0.0;
    }
}

using namespace mathmethods;

RootObject::MathClass::MathClass()
    : ApiClass (8)
{
    using V = const juce::var&;

    registerMethod1 ("abs", [] (ApiClass*, V x) -> juce::var
    {
        // An int stays an int, so the result can still be used where whole numbers are expected;
        // other types go through double.
        if (x.isInt())
        {
            const auto i = (int) x;
            // The magnitude of the lowest int wraps to itself instead of overflowing.
            return i < 0 ? (int) (0u - (juce::uint32) i) : i;
        }

        return std::abs (number (x));
    });

    registerMethod1 ("round", [] (ApiClass*, V x) -> juce::var
    {
        // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        return x.isInt() ? (int) x : roundToInt (number (x));
    });

    registerMethod0 ("random", [] (ApiClass*) -> juce::var
    {
        // Scales 32 random bits by 2^-32. The largest draw is 4294967295 / 4294967296, so the
        // result stays below 1.
        return (double) nextRandomBits() * (1.0 / 4294967296.0);
    });

    registerMethod2 ("randInt", [] (ApiClass*, V lowValue, V highValue) -> juce::var
    {
        const auto low = (int) lowValue, high = (int) highValue;
        // An upper bound at or below the lower one gives a span of 0, and the result is then the
        // lower bound.
        const auto top = high > low ? high : low;
        // Widened before subtracting, since the distance between two ints can exceed the int
        // range.
        const auto span = (juce::uint64) ((juce::int64) top - low);
        // Multiplying and shifting maps the draw onto the span without a division, and the upper
        // bound is excluded. For 1 and 7 the span is 6: a draw of 2^31 gives 3 and so 4, the
        // largest draw gives 5 and so 6.
        return (int) (low + (juce::int64) (((juce::uint64) nextRandomBits() * span) >> 32));
    });

    registerMethod2 ("min", [] (ApiClass*, V a, V b) -> juce::var
    {
        if (a.isInt() && b.isInt())
            return (int) b < (int) a ? (int) b : (int) a;

        // A comparison with NaN is false, so the first argument wins: NaN as the second argument
        // is ignored, as the first it is returned. The max function below behaves the same way.
        return number (b) < number (a) ? number (b) : number (a);
    });

    registerMethod2 ("max", [] (ApiClass*, V a, V b) -> juce::var
    {
        if (a.isInt() && b.isInt())
            return (int) b > (int) a ? (int) b : (int) a;

        return number (b) > number (a) ? number (b) : number (a);
    });

    registerMethod3 ("range", [] (ApiClass*, V value, V lower, V upper) -> juce::var
    {
        // The type of the value alone decides: for an int the bounds are cut to ints too, so the
        // value 5 with an upper bound of 3.7 gives 3.
        if (value.isInt())
        {
            const auto v = (int) value, lo = (int) lower, hi = (int) upper;
            // The lower bound is tested first. With swapped bounds 10 and 0, the value 5 gives 10
            // while 15 gives 0.
            return v < lo ? lo : (hi < v ? hi : v);
        }

        const auto v = number (value), lo = number (lower), hi = number (upper);
        return v < lo ? lo : (hi < v ? hi : v);
    });

    registerMethod1 ("sign", [] (ApiClass*, V x) -> juce::var
    {
        if (x.isInt())
        {
            const auto i = (int) x;
            return i < 0 ? -1 : (i > 0 ? 1 : 0);
        }

        const auto d = number (x);
        // NaN fails both comparisons and gives 0.
        return d < 0.0 ? -1.0 : (d > 0.0 ? 1.0 : 0.0);
    });

    registerMethod1 ("toDegrees", [] (ApiClass*, V x) -> juce::var { return number (x) * 57.29577951308232; });
    registerMethod1 ("toRadians", [] (ApiClass*, V x) -> juce::var { return number (x) * 0.017453292519943295; });

    registerMethod1 ("sin",   [] (ApiClass*, V x) -> juce::var { return std::sin (number (x)); });
    registerMethod1 ("asin",  [] (ApiClass*, V x) -> juce::var { return std::asin (number (x)); });
    registerMethod1 ("sinh",  [] (ApiClass*, V x) -> juce::var { return std::sinh (number (x)); });
    registerMethod1 ("asinh", [] (ApiClass*, V x) -> juce::var { return std::asinh (number (x)); });
    registerMethod1 ("cos",   [] (ApiClass*, V x) -> juce::var { return std::cos (number (x)); });
    registerMethod1 ("acos",  [] (ApiClass*, V x) -> juce::var { return std::acos (number (x)); });
    registerMethod1 ("cosh",  [] (ApiClass*, V x) -> juce::var { return std::cosh (number (x)); });
    registerMethod1 ("acosh", [] (ApiClass*, V x) -> juce::var { return std::acosh (number (x)); });
    registerMethod1 ("tan",   [] (ApiClass*, V x) -> juce::var { return std::tan (number (x)); });
    registerMethod1 ("atan",  [] (ApiClass*, V x) -> juce::var { return std::atan (number (x)); });
    registerMethod1 ("tanh",  [] (ApiClass*, V x) -> juce::var { return std::tanh (number (x)); });
    registerMethod1 ("atanh", [] (ApiClass*, V x) -> juce::var { return std::atanh (number (x)); });
    registerMethod1 ("log",   [] (ApiClass*, V x) -> juce::var { return std::log (number (x)); });
    registerMethod1 ("log10", [] (ApiClass*, V x) -> juce::var { return std::log10 (number (x)); });
    registerMethod1 ("exp",   [] (ApiClass*, V x) -> juce::var { return std::exp (number (x)); });

    registerMethod2 ("pow",  [] (ApiClass*, V a, V b) -> juce::var { return std::pow (number (a), number (b)); });
    // Yields a double even for an int argument, so a large int does not overflow.
    registerMethod1 ("sqr",  [] (ApiClass*, V x) -> juce::var { return number (x) * number (x); });
    registerMethod1 ("sqrt", [] (ApiClass*, V x) -> juce::var { return std::sqrt (number (x)); });
    registerMethod1 ("ceil", [] (ApiClass*, V x) -> juce::var { return std::ceil (number (x)); });
    registerMethod1 ("floor", [] (ApiClass*, V x) -> juce::var { return std::floor (number (x)); });
    registerMethod2 ("fmod", [] (ApiClass*, V a, V b) -> juce::var { return std::fmod (number (a), number (b)); });

    registerMethod3 ("smoothstep", [] (ApiClass*, V input, V lower, V upper) -> juce::var
    {
        // For numeric bounds this also rules out a zero divisor below; equal or swapped bounds
        // give 0 for every input.
        if (! (isComparable (lower) && isComparable (upper) && isGreater (upper, lower)))
            return 0.0;

        // The position is clamped before the cubic is applied. Input 2.5 between 0 and 10 gives t
        // = 0.25 and the result 2.5 * 0.0625 = 0.15625.
        auto t = juce::jlimit (0.0, 1.0, (number (input) - number (lower)) / (number (upper) - number (lower)));
        return juce::jlimit (0.0, 1.0, (3.0 - 2.0 * t) * t * t);
    });

    registerMethod2 ("wrap", [] (ApiClass*, V value, V limit) -> juce::var
    {
        auto v = number (value);
        const auto n = number (limit);

        // Negative values are counted back from the limit: -7 with a limit of 5 gives 5 - 2 = 3.
        // The negated test sends NaN this way too, and it stays NaN.
        if (! (v >= 0.0))
            v = n - std::fmod (-v, n);

        // Needed after the negative branch as well: -5 with a limit of 5 arrives here as 5 and
        // must become 0. A limit of 0 gives NaN.
        return std::fmod (v, n);
    });

    registerMethod2 ("from0To1", [] (ApiClass*, V value, V range) -> juce::var
    {
        return from0To1 (number (value), readRange (range));
    });

    registerMethod2 ("to0To1", [] (ApiClass*, V value, V range) -> juce::var
    {
        return to0To1 (number (value), readRange (range));
    });

    registerMethod3 ("skew", [] (ApiClass*, V start, V end, V middle) -> juce::var
    {
        // The same formula that turns a middle position into a skew when a range is read, so
        // scripts get matching values.
        return skewFromMiddle (number (start), number (end), number (middle));
    });

    registerMethod1 ("isinf", [] (ApiClass*, V x) -> juce::var { return std::isinf (number (x)); });
    registerMethod1 ("isnan", [] (ApiClass*, V x) -> juce::var { return std::isnan (number (x)); });
    registerMethod1 ("sanitize", [] (ApiClass*, V x) -> juce::var { return sanitize (number (x)); });

    // Every method but the two that draw random numbers is pure.
    for (const auto* name : { "abs", "round", "min", "max", "range", "sign", "toDegrees", "toRadians",
                              "sin", "asin", "sinh", "asinh", "cos", "acos", "cosh", "acosh", "tan", "atan",
                              "tanh", "atanh", "log", "log10", "exp", "pow", "sqr", "sqrt", "ceil", "floor",
                              "fmod", "smoothstep", "wrap", "from0To1", "to0To1", "skew", "isinf", "isnan", "sanitize" })
        addConstantFoldableMethod (name);

    addConstant ("PI", 3.141592653589793);
    addConstant ("E", 2.718281828459045);
    addConstant ("SQRT2", 1.4142135623730951);
    addConstant ("SQRT1_2", 0.7071067811865476);
    addConstant ("LN2", 0.6931471805599453);
    addConstant ("LN10", 2.302585092994046);
    addConstant ("LOG2E", 1.4426950408889634);
    addConstant ("LOG10E", 0.4342944819032518);
}

juce::Identifier RootObject::MathClass::getObjectName() const
{
    static const juce::Identifier mathId ("Math");
    return mathId;
}

// Finds the record's layout by its identifier and copies its leading floats into a Range. The
// first two are start and end in each known layout; the enum tells how to use the third.
RootObject::MathClass::Range RootObject::MathClass::readRangeRecord (const fixobj::ObjectReference& record,
                                                                     const juce::var& value)
{
    // The layouts that native code knows as ranges, by their layout identifier: how many
    // floats they hold and what the third one is.
    enum class Third { skew, middlePosition, interval };

    struct KnownLayout
    {
        int id;
        int numFloats;
        Third third;
    };

    static constexpr KnownLayout knownLayouts[] = {
        { 1207537023, 5, Third::skew },     { -748746349, 5, Third::skew },     { -1419086716, 5, Third::middlePosition },
        { 1468876904, 3, Third::middlePosition }, { 2138798677, 3, Third::skew }, { -575529029, 3, Third::skew },
        { 1610048532, 3, Third::interval }, { -1126239209, 3, Third::interval }, { -1567604795, 3, Third::interval }
    };

    for (const auto& layout : knownLayouts)
    {
        if (layout.id != record.layoutHash)
            continue;

        // A record whose bytes do not reach the last float is not read.
        if (record.data == nullptr || record.size < 4 * layout.numFloats)
            break;

        const auto f = [&record] (int index)
        {
            // Copied bytewise, because the record's bytes need not be aligned for a float.
            float v;
            std::memcpy (&v, record.data + 4 * index, sizeof (v));
            return (double) v;
        };

        Range r;
        r.start = f (0);
        r.end = f (1);

        switch (layout.third)
        {
            case Third::skew:           r.skew = f (2); break;
            // Start and end have to be read before this, as the skew is derived from them.
            case Third::middlePosition: r.skew = skewFromMiddle (r.start, r.end, f (2)); break;
            case Third::interval:       r.interval = f (2); break;
        }

        // The longer layouts carry the step size and the inversion as a fourth and fifth float;
        // the shorter ones keep the Range defaults for what they lack.
        if (layout.numFloats == 5)
        {
            r.interval = f (3);
            r.inverted = f (4) > 0.5;
        }

        return r;
    }

    // Reached for an unknown identifier and, through the break, for a known one whose record is
    // null or too short.
    throw "unknown type layout " + JSONWriter::toString (value, true, 15);
}

// Accepts a fixed-layout record or a dynamic object with one of three sets of property names.
// Unlike an unknown record, a value that is neither raises no error and gives the default Range.
RootObject::MathClass::Range RootObject::MathClass::readRange (const juce::var& value)
{
    if (auto* record = dynamic_cast<const fixobj::ObjectReference*> (value.getObject()))
        return readRangeRecord (*record, value);

    Range r;
    auto* o = value.getDynamicObject();

    if (o == nullptr)
        return r;

    const auto read = [o] (const char* key, double defaultValue)
    {
        const auto* v = o->getProperties().getVarPointer (juce::Identifier (key));
        return v != nullptr ? number (*v) : defaultValue;
    };

    // Read under the same name for all three sets; when it is absent, the void value converts to
    // false.
    r.inverted = (bool) o->getProperty ("Inverted");

    // The name of the upper bound selects the set, and the first match wins: an object with both
    // MaxValue and max is read by MaxValue. Other properties of the chosen set may be missing and
    // take the defaults given.
    if (o->hasProperty ("MaxValue"))
    {
        r.start = read ("MinValue", 0.0);
        r.end = read ("MaxValue", 1.0);
        r.interval = read ("StepSize", 0.0);
        r.skew = read ("SkewFactor", 1.0);
    }
    else if (o->hasProperty ("max"))
    {
        r.start = read ("min", 0.0);
        r.end = read ("max", 1.0);
        r.interval = read ("stepSize", 0.0);

        // Without a middle position the range stays linear; computing one from a default could
        // give a useless skew.
        if (o->hasProperty ("middlePosition"))
            r.skew = skewFromMiddle (r.start, r.end, read ("middlePosition", 0.0));
    }
    else if (o->hasProperty ("Start"))
    {
        r.start = read ("Start", 0.0);
        r.end = read ("End", 1.0);
        r.interval = read ("StepSize", 0.0);
        r.skew = read ("Skew", 1.0);
    }

    return r;
}

// Maps a proportion to a value. The input is not clamped, so in a linear range proportions outside
// 0 to 1 give values outside the range.
double RootObject::MathClass::from0To1 (double t, const Range& r)
{
    // Inversion comes first here and last in to0To1, which keeps the two conversions inverse to
    // each other.
    if (r.inverted)
        t = 1.0 - t;

    // Computes t ^ (1 / skew). For 0 to 100 with skew 0.5, t = 0.5 gives 0.25 and so 25. With a
    // positive skew, t = 0 gives the start, as exp of minus infinity is 0; a negative t gives NaN.
    // A skewed range returns here, so its interval has no effect.
    if (r.skew != 1.0)
        return r.start + (r.end - r.start) * std::exp (std::log (t) / r.skew);

    auto u = r.start + t * (r.end - r.start);

    // The step is applied to the value itself, not to its distance from the start.
    if (r.interval != 0.0)
        u = kobu::IntervalSteps::truncateToStep (u, r.interval);

    return u;
}

// Maps a value to its proportion, with the same precedence of skew over interval as from0To1: 25
// in 0 to 100 with skew 0.5 gives 0.25 ^ 0.5 = 0.5. Start and end must differ, since their
// distance is the divisor.
double RootObject::MathClass::to0To1 (double v, const Range& r)
{
    double p;

    if (r.skew != 1.0)
        p = std::pow ((v - r.start) / (r.end - r.start), r.skew);
    else if (r.interval != 0.0)
        p = (kobu::IntervalSteps::truncateToStep (v, r.interval) - r.start) / (r.end - r.start);
    else
        p = (v - r.start) / (r.end - r.start);

    return r.inverted ? 1.0 - p : p;
}

juce::uint32 RootObject::MathClass::nextRandomBits() noexcept
{
    auto& state = getRandomState();
    auto current = state.load (std::memory_order_relaxed);
    auto next = nextRandomState (current);

    // A failed exchange loads the state another thread has stored into current, so the step must
    // be recomputed from it. That way two threads never consume the same step. Relaxed order is
    // enough, as no other data is published through the state.
    while (! state.compare_exchange_weak (current, next, std::memory_order_relaxed))
        next = nextRandomState (current);

    // Drops the lowest 16 of the 48 bits, which repeat with short periods in a generator of this
    // kind.
    return (juce::uint32) (next >> 16);
}

// Affects every later draw in the process, not just those of one engine. Only the low 48 bits of
// the seed matter, because the next step masks the rest away; equal seeds give equal sequences.
void RootObject::MathClass::setRandomSeed (juce::int64 seed) noexcept
{
    getRandomState().store (seed, std::memory_order_relaxed);
}

int RootObject::MathClass::roundToInt (double x) noexcept
{
    // Adding 1.5 * 2^52 leaves the rounded value (ties to even) in the low bits of the mantissa.
    const double shifted = x + 6755399441055744.0;
    juce::uint64 bits;
    std::memcpy (&bits, &shifted, sizeof (bits));
    // The low 32 bits read as two's complement, so negative values come out right. Values beyond
    // the int range wrap: 4294967297.0 gives 1.
    return (int) (juce::uint32) bits;
}

double RootObject::MathClass::sanitize (double x) noexcept
{
    juce::uint64 bits;
    std::memcpy (&bits, &x, sizeof (bits));
    // The 11 exponent bits: all zero for zeros and denormals, all one for infinities and NaN. Both
    // groups become 0.0, so a negative zero loses its sign, and other values pass unchanged.
    const auto exponent = (bits >> 52) & 0x7ffu;
    return exponent == 0 || exponent == 0x7ffu ? 0.0 : x;
}

} // namespace kobu
