#include "scripting/api/ScriptingApiFileSystem.h"

#include "frontend/controller/MainController.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/expansions/FullInstrumentExpansion.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolReference.h"
#include "scripting/api/WeakCallbackHolder.h"
#include "scripting/objects/ScriptFile.h"
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include <juce_cryptography/juce_cryptography.h>

#include <atomic>
#include <memory>

namespace kobu::ScriptingApi
{

namespace
{
    using V = const juce::var&;
    using ScriptingObjects::ScriptFile;

    FileSystem& asFileSystem (ApiClass* o)      { return static_cast<FileSystem&> (*o); }

    std::atomic<bool>& fileSystemDialogFlag() noexcept
    {
        static std::atomic<bool> pending { false };
        return pending;
    }

    const char* const fileSystemLocationNames[] = { "AudioFiles", "Expansions", "Samples", "UserPresets", "AppData", "UserHome",
                                          "Documents", "Desktop", "Downloads", "Applications", "Temp", "Music" };

    /** The key of a key text, or nothing for a text that is no usable key. */
    bool fileSystemRsaKey (const juce::String& keyText, juce::RSAKey& key)
    {
        if (! keyText.containsChar (','))
            return false;

        juce::BigInteger part1, part2;
        part1.parseString (keyText.upToFirstOccurrenceOf (",", false, false).trim(), 16);
        part2.parseString (keyText.fromFirstOccurrenceOf (",", false, false).trim(), 16);

        // A modulus of 1 never divides the value down to zero: the transform would not end.
        if (part1.isZero() || part2.isZero() || part2 == juce::BigInteger (1)
             || part1.getHighestBit() >= FileSystem::maxRsaKeyBits || part2.getHighestBit() >= FileSystem::maxRsaKeyBits)
            return false;

        key = juce::RSAKey (part1.toString (16) + "," + part2.toString (16));
        return true;
    }
} // namespace

//==============================================================================
FileSystem::FileSystem (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, (int) numLocations)
{
    const Location order[] = { Samples, Expansions, AudioFiles, UserPresets, AppData, UserHome, Documents,
                               Desktop, Downloads, Applications, Temp, Music };

    for (auto l : order)
        addConstant (fileSystemLocationNames[l], (int) l);

    registerMethod1 ("getFolder", [] (ApiClass* o, V l) { return asFileSystem (o).getFolder ((int) l); });
    registerMethod3 ("findFiles", [] (ApiClass* o, V folder, V wildcard, V recursive) { return asFileSystem (o).findFiles (folder, wildcard.toString(), (bool) recursive); });

    registerMethod0 ("getSystemId", [] (ApiClass*) { return juce::var (juce::SystemStats::getUniqueDeviceID()); });
    registerMethod1 ("descriptionOfSizeInBytes", [] (ApiClass*, V bytes) { return juce::var (juce::File::descriptionOfSizeInBytes ((juce::int64) bytes)); });

    registerMethod4 ("browse", [] (ApiClass* o, V start, V save, V wildcard, V callback)
    {
        auto& fs = asFileSystem (o);
        fs.browseInternally (fs.getStartFolder (start, false), (bool) save, false, wildcard.toString(), callback, false);
        return juce::var::undefined();
    });

    registerMethod2 ("browseForDirectory", [] (ApiClass* o, V start, V callback)
    {
        auto& fs = asFileSystem (o);
        fs.browseInternally (fs.getStartFolder (start, false), false, true, {}, callback, false);
        return juce::var::undefined();
    });

    registerMethod1 ("fromAbsolutePath", [] (ApiClass* o, V path) { return asFileSystem (o).fromAbsolutePath (path.toString()); });
    registerMethod2 ("fromReferenceString", [] (ApiClass* o, V reference, V location) { return asFileSystem (o).fromReferenceString (reference.toString(), location); });
    registerMethod1 ("getBytesFreeOnVolume", [] (ApiClass* o, V location) { return juce::var (asFileSystem (o).getBytesFreeOnVolume (location)); });
    registerMethod2 ("encryptWithRSA", [] (ApiClass*, V text, V key) { return juce::var (encryptWithRSA (text.toString(), key.toString())); });
    registerMethod2 ("decryptWithRSA", [] (ApiClass*, V text, V key) { return juce::var (decryptWithRSA (text.toString(), key.toString())); });

    registerMethod0 ("findFileSystemRoots", [] (ApiClass* o)
    {
        return juce::var (juce::Array<juce::var> { ScriptFile::create (asFileSystem (o).getScriptProcessor(), juce::File ("/")) });
    });

    registerMethod0 ("loadExampleAssets", [] (ApiClass*) { return juce::var::undefined(); });

    registerMethod2 ("browseForMultipleDirectories", [] (ApiClass* o, V start, V callback)
    {
        auto& fs = asFileSystem (o);
        fs.browseInternally (fs.getStartFolder (start, true), false, true, {}, callback, true);
        return juce::var::undefined();
    });

    registerMethod3 ("browseForMultipleFiles", [] (ApiClass* o, V start, V wildcard, V callback)
    {
        auto& fs = asFileSystem (o);
        fs.browseInternally (fs.getStartFolder (start, true), false, false, wildcard.toString(), callback, true);
        return juce::var::undefined();
    });
}

FileSystem::~FileSystem() = default;

juce::Identifier FileSystem::getObjectName() const
{
    static const juce::Identifier id ("FileSystem");
    return id;
}

//==============================================================================
juce::File FileSystem::getFile (int location) const
{
    return getLocationFolder (getScriptProcessor(), location);
}

juce::File FileSystem::getLocationFolder (ProcessorWithScriptingContent* p, int location)
{
    auto* mc = ProcessorWithScriptingContent::getMainControllerOf (p);
    using J = juce::File;

    switch (location)
    {
        case AudioFiles:    return FrontendHandler::getAudioFilesFolder();
        case UserPresets:   return FrontendHandler::getUserPresetDirectory();
        case AppData:       return FrontendHandler::getAppDataDirectory();
        case UserHome:      return J::getSpecialLocation (J::userHomeDirectory);
        case Documents:     return J::getSpecialLocation (J::userDocumentsDirectory);
        case Desktop:       return J::getSpecialLocation (J::userDesktopDirectory);
        case Downloads:     return J::getSpecialLocation (J::userHomeDirectory).getChildFile ("Downloads");
        case Applications:  return J::getSpecialLocation (J::globalApplicationsDirectory);
        case Temp:          return J::getSpecialLocation (J::tempDirectory);
        case Music:         return J::getSpecialLocation (J::userMusicDirectory);

        case Expansions:
        {
            auto* handler = mc != nullptr ? mc->getExpansionHandler() : nullptr;
            return handler != nullptr ? handler->getExpansionFolder() : juce::File();
        }

        case Samples:
        {
            if (mc == nullptr)
                return {};

            if (FullInstrumentExpansion::isFullExpansionType())
            {
                auto* handler = mc->getExpansionHandler();
                auto* current = handler != nullptr ? handler->getCurrentExpansion() : nullptr;
                return current != nullptr ? current->getSubDirectory (FileHandlerBase::Samples) : juce::File();
            }

            auto* project = mc->getSampleManager().getProjectHandler();
            return project != nullptr ? project->getSubDirectory (FileHandlerBase::Samples) : juce::File();
        }

        default:
            return {};
    }
}

juce::var FileSystem::getFolder (int location) const
{
    const auto folder = getFile (location);

    if (folder == juce::File() || ! folder.isDirectory())
        return {};

    return ScriptFile::create (getScriptProcessor(), folder);
}

juce::var FileSystem::findFiles (const juce::var& folder, const juce::String& wildcard, bool recursive) const
{
    juce::Array<juce::var> result;
    auto* f = ScriptFile::fromVar (folder);

    if (f != nullptr && f->getFile().isDirectory())
    {
        const auto found = f->getFile().findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles,
                                                        recursive, wildcard.isEmpty() ? "*" : wildcard);

        for (const auto& file : found)
            if (file.getFileName() != ".DS_Store")
                result.add (ScriptFile::create (getScriptProcessor(), file));
    }

