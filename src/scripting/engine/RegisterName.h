#pragma once

#include "scripting/engine/Expression.h"

namespace kobu
{

class VarRegister;

/** A `reg` variable: one of the register slots of the namespace that declared it, resolved
    when the script was parsed. Reading copies the slot's value and writing replaces it, with
    no lookup, lock or comparison, so registers are the variables that audio callbacks use.
    The slot belongs to the root's namespaces, which outlive the tree.
*/
struct KobuJavascriptEngine::RootObject::RegisterName : public Expression
{
    RegisterName (const ScriptLocation& l, VarRegister* registerStorage, int slotIndex, juce::var* slotValue,
                  const juce::Identifier& registerName)
        : Expression (l), storage (registerStorage), index (slotIndex), slot (slotValue), name (registerName)
    {
    }

    juce::var evaluate (const Scope&) const override                { return *slot; }
    void assign (const Scope&, const juce::var& newValue) const override { *slot = newValue; }
    const juce::var* peek (const Scope&) const override             { return slot; }
    juce::Identifier getVariableName() const override               { return name; }
    juce::String getDescription() const override                    { return name.toString(); }

    VarRegister* storage;
    int index;
    juce::var* slot;
    juce::Identifier name;
};

} // namespace kobu
