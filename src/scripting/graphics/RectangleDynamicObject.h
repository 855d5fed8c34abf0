#pragma once

#include "update/ObjectWithJSONConverter.h"
#include "tools/debug/DebugableObjectBase.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <memory>

namespace kobu
{

/** A rectangle that scripts hold as an object: x, y, width and height as doubles, which
    scripts read and write as its properties "x", "y", "width" and "height". A new one holds
    four zeros.

    It has exactly these four properties: writing another name creates nothing, and none of
    them can be removed. Its methods ("withX", "reduced", ...) come from one method table that
    every living rectangle shares (getFunctionMap()): the first rectangle makes it, the last
    one deletes it.

    As JSON it is an array of four numbers, [x, y, width, height], which readRectangle() and
    any JSON parser read back.
*/
class RectangleDynamicObject : public juce::DynamicObject,
                               public juce::ObjectWithJSONConverter,
                               public DebugableObjectBase
{
public:
    /** A method of the shared table: called with the call's arguments (whose thisObject is the
        rectangle).
    */
    using Function = std::function<juce::var (const juce::var::NativeFunctionArgs&)>;

    /** The method table of the rectangles. Its constructor fills it with the methods of the
        script rectangles (ScriptingObjects::ScriptRectangle, where it is defined).
    */
    struct FunctionMap : public std::map<juce::Identifier, Function>
    {
        FunctionMap();
    };

    RectangleDynamicObject();
    RectangleDynamicObject (double x, double y, double width, double height);

    juce::Rectangle<double> getRectangle() const noexcept   { return { x, y, width, height }; }
    void setRectangle (juce::Rectangle<double> r);

    /** True for "x", "y", "width" and "height" only. */
    bool hasProperty (const juce::Identifier& name) const override;

    /** The field of one of the four names as a double; void for any other name. */
    const juce::var& getProperty (const juce::Identifier& name) const override;

    /** A value written to "x", "y", "width" or "height" sets that field (a numeric text is
        read as its number); other names are ignored.
    */
    void setProperty (const juce::Identifier& name, const juce::var& newValue) override;

    /** Does nothing: the four properties stay. */
    void removeProperty (const juce::Identifier&) override {}

    bool hasMethod (const juce::Identifier& name) const override;

    /** Calls the table's function of the name; void when the table has none. */
    juce::var invokeMethod (juce::Identifier name, const juce::var::NativeFunctionArgs& args) override;

    /** Writes [x, y, width, height] (for juce::JSON and for kobu::JSONWriter). */
    void writeAsJSON (juce::OutputStream& out, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces) override;

    /** The method table that this rectangle shares with every other one that lives now. It
        is filled when it is made and afterwards only read.
    */
    FunctionMap& getFunctionMap() const noexcept            { return *functions; }

    /** A rectangle of single-precision floats read from a 4-element array of numbers or from
        a rectangle object; anything else gives an empty rectangle and, with an error sink,
        says why there.
    */
    static juce::Rectangle<float> readRectangle (const juce::var& value, juce::Result* error = nullptr);

    /** Reads the rectangle argument of a method: exactly one rectangle object, exactly one
        array of four numbers, or exactly four numbers. Any other form returns false and leaves
        the output as it was.
    */
    static bool rectangleFromArguments (const juce::var::NativeFunctionArgs& args, juce::Rectangle<double>& output);

    /** A clone of the object (of its own class) that holds the rectangle, as a value; void
        when the value is no rectangle object.
    */
    static juce::var cloneWithRectangle (const juce::var& thisObject, juce::Rectangle<double> r);

    /** A new rectangle object of the same values. */
    juce::DynamicObject::Ptr clone() override;

    juce::Identifier getObjectName() const override         { return "Rectangle"; }
    juce::String getValueText() const override;

    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;

private:
    void updateProperties();

    // The table of the living rectangles: made by the first, deleted with the last.
    const juce::SharedResourcePointer<FunctionMap> functions;

    JUCE_DECLARE_NON_COPYABLE (RectangleDynamicObject)
};

} // namespace kobu