    return result;
}

juce::var FileSystem::fromAbsolutePath (const juce::String& path) const
{
    if (! (path.startsWithChar ('~') || path.startsWithChar ('/')))
        return {};

    return ScriptFile::create (getScriptProcessor(), juce::File (path));
}

juce::var FileSystem::fromReferenceString (const juce::String& reference, const juce::var& location) const
{
    auto type = FileHandlerBase::numSubDirectoryTypes;

    if (location.isInt() || location.isInt64())
    {
        const auto l = (int) location;

        switch (l)
        {
            case AudioFiles:    type = FileHandlerBase::AudioFiles; break;
            case UserPresets:   type = FileHandlerBase::UserPresets; break;
            case Samples:       type = FileHandlerBase::Samples; break;
            default:
            {
                // Named after the constant of that value (empty for none); the text is still
                // resolved, without a folder type.
                const auto name = juce::isPositiveAndBelow (l, (int) numLocations) ? juce::String (fileSystemLocationNames[l]) : juce::String();
                reportSilently ("\"" + name + "\" is not a valid locationType");
                break;
            }
        }
    }
    else
    {
        reportSilently ("You need to pass in a constant from FileSystem (eg. FileSystem.AudioFiles) as locationType)");
    }

    auto* p = getScriptProcessor();
    const PoolHelpers::Reference ref (ProcessorWithScriptingContent::getMainControllerOf (p), reference, type);

    if (! ref.isValid() || ref.isEmbeddedReference())
        return {};

    // The resolved file: the path itself for an absolute one, the file inside its folder for a
    // wildcard ("{AUDIO_FILES}kick.wav" counts as an absolute file but is no path).
    const auto file = ref.getFile();
    return file == juce::File() ? juce::var() : ScriptFile::create (p, file);
}

