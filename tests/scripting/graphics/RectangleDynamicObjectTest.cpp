/*
 * Checks a rectangle that scripts use as a dynamic object: a fixed set of four numeric properties,
 * written to JSON as an array of four numbers. Its methods sit in a table that the living
 * rectangles share, so a change made through one shows in the others. The last two tests add
 * entries to that table, and the final one relies on it going away with the last rectangle.
 */
#include "update/json/JSONWriter.h"
#include "scripting/graphics/ScriptRectangle.h"

#include <gtest/gtest.h>

namespace kobu::test
{

TEST (RectangleDynamicObject, HasExactlyItsFourPropertiesAndReadsNumericTexts)
{
    ScriptingObjects::ScriptRectangle r (1.0, 2.0, 3.0, 4.0);

    // The text is converted on the way in: the C++ member holds 12.5 and the property reads back
    // as a double, not as a string.
    r.setProperty ("width", "12.5");
    EXPECT_DOUBLE_EQ (r.width, 12.5);
    EXPECT_TRUE (r.getProperty ("width").isDouble());
    EXPECT_DOUBLE_EQ ((double) r.getProperty ("width"), 12.5);

    r.setProperty ("height", 7);
    EXPECT_DOUBLE_EQ ((double) r.getProperty ("height"), 7.0);

    // An unknown name is dropped without an error, and removing one of the four below has no
    // effect.
    r.setProperty ("colour", 3);
    EXPECT_FALSE (r.hasProperty ("colour"));
    EXPECT_TRUE (r.getProperty ("colour").isVoid());
    EXPECT_EQ (r.getProperties().size(), 4);

    r.removeProperty ("x");
    EXPECT_TRUE (r.hasProperty ("x"));
    EXPECT_DOUBLE_EQ ((double) r.getProperty ("x"), 1.0);
}

TEST (RectangleDynamicObject, WrittenAsJsonItReadsBackEqual)
{
    const juce::var r (new ScriptingObjects::ScriptRectangle (0.5, -2.0, 300.25, 1.0e-3));

    for (const auto& text : { JSONWriter::toString (r, true), juce::JSON::toString (r, true) })
    {
        juce::var parsed;
        ASSERT_TRUE (juce::JSON::parse (text, parsed).wasOk()) << text;
        ASSERT_TRUE (parsed.isArray()) << text;
        // The expected side is made of floats, where 1.0e-3 is rounded, so this compares at float
        // precision. The two checks after it show that the text itself keeps the full double.
        EXPECT_EQ (RectangleDynamicObject::readRectangle (parsed).toDouble(),
                   juce::Rectangle<float> (0.5f, -2.0f, 300.25f, 1.0e-3f).toDouble()) << text;
        EXPECT_DOUBLE_EQ ((double) parsed[2], 300.25);
        EXPECT_DOUBLE_EQ ((double) parsed[3], 1.0e-3);
    }

    // Inside an object as well.
    juce::DynamicObject::Ptr holder = new juce::DynamicObject();
    holder->setProperty ("area", r);
    const auto parsed = juce::JSON::parse (JSONWriter::toString (juce::var (holder.get())));
    EXPECT_EQ (parsed["area"].size(), 4);
}

TEST (RectangleDynamicObject, MethodsComeFromOneSharedTable)
{
    ScriptingObjects::ScriptRectangle a (0, 0, 10, 10);
    auto& table = a.getFunctionMap();
    const juce::Identifier name ("testWidthPlus");
    // The entry is added through one rectangle but called on another, so it must take its
    // rectangle from thisObject. The parameter hides the outer rectangle of the same name.
    table[name] = [] (const juce::var::NativeFunctionArgs& a)
    {
        auto* self = dynamic_cast<RectangleDynamicObject*> (a.thisObject.getObject());
        return self != nullptr ? juce::var (self->width + (double) a.arguments[0]) : juce::var();
    };

    const juce::var bObject (new ScriptingObjects::ScriptRectangle (0, 0, 20, 20));
    auto& b = *bObject.getDynamicObject();
    EXPECT_TRUE (a.hasMethod (name));
    EXPECT_TRUE (b.hasMethod (name));

    const juce::var arg (5);
    const juce::var::NativeFunctionArgs call (bObject, &arg, 1);
    // Runs on the second rectangle: 20 + 5 = 25, where the first would give 15.
    EXPECT_DOUBLE_EQ ((double) b.invokeMethod (name, call), 25.0);

    EXPECT_FALSE (a.hasMethod ("noSuchMethod"));
    EXPECT_TRUE (a.invokeMethod ("noSuchMethod", call).isVoid());

    // Other rectangles still alive would go on seeing the entry, as the table is shared.
    table.erase (name);

    // A copy is a rectangle of the same area.
    auto copy = a.clone();
    auto* r = dynamic_cast<ScriptingObjects::ScriptRectangle*> (copy.get());
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->getRectangle(), a.getRectangle());
}

TEST (RectangleDynamicObject, TheMethodTableLivesAsLongAsARectangle)
{
    const juce::Identifier added ("testAddedWhileTheTableLives");
    // Compared only inside the block below; once its rectangles are gone, the pointer dangles.
    const RectangleDynamicObject::FunctionMap* first = nullptr;

    {
        ScriptingObjects::ScriptRectangle a;
        const juce::var b (new ScriptingObjects::ScriptRectangle (1, 2, 3, 4));
        first = &a.getFunctionMap();
        EXPECT_EQ (&dynamic_cast<RectangleDynamicObject*> (b.getObject())->getFunctionMap(), first);
        EXPECT_EQ (first->size(), (size_t) ScriptingObjects::ScriptRectangle::getMethodNames().size());

        a.getFunctionMap()[added] = [] (const juce::var::NativeFunctionArgs&) { return juce::var (1); };
        EXPECT_TRUE (b.getDynamicObject()->hasMethod (added));
    }

    // The last rectangle took the table with it: the next one gets a new table, filled again.
    ScriptingObjects::ScriptRectangle next;
    // Holds only if no rectangle outside this test is alive, since one would keep the old table
    // and its added entry.
    EXPECT_FALSE (next.hasMethod (added));
    EXPECT_TRUE (next.hasMethod ("withSizeKeepingCentre"));
    EXPECT_EQ (next.getFunctionMap().size(), (size_t) ScriptingObjects::ScriptRectangle::getMethodNames().size());
}

} // namespace kobu::test
