/*
 * Reads and writes an inline function's local through a slot index fixed when the node is built,
 * so running it looks up no name here.
 */
#include "scripting/engine/LocalReference.h"

#include "scripting/engine/InlineFunctionObject.h"

namespace kobu
{

using RootObject = KobuJavascriptEngine::RootObject;

RootObject::LocalReference::LocalReference (const ScriptLocation& l, InlineFunction::Object* f, const juce::Identifier& localName)
    : Expression (l), owner (f), name (localName), index (f->addLocalName (localName))
{
}

juce::var RootObject::LocalReference::evaluate (const Scope&) const
{
    // Without a slot, reading gives void and assign() drops the value.
    if (const auto* v = owner->getLocalSlot (index))
        return *v;

    return {};
}

void RootObject::LocalReference::assign (const Scope&, const juce::var& value) const
{
    if (auto* v = owner->getLocalSlot (index))
        *v = value;
}

} // namespace kobu
