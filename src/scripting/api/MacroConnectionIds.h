#pragma once

#include <juce_core/juce_core.h>

/** The properties of the objects through which a script's macro handler connects a macro
    control to a module attribute or to a custom-automation slot.
*/
namespace kobu::MacroConnectionIds
{
    const juce::Identifier MacroIndex ("MacroIndex");
    const juce::Identifier Processor ("Processor");
    const juce::Identifier Attribute ("Attribute");
    const juce::Identifier CustomAutomation ("CustomAutomation");

    /** The 4 members, in declaration order. */
    const juce::Identifier* const allIds[] = { &MacroIndex, &Processor, &Attribute, &CustomAutomation };
} // namespace kobu::MacroConnectionIds
