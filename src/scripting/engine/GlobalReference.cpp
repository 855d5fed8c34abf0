#include "scripting/engine/GlobalReference.h"

#include "scripting/engine/KobuSpecialData.h"
#include "scripting/engine/Scope.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

juce::var RootObject::GlobalReference::evaluate (const Scope& s) const
{
    if (auto* g = s.root->getSpecialData().globals.get())
        if (const auto* v = g->getProperties().getVarPointer (name))
            return *v;

    return {};
}

void RootObject::GlobalReference::assign (const Scope& s, const juce::var& value) const
{
    if (auto* g = s.root->getSpecialData().globals.get())
        g->setProperty (name, value);
}

} // namespace kobu
