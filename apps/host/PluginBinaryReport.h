#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace quillmere::host
{

/** Calls one of the report functions that plug-ins built on Kobu export for hosts of ours, in
    the binary of a bundle that the plug-in's hosting has loaded.

    Each function has the form int f (char* text, int textSize): it answers a number and may
    write a text (UTF-8, ended by a zero). The host looks for it in the bundle's binaries that
    are loaded already (RTLD_NOLOAD finds a binary by its file, whatever path it was loaded by,
    and never loads one); a plug-in of another maker has none, and answers nothing.
*/
struct PluginBinaryReport
{
    /** The answer of the first loaded binary of the bundle that exports the function, with
        the text it wrote; nothing when none does.
    */
    static std::optional<int> ask (const juce::File& bundle, const char* functionName, juce::String& text);
};

} // namespace quillmere::host
