#pragma once

#include "core/modules/FactoryType.h"

namespace kobu
{

/** The rule of a synth group's sound-generator factory: no containers inside a group.

    It refuses the types of its rows ("SynthChain", "GlobalModulatorContainer", "SynthGroup",
    "MacroModulationSource") and allows every other.
*/
class SynthGroupConstrainer : public FactoryType::Constrainer
{
public:
    SynthGroupConstrainer();

    bool allowType (const juce::Identifier& typeId) override;
    juce::String getDescription() const override            { return "No container modules"; }

    /** The refused types, in order. */
    const juce::Array<FactoryType::ProcessorEntry>& getRefusedTypes() const noexcept { return refusedTypes; }

private:
    juce::Array<FactoryType::ProcessorEntry> refusedTypes;

    JUCE_DECLARE_NON_COPYABLE (SynthGroupConstrainer)
};

} // namespace kobu
