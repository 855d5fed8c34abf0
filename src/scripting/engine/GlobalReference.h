#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** A property of the globals object that every script of one program shares; the node reads
    and writes the globals of the root it runs in. An absent property reads as void.
*/
struct KobuJavascriptEngine::RootObject::GlobalReference : public Expression
{
    GlobalReference (const ScriptLocation& l, juce::DynamicObject* globalsObject, const juce::Identifier& globalName)
        : Expression (l), globals (globalsObject), name (globalName) {}

    juce::var evaluate (const Scope&) const override;
    void assign (const Scope&, const juce::var&) const override;
    juce::String getDescription() const override    { return name.toString(); }

    juce::DynamicObject::Ptr globals;
    juce::Identifier name;
};

} // namespace kobu
