#pragma once

#include <juce_core/juce_core.h>

/*  The names of the module state tree: the "Processor" node with its base properties and
    children, and the editor-state flags of every module. They are a file format (module
    states of the host state, of user presets and of the embedded module tree): never change
    a text.

    Like the shared identifier sets, every unit that includes this header builds its own copy
    at load time, and copies with equal text compare equal.
*/

namespace kobu::ProcessorIds
{
    const juce::Identifier Processor ("Processor");
    const juce::Identifier Type ("Type");
    const juce::Identifier ID ("ID");
    const juce::Identifier Bypassed ("Bypassed");
    const juce::Identifier EditorStates ("EditorStates");
    const juce::Identifier ChildProcessors ("ChildProcessors");
} // namespace kobu::ProcessorIds

/** The editor-state flags that every module has, by flag number 0 to 3. */
namespace kobu::EditorStateIds
{
    const juce::Identifier Folded ("Folded");
    const juce::Identifier BodyShown ("BodyShown");
    const juce::Identifier Visible ("Visible");
    const juce::Identifier Solo ("Solo");
} // namespace kobu::EditorStateIds
