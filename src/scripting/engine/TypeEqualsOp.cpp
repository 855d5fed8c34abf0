/*
 * Decides strict equality by elimination: a difference in kind gives false before the values are
 * compared, so values of different types are never converted to match.
 */
#include "scripting/engine/TypeEqualsOp.h"

#include "scripting/engine/FunctionObject.h"
#include "scripting/processors/VariantBuffer.h"

namespace kobu
{

bool KobuJavascriptEngine::RootObject::TypeEqualsOp::areTypeEqual (const juce::var& a, const juce::var& b)
{
    if (! a.hasSameTypeAs (b))
        return false;

    if (juce::VariantBuffer::isBuffer (a) != juce::VariantBuffer::isBuffer (b))
        return false;

    // A function is held as an object, so the type check alone would let it be compared with a
    // plain object.
    const auto isFunction = [] (const juce::var& v) { return dynamic_cast<FunctionObject*> (v.getObject()) != nullptr; };

    if (isFunction (a) != isFunction (b))
        return false;

    if ((a.isUndefined() || a.isVoid()) && (b.isUndefined() || b.isVoid()))
        return true;

    return a.equals (b);
}

} // namespace kobu
