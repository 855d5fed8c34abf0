#pragma once

#include "scripting/graphics/RectangleDynamicObject.h"

namespace kobu::ScriptingObjects
{

/** The object that a script's Rectangle (...) makes. */
class ScriptRectangle : public RectangleDynamicObject
{
public:
    using RectangleDynamicObject::RectangleDynamicObject;

    /** A new script rectangle of the same area. */
    juce::DynamicObject::Ptr clone() override      { return new ScriptRectangle (x, y, width, height); }
};

} // namespace kobu::ScriptingObjects
