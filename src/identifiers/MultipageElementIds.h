#pragma once

#include <juce_core/juce_core.h>

/** The properties of a script-visible element of a multi-page dialog page. */
namespace kobu::multipage::ElementIds
{
    const juce::Identifier id ("id");
    const juce::Identifier style ("style");
    const juce::Identifier innerText ("innerText");
    const juce::Identifier innerHTML ("innerHTML");
    const juce::Identifier value ("value");

    /** The 5 members, in declaration order. */
    const juce::Identifier* const allIds[] = { &id, &style, &innerText, &innerHTML, &value };
} // namespace kobu::multipage::ElementIds
