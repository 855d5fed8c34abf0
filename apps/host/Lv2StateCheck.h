#pragma once

#include <juce_core/juce_core.h>

namespace quillmere::host
{

/** Checks an LV2 state file before the host hands it to JUCE's LV2 hosting.

    JUCE passes the state's Turtle text to lilv, which builds the state from whatever part of
    the text it could read and does not look at the parser's errors: some damaged texts crash
    it, among them a text that parses but names no preset, and others lose part of the state
    with no more than a line on stderr. The check parses the text with serd, the parser lilv
    uses, exactly as lilv will see it (up to the first zero byte, with the prefixes lilv
    declares), and refuses, naming the line and column,
    - a text with a syntax error;
    - a prefixed name whose prefix is not declared (lilv's "failed to expand CURIE");
    - a preset that does not say which plug-in it applies to, or a port of it without a symbol
      (lilv's other errors when it reads a state);
    and refuses an empty file and a text in which no subject is a pset:Preset.
*/
class Lv2StateCheck
{
public:
    /** Ok when lilv reads the text as a preset without an error; otherwise the reason. */
    static juce::Result check (const juce::MemoryBlock& stateText);
};

} // namespace quillmere::host
