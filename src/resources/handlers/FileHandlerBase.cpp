#include "resources/handlers/FileHandlerBase.h"

#include "resources/pools/PoolCollection.h"
#include "update/PresetHandler.h"

#include <juce_events/juce_events.h>

namespace kobu
{

bool isAbsolutePathOnAnyPlatform (const juce::String& path)
{
    if (path.startsWithChar ('{'))
        return false;

    if (path.substring (1).startsWith (":\\"))
        return true;

    return path.startsWithChar ('/') || path.startsWithChar ('~');
}

//==============================================================================
FileHandlerBase::FileHandlerBase (MainController* mc)
    : ControlledObject (mc, false)
{
}

FileHandlerBase::~FileHandlerBase()
{
    poolCollection.reset();
    subDirectories.clear();
}

juce::File FileHandlerBase::getSubDirectory (DirectoryType type) const
{
    for (const auto& d : subDirectories)
        if (d.type == (int) type)
            return d.folder;

    return {};
}

juce::ValueTree FileHandlerBase::getEmbeddedNetwork (const juce::String&)
{
    return {};
}

juce::Array<int> FileHandlerBase::getSubDirectoryIds() const
{
    juce::Array<int> ids;

    for (int i = 0; i < numSubDirectoryTypes; ++i)
        ids.add (i);

    return ids;
}

juce::String FileHandlerBase::getSubDirectoryName (int type)
{
    switch (type)
    {
        case AudioFiles:            return "AudioFiles/";
        case Images:                return "Images/";
        case SampleMaps:            return "SampleMaps/";
        case MidiFiles:             return "MidiFiles/";
        case UserPresets:           return "UserPresets/";
        case Samples:               return "Samples/";
        case Scripts:               return "Scripts/";
        case Binaries:              return "Binaries/";
        case Presets:               return "Presets/";
        case XmlPresetBackups:      return "XmlPresetBackups/";
        case AdditionalSourceCode:  return "AdditionalSourceCode/";
        case Documentation:         return "Documentation/";
        case DspNetworks:           return "DspNetworks";
        default:                    return {};
    }
}

juce::Array<juce::File> FileHandlerBase::getFileList (DirectoryType type) const
{
    const char* audioPatterns = "*.wav;*.aif;*.aiff;*.mavo;*.flac;*.WAV;*.AIF;*.AIFF;*.MAVO;*.FLAC";
    juce::String patterns;

    switch (type)
    {
        case AudioFiles:            patterns = audioPatterns; break;
        case Images:                patterns = "*.jpg;*.png;*.PNG;*.JPG"; break;
        case SampleMaps:            patterns = "*.xml"; break;
        case MidiFiles:             patterns = "*.mid;*.MID"; break;
        case UserPresets:           patterns = "*.preset"; break;
        case Samples:               patterns = audioPatterns; break;
        case Scripts:               patterns = "*.js"; break;
        case Presets:               patterns = "*.kip"; break;
        case XmlPresetBackups:      patterns = "*.xml"; break;
        case DspNetworks:           patterns = "*.xml"; break;
        case Binaries:
        case AdditionalSourceCode:
        case Documentation:
        case numSubDirectoryTypes:
        default:                    patterns = "*.*"; break;
    }

    auto folder = getSubDirectory (type);

    if (! folder.isDirectory())
        return {};

    return folder.findChildFiles (juce::File::findFiles, true, patterns);
}

void FileHandlerBase::createSubDirectory (DirectoryType type)
{
    auto folder = getRootFolder().getChildFile (getSubDirectoryName (type));
    subDirectories.add ({ (int) type, false, folder });

    if (! folder.isDirectory())
        folder.createDirectory();
}

void FileHandlerBase::redirectSampleFolder (const juce::File& target)
{
    writeLinkFile (getRootFolder().getChildFile (getSubDirectoryName (Samples)), target);
}

//==============================================================================
void FileHandlerBase::writeLinkFile (const juce::File& folder, const juce::File& target)
{
    auto link = folder.getChildFile (linkFileName);

    if (link.existsAsFile())
    {
        if (link.loadFileAsString() == target.getFullPathName())
            return;

        if (! target.isDirectory())
        {
            link.deleteFile();
            return;
        }

        // Only the message thread asks (the link is written once the user said OK, which a
        // handler may answer at once); elsewhere the file is replaced silently.
        if (juce::MessageManager::existsAndIsLockedByCurrentThread())
        {
            PresetHandler::showYesNoWindowAsync ("Already there",
                                                 "Link redirect file exists. Do you want to replace it?",
                                                 PresetHandler::Question,
                                                 [link, target] (bool replace)
                                                 {
                                                     if (replace)
                                                         writeLinkTarget (link, target);
                                                 });
            return;
        }
    }

    writeLinkTarget (link, target);
}

void FileHandlerBase::writeLinkTarget (const juce::File& link, const juce::File& target)
{
    if (target.isDirectory())
    {
        if (! link.existsAsFile())
            link.create();

        link.replaceWithText (target.getFullPathName());
    }
}

juce::File FileHandlerBase::getLinkTarget (const juce::String& linkFileContent)
{
    if (linkFileContent.startsWithChar ('/') || linkFileContent.startsWithChar ('~'))
        return juce::File (linkFileContent);

    return {};
}

juce::File FileHandlerBase::getChildFileSafely (const juce::File& folder, const juce::String& relativePath)
{
    if (folder == juce::File())
        return {};

    auto path = relativePath.replaceCharacter ('\\', '/');

    if (isAbsolutePathOnAnyPlatform (relativePath) || isAbsolutePathOnAnyPlatform (path))
        return {};

    for (const auto& part : juce::StringArray::fromTokens (path, "/", ""))
        if (part == "..")
            return {};

    auto result = folder.getChildFile (path);

    if (result != folder && ! result.isAChildOf (folder))
        return {};

    return result;
}

juce::File FileHandlerBase::getDirectChildSafely (const juce::File& folder, const juce::String& name)
{
    if (folder == juce::File() || name.isEmpty() || name == "." || name == ".."
         || name.containsAnyOf ("/\\:") || name.startsWithChar ('~'))
        return {};

    auto result = folder.getChildFile (name);

    if (result.getParentDirectory() != folder)
        return {};

    return result;
}

} // namespace kobu
