#pragma once

#include "scripting/engine/Expression.h"

#include <atomic>

namespace kobu
{

/** A name looked up in the scope chain when it runs.

    Reading walks the scope objects from the current scope outwards; a `this` that none holds
    reads the root's this-value of the calling thread. Assigning replaces the first scope
    object's or the root's property of that name; a name that none holds is created on the root
    only when the parser marked it as a definition, else the assignment is an error.
*/
struct KobuJavascriptEngine::RootObject::UnqualifiedName : public Expression
{
    UnqualifiedName (const ScriptLocation& l, const juce::Identifier& n) : Expression (l), name (n) {}

    [[gnu::hot]] juce::var evaluate (const Scope&) const override;
    [[gnu::hot]] const juce::var* peek (const Scope&) const override;
    [[gnu::hot]] void assign (const Scope&, const juce::var&) const override;

    juce::String getDescription() const override        { return name.toString(); }
    juce::Identifier getVariableName() const override   { return name; }

    bool isDefinition = false;
    juce::Identifier name;

    /** Where the name was found last time in its scope object's property list: a loop that reads
        a root variable finds it there at once instead of walking past the root's built-ins.
        Only a hint, checked before use; any thread may update it.
    */
    mutable std::atomic<int> lastIndex { 0 };
};

} // namespace kobu
