#pragma once

#include <juce_core/juce_core.h>

namespace quillmere::host
{

/** Checks an LV2 state file before the host hands it to JUCE's LV2 hosting.

    JUCE passes the state's Turtle text to lilv, which builds the state from whatever part of
    the text it could read and does not look at the parser's errors: some damaged texts crash
    it, among them a text that parses but names no preset. The check parses the text with
    serd, the parser lilv uses, exactly as lilv will see it (up to the first zero byte, with
    the prefixes lilv declares), and refuses a text with any error, naming the line and column,
    and a text in which no subject is a pset:Preset.
*/
class Lv2StateCheck
{
public:
    /** Ok when the text parses as Turtle and holds a preset; otherwise the reason. */
    static juce::Result check (const juce::MemoryBlock& stateText);
};

} // namespace quillmere::host
