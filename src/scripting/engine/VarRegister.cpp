/*
 * Keeps names and values in two parallel arrays and searches them from slot 0 upwards. No method
 * here frees a slot, so an index stays with its name once given.
 */
#include "scripting/engine/VarRegister.h"

namespace kobu
{

void VarRegister::addRegister (const juce::Identifier& name, const juce::var& value)
{
    for (int i = 0; i < numRegisters; ++i)
    {
        // Used slots come before free ones, so a known name is met first and its value replaced
        // instead of a second slot being taken.
        if (names[i] == name || names[i].isNull())
        {
            names[i] = name;
            values[i] = value;
            return;
        }
    }
}

int VarRegister::getNumUsedRegisters() const noexcept
{
    for (int i = 0; i < numRegisters; ++i)
        if (names[i].isNull())
            return i;

    return numRegisters;
}

int VarRegister::getRegisterIndex (const juce::Identifier& name) const noexcept
{
    // Free slots have a null name too, so without this check a null name would match one.
    if (name.isNull())
        return -1;

    for (int i = 0; i < numRegisters; ++i)
        if (names[i] == name)
            return i;

    return -1;
}

juce::Identifier VarRegister::getRegisterId (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numRegisters) ? names[index] : juce::Identifier();
}

juce::var VarRegister::getFromRegister (int index) const
{
    return juce::isPositiveAndBelow (index, numRegisters) ? values[index] : juce::var();
}

juce::var* VarRegister::getVarPointer (int index) noexcept
{
    return juce::isPositiveAndBelow (index, numRegisters) ? values + index : nullptr;
}

} // namespace kobu
