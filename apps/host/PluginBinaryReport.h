#pragma once

#include <juce_core/juce_core.h>

#include <functional>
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

    /** The same for a question of the form int f(): the first answer of 0 or more of a loaded
        binary of the bundle; nothing when no binary answers so.
    */
    static std::optional<int> askNumber (const juce::File& bundle, const char* functionName);

private:
    /** Offers the function's address in each loaded binary of the bundle (while that binary
        is held) until one gives an answer.
    */
    static std::optional<int> findAnswer (const juce::File& bundle, const char* functionName,
                                          const std::function<std::optional<int> (void* function)>& answer);
};

} // namespace quillmere::host
