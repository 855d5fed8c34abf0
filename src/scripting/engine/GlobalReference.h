#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

/** A `global` variable: a property of the globals object that every script of one program
    shares. It is read and written in the object that the root of the evaluation holds, the
    one the program shares now; the object the root had when the script was parsed is kept
    alive and serves while the root has none. An absent property reads as void. The node
    names no variable: a global is not captured by a function literal.
*/
struct KobuJavascriptEngine::RootObject::GlobalReference : public Expression
{
    GlobalReference (const ScriptLocation& l, juce::DynamicObject* globalsObject, const juce::Identifier& globalName)
        : Expression (l), globals (globalsObject), name (globalName)
    {
    }

    juce::var evaluate (const Scope&) const override;
    void assign (const Scope&, const juce::var& newValue) const override;

    juce::DynamicObject::Ptr globals;
    juce::Identifier name;

private:
    juce::DynamicObject* getGlobals (const Scope&) const noexcept;
};

} // namespace kobu
