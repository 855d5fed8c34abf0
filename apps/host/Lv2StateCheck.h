#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace quillmere::host
{

/** Checks an LV2 state file before the host hands it to JUCE's LV2 hosting, and reads the
    values it holds.

    JUCE passes the state's Turtle text to lilv, which builds the state from whatever part of
    the text it could read and does not look at the parser's errors: some damaged texts crash
    it, among them a text that parses but names no preset, and others lose part of the state
    with no more than a line on stderr. The check parses the text with serd, the parser lilv
    uses, exactly as lilv will see it (up to the first zero byte, with the prefixes lilv
    declares and the base URI given), and refuses, naming the line and column,
    - a text with a syntax error;
    - a prefixed name whose prefix is not declared (lilv's "failed to expand CURIE");
    - a URI that is still relative once resolved against the base (lilv maps only absolute
      URIs: "attempt to map invalid URI", and the statement is dropped);
    - a preset that does not say which plug-in it applies to, or a port of it without a symbol
      (lilv's other errors when it reads a state);
    and refuses an empty file and a text in which no subject is a pset:Preset.

    LV2 hosts save a state as a file whose subject is the file itself, written as the relative
    URI "<>" (lilv_state_save, as Ardour uses it); lilv resolves it against the file's URI when
    it loads the file. The base URI is that of the file, then (see getFileUri()).
*/
class Lv2StateCheck
{
public:
    /** Ok when lilv reads the text as a preset without an error; otherwise the reason. */
    static juce::Result check (const juce::MemoryBlock& stateText, const juce::String& baseUri);

    /** The values of the text's preset, to compare two states with: each port's value as
        "port <symbol>" and each property of its state:state as "state <key URI>", as their
        texts. Fails, as check() does, for a text that lilv would not read.
    */
    using Values = std::map<juce::String, juce::String>;
    static juce::Result readValues (const juce::MemoryBlock& stateText, const juce::String& baseUri, Values& values);

    /** The file's URI as lilv makes it when it loads a state from the file ("file:///..." with
        the path's special characters escaped).
    */
    static juce::String getFileUri (const juce::File& file);

    /** The state as a Turtle document of its own, as --state-out writes it: JUCE's hosting
        gives the text in which lilv wrote the state, which uses lilv's prefixes ("pset:",
        "lv2:", "state:" ...) without declaring them (lilv declares them itself when it reads
        a state back; serd, other hosts' loaders and every Turtle reader refuse the text:
        "undefined namespace prefix"). The text with an "@prefix" line before it for each of
        lilv's prefixes that it does not declare itself; a text that declares them all is
        unchanged.
    */
    static juce::MemoryBlock withPrefixes (const juce::MemoryBlock& stateText);

    /** The state as --state-out writes it to a file: withPrefixes(), with the state's subject
        written as the file itself, "<>", as lilv_state_save writes it. JUCE's hosting names the
        state "<plug-in URI>/savedState"; lilv's loader (lilv_state_new_from_file, which jalv's
        "-l" and other hosts use) looks for the preset whose subject is the file's own URI, and
        finds no state under any other name. Readers resolve "<>" against the file's URI, as
        the host's own --state-in does.
    */
    static juce::MemoryBlock asStateFile (const juce::MemoryBlock& stateText, const juce::String& pluginUri);

    /** The text to hand to JUCE's LV2 hosting, which gives lilv the text without a base: the
        state with an "@base" directive of the base URI before it, so that lilv resolves its
        relative URIs as it does reading the file itself. The text is unchanged when the base
        is empty.
    */
    static juce::MemoryBlock withBase (const juce::MemoryBlock& stateText, const juce::String& baseUri);
};

} // namespace quillmere::host
