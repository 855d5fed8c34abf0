/*
 * Looks a constant up by index in its namespace's table at each call, so it yields the value held
 * there at that moment. Each lookup first checks that the namespace still exists and that the
 * index lies within the table.
 */
#include "scripting/engine/ConstReference.h"

#include "scripting/engine/ScriptLocation.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

juce::var RootObject::ConstReference::evaluate (const Scope&) const
{
    if (auto* n = ns.get())
        if (juce::isPositiveAndBelow (index, n->constObjects.size()))
            return n->constObjects.getValueAt (index);

    return {};
}

void RootObject::ConstReference::assign (const Scope&, const juce::var&) const
{
    location.raiseError ("Can't assign to this expression!");
}

bool RootObject::ConstReference::isConstant() const
{
    if (auto* n = ns.get())
    {
        if (juce::isPositiveAndBelow (index, n->constObjects.size()))
        {
            const auto& v = n->constObjects.getValueAt (index);
            // Objects and arrays are held by reference, so their contents can change while the
            // table entry stays the same; they therefore don't count as constant.
            return ! v.isObject() && ! v.isArray();
        }
    }

    return false;
}

juce::Identifier RootObject::ConstReference::getVariableName() const
{
    if (auto* n = ns.get())
        if (juce::isPositiveAndBelow (index, n->constObjects.size()))
            return n->constObjects.getName (index);

    return {};
}

} // namespace kobu
