/*
 * Passes a loaded binary's text on only when its answer is exactly 1; otherwise the caller's text
 * stays untouched.
 */
#include "MissingSamplesReport.h"

#include "PluginBinaryReport.h"

namespace quillmere::host
{

bool MissingSamplesReport::ask (const juce::File& bundle, juce::String& text)
{
    juce::String report;

    if (PluginBinaryReport::ask (bundle, "kobu_plugin_missing_samples", report) != 1)
        return false;

    text = report;
    return true;
}

} // namespace quillmere::host
