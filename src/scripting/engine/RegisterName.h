#pragma once

#include "scripting/engine/Expression.h"
#include "scripting/engine/VarRegister.h"

namespace kobu
{

/** A `reg` variable: one slot of its namespace's register table, read and written without a
    lookup or a lock.
*/
struct KobuJavascriptEngine::RootObject::RegisterName : public Expression
{
    RegisterName (const ScriptLocation& l, VarRegister* r, int slotIndex, const juce::Identifier& registerName)
        : Expression (l), registers (r), index (slotIndex), slot (r->getVarPointer (slotIndex)), name (registerName) {}

    juce::var evaluate (const Scope&) const override                    { return *slot; }
    const juce::var* peek (const Scope&) const override                 { return slot; }
    void assign (const Scope&, const juce::var& value) const override   { *slot = value; }
    juce::Identifier getVariableName() const override                   { return name; }
    juce::String getDescription() const override                        { return name.toString(); }

    VarRegister* registers;
    int index;
    juce::var* slot;
    juce::Identifier name;
};

} // namespace kobu
