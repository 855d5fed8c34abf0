#include "PluginLoader.h"

namespace quillmere::host
{

PluginLoader::PluginLoader()
{
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::LV2PluginFormat());
}

juce::String PluginLoader::findLv2Uri (const juce::File& bundle)
{
    for (auto& file : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
    {
        auto tokens = juce::StringArray::fromTokens (file.loadFileAsString(), " \t\r\n;", "");
        tokens.removeEmptyStrings();

        // "<uri> a lv2:Plugin"
        for (int i = 0; i + 2 < tokens.size(); ++i)
            if (tokens[i].startsWithChar ('<') && tokens[i + 1] == "a" && tokens[i + 2] == "lv2:Plugin")
                return tokens[i].substring (1, tokens[i].length() - 1);
    }

    return {};
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::load (const juce::File& bundle, double sampleRate,
                                                               int blockSize, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;

    if (bundle.hasFileExtension ("vst3"))
    {
        for (auto* format : formats.getFormats())
            if (format->getName() == "VST3")
                format->findAllTypesForFile (types, bundle.getFullPathName());
    }
    else if (bundle.hasFileExtension ("lv2"))
    {
        auto uri = findLv2Uri (bundle);

        if (uri.isEmpty())
        {
            error = "No LV2 plug-in is declared in " + bundle.getFullPathName();
            return {};
        }

        for (auto* format : formats.getFormats())
        {
            if (format->getName() == "LV2")
            {
                format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
                format->findAllTypesForFile (types, uri);
            }
        }
    }
    else
    {
        error = "Not a plug-in bundle (.vst3 or .lv2): " + bundle.getFullPathName();
        return {};
    }

    if (types.isEmpty())
    {
        error = "No plug-in found in " + bundle.getFullPathName();
        return {};
    }

    return formats.createPluginInstance (*types[0], sampleRate, blockSize, error);
}

} // namespace quillmere::host
