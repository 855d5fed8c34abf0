#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The register variables of one script namespace: 32 value slots with a name each.

    Slots are filled from the first one without gaps; a slot whose name is empty is free, so the
    number in use is the index of the first free slot. The table has a fixed size and never
    allocates, so the parser can hand out pointers to its slots and scripts read and write them
    from the audio thread without a lookup.
*/
class VarRegister
{
public:
    static constexpr int numRegisters = 32;

    VarRegister() = default;

    /** Stores the value in the slot of that name, else in the first free slot. When all 32
        slots hold other names nothing is stored.
    */
    void addRegister (const juce::Identifier& name, const juce::var& value);

    /** The index of the first free slot (0 to 32). */
    int getNumUsedRegisters() const noexcept;

    /** The slot (0 to 31) of that name, or -1. */
    int getRegisterIndex (const juce::Identifier& name) const noexcept;

    /** The name of a slot; empty outside 0 to 31 and for a free slot. */
    juce::Identifier getRegisterId (int index) const noexcept;

    /** The value of a slot; void outside 0 to 31. */
    juce::var getFromRegister (int index) const;

    /** The slot itself, or null outside 0 to 31. */
    juce::var* getVarPointer (int index) noexcept;

private:
    juce::var values[numRegisters];
    juce::Identifier names[numRegisters];

    JUCE_DECLARE_NON_COPYABLE (VarRegister)
};

} // namespace kobu
