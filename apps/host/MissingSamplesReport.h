#pragma once

#include <juce_core/juce_core.h>

namespace quillmere::host
{

/** Asks a plug-in that the host has loaded whether its instance reports missing samples.

    A plug-in built on Kobu exports kobu_plugin_missing_samples() for hosts of ours: it answers
    for the newest instance of its binary what the editor's overlay would show (its samples not
    found, or not installed). The host looks for the function in the bundle's binaries that are
    loaded already (PluginBinaryReport); a plug-in without it reports nothing.
*/
struct MissingSamplesReport
{
    /** True when a loaded binary of the bundle reports missing samples for its newest
        instance; its report (the missing file or folder) goes into text.
    */
    static bool ask (const juce::File& bundle, juce::String& text);
};

} // namespace quillmere::host
