/*
 * Resolves the globals object anew on each read or write, so a node follows the root's current
 * object instead of staying with the one from parsing.
 */
#include "scripting/engine/GlobalReference.h"

#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/Scope.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

juce::DynamicObject* RootObject::GlobalReference::getGlobals (const Scope& s) const noexcept
{
    if (s.root != nullptr)
        if (auto* shared = s.root->getSpecialData().globals.get())
            return shared;

    // This can be null as well, so both callers test the result.
    return globals.get();
}

juce::var RootObject::GlobalReference::evaluate (const Scope& s) const
{
    if (auto* g = getGlobals (s))
        if (auto* v = g->getProperties().getVarPointer (name))
            return *v;

    return {};
}

void RootObject::GlobalReference::assign (const Scope& s, const juce::var& newValue) const
{
    // With neither object present, the value is dropped without an error.
    if (auto* g = getGlobals (s))
        g->setProperty (name, newValue);
}

} // namespace kobu
