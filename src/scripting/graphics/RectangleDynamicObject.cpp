#include "scripting/graphics/RectangleDynamicObject.h"

namespace kobu
{

namespace rectangleproperties
{
    const juce::Identifier& xId()       { static const juce::Identifier id ("x"); return id; }
    const juce::Identifier& yId()       { static const juce::Identifier id ("y"); return id; }
    const juce::Identifier& widthId()   { static const juce::Identifier id ("width"); return id; }
    const juce::Identifier& heightId()  { static const juce::Identifier id ("height"); return id; }
}

using namespace rectangleproperties;

RectangleDynamicObject::RectangleDynamicObject()
{
    updateProperties();
}

RectangleDynamicObject::RectangleDynamicObject (double newX, double newY, double newWidth, double newHeight)
    : x (newX), y (newY), width (newWidth), height (newHeight)
{
    updateProperties();
}

void RectangleDynamicObject::setRectangle (juce::Rectangle<double> r)
{
    x = r.getX();
    y = r.getY();
    width = r.getWidth();
    height = r.getHeight();
    updateProperties();
}

void RectangleDynamicObject::setProperty (const juce::Identifier& name, const juce::var& newValue)
{
    double* field = name == xId() ? &x : name == yId() ? &y : name == widthId() ? &width : name == heightId() ? &height : nullptr;

    if (field == nullptr)
    {
        juce::DynamicObject::setProperty (name, newValue);
        return;
    }

    *field = (double) newValue;
    juce::DynamicObject::setProperty (name, *field);
}

void RectangleDynamicObject::updateProperties()
{
    juce::DynamicObject::setProperty (xId(), x);
    juce::DynamicObject::setProperty (yId(), y);
    juce::DynamicObject::setProperty (widthId(), width);
    juce::DynamicObject::setProperty (heightId(), height);
}

juce::String RectangleDynamicObject::getValueText() const
{
    return "[" + juce::String (x) + ", " + juce::String (y) + ", " + juce::String (width) + ", " + juce::String (height) + "]";
}

juce::Rectangle<float> RectangleDynamicObject::readRectangle (const juce::var& value, juce::Result* error)
{
    if (auto* r = dynamic_cast<RectangleDynamicObject*> (value.getObject()))
        return r->getRectangle().toFloat();

    if (auto* array = value.getArray(); array != nullptr && array->size() == 4)
        return { (float) array->getReference (0), (float) array->getReference (1),
                 (float) array->getReference (2), (float) array->getReference (3) };

    if (error != nullptr)
        *error = juce::Result::fail ("not a rectangle: an array of four numbers or a Rectangle is needed");

    return {};
}

} // namespace kobu
