/*
 * Refuses module types by exact, case-sensitive id against rows filled once at construction, so a
 * new container type passes until it gets a row.
 */
#include "core/synth/SynthGroupConstrainer.h"

namespace kobu
{

SynthGroupConstrainer::SynthGroupConstrainer()
{
    refusedTypes.add ({ "SynthChain", "Container" });
    refusedTypes.add ({ "GlobalModulatorContainer", "Global Modulator Container" });
    refusedTypes.add ({ "SynthGroup", "Synthesiser Group" });
    refusedTypes.add ({ "MacroModulationSource", "Macro Modulation Source" });
}

bool SynthGroupConstrainer::allowType (const juce::Identifier& typeId)
{
    // Only the id decides; a row's second text is not compared.
    for (const auto& entry : refusedTypes)
        if (entry.type == typeId)
            return false;

    return true;
}

} // namespace kobu
