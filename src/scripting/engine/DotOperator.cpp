#include "scripting/engine/DotOperator.h"

#include "scripting/engine/Scope.h"
#include "scripting/processors/VariantBuffer.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

juce::var RootObject::DotOperator::evaluate (const Scope& s) const
{
    // Nothing else runs until the member is read, so the parent can be read in place.
    juce::var parentValue;
    const auto* parentPointer = parent->peek (s);

    if (parentPointer == nullptr)
    {
        parentValue = parent->evaluate (s);
        parentPointer = &parentValue;
    }

    const auto& p = *parentPointer;

    if (auto* o = p.getDynamicObject())
    {
        if (auto* value = o->getProperties().getVarPointer (child))
            return *value;

        return o->getProperty (child);
    }

    static const juce::Identifier lengthId ("length");

    if (child == lengthId)
    {
        if (auto* array = p.getArray())
            return array->size();

        if (auto* buffer = juce::VariantBuffer::fromVar (p))
            return buffer->size();

        if (p.isString())
            return p.toString().length();
    }

    return juce::var::undefined();
}

void RootObject::DotOperator::assign (const Scope& s, const juce::var& newValue) const
{
    const auto p = parent->evaluate (s);

    if (auto* o = p.getDynamicObject())
    {
        s.root->checkStore (location, p, newValue);
        o->setProperty (child, newValue);
        return;
    }

    location.raiseError ("Cannot assign to this expression!");
}

} // namespace kobu
