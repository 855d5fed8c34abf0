/*
 * Checks the way of rectangles between native code and scripts in both directions, and then the
 * object that scripts hold. Values are read by getRectangleFromVar() and its integer counterpart,
 * which report trouble through an optional result, and are written by rectangleToScriptValue().
 * The method test keeps one rectangle through all its steps, so its expectations depend on the
 * order of the calls.
 */
#include "scripting/graphics/GraphicsTestHelpers.h"

#include "scripting/graphics/ScriptRectangle.h"

namespace kobu
{
using namespace kobu::test;
using ScriptingObjects::ScriptRectangle;

TEST (ScriptRectangle, ReadersTellWhatIsWrongAndGiveTheEmptyArea)
{
    // A null error stands for success: it becomes an empty string, which is also the message of an
    // ok result.
    struct Case { juce::var value; const char* error; juce::Rectangle<float> expected; };
    const auto inf = std::numeric_limits<double>::infinity();

    // Wrong data gives the empty area with an error, but an infinite width is no error: that field
    // alone becomes 0 and the height stays 5.
    const Case cases[] = {
        { array ({ 1, 2, 3 }), "Rectangle array needs 4 elements", {} },
        { "1, 2, 3, 4", "Rectangle data is not an array", {} },
        { juce::var(), "Rectangle data is not an array", {} },
        { array ({ 0, 0, inf, 5 }), nullptr, { 0, 0, 0, 5 } },
        { array ({ 1, 2, 3, 4 }), nullptr, { 1, 2, 3, 4 } },
        { juce::var (new ScriptRectangle (1.5, 2, 3, 4)), nullptr, { 1.5f, 2, 3, 4 } },
    };

    for (const auto& c : cases)
    {
        auto result = juce::Result::ok();
        EXPECT_EQ (getRectangleFromVar (c.value, &result), c.expected) << c.value.toString();
        EXPECT_EQ (result.getErrorMessage(), juce::String (c.error)) << c.value.toString();

        // A result of its own, so that an error from the first reader cannot pass for one from the
        // integer reader.
        auto intResult = juce::Result::ok();
        getIntRectangleFromVar (c.value, &intResult);
        EXPECT_EQ (intResult.getErrorMessage(), juce::String (c.error)) << c.value.toString();
    }
}

TEST (ScriptRectangle, IntegerReadingRoundsHalvesToEven)
{
    // The halves go to the even neighbour: 0.5 to 0, 1.5 to 2, 10.5 to 10 and 11.5 to 12.
    EXPECT_EQ (getIntRectangleFromVar (juce::var (new ScriptRectangle (0.5, 1.5, 10.5, 11.5))), juce::Rectangle<int> (0, 2, 10, 12));
    // Numbers in an array are cut instead of rounded: 1.9 gives 1, where rounding would give 2.
    EXPECT_EQ (getIntRectangleFromVar (array ({ 1.9, 2, 3, 4 })), juce::Rectangle<int> (1, 2, 3, 4));
}

TEST (ScriptRectangle, AreasGoToScriptsAsFourDoublesInAnArrayOrARectangleObject)
{
    // Whole and fractional values alike arrive as doubles in the order x, y, width, height;
    // each call makes a new value, so that a script that changes one changes no other.
    const juce::Rectangle<float> areas[] = { { 0.0f, 0.0f, 128.0f, 28.0f }, { 1.5f, -2.25f, 0.5f, 300.75f } };

    for (const auto& area : areas)
    {
        // Widening a float to double is exact, so the comparisons below need no tolerance.
        const double expected[] = { area.getX(), area.getY(), area.getWidth(), area.getHeight() };

        const auto list = rectangleToScriptValue (area, false);
        ASSERT_TRUE (list.isArray()) << area.toString();
        ASSERT_EQ (list.size(), 4);

        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE (list[i].isDouble()) << area.toString() << " element " << i;
            EXPECT_EQ ((double) list[i], expected[i]) << area.toString() << " element " << i;
        }

        // The first list is still alive here, so a different address proves that the second call
        // made its own array.
        EXPECT_NE (rectangleToScriptValue (area, false).getArray(), list.getArray());

        const auto object = rectangleToScriptValue (area, true);
        auto* r = dynamic_cast<ScriptRectangle*> (object.getObject());
        ASSERT_NE (r, nullptr) << area.toString();
        EXPECT_EQ (r->getRectangle(), area.toDouble());
        EXPECT_EQ (getRectangleFromVar (object), area) << "read back as it went out";
        EXPECT_NE (rectangleToScriptValue (area, true).getObject(), object.getObject());
    }
}

