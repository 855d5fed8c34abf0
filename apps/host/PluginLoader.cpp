#include "PluginLoader.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

namespace quillmere::host
{

namespace
{
    /** Points HOME at another folder for its lifetime. Used only while JUCE's LV2 hosting
        starts, before the plug-in runs and before any other thread of the host reads the
        environment.
    */
    class ScopedHome
    {
    public:
        explicit ScopedHome (const juce::File& folder)
        {
            if (const auto* current = std::getenv ("HOME"))
                previous = std::string (current);

            setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedHome()
        {
            if (previous.has_value())
                setenv ("HOME", previous->c_str(), 1);
            else
                unsetenv ("HOME");
        }

    private:
        std::optional<std::string> previous;
    };

    /** A new folder of the host's own in the temporary folder, made atomically. */
    juce::File makePrivateFolder()
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("quillmere-host-XXXXXX").getFullPathName().toStdString();

        if (mkdtemp (pattern.data()) == nullptr)
            return {};

        return juce::File (juce::String (pattern));
    }

    void removePrivateFolder (const juce::File& folder)
    {
        // The link to the bundle goes first, so that nothing below it is ever followed.
        for (auto& link : folder.getChildFile (".lv2").findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            link.deleteFile();

        folder.deleteRecursively (false);
    }
}

PluginLoader::PluginLoader() = default;

PluginLoader::~PluginLoader()
{
    lv2.reset();

    if (lv2Home != juce::File())
        removePrivateFolder (lv2Home);
}

juce::String PluginLoader::findLv2Uri (const juce::File& bundle)
{
    for (auto& file : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
    {
        // The words without the empty ones that runs of separators leave, gathered in one pass:
        // StringArray::removeEmptyStrings moves the rest of the array for each one it removes,
        // which for a plug-in with many parameters took most of a short host run.
        juce::StringArray tokens;

        for (auto& token : juce::StringArray::fromTokens (file.loadFileAsString(), " \t\r\n;", ""))
            if (token.isNotEmpty())
                tokens.add (std::move (token));

        // "<uri> a lv2:Plugin"
        for (int i = 0; i + 2 < tokens.size(); ++i)
            if (tokens[i].startsWithChar ('<') && tokens[i + 1] == "a" && tokens[i + 2] == "lv2:Plugin")
                return tokens[i].substring (1, tokens[i].length() - 1);
    }

    return {};
}

juce::AudioPluginFormat* PluginLoader::getLv2FormatFor (const juce::File& bundle, const juce::String& uri, juce::String& error)
{
    if (lv2 != nullptr && bundle == lv2Bundle)
        return lv2.get();

    // lilv replaces a plug-in it has met with a newer version of it from a later folder, so a
    // copy in the system's LV2 folders could still be loaded in place of the given bundle.
    for (const auto* folder : { "/usr/lib/lv2", "/usr/local/lib/lv2", "/usr/lib64/lv2", "/usr/local/lib64/lv2" })
    {
        for (auto& other : juce::File (folder).findChildFiles (juce::File::findDirectories, false, "*.lv2"))
        {
            std::error_code ignored;

            if (! std::filesystem::equivalent (other.getFullPathName().toStdString(), bundle.getFullPathName().toStdString(), ignored)
                && findLv2Uri (other) == uri)
            {
                error = "The LV2 plug-in " + uri + " of " + bundle.getFullPathName() + " is also installed in "
                      + other.getFullPathName() + ", which LV2 hosting may load in its place: remove one of them";
                return nullptr;
            }
        }
    }

    lv2.reset();

    if (lv2Home != juce::File())
        removePrivateFolder (lv2Home);

    lv2Home = makePrivateFolder();
    const auto link = lv2Home.getChildFile (".lv2").getChildFile (bundle.getFileName());

    if (lv2Home == juce::File() || ! link.getParentDirectory().createDirectory()
        || ! bundle.createSymbolicLink (link, false))
    {
        error = "Can't make a private LV2 folder for " + bundle.getFullPathName();
        return nullptr;
    }

    // JUCE's LV2 hosting reads the LV2 folders once, when it starts: "~/.lv2" first, which now
    // holds only the given bundle, then the system's folders.
    {
        const ScopedHome home (lv2Home);
        lv2 = std::make_unique<juce::LV2PluginFormat>();
    }

    lv2Bundle = bundle;
    return lv2.get();
}

bool PluginLoader::describe (const juce::File& bundle, juce::AudioPluginFormat*& format,
                             juce::PluginDescription& result, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format = nullptr;

    if (bundle.hasFileExtension ("vst3"))
    {
        format = &vst3;
        vst3.findAllTypesForFile (types, bundle.getFullPathName());
    }
    else if (bundle.hasFileExtension ("lv2"))
    {
        if (! bundle.isDirectory())
        {
            error = "No LV2 bundle at " + bundle.getFullPathName();
            return false;
        }

        auto uri = findLv2Uri (bundle);

        if (uri.isEmpty())
        {
            error = "No LV2 plug-in is declared in " + bundle.getFullPathName();
            return false;
        }

        format = getLv2FormatFor (bundle, uri, error);

        if (format == nullptr)
            return false;

        format->findAllTypesForFile (types, uri);
    }
    else
    {
        error = "Not a plug-in bundle (.vst3 or .lv2): " + bundle.getFullPathName();
        return false;
    }

    if (types.isEmpty())
    {
        error = "No plug-in found in " + bundle.getFullPathName();
        return false;
    }

    result = *types[0];
    return true;
}

std::unique_ptr<juce::AudioPluginInstance> PluginLoader::load (const juce::File& bundle, double sampleRate,
                                                               int blockSize, juce::String& error)
{
    if (describedFormat == nullptr || bundle != describedBundle)
    {
        describedFormat = nullptr;

        if (! describe (bundle, describedFormat, description, error))
        {
            describedFormat = nullptr;
            return {};
        }

        describedBundle = bundle;
    }

    return describedFormat->createInstanceFromDescription (description, sampleRate, blockSize, error);
}

} // namespace quillmere::host
