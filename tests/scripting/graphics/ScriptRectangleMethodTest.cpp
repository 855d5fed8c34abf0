/*
 * Calls the rectangle methods by name, as a script does, and checks both the answer and what the
 * call left in the rectangle it was made on. Tables of cases feed callRectangle(), which makes a
 * fresh rectangle for every call, so no case depends on the one before. Results are compared field
 * by field and without tolerance, because clamping, negative sizes and single precision steps are
 * part of what is fixed here.
 */
#include "scripting/graphics/GraphicsTestHelpers.h"

#include "scripting/graphics/ScriptRectangle.h"

#include <cmath>

namespace kobu
{
using namespace kobu::test;
using ScriptingObjects::ScriptRectangle;

namespace
{
    // The rectangle a method was called on, together with the method's answer. Both are held as
    // script values, so the two objects live as long as this struct and can be compared by
    // address.
    struct RectangleCall
    {
        juce::var value;
        juce::var result;

        // The cast is not checked: value must hold a rectangle object, which callRectangle()
        // guarantees.
        RectangleDynamicObject& object() const  { return *dynamic_cast<RectangleDynamicObject*> (value.getObject()); }
    };

    // The arguments are copied into an array because the call takes a pointer and a count; the
    // array lives until the method has returned. An empty list gives a count of 0, which is how
    // the cases without arguments are made.
    RectangleCall callRectangle (juce::Rectangle<double> r, const char* name, std::initializer_list<juce::var> args)
    {
        RectangleCall c { juce::var (new ScriptRectangle (r)), {} };
        juce::Array<juce::var> a (args);
        c.result = c.object().invokeMethod (name, juce::var::NativeFunctionArgs (c.value, a.getRawDataPointer(), a.size()));
        return c;
    }

    juce::Rectangle<double> rectangleOf (const juce::var& v)
    {
        auto* r = dynamic_cast<RectangleDynamicObject*> (v.getObject());
        // A value that is no rectangle is reported here, and the empty rectangle returned below
        // lets the test go on instead of using a null pointer.
        EXPECT_NE (r, nullptr);
        return r != nullptr ? r->getRectangle() : juce::Rectangle<double>();
    }

