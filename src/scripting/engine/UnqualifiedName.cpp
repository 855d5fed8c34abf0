#include "scripting/engine/UnqualifiedName.h"

#include "scripting/engine/Scope.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

namespace
{
    /** The value of the name in the scope object, or null. A name is looked up in every
        scope of the call chain until one holds it, so the search is written out here, where
        the compiler can inline it, rather than called once per scope. A name is held at most
        once by a scope object, so a match at the hinted index is the one the walk would find.
    */
    inline juce::var* findInScope (juce::DynamicObject& scopeObject, const juce::Identifier& name,
                                   std::atomic<int>& hint) noexcept
    {
        auto& properties = scopeObject.getProperties();
        const auto* first = properties.begin();
        const auto size = (int) (properties.end() - first);
        const auto hinted = hint.load (std::memory_order_relaxed);

        if (hinted < size && first[hinted].name == name)
            return const_cast<juce::var*> (&first[hinted].value);

        for (int i = 0; i < size; ++i)
        {
            if (first[i].name == name)
            {
                hint.store (i, std::memory_order_relaxed);
                return const_cast<juce::var*> (&first[i].value);
            }
        }

        return nullptr;
    }
}

const juce::var* RootObject::UnqualifiedName::peek (const Scope& s) const
{
    for (auto* scope = &s; scope != nullptr; scope = scope->parent)
        if (auto* value = findInScope (*scope->scope, name, lastIndex))
            return value;

    return nullptr;
}

juce::var RootObject::UnqualifiedName::evaluate (const Scope& s) const
{
    for (auto* scope = &s; scope != nullptr; scope = scope->parent)
        if (auto* value = findInScope (*scope->scope, name, lastIndex))
            return *value;

    static const juce::Identifier thisId ("this");

    if (name == thisId)
        return s.root->getCurrentThisObject();

    return juce::var::undefined();
}

void RootObject::UnqualifiedName::assign (const Scope& s, const juce::var& newValue) const
{
    for (auto* scope = &s; scope != nullptr; scope = scope->parent)
    {
        if (auto* value = findInScope (*scope->scope, name, lastIndex))
        {
            *value = newValue;
            return;
        }
    }

    if (auto* value = s.root->getProperties().getVarPointer (name))
    {
        *value = newValue;
        return;
    }

    if (isDefinition)
    {
        s.root->setProperty (name, newValue);
        return;
    }

    location.raiseError ("Unqualified assignments are not supported anymore. Use `var` or `const var` or `reg` for definitions");
}

} // namespace kobu
