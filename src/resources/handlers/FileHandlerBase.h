#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "frontend/controller/ControlledObject.h"

#include <memory>

namespace kobu
{

class MainController;
class PoolCollection;

/** True for a path that is absolute on this or the other desktop platform: a text that starts
    with "/" or "~", or whose second and third characters are ":\" (a drive path). A wildcard
    reference (a text that starts with "{") is never absolute.
*/
bool isAbsolutePathOnAnyPlatform (const juce::String& path);

/**
    The base of the objects that know where a project keeps its files: the product's own
    front-end handler and every expansion.

    A handler maps each of the thirteen sub-directory types to a folder and owns the pool
    collection of its resources. The concrete handler creates the collection in its
    constructor; the base deletes it.

    The static helpers here also cover the "LinkOSX" redirect files (a file of that name in a
    folder holds the full path of the folder that replaces it) and the safe resolution of
    relative paths that come from files: such a path may only name something inside its folder.
*/
class FileHandlerBase : public ControlledObject
{
public:
    /** The sub-directory types. The pools keep their type as this number. */
    enum DirectoryType
    {
        AudioFiles = 0,
        Images,
        SampleMaps,
        MidiFiles,
        UserPresets,
        Samples,
        Scripts,
        Binaries,
        Presets,
        XmlPresetBackups,
        AdditionalSourceCode,
        Documentation,
        DspNetworks,
        numSubDirectoryTypes
    };

    /** A resolved sub-folder: its type, whether a redirect file pointed to it, and the folder. */
    struct SubDirectory
    {
        int type = numSubDirectoryTypes;
        bool isReference = false;
        juce::File folder;
    };

    explicit FileHandlerBase (MainController* mc);
    ~FileHandlerBase() override;

    //==============================================================================
    /** The folder of the type: the first resolved sub-folder of that type; an empty file when
        there is none.
    */
    virtual juce::File getSubDirectory (DirectoryType type) const;

    /** A stored node network by its id; the base knows none. */
    virtual juce::ValueTree getEmbeddedNetwork (const juce::String& id);

    /** The folder that holds the handler's sub-folders. */
    virtual juce::File getRootFolder() const = 0;

    /** The sub-directory types that the handler uses; the base lists all thirteen. */
    virtual juce::Array<int> getSubDirectoryIds() const;

    /** The handler's default user preset; the base has none. */
    virtual juce::String getDefaultPresetText() const      { return {}; }

    //==============================================================================
    /** The folder name of a type ("AudioFiles/", ..., "DspNetworks" without a slash); empty for
        a value that is no type.
    */
    static juce::String getSubDirectoryName (int type);

    /** Every file below the folder of the type whose name matches the type's patterns
        (case-sensitive), searched recursively.
    */
    juce::Array<juce::File> getFileList (DirectoryType type) const;

    /** Adds the root folder's child of the type's folder name to the resolved sub-folders and
        creates it when it is not a folder (a failure is not reported).
    */
    void createSubDirectory (DirectoryType type);

    /** Writes the redirect file of the handler's own "Samples/" folder. */
    void redirectSampleFolder (const juce::File& target);

    PoolCollection* getPoolCollection() const noexcept     { return poolCollection.get(); }

    const juce::Array<SubDirectory>& getSubDirectories() const noexcept { return subDirectories; }

    //==============================================================================
    /** The name of the redirect file. */
    static constexpr const char* linkFileName = "LinkOSX";

    /** Puts a redirect file into the folder that points to the target.

        A file with the same content is left alone. A different one is replaced when the target
        is an existing folder, after asking the user when the caller is on the message thread
        (or holds its lock): then it is replaced once the user answered OK, which may be after
        the call returned. When the target is no folder, the redirect file is deleted. Without
        a redirect file, one is written when the target is an existing folder.
    */
    static void writeLinkFile (const juce::File& folder, const juce::File& target);

    /** Writes the redirect file when the target is an existing folder. */
    static void writeLinkTarget (const juce::File& link, const juce::File& target);

    /** The folder that the text of a redirect file names, or an empty file when the text is no
        absolute path of this platform (a relative path would resolve against the working
        folder of whatever program runs).
    */
    static juce::File getLinkTarget (const juce::String& linkFileContent);

    /** The file at a relative path below the folder, or an empty file when the path could leave
        the folder: an absolute path, a drive path or any ".." component. Backslashes count as
        separators. The empty path gives the folder itself.
    */
    static juce::File getChildFileSafely (const juce::File& folder, const juce::String& relativePath);

    /** The folder's direct child of that name, or an empty file when the name is not a plain
        folder name (empty, ".", "..", or containing a separator or a drive colon).
    */
    static juce::File getDirectChildSafely (const juce::File& folder, const juce::String& name);

protected:
    std::unique_ptr<PoolCollection> poolCollection;
    juce::Array<SubDirectory> subDirectories;

private:
    JUCE_DECLARE_NON_COPYABLE (FileHandlerBase)
};

} // namespace kobu
