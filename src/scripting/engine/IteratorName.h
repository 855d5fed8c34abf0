#pragma once

#include "scripting/engine/LoopStatement.h"

namespace kobu
{

/** The loop variable inside the body of a for-in loop: the element, sample, property name or
    element record at the position of the innermost run of its loop. Assigning writes into the
    iterated array, buffer or object at that position (a record is copied into the element).
*/
struct KobuJavascriptEngine::RootObject::LoopStatement::IteratorName : public Expression
{
    IteratorName (const ScriptLocation& l, const juce::Identifier& n, const LoopStatement* owner)
        : Expression (l), name (n), loop (owner) {}

    juce::var evaluate (const Scope&) const override;
    void assign (const Scope&, const juce::var&) const override;

    juce::Identifier getVariableName() const override   { return name; }

    juce::Identifier name;
    const LoopStatement* loop;
};

} // namespace kobu
