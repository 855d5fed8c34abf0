#pragma once

#include "scripting/graphics/RectangleDynamicObject.h"

namespace kobu::ScriptingObjects
{

/** The object that a script's Rectangle (...) makes. */
class ScriptRectangle : public RectangleDynamicObject
{
public:
    using RectangleDynamicObject::RectangleDynamicObject;
};

} // namespace kobu::ScriptingObjects
