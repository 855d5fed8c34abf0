#pragma once

#include "scripting/api/DebugableObjectBase.h"

#include <juce_graphics/juce_graphics.h>

namespace kobu
{

/** A rectangle that scripts hold as an object: x, y, width and height as doubles, which
    scripts read and write as its properties "x", "y", "width" and "height". A new one holds
    four zeros.
*/
class RectangleDynamicObject : public juce::DynamicObject,
                               public DebugableObjectBase
{
public:
    RectangleDynamicObject();
    RectangleDynamicObject (double x, double y, double width, double height);

    juce::Rectangle<double> getRectangle() const noexcept   { return { x, y, width, height }; }
    void setRectangle (juce::Rectangle<double> r);

    /** A number written to "x", "y", "width" or "height" sets that field; other properties
        are stored as in any object.
    */
    void setProperty (const juce::Identifier& name, const juce::var& newValue) override;

    /** A rectangle of single-precision floats read from a 4-element array of numbers or from
        a rectangle object; anything else gives an empty rectangle and, with an error sink,
        says why there.
    */
    static juce::Rectangle<float> readRectangle (const juce::var& value, juce::Result* error = nullptr);

    juce::Identifier getObjectName() const override         { return "Rectangle"; }
    juce::String getValueText() const override;

    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;

private:
    void updateProperties();

    JUCE_DECLARE_NON_COPYABLE (RectangleDynamicObject)
};

} // namespace kobu
