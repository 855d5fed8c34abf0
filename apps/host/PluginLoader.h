#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillmere::host
{

/** Loads a plug-in from its bundle: a ".vst3" bundle through JUCE's VST3 hosting, a ".lv2"
    bundle through its LV2 hosting (the plug-in's URI is read from the bundle's manifest).

    LV2 plug-ins are found by URI, and lilv keeps the first bundle it meets for a URI and
    ignores any later one. JUCE's LV2 hosting reads the user's and the system's LV2 folders
    first, so a bundle of the same URI installed there would be loaded in place of the given
    one. The loader therefore lets JUCE's LV2 hosting start with a private home folder whose
    LV2 folder holds only a link to the given bundle: that bundle is met first. lilv would still
    replace it with a newer version from the system's LV2 folders, so a bundle of the same URI
    there makes the load fail with an error that names both.

    As a DAW scans a plug-in once and keeps what it found, the loader describes a bundle once
    and makes every later instance of it from that description: JUCE's VST3 hosting makes and
    initialises a whole instance of the plug-in to describe it, as much work as the instance
    itself.
*/
class PluginLoader
{
public:
    PluginLoader();
    ~PluginLoader();

    std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate,
                                                     int blockSize, juce::String& error);

    /** The URI of the first plug-in that an LV2 bundle's manifest declares, or empty. */
    static juce::String findLv2Uri (const juce::File& bundle);

private:
    /** JUCE's LV2 hosting, started so that it meets the bundle before any other. */
    juce::AudioPluginFormat* getLv2FormatFor (const juce::File& bundle, const juce::String& uri, juce::String& error);

    /** Finds the format and the description of the bundle's plug-in; false with an error. */
    bool describe (const juce::File& bundle, juce::AudioPluginFormat*& format, juce::PluginDescription& description,
                   juce::String& error);

    juce::VST3PluginFormat vst3;
    std::unique_ptr<juce::AudioPluginFormat> lv2;
    juce::File lv2Bundle;
    juce::File lv2Home;

    /** The bundle described last, its format and its plug-in's description. */
    juce::File describedBundle;
    juce::AudioPluginFormat* describedFormat = nullptr;
    juce::PluginDescription description;
};

} // namespace quillmere::host
