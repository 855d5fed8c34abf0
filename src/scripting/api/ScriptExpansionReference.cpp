/*
 * Lets scripts query and change one loaded expansion that the reference holds weakly. A script
 * call arrives at a free function in expansionRefMethods, which casts the ApiClass pointer back to
 * the reference and either answers from the expansion directly or forwards to a member. The
 * expansion can go away between two calls, so the methods that need it fetch the pointer anew and
 * test it first. Lists are built from its folders and pools, and data files are reached through
 * getDataFile(), which holds the path check for both reading and writing.
 */
#include "scripting/api/ScriptExpansionReference.h"

#include "resources/expansions/ExpansionHandler.h"
#include "resources/pools/PoolCollection.h"
#include "resources/pools/ScriptObjectConversion.h"
#include "scripting/api/engine/EngineUserPresets.h"
#include "scripting/objects/ScriptFile.h"
#include "streaming/loader/StreamingSamplerSoundPool.h"

#include "frontend/controller/MainController.h"
#include "update/FileReplacement.h"

namespace kobu
{

namespace
{
    using V = const juce::var&;

    // The cast is unchecked. It holds because these functions are registered only in the
    // constructor of ScriptExpansionReference, so the object passed in is one; registering them on
    // another class would break it.
    ScriptExpansionReference& expansionRefOf (ApiClass* o) noexcept  { return static_cast<ScriptExpansionReference&> (*o); }
    // Null once the expansion is gone, so callers test the result before they use it.
    Expansion* expansionOf (ApiClass* o) noexcept                    { return expansionRefOf (o).getExpansion(); }

    // Wraps the path in a new script File object on each call; whether the file or folder exists
    // is not checked here.
    juce::var expansionFileObject (ApiClass* o, const juce::File& f)
    {
        return juce::var (new ScriptingObjects::ScriptFile (expansionRefOf (o).getScriptProcessor(), f));
    }

    namespace expansionRefMethods
    {
        juce::var getUserPresetList (ApiClass* o)       { return expansionRefOf (o).getUserPresetList(); }
        juce::var getProperties (ApiClass* o)           { return expansionRefOf (o).getProperties(); }

        juce::var getRootFolder (ApiClass* o)
        {
            auto* e = expansionOf (o);
            return e != nullptr ? expansionFileObject (o, e->getRootFolder()) : juce::var();
        }

        juce::var getSampleFolder (ApiClass* o)
        {
            auto* e = expansionOf (o);
            return e != nullptr ? expansionFileObject (o, e->getSubDirectory (FileHandlerBase::Samples)) : juce::var();
        }

        juce::var getExpansionType (ApiClass* o)
        {
            auto* e = expansionOf (o);
            return e != nullptr ? e->getExpansionType() : -1;
        }

        juce::var getWildcardReference (ApiClass* o, V text)
        {
            auto* e = expansionOf (o);
            // The text is appended as it is, with no separator: for an expansion named Piano,
            // "a.wav" gives "{EXP::Piano}a.wav". Without an expansion the answer is an empty text,
            // not void.
            return e != nullptr ? e->getWildcard() + text.toString() : juce::String();
        }

        juce::var rebuildUserPresets (ApiClass*)        { return false; }

        juce::var getSampleMapList (ApiClass* o)        { return expansionRefOf (o).getResourceList (FileHandlerBase::SampleMaps); }
        juce::var getImageList (ApiClass* o)            { return expansionRefOf (o).getResourceList (FileHandlerBase::Images); }
        juce::var getAudioFileList (ApiClass* o)        { return expansionRefOf (o).getResourceList (FileHandlerBase::AudioFiles); }
        juce::var getMidiFileList (ApiClass* o)         { return expansionRefOf (o).getResourceList (FileHandlerBase::MidiFiles); }
        juce::var getDataFileList (ApiClass* o)         { return expansionRefOf (o).getResourceList (FileHandlerBase::AdditionalSourceCode); }
        juce::var loadDataFile (ApiClass* o, V path)    { return expansionRefOf (o).loadDataFile (path.toString()); }
        juce::var writeDataFile (ApiClass* o, V path, V data) { return expansionRefOf (o).writeDataFile (path.toString(), data); }
        juce::var setSampleFolder (ApiClass* o, V folder) { return expansionRefOf (o).setSampleFolder (folder); }
        juce::var unloadExpansion (ApiClass* o)         { expansionRefOf (o).unloadExpansion(); return juce::var::undefined(); }

        /** The switch of this expansion's sound pool; the pool reloads its samplers' maps when
            it changes.
        */
        juce::var setAllowDuplicateSamples (ApiClass* o, V allow)
        {
            auto* e = expansionOf (o);
            auto* collection = e != nullptr ? e->getPoolCollection() : nullptr;

            // Each step may give null: no expansion, no collection, or a samples pool of another
            // class. The switch is then left alone and the script still gets undefined.
            if (auto* pool = collection != nullptr ? dynamic_cast<StreamingSamplerSoundPool*> (collection->getPoolBase (FileHandlerBase::Samples))
                                                   : nullptr)
                pool->setAllowDuplicateSamples ((bool) allow);

            return juce::var::undefined();
        }
    } // namespace expansionRefMethods