    // A Rectangle's size may be negative, which juce::Rectangle's operator== would hide behind
    // its own checks: compare the four fields.
    ::testing::AssertionResult sameRectangle (juce::Rectangle<double> actual, juce::Rectangle<double> expected)
    {
        // Exact comparison is intended. A NaN field would make two rectangles differ even if both
        // held it.
        if (actual.getX() == expected.getX() && actual.getY() == expected.getY()
            && actual.getWidth() == expected.getWidth() && actual.getHeight() == expected.getHeight())
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << actual.toString() << " instead of " << expected.toString();
    }
}

TEST (ScriptRectangleMethodTest, MethodsGiveNewRectangles)
{
    using R = juce::Rectangle<double>;
    // The result is the rectangle that the method returns, and after is what the original holds
    // once the call is done; they differ from start only as the method demands. The args refer to
    // arrays that live as long as the braced table they are written in, so a Case must not be
    // copied out of the test.
    struct Case { R start; const char* name; std::initializer_list<juce::var> args; R result; R after; };

    // Taking 60 from the top of this height of 40 gives 40 and leaves 0, but a negative amount is
    // not clamped: -5 gives a strip of height -5 and leaves y -5 with height 40 + 5 = 45. Moving
    // the left edge to 120, past the right edge at 100, gives width 0.
    const R box (0, 0, 100, 40);
    // With (20, 30, 5, 6) there is no overlap and the intersection is not simply empty: its width
    // is 10 - 20 = -10 while its height stays the argument's 6. A union ignores a side that has no
    // area.
    const R square (0, 0, 10, 10);

    // A missing number counts as 0, so withCentre (50) on 20 x 10 gives x 50 - 10 = 40 and y 0 - 5
    // = -5. Scaling by -1 mirrors the corners and sorts them again: x from 10 to 40 becomes -40 to
    // -10, still 30 wide. For the ratio 10 : 20 in 100 x 50 the factor is 2.5, hence 25 x 50 at x
    // (100 - 25) / 2 = 37.5.
    const Case cases[] = {
        { box, "removeFromTop", { 10 }, { 0, 0, 100, 10 }, { 0, 10, 100, 30 } },
        { box, "removeFromTop", { 60 }, { 0, 0, 100, 40 }, { 0, 40, 100, 0 } },
        { box, "removeFromTop", { -5 }, { 0, 0, 100, -5 }, { 0, -5, 100, 45 } },
        { box, "removeFromLeft", { 30 }, { 0, 0, 30, 40 }, { 30, 0, 70, 40 } },
        { box, "removeFromRight", { 30 }, { 70, 0, 30, 40 }, { 0, 0, 70, 40 } },
        { box, "removeFromBottom", { 15 }, { 0, 25, 100, 15 }, { 0, 0, 100, 25 } },
        { box, "removeFromBottom", {}, { 0, 40, 100, 0 }, box },
        { box, "withLeft", { 120 }, { 120, 0, 0, 40 }, box },
        { box, "withRight", { -10 }, { -10, 0, 0, 40 }, box },
        { box, "withBottom", { 20 }, { 0, 0, 100, 20 }, box },
        { box, "withBottomY", { 50 }, { 0, 10, 100, 40 }, box },
        { box, "withWidth", { -3 }, { 0, 0, 0, 40 }, box },
        { { 0, 0, 20, 10 }, "withCentre", { 50 }, { 40, -5, 20, 10 }, { 0, 0, 20, 10 } },
        { box, "withSize", { 30 }, { 0, 0, 30, 0 }, box },
        { box, "withSizeKeepingCentre", { 120, -10 }, { -10, 25, 120, -10 }, box },
        { box, "translated", { 5, 6 }, { 5, 6, 100, 40 }, box },
        { box, "withTrimmedLeft", { 130 }, { 130, 0, 0, 40 }, box },
        { box, "withTrimmedTop", { 10 }, { 0, 10, 100, 30 }, box },
        { { 10, 20, 30, 40 }, "scaled", { -1 }, { -40, -60, 30, 40 }, { 10, 20, 30, 40 } },
        { { 10, 20, 30, 40 }, "scaled", { 2, 0.5 }, { 20, 10, 60, 20 }, { 10, 20, 30, 40 } },
        { { 90, 0, 20, 10 }, "constrainedWithin", { array ({ 0, 0, 100, 100 }) }, { 80, 0, 20, 10 }, { 90, 0, 20, 10 } },
        { { 0, 0, 200, 10 }, "constrainedWithin", { 0, 0, 100, 100 }, { 0, 0, 100, 10 }, { 0, 0, 200, 10 } },
        { square, "getUnion", { array ({ 20, 20, 0, 5 }) }, square, square },
        { { 0, 0, 0, 5 }, "getUnion", { array ({ 20, 20, 3, 5 }) }, { 20, 20, 3, 5 }, { 0, 0, 0, 5 } },
        { square, "getUnion", { array ({ 5, -5, 10, 10 }) }, { 0, -5, 15, 15 }, square },
        { square, "getIntersection", { array ({ 20, 30, 5, 6 }) }, { 20, 30, -10, 6 }, square },
        { square, "getIntersection", { array ({ 5, 5, 10, 10 }) }, { 5, 5, 5, 5 }, square },
        { { 0, 0, 100, 100 }, "reduced", { 60 }, { 60, 60, 0, 0 }, { 0, 0, 100, 100 } },
        { box, "reduced", { 1, 2, 3 }, box, box },
        { box, "expanded", { 1, 2 }, { -1, -2, 102, 44 }, box },
        { { 0, 0, 100, 50 }, "withAspectRatioLike", { array ({ 0, 0, 10, 20 }) }, { 37.5, 0, 25, 50 }, { 0, 0, 100, 50 } },
        { { 0, 0, 100, 50 }, "withAspectRatioLike", { array ({ 0, 0, 20, 10 }) }, { 0, 0, 100, 50 }, { 0, 0, 100, 50 } },
        { { 0, 0, 100, 50 }, "withAspectRatioLike", { 7 }, { 0, 0, 100, 50 }, { 0, 0, 100, 50 } },
        // The fitted position passes through single precision, the size does not.
        { { 0.1, 0.1, 100, 50 }, "withAspectRatioLike", { array ({ 0, 0, 10, 20 }) },
          { (double) 37.6f, (double) 0.1f, 25, 50 }, { 0.1, 0.1, 100, 50 } },
        { { 0.1, 0.1, 100, 50 }, "withAspectRatioLike", { array ({ 0, 0, 20, 10 }) },
          { (double) 0.1f, (double) 0.1f, 100, 50 }, { 0.1, 0.1, 100, 50 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " on " + c.start.toString());
        const auto call = callRectangle (c.start, c.name, c.args);

        // The answer must be another object even where its numbers equal the original's, as for
        // reduced() with three arguments. A failure here ends the whole test, not just this case.
        ASSERT_NE (call.result.getObject(), call.value.getObject());
        EXPECT_NE (dynamic_cast<ScriptRectangle*> (call.result.getObject()), nullptr);
        EXPECT_TRUE (sameRectangle (rectangleOf (call.result), c.result));
        EXPECT_TRUE (sameRectangle (call.object().getRectangle(), c.after));
    }
}

TEST (ScriptRectangleMethodTest, FallbacksAndSettersAnswerTheSameObject)
{
    const juce::Rectangle<double> r (10, 20, 30, 40);

    // Three loose numbers are neither one or two factors nor a readable rectangle, so these
    // methods hand back the object itself. That differs from reduced() and withAspectRatioLike(),
    // which answer unusable arguments with a copy.
    for (auto* name : { "scaled", "constrainedWithin", "getUnion", "getIntersection" })
    {
        SCOPED_TRACE (name);
        const auto call = callRectangle (r, name, { 1, 2, 3 });
        EXPECT_EQ (call.result.getObject(), call.value.getObject());
        EXPECT_TRUE (sameRectangle (call.object().getRectangle(), r));
    }

    const auto unscaled = callRectangle (r, "scaled", {});
    EXPECT_EQ (unscaled.result.getObject(), unscaled.value.getObject());

    struct Setter { const char* name; std::initializer_list<juce::var> args; juce::Rectangle<double> after; };
    // setSize() keeps the -5 as it is, whereas withWidth() turns a negative width into 0. The
    // centre at (0, 0) puts a 30 x 40 rectangle at (-15, -20).
    const Setter setters[] = {
        { "setPosition", { 1 }, { 1, 0, 30, 40 } },
        { "setSize", { -5, 7 }, { 10, 20, -5, 7 } },
        { "setCentre", { 0, 0 }, { -15, -20, 30, 40 } },
    };

    for (const auto& s : setters)
    {
        SCOPED_TRACE (s.name);
        const auto call = callRectangle (r, s.name, s.args);
        EXPECT_TRUE (call.result.isVoid());
        EXPECT_TRUE (sameRectangle (call.object().getRectangle(), s.after));
    }

    // A result is a copy: changing it leaves the rectangle it came from as it was.
    auto call = callRectangle (r, "withX", { 0 });
    juce::var size[] = { 1, 1 };
    dynamic_cast<RectangleDynamicObject*> (call.result.getObject())
        ->invokeMethod ("setSize", juce::var::NativeFunctionArgs (call.result, size, 2));
    // withX (0) gave (0, 20, 30, 40), and setSize() then changed only the size of that copy.
    EXPECT_TRUE (sameRectangle (rectangleOf (call.result), { 0, 20, 1, 1 }));
    EXPECT_TRUE (sameRectangle (call.object().getRectangle(), r));
}

TEST (ScriptRectangleMethodTest, ScalingUsesSinglePrecisionFactors)
{
    const auto call = callRectangle ({ 10, 10, 10, 10 }, "scaled", { 0.1 });
    const auto factor = (double) 0.1f;
    // The size is written as scaled right edge minus scaled left edge, not as 10 * factor, because
    // the two can round differently and the comparison is exact.
    EXPECT_TRUE (sameRectangle (rectangleOf (call.result), { 10 * factor, 10 * factor, 20 * factor - 10 * factor, 20 * factor - 10 * factor }));
}

TEST (ScriptRectangleMethodTest, TestsAnswerBooleans)
{
    const juce::Rectangle<double> square (0, 0, 10, 10);
    struct Case { juce::Rectangle<double> start; const char* name; std::initializer_list<juce::var> args; bool expected; };
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // A point on the right edge is outside, yet a rectangle contains one of its own size and
    // position. Of three loose numbers the first two are read as a point, while an array of three
    // matches no form. Rectangles that only touch at x 10 do not intersect, nor does one of width
    // 0. A NaN width is not empty, as a comparison like width <= 0 is false for NaN.
    const Case cases[] = {
        { square, "contains", { 5, 5 }, true },
        { square, "contains", { 10, 5 }, false },
        { square, "contains", { 5, 5, 99 }, true },
        { square, "contains", { array ({ 5, 5 }) }, true },
        { square, "contains", { array ({ 5, 5, 1 }) }, false },
        { square, "contains", { 0, 0, 10, 10 }, true },
        { square, "contains", { array ({ 1, 1, 10, 10 }) }, false },
        { square, "contains", { 5 }, false },
        { square, "intersects", { array ({ 10, 0, 5, 5 }) }, false },
        { square, "intersects", { array ({ 9, 0, 5, 5 }) }, true },
        { square, "intersects", { array ({ 5, 5, 0, 3 }) }, false },
        { square, "intersects", { 1, 2 }, false },
        { { 0, 0, 0, 10 }, "isEmpty", {}, true },
        { { 0, 0, nan, 10 }, "isEmpty", {}, false },
        { square, "isEmpty", {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto call = callRectangle (c.start, c.name, c.args);
        // The type is checked first, because the cast to bool below would also accept a number or
        // a void value.
        ASSERT_TRUE (call.result.isBool());
        EXPECT_EQ ((bool) call.result, c.expected);
    }
}

TEST (ScriptRectangleMethodTest, TextArrayAndArgumentReading)
{
    EXPECT_EQ (callRectangle ({ 1, 2, 3, 4 }, "toString", {}).result.toString(), "1 2 3 4");
    EXPECT_EQ (callRectangle ({ 1.5, 2, 3, 4 }, "toString", {}).result.toString(), "1.5 2 3 4");
    EXPECT_EQ (juce::JSON::toString (callRectangle ({ 1, 2, 3, 4 }, "toArray", {}).result, true), "[1.0, 2.0, 3.0, 4.0]");

    struct Case { std::vector<juce::var> args; bool read; };
    const Case cases[] = {
        { { juce::var (new ScriptRectangle (1, 2, 3, 4)) }, true },
        { { array ({ 1, 2, 3, 4 }) }, true },
        { { 1, 2, 3, 4 }, true },
        { { array ({ 1, 2, 3 }) }, false },
        { { 1, 2, 3 }, false },
        { { 1, 2, 3, 4, 5 }, false },
        { { "1 2 3 4" }, false },
        { {}, false },
    };

    for (const auto& c : cases)
    {
        // Starts with values that no case contains, so that a refused reading can be seen to leave
        // the output untouched.
        juce::Rectangle<double> out (9, 9, 9, 9);
        const juce::var::NativeFunctionArgs a ({}, c.args.data(), (int) c.args.size());
        EXPECT_EQ (RectangleDynamicObject::rectangleFromArguments (a, out), c.read) << c.args.size();
        EXPECT_TRUE (sameRectangle (out, c.read ? juce::Rectangle<double> (1, 2, 3, 4) : juce::Rectangle<double> (9, 9, 9, 9)));
    }
}

} // namespace kobu