TEST (ScriptRectangle, FieldsByIndexAndByName)
{
    ScriptRectangle r (1, 2, 3, 4);

    // The indices 0 to 3 are x, y, width and height. Writing to index 4 is ignored, and reading it
    // gives a void value.
    r.assign (2, 7);
    r.assign (4, 99);
    EXPECT_EQ (r.width, 7.0);
    EXPECT_TRUE (r.getAssignedValue (4).isVoid());
    EXPECT_EQ ((double) r.getAssignedValue (1), 2.0);

    EXPECT_TRUE (r.assignByName ("height", 8));
    // An unknown name is refused and does not become a new property of the object, as the next
    // line checks.
    EXPECT_FALSE (r.assignByName ("depth", 8));
    EXPECT_FALSE (r.hasProperty ("depth"));
    EXPECT_EQ (r.getValueText(), "1 2 7 8");
}

TEST (ScriptRectangle, MethodsReturnNewRectanglesOrChangeThisOne)
{
    // This value owns the rectangle, so it must outlive the reference taken from it below.
    const juce::var value (new ScriptRectangle (0, 0, 100, 50));
    auto& r = *dynamic_cast<ScriptRectangle*> (value.getObject());

    auto invoke = [&] (const char* name, std::initializer_list<juce::var> args)
    {
        juce::Array<juce::var> a (args);
        return r.invokeMethod (name, juce::var::NativeFunctionArgs (value, a.getRawDataPointer(), a.size()));
    };

    auto rect = [] (const juce::var& v) { return getRectangleFromVar (v); };

    // Ten off every side: 100 - 20 = 80 wide and 50 - 20 = 30 high.
    EXPECT_EQ (rect (invoke ("reduced", { 10 })), juce::Rectangle<float> (10, 10, 80, 30));
    EXPECT_EQ (rect (invoke ("withX", { 5 })), juce::Rectangle<float> (5, 0, 100, 50));
    EXPECT_EQ (r.getRectangle(), juce::Rectangle<double> (0, 0, 100, 50));   // unchanged

    EXPECT_EQ (rect (invoke ("removeFromTop", { 20 })), juce::Rectangle<float> (0, 0, 100, 20));
    // Here the rectangle itself changes: the strip of 20 is gone from its top. The checks that
    // follow start from y 20.
    EXPECT_EQ (r.getRectangle(), juce::Rectangle<double> (0, 20, 100, 30));

    EXPECT_TRUE (invoke ("setSize", { 100, 50 }).isVoid());
    EXPECT_EQ (r.getRectangle(), juce::Rectangle<double> (0, 20, 100, 50));

    EXPECT_TRUE ((bool) invoke ("contains", { array ({ 10, 30 }) }));
    EXPECT_FALSE ((bool) invoke ("isEmpty", {}));
    EXPECT_EQ (invoke ("toString", {}).toString(), "0 20 100 50");
    EXPECT_EQ (juce::JSON::toString (invoke ("toArray", {}), true), "[0.0, 20.0, 100.0, 50.0]");
    EXPECT_EQ (rect (invoke ("withAspectRatioLike", { array ({ 0, 0, 10, 10 }) })), juce::Rectangle<float> (0, 45, 100, 100));

    for (const auto& name : ScriptRectangle::getMethodNames())
        EXPECT_TRUE (r.hasMethod (juce::Identifier (name))) << name;

    // The loop above would not notice a name that is missing from the list, but this count does;
    // it has to change along with the set of methods.
    EXPECT_EQ (ScriptRectangle::getMethodNames().size(), 35);
}

} // namespace kobu
