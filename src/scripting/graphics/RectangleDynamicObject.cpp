/*
 * Keeps a script rectangle in two places: the four double fields, which the C++ code computes
 * with, and the property set of juce::DynamicObject, which getProperty() answers from.
 * setRectangle() and setProperty() update both, so a change to the fields must take one of these
 * two ways or getProperty() would still answer the old value. Method calls are looked up by name
 * in the shared function table, whose functions can read a rectangle argument with
 * rectangleFromArguments() and make a result with cloneWithRectangle().
 */
#include "scripting/graphics/RectangleDynamicObject.h"

namespace kobu
{

namespace rectangleproperties
{
    // Each name is built on first use and then kept, so later comparisons need no lookup in the
    // string pool. The accessors also work while other static objects are still being constructed.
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

namespace
{
    bool isRectangleProperty (const juce::Identifier& name)
    {
        return name == xId() || name == yId() || name == widthId() || name == heightId();
    }
}

bool RectangleDynamicObject::hasProperty (const juce::Identifier& name) const
{
    return isRectangleProperty (name);
}

const juce::var& RectangleDynamicObject::getProperty (const juce::Identifier& name) const
{
    // The four fields are mirrored in the object's own property set, whose values stay valid
    // after the call.
    if (isRectangleProperty (name))
        return juce::DynamicObject::getProperty (name);

    static const juce::var none;
    return none;
}

void RectangleDynamicObject::setProperty (const juce::Identifier& name, const juce::var& newValue)
{
    // Picks the field by name; null marks a name that is none of the four, and the write ends
    // there without touching the property set.
    double* field = name == xId() ? &x : name == yId() ? &y : name == widthId() ? &width : name == heightId() ? &height : nullptr;

    if (field == nullptr)
        return;

    *field = newValue.isString() ? newValue.toString().getDoubleValue() : (double) newValue;
    // Stores the converted double and not newValue, so a field written as the text "12.5" reads
    // back as the number 12.5.
    juce::DynamicObject::setProperty (name, *field);
}

bool RectangleDynamicObject::hasMethod (const juce::Identifier& name) const
{
    return functions->count (name) != 0;
}

juce::var RectangleDynamicObject::invokeMethod (juce::Identifier name, const juce::var::NativeFunctionArgs& args)
{
    // An unknown name and an entry that holds an empty function both end in void; calling an empty
    // std::function would throw.
    if (auto f = functions->find (name); f != functions->end() && f->second)
        return f->second (args);

    return {};
}

void RectangleDynamicObject::writeAsJSON (juce::OutputStream& out, int, bool, int)
{
    // Each value as juce::JSON writes a double, so that the text reads back as the same numbers.
    out << "[" << juce::JSON::toString (x) << ", " << juce::JSON::toString (y) << ", "
        << juce::JSON::toString (width) << ", " << juce::JSON::toString (height) << "]";
}

void RectangleDynamicObject::updateProperties()
{
    // The base class is named explicitly: an unqualified call would reach the override above,
    // which converts the value and writes the field again.
    juce::DynamicObject::setProperty (xId(), x);
    juce::DynamicObject::setProperty (yId(), y);
    juce::DynamicObject::setProperty (widthId(), width);
    juce::DynamicObject::setProperty (heightId(), height);
}

juce::String RectangleDynamicObject::getValueText() const
{
    return "[" + juce::String (x) + ", " + juce::String (y) + ", " + juce::String (width) + ", " + juce::String (height) + "]";
}

bool RectangleDynamicObject::rectangleFromArguments (const juce::var::NativeFunctionArgs& a, juce::Rectangle<double>& output)
{
    if (a.numArguments == 4)
    {
        output = { (double) a.arguments[0], (double) a.arguments[1], (double) a.arguments[2], (double) a.arguments[3] };
        return true;
    }

    if (a.numArguments != 1)
        return false;

    if (auto* r = dynamic_cast<RectangleDynamicObject*> (a.arguments[0].getObject()))
    {
        output = r->getRectangle();
        return true;
    }

    // An array of another length falls through to false: [1, 2, 3] is not padded with a zero.
    if (auto* array = a.arguments[0].getArray(); array != nullptr && array->size() == 4)
    {
        output = { (double) array->getReference (0), (double) array->getReference (1),
                   (double) array->getReference (2), (double) array->getReference (3) };
        return true;
    }

    return false;
}

juce::var RectangleDynamicObject::cloneWithRectangle (const juce::var& thisObject, juce::Rectangle<double> r)
{
    auto* source = dynamic_cast<RectangleDynamicObject*> (thisObject.getObject());

    if (source == nullptr)
        return {};

    // clone() is virtual, so a derived rectangle yields its own class. The returned var takes its
    // reference before the local pointer gives up its own, which keeps the new object alive.
    auto copy = source->clone();

    if (auto* target = dynamic_cast<RectangleDynamicObject*> (copy.get()))
        target->setRectangle (r);

    return juce::var (copy.get());
}

juce::DynamicObject::Ptr RectangleDynamicObject::clone()
{
    return new RectangleDynamicObject (x, y, width, height);
}

juce::Rectangle<float> RectangleDynamicObject::readRectangle (const juce::var& value, juce::Result* error)
{
    // The error sink is written on failure only; a caller that uses one sink for several reads
    // must reset it in between.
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
