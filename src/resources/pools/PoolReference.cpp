/*
 * Turns a reference text into a file, a mode and a hash through a fixed sequence of tests in
 * resolve(). The constructor stores the directory type first because the tests depend on it, then
 * resolves, then hashes. A text that no test accepts leaves the defaults in place: mode Invalid,
 * no file, an empty text and hash 0. createEmbeddedReference() and the drag constructor skip
 * resolve() and fill the fields directly.
 */
#include "resources/pools/PoolReference.h"
#include "update/ValueTreeXmlValidator.h"

#include "frontend/controller/MainController.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/handlers/FrontendHandler.h"
#include "resources/pools/PoolHelpers.h"

namespace kobu::PoolHelpers
{

namespace ReferenceResolution
{
    // Part of the stored and hashed reference texts: with another spelling here, existing
    // references would no longer resolve.
    const juce::String projectFolderWildcard ("{PROJECT_FOLDER}");
    const juce::String sampleFolderWildcard ("{SAMPLE_FOLDER}");
    const juce::String audioFilesWildcard ("{AUDIO_FILES}");

    /** The name of the expansion whose root folder is the folder: from the loaded expansion
        with that root, else from the info file in the folder.
    */
    juce::String getExpansionNameForRoot (const ExpansionHandler& handler, const juce::File& root)
    {
        // Asking the loaded expansions first saves reading the info file. Case is ignored, so two
        // spellings of one path still match.
        for (auto* e : handler.getExpansionList())
            if (e->getRootFolder().getFullPathName().equalsIgnoreCase (root.getFullPathName()))
                return e->getName();

        auto infoFile = root.getChildFile (Expansion::infoFileName);

        if (auto xml = PoolHelpers::parseXmlStrictly (infoFile))
            return kobu::ValueTreeXmlValidator::readSafely (*xml).getProperty ("Name").toString();

        return {};
    }
} // namespace ReferenceResolution

Reference::Reference (MainController* mc, const juce::String& text, FileHandlerBase::DirectoryType type)
    : directoryType (type)
{
    resolve (mc, text);
    // Hashes the resolved text, not the input. An absolute path inside the sample folder and its
    // "{SAMPLE_FOLDER}" form therefore give equal audio references.
    hashCode = getHashForText (reference);
}

// The first test that matches decides. The last one accepts any text left over for a sample map,
// so it has to stay behind the expansion test, or "{EXP::Name}" sample maps would become embedded
// items.
void Reference::resolve (MainController* mc, const juce::String& input)
{
    if (input.isEmpty())
        return;

    // Both stay null without a controller; absolute paths and the audio files wildcard still
    // resolve then, but "{SAMPLE_FOLDER}" texts end as Invalid.
    FrontendHandler* project = nullptr;
    ExpansionHandler* expansions = nullptr;

    if (mc != nullptr)
    {
        project = mc->getSampleManager().getProjectHandler();
        expansions = mc->getExpansionHandler();
    }

    if (directoryType == FileHandlerBase::AudioFiles && input.startsWith (ReferenceResolution::audioFilesWildcard))
    {
        reference = input;
        file = FileHandlerBase::getChildFileSafely (FrontendHandler::getAudioFilesFolder(),
                                                    input.fromFirstOccurrenceOf (ReferenceResolution::audioFilesWildcard, false, false));
        // The mode is AbsoluteFile although the text keeps its wildcard, so isValid() checks that
        // this file exists.
        mode = file != juce::File() ? AbsoluteFile : Invalid;
        return;
    }

    if (isAbsolutePathOnAnyPlatform (input))
    {
        file = juce::File (input);

        const bool expansionsEnabled = expansions != nullptr && expansions->isEnabled();
        auto expansionFolder = expansionsEnabled ? expansions->getExpansionFolder() : juce::File();

        if (expansionsEnabled && file.isAChildOf (expansionFolder))
        {
            mode = ExpansionFile;

            // The separators are unified first because the folder name is cut at the first "/" and
            // the text has to read the same on each platform. If the sample map folder is
            // "SampleMaps/", then "Foo/SampleMaps/a/b.xml" is reduced to "a/b" and, for an
            // expansion named Foo, the reference becomes "{EXP::Foo}a/b".
            auto relative = file.getRelativePathFrom (expansionFolder).replaceCharacter ('\\', '/');
            auto folderName = relative.upToFirstOccurrenceOf ("/", false, false);
            auto name = ReferenceResolution::getExpansionNameForRoot (*expansions, expansionFolder.getChildFile (folderName));

            relative = relative.fromFirstOccurrenceOf (FileHandlerBase::getSubDirectoryName (directoryType), false, false);

            if (directoryType == FileHandlerBase::SampleMaps)
                relative = relative.upToLastOccurrenceOf (".xml", false, false);

            reference = "{EXP::" + name + "}" + relative;
            return;
        }

        if (directoryType == FileHandlerBase::AudioFiles && project != nullptr)
        {
            auto sampleFolder = project->getSubDirectory (FileHandlerBase::Samples);

            if (sampleFolder != juce::File() && file.isAChildOf (sampleFolder))
            {
                mode = ProjectFile;
                // With a sample folder of /S, the file /S/drums/kick.wav becomes
                // "{SAMPLE_FOLDER}drums/kick.wav".
                reference = ReferenceResolution::sampleFolderWildcard + file.getRelativePathFrom (sampleFolder).replaceCharacter ('\\', '/');
                return;
            }
        }

        mode = AbsoluteFile;
        reference = input;
        return;
    }

    if (expansions != nullptr)
    {
        if (auto* e = expansions->getExpansionForWildcardReference (input))
        {
            reference = input;
            file = FileHandlerBase::getChildFileSafely (e->getSubDirectory (directoryType),
                                                        input.fromFirstOccurrenceOf ("}", false, false));
            mode = file != juce::File() ? ExpansionFile : Invalid;
            return;
        }
    }

    if (directoryType == FileHandlerBase::AudioFiles && input.startsWith (ReferenceResolution::sampleFolderWildcard))
    {
        // The text is kept as given; only the file lookup below turns backslashes into slashes.
        // Two spellings of one path thus share a file but not a hash.
        reference = input;

        if (project != nullptr)
            file = FileHandlerBase::getChildFileSafely (project->getSubDirectory (FileHandlerBase::Samples),
                                                        input.replaceCharacter ('\\', '/').replace (ReferenceResolution::sampleFolderWildcard, ""));

        mode = file != juce::File() ? ProjectFile : Invalid;
        return;
    }

    if (input.startsWith (ReferenceResolution::projectFolderWildcard) || directoryType == FileHandlerBase::SampleMaps)
    {
        reference = input;

        if (directoryType == FileHandlerBase::Samples)
        {
            if (project != nullptr)
                file = FileHandlerBase::getChildFileSafely (project->getSubDirectory (FileHandlerBase::Samples),
                                                            input.replaceCharacter ('\\', '/').replace (ReferenceResolution::projectFolderWildcard, ""));

            mode = file != juce::File() ? ProjectFile : Invalid;
        }
        else
        {
            // No lookup happens here: the item counts as valid without a file, and its pool
            // pointer stays null.
            mode = EmbeddedItem;
        }
    }
}

Reference::Reference (const juce::var& dragDescription)
{
    if (auto* obj = dragDescription.getDynamicObject())
    {
        // Taken from the description as it is, not computed again from the text.
        hashCode = (juce::int64) obj->getProperty ("HashCode");
        // Keeps the cast within the enum: 9 becomes 4, EmbeddedItem, and -1 becomes 0, Invalid.
        mode = (Mode) juce::jlimit (0, (int) numModes - 1, (int) obj->getProperty ("Mode"));
        reference = obj->getProperty ("Reference").toString();
        directoryType = (FileHandlerBase::DirectoryType) (int) obj->getProperty ("Type");

        auto path = obj->getProperty ("File").toString();

        // juce::File expects an absolute path. A reference without a file was stored with an empty
        // one and keeps an empty file here.
        if (juce::File::isAbsolutePath (path))
            file = juce::File (path);
    }
}

Reference Reference::createEmbeddedReference (const juce::String& text, PoolBase* p, int type)
{
    Reference r;
    r.reference = text;
    r.mode = EmbeddedItem;
    // The same hash that the resolving constructor gives for an unchanged text, so both kinds of
    // reference compare equal.
    r.hashCode = getHashForText (text);
    r.pool = p;
    r.directoryType = (FileHandlerBase::DirectoryType) type;
    return r;
}

bool Reference::isValid() const
{
    if (mode == AbsoluteFile)
        return file.existsAsFile();

    return mode != Invalid;
}

juce::var Reference::createDragDescription() const
{
    // The pool pointer is left out, so a reference rebuilt from this description has a null pool.
    auto* obj = new juce::DynamicObject();
    obj->setProperty ("HashCode", hashCode);
    obj->setProperty ("Mode", (int) mode);
    obj->setProperty ("Reference", reference);
    obj->setProperty ("Type", (int) directoryType);
    obj->setProperty ("File", file.getFullPathName());
    return juce::var (obj);
}

juce::int64 Reference::getHashForText (const juce::String& text) noexcept
{
    // Unsigned because overflow then wraps, while it is undefined for signed integers. "ab" gives
    // 97 * 101 + 98 = 9895. Written pools store these values, so another formula would no longer
    // match them.
    juce::uint64 h = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        h = h * 101u + (juce::uint64) p.getAndAdvance();

    return (juce::int64) h;
}

} // namespace kobu::PoolHelpers