juce::int64 FileSystem::getBytesFreeOnVolume (const juce::var& location) const
{
    return getStartFolder (location, false).getBytesFreeOnVolume();
}

juce::File FileSystem::getStartFolder (const juce::var& v, bool readPathTexts) const
{
    return getFileOfValue (getScriptProcessor(), v, readPathTexts);
}

juce::File FileSystem::getFileOfValue (ProcessorWithScriptingContent* p, const juce::var& v, bool readPathTexts)
{
    if (v.isInt() || v.isInt64())
        return getLocationFolder (p, (int) v);

    if (auto* f = ScriptFile::fromVar (v))
        return f->getFile();

    if (readPathTexts && v.isString())
    {
        const auto text = v.toString();

        if (text.startsWithChar ('~') || text.startsWithChar ('/'))
            return juce::File (text);
    }

    return {};
}

//==============================================================================
juce::String FileSystem::encryptWithRSA (const juce::String& text, const juce::String& keyText)
{
    juce::RSAKey key;

    if (! fileSystemRsaKey (keyText, key))
        return {};

    juce::BigInteger value;
    value.loadFromMemoryBlock (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));

    if (value.isZero() || ! key.applyToValue (value))
        return {};

    return value.toString (16);
}

juce::String FileSystem::decryptWithRSA (const juce::String& text, const juce::String& keyText)
{
    juce::RSAKey key;

    if (! fileSystemRsaKey (keyText, key))
        return {};

    juce::BigInteger value;
    value.parseString (text, 16);

    if (value.isZero() || value.getHighestBit() >= maxRsaKeyBits * 4 || ! key.applyToValue (value))
        return {};

    const auto block = value.toMemoryBlock();
    const auto* bytes = static_cast<const char*> (block.getData());
    const auto numBytes = (int) block.getSize();

    if (! juce::CharPointer_UTF8::isValidString (bytes, numBytes))
        return {};

    return juce::String::fromUTF8 (bytes, numBytes);
}

//==============================================================================
bool FileSystem::isDialogPending() noexcept
{
    return fileSystemDialogFlag().load();
}

void FileSystem::browseInternally (const juce::File& startFolder, bool saveMode, bool folderMode, const juce::String& wildcard,
                                   const juce::var& callback, bool multipleSelection)
{
    // One dialog at a time in the whole process.
    if (fileSystemDialogFlag().exchange (true))
        return;

    auto holder = std::make_shared<WeakCallbackHolder> (getScriptProcessor(), this, callback, 1);
    holder->setHighPriority (true);
    holder->holdFunctionStrongly();

    DesktopServices::DialogOptions options;
    options.startFolder = startFolder;
    options.saveMode = saveMode;
    options.folderMode = folderMode;
    options.wildcard = wildcard;
    options.multipleSelection = multipleSelection;

    juce::WeakReference<ProcessorWithScriptingContent> processor (getScriptProcessor());

    DesktopServices::showFileDialog (options, [holder, options, processor] (const juce::Array<juce::File>& chosen)
    {
        juce::var result;

        if (! chosen.isEmpty())
        {
            if (options.multipleSelection)
            {
                juce::Array<juce::var> list;

                for (const auto& f : chosen)
                    if (! options.folderMode || f.isDirectory())
                        list.add (ScriptFile::create (processor.get(), f));

                result = list;
            }
            else
            {
                result = ScriptFile::create (processor.get(), chosen.getFirst());
            }
        }

        if (result.isObject() || result.isArray())
            holder->callWithOneArgument (result);

        fileSystemDialogFlag().store (false);
    });
}

} // namespace kobu::ScriptingApi