    /** The reference texts of a pool: listed entries, then embedded ones, each once. */
    template <typename PoolType>
    juce::StringArray expansionReferenceTexts (const PoolType& pool)
    {
        juce::StringArray texts;

        // Invalid references are skipped, and a text that occurs twice keeps its first position,
        // so the order of the pool is preserved.
        for (const auto& r : pool.collectAllReferences())
            if (r.isValid())
                texts.addIfNotAlreadyThere (r.getReferenceString());

        return texts;
    }
} // namespace

//==============================================================================
ScriptExpansionReference::ScriptExpansionReference (ProcessorWithScriptingContent* processor, Expansion* e)
    : PlaceholderApiObject (processor, 0),
      expansion (e)
{
    // The quoted names are what scripts call. The digit in registerMethod0, 1 or 2 is the number
    // of script arguments and must match the function's parameters after the object pointer, as
    // with path and data for writeDataFile.
    registerMethod0 ("getSampleMapList", expansionRefMethods::getSampleMapList);
    registerMethod0 ("getImageList", expansionRefMethods::getImageList);
    registerMethod0 ("getAudioFileList", expansionRefMethods::getAudioFileList);
    registerMethod0 ("getMidiFileList", expansionRefMethods::getMidiFileList);
    registerMethod0 ("getDataFileList", expansionRefMethods::getDataFileList);
    registerMethod0 ("getUserPresetList", expansionRefMethods::getUserPresetList);
    registerMethod0 ("getProperties", expansionRefMethods::getProperties);
    registerMethod1 ("loadDataFile", expansionRefMethods::loadDataFile);
    registerMethod2 ("writeDataFile", expansionRefMethods::writeDataFile);
    registerMethod0 ("getRootFolder", expansionRefMethods::getRootFolder);
    registerMethod0 ("getExpansionType", expansionRefMethods::getExpansionType);
    registerMethod1 ("getWildcardReference", expansionRefMethods::getWildcardReference);
    registerMethod1 ("setSampleFolder", expansionRefMethods::setSampleFolder);
    registerMethod0 ("getSampleFolder", expansionRefMethods::getSampleFolder);
    registerMethod0 ("rebuildUserPresets", expansionRefMethods::rebuildUserPresets);
    registerMethod1 ("setAllowDuplicateSamples", expansionRefMethods::setAllowDuplicateSamples);
    registerMethod0 ("unloadExpansion", expansionRefMethods::unloadExpansion);
}

ScriptExpansionReference::~ScriptExpansionReference() = default;

juce::Identifier ScriptExpansionReference::getObjectName() const
{
    // Static, so the identifier is created once, on the first call, and then reused.
    static const juce::Identifier name ("Expansion");
    return name;
}

juce::var ScriptExpansionReference::getUserPresetList() const
{
    auto* e = expansion.get();

    // Void means that the expansion is gone; an existing expansion without presets gives an empty
    // array instead.
    if (e == nullptr)
        return {};

    const auto folder = e->getSubDirectory (FileHandlerBase::UserPresets);
    juce::Array<juce::var> list;

    // The search is recursive, so presets in bank folders are found too: "Bank/Lead.preset" below
    // the folder is listed as "Bank/Lead". The list is not sorted here.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*.preset"))
        list.add (ScriptingApi::EngineUserPresets::getRelativePresetPath (f, folder));

    return list;
}

juce::var ScriptExpansionReference::getProperties() const
{
    auto* e = expansion.get();

    if (e == nullptr || e->getData() == nullptr)
        return {};

    // The info file's texts read back as numbers where they are, and its child trees as
    // members, as every other tree that scripts read.
    juce::var properties (new juce::DynamicObject());
    // The conversion fills the object it is given, so the empty DynamicObject has to be created
    // first. Each call builds a new one.
    valueTreeToScriptObject (properties, e->getData()->v);
    return properties;
}

// Collects the texts for one directory type and then copies them into a script array. The result
// is void without an expansion or its pools, and an empty array for a type that the switch doesn't
// list.
juce::var ScriptExpansionReference::getResourceList (int directoryType) const
{
    auto* e = expansion.get();
    auto* pools = e != nullptr ? e->getPoolCollection() : nullptr;

    if (pools == nullptr)
        return {};

    juce::StringArray texts;

    switch (directoryType)
    {
        case FileHandlerBase::SampleMaps:
            for (auto t : expansionReferenceTexts (pools->getSampleMapPool()))
            {
                // The ending is searched in a lower-case copy but cut from the original text, so
                // "Keys/Lead.XML" gives "Keys/Lead" with its case kept. A text without the ending
                // is taken whole.
                const auto end = t.toLowerCase().indexOf (".xml");
                // Duplicates are checked again because two different texts can become equal once
                // the ending is cut, such as "Lead.xml" and "Lead.XML".
                texts.addIfNotAlreadyThere (end >= 0 ? t.substring (0, end) : t);
            }
            break;

        case FileHandlerBase::Images:
            // The folder may have changed since the pool was filled.
            pools->getImagePool().loadAllFilesFromProjectFolder();
            texts = expansionReferenceTexts (pools->getImagePool());
            break;

        case FileHandlerBase::AudioFiles:
            // Has to run before the texts are collected, as for the images, or files added since
            // the last fill would be missing from the list.
            pools->getAudioSampleBufferPool().loadAllFilesFromProjectFolder();
            texts = expansionReferenceTexts (pools->getAudioSampleBufferPool());
            break;

        case FileHandlerBase::MidiFiles:
            // No reload here: the list shows what the pool holds at the time of the call.
            texts = expansionReferenceTexts (pools->getMidiFilePool());
            break;

        case FileHandlerBase::AdditionalSourceCode:
            // This pool is handed out as a pointer and may be null, in which case the list stays
            // empty.
            if (auto* data = pools->getAdditionalDataPool())
                texts = expansionReferenceTexts (*data);
            break;

        default:
            break;
    }

    juce::Array<juce::var> list;

    for (const auto& t : texts)
        list.add (t);

    return list;
}

// Turns a script's path into a file for loadDataFile() and writeDataFile(). An empty File stands
// for "no such name", and both callers test for it before they touch the disk.
juce::File ScriptExpansionReference::getDataFile (const juce::String& relativePath) const
{
    auto* e = expansion.get();

    // An empty path names no file, so it is refused before the folder is even looked up.
    if (e == nullptr || relativePath.isEmpty())
        return {};

    // The path comes from a script: it names a file inside the data folder or nothing.
    return FileHandlerBase::getChildFileSafely (e->getSubDirectory (FileHandlerBase::AdditionalSourceCode), relativePath);
}

juce::var ScriptExpansionReference::loadDataFile (const juce::String& relativePath) const
{
    const auto f = getDataFile (relativePath);

    // A folder at that path also counts as missing, because existsAsFile() is true for files only.
    if (f == juce::File() || ! f.existsAsFile())
        return {};

    juce::var result;

    // Text that is not valid JSON gives void, the same answer as a missing file, so a script can't
    // tell the two apart.
    if (juce::JSON::parse (f.loadFileAsString(), result).failed())
        return {};

    return result;
}

bool ScriptExpansionReference::writeDataFile (const juce::String& relativePath, const juce::var& data) const
{
    const auto f = getDataFile (relativePath);

    // The parent folder must already exist: "Banks/a.json" gives false while there is no "Banks"
    // folder. An existing folder at the path itself is refused too, whereas an existing file is
    // replaced.
    if (f == juce::File() || ! f.getParentDirectory().isDirectory() || f.isDirectory())
        return false;

    // Written over several lines with up to 15 decimal places. Line ends are reduced to "\n", so
    // the same data gives the same text on each platform.
    const auto text = juce::JSON::toString (data, false, 15).replace ("\r\n", "\n");
    return FileReplacement::writeText (f, text, FileReplacement::productOptions()).wasOk();
}

bool ScriptExpansionReference::setSampleFolder (const juce::var& folder)
{
    auto* e = expansion.get();
    // Only a script File object is accepted. A path given as text holds no object, so the cast
    // gives null and the call returns false.
    auto* f = dynamic_cast<ScriptingObjects::ScriptFile*> (folder.getObject());

    if (e == nullptr || f == nullptr)
        return false;

    const auto target = f->getFile();

    // Compared with the folder in use now; when it is the same one, no link file is written and
    // nothing is resolved again.
    if (target.getFullPathName() == e->getSubDirectory (FileHandlerBase::Samples).getFullPathName())
        return false;

    // The redirect file of the expansion's own "Samples/" folder; a target that is no folder
    // takes the redirect away.
    FileHandlerBase::writeLinkFile (e->getRootFolder().getChildFile ("Samples"), target);
    // Must follow the writing of the link file, so that the sample folder is resolved from the new
    // redirect and not from the former one.
    e->resolveSubDirectories();
    return true;
}

// The list of loaded expansions belongs to the handler, which is reached through the expansion's
// main controller. If any link in that chain is null, the call does nothing.
void ScriptExpansionReference::unloadExpansion()
{
    auto* e = expansion.get();
    auto* mc = e != nullptr ? e->getMainController() : nullptr;
    auto* handler = mc != nullptr ? mc->getExpansionHandler() : nullptr;

    if (handler != nullptr)
        handler->unloadExpansion (e);
}

} // namespace kobu
