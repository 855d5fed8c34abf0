#pragma once

#include <juce_core/juce_core.h>

/*  The properties that modulators add to the module state tree. They are a file format (module
    states of the host state, of user presets and of the embedded module tree): never change a
    text.
*/

namespace kobu::ModulationIds
{
    const juce::Identifier Intensity ("Intensity");
    const juce::Identifier Bipolar ("Bipolar");
    const juce::Identifier ModulationMode ("ModulationMode");
    const juce::Identifier Monophonic ("Monophonic");
    const juce::Identifier Retrigger ("Retrigger");
} // namespace kobu::ModulationIds
