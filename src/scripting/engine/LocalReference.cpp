#include "scripting/engine/LocalReference.h"

#include "scripting/engine/InlineFunctionObject.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

juce::var RootObject::LocalReference::evaluate (const Scope&) const
{
    if (const auto* v = owner->localProperties.get().getVarPointer (name))
        return *v;

    return {};
}

void RootObject::LocalReference::assign (const Scope&, const juce::var& value) const
{
    owner->localProperties.get().set (name, value);
}

} // namespace kobu
