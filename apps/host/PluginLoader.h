#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillmere::host
{

/** Loads a plug-in from its bundle: a ".vst3" bundle through JUCE's VST3 hosting, a ".lv2"
    bundle through its LV2 hosting (the plug-in's URI is read from the bundle's manifest).
*/
class PluginLoader
{
public:
    PluginLoader();

    std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate,
                                                     int blockSize, juce::String& error);

    /** The URI of the first plug-in that an LV2 bundle's manifest declares, or empty. */
    static juce::String findLv2Uri (const juce::File& bundle);

private:
    juce::AudioPluginFormatManager formats;
};

} // namespace quillmere::host
