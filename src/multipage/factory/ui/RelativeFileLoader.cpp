#include "multipage/factory/ui/RelativeFileLoader.h"

#include "multipage/factory/ui/AppDataFileWriter.h"
#include "multipage/factory/ui/TaskPaths.h"
#include "multipage/ui/Dialog.h"

namespace kobu::multipage::factory
{

RelativeFileLoader::RelativeFileLoader (Dialog& d, int width, const juce::var& info)
    : ImmediateAction (d, width, info)
{
}

juce::StringArray RelativeFileLoader::getLocationNames()
{
    return { "userHomeDirectory", "userDocumentsDirectory", "userDesktopDirectory", "userMusicDirectory",
             "userMoviesDirectory", "userPicturesDirectory", "userApplicationDataDirectory",
             "commonApplicationDataDirectory", "commonDocumentsDirectory", "tempDirectory", "currentExecutableFile",
             "currentApplicationFile", "invokedExecutableFile", "hostApplicationPath", "globalApplicationsDirectory",
             "parentDirectory", "projectAppDataDirectory" };
}

juce::Result RelativeFileLoader::onAction()
{
    static constexpr juce::File::SpecialLocationType types[] = {
        juce::File::userHomeDirectory, juce::File::userDocumentsDirectory, juce::File::userDesktopDirectory,
        juce::File::userMusicDirectory, juce::File::userMoviesDirectory, juce::File::userPicturesDirectory,
        juce::File::userApplicationDataDirectory, juce::File::commonApplicationDataDirectory,
        juce::File::commonDocumentsDirectory, juce::File::tempDirectory, juce::File::currentExecutableFile,
        juce::File::currentApplicationFile, juce::File::invokedExecutableFile, juce::File::hostApplicationPath,
        juce::File::globalApplicationsDirectory
    };

    const auto index = getLocationNames().indexOf (infoObject["SpecialLocation"].toString());

    if (index < 0)
        return juce::Result::fail ("Can't parse location type");

    juce::File base;

    if (index == 16)
    {
        base = AppDataFileWriter::getProjectAppDataFolder (rootDialog.getProperties());

        // Without both names there is no product folder, and an empty path is no value.
        if (base == juce::File())
            return juce::Result::fail ("No product folder: the dialog needs the properties Company and ProjectName");
    }
    else if (index == 15)
        base = juce::File::getSpecialLocation (juce::File::currentApplicationFile).getParentDirectory();
    else
        base = juce::File::getSpecialLocation (types[index]);

    auto& state = rootDialog.getState();
    juce::String relative;

    if (auto r = expandStatePath (infoObject["RelativePath"].toString(), &state, relative); r.failed())
        return r;

    auto file = base;

    if (relative.isNotEmpty())
    {
        file = TaskPaths::resolveInside (base, relative);

        if (file == juce::File())
            return juce::Result::fail ("The path " + relative.quoted() + " is not below " + base.getFullPathName());
    }

    if ((bool) infoObject["Required"] && ! file.exists())
        return juce::Result::fail ("Can't find " + file.getFullPathName());

    if (getValueFromGlobalState().toString().isEmpty())
        writeState (file.getFullPathName());

    return juce::Result::ok();
}

} // namespace kobu::multipage::factory
