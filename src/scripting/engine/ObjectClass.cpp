#include "scripting/engine/ObjectClass.h"

#include "scripting/engine/FunctionObject.h"
#include "scripting/graphics/RectangleDynamicObject.h"
#include "scripting/objects/fixobj/ObjectReference.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::ObjectClass::ObjectClass()
{
    setMethod ("dump", [] (const juce::var::NativeFunctionArgs&) -> juce::var
    {
        return juce::var::undefined();
    });

    setMethod ("clone", [] (const juce::var::NativeFunctionArgs& a) -> juce::var
    {
        return cloneValue (a.thisObject);
    });
}

juce::var RootObject::ObjectClass::cloneValue (const juce::var& value)
{
    return cloneValue (value, 0);
}

juce::var RootObject::ObjectClass::cloneValue (const juce::var& value, int depth)
{
    if (! value.isObject() && ! value.isArray())
        return value;

    if (depth >= KobuJavascriptEngine::maxNestingDepth)
        throw juce::String ("Cannot clone a value nested deeper than " + juce::String (KobuJavascriptEngine::maxNestingDepth) + " levels");

    if (auto* array = value.getArray())
    {
        juce::Array<juce::var> copy;
        copy.ensureStorageAllocated (array->size());

        for (auto& element : *array)
            copy.add (cloneValue (element, depth + 1));

        return copy;
    }

    // A record (or an array or stack of them) is a view of bytes that its layout owns: the
    // clone is its JSON text, which keeps the values as they are now.
    if (fixobj::ObjectReference::isFixedLayoutValue (value))
        return fixobj::ObjectReference::toJSONText (value);

    // The objects that copy themselves stay what they are: a script function is read afresh,
    // a rectangle stays a rectangle (with its methods).
    if (auto* function = dynamic_cast<FunctionObject*> (value.getObject()))
        return juce::var (function->clone().get());

    if (auto* rectangle = dynamic_cast<RectangleDynamicObject*> (value.getObject()))
        return juce::var (rectangle->clone().get());

    if (auto* o = value.getDynamicObject())
    {
        juce::DynamicObject::Ptr copy (new juce::DynamicObject());

        for (auto& p : o->getProperties())
            copy->setProperty (p.name, cloneValue (p.value, depth + 1));

        return juce::var (copy.get());
    }

    return value;
}

} // namespace kobu
