#pragma once

#include "scripting/api/AssignableObject.h"
#include "scripting/graphics/RectangleDynamicObject.h"

namespace kobu
{

/** A float rectangle from a script value: an array of exactly four numbers (each non-finite
    or denormal element reads 0) or a Rectangle object (its values as they are). Any other
    value gives the empty rectangle and, with a result, "Rectangle array needs 4 elements"
    (an array of another length) or "Rectangle data is not an array".
*/
juce::Rectangle<float> getRectangleFromVar (const juce::var& value, juce::Result* result = nullptr);

/** As getRectangleFromVar(), with integers: array elements through the value's integer
    conversion, a Rectangle object's values rounded to the nearest integer (halves to even).
*/
juce::Rectangle<int> getIntRectangleFromVar (const juce::var& value, juce::Result* result = nullptr);

/** A float that is zero, denormal, infinite or NaN becomes 0; others pass unchanged. */
float sanitiseFloat (float value) noexcept;

/** A rectangle as a script value, its x, y, width and height widened to doubles: a new
    Rectangle object when asObject is set, else a new array of the four values (the form in
    which the look-and-feel's property objects pass their areas).
*/
juce::var rectangleToScriptValue (juce::Rectangle<float> r, bool asObject);

namespace ScriptingObjects
{

/** The object that a script's Rectangle (...) makes: the four fields by name and by index
    (0 ... 3 are x, y, width and height) and the 35 methods of the shared table ("withX",
    "reduced", "removeFromTop", ...), which the first rectangle made fills.
*/
class ScriptRectangle : public RectangleDynamicObject,
                        public AssignableObject
{
public:
    ScriptRectangle();
    ScriptRectangle (double x, double y, double width, double height);
    explicit ScriptRectangle (juce::Rectangle<double> r);
    ~ScriptRectangle() override;

    /** A new script rectangle of the same area. */
    juce::DynamicObject::Ptr clone() override;

    /** Writes the property and answers whether it is one of the four names. */
    bool assignByName (const juce::Identifier& name, const juce::var& newValue);

    void assign (int index, juce::var newValue) override;
    juce::var getAssignedValue (int index) const override;
    int getCachedIndex (const juce::var& indexExpression) const override  { return (int) indexExpression; }

    /** The four values separated by single spaces. */
    juce::String getValueText() const override;

    /** The names of the shared methods, in the order the table is filled. */
    static const juce::StringArray& getMethodNames();

private:
    JUCE_DECLARE_NON_COPYABLE (ScriptRectangle)
};

} // namespace ScriptingObjects
} // namespace kobu
