#pragma once

#include <juce_core/juce_core.h>

namespace quillmere::host
{

/** Checks a VST3 state file before the host hands it to JUCE's VST3 hosting.

    JUCE stores a VST3 plug-in's state as its binary XML ("VC2!", the text's size, the text):
    a VST3PluginState element whose IComponent and IEditController elements hold the
    component's and the controller's bytes as "<size>.<base64>". Its hosting decodes those with
    MemoryBlock::fromBase64Encoding, which makes a block of the written size before it decodes:
    a damaged size ("-100.") throws std::bad_alloc and ends the host. The check refuses a state
    whose header, XML or sizes are damaged, and one without the component's bytes (which hold
    the plug-in's values), with the reason; a state that passes is one that JUCE's hosting
    reads as it was written.
*/
class Vst3StateCheck
{
public:
    static juce::Result check (const juce::MemoryBlock& state);

    /** Ok when a "<size>.<base64>" text's size is decimal digits and no more bytes than the
        characters after the "." carry (six bits each), as every text toBase64Encoding writes.
    */
    static juce::Result checkBase64Size (const juce::String& text);
};

} // namespace quillmere::host
