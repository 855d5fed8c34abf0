#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

#include "resources/handlers/FileHandlerBase.h"
#include "resources/pools/PoolReference.h"

namespace kobu
{

/**
    The file handler of one expansion: a content folder beside the product with its own
    sample maps, samples, images, audio files, MIDI files and user presets.

    Its properties (Name, Version, ...) live in a value tree that is read from and written to
    "expansion_info.xml" in the root folder, unless a packed info file ("info.kxi" or
    "info.kxp") is there: then the XML file is never written. A folder counts as an expansion
    when it holds one of the three files.

    Each sub-folder may be redirected by a "LinkOSX" file that holds an absolute path (or
    "{GLOBAL_SAMPLE_FOLDER}" for the product's sample folder). References to the expansion's
    files start with getWildcard(), "{EXP::" + Name + "}".

    The expansion handler creates, initialises and owns the expansions.
*/
class Expansion : public FileHandlerBase
{
public:
    enum ExpansionType
    {
        FileBased = 0,
        numExpansionTypes
    };

    static constexpr const char* infoFileName = "expansion_info.xml";
    static constexpr const char* packedInfoFileName = "info.kxi";
    static constexpr const char* packedProjectInfoFileName = "info.kxp";

    /** The properties of an expansion, on its info tree. */
    class Data
    {
    public:
        /** Sets up the five properties and writes each default that the tree lacks, in the
            order Name, Version, ProjectName, ProjectVersion, Tags.
        */
        Data (const juce::File& rootFolder, juce::ValueTree infoTree);
        virtual ~Data() = default;

        juce::ValueTree v;

        juce::CachedValue<juce::String> name;
        juce::CachedValue<juce::String> projectName;
        juce::CachedValue<juce::String> version;
        juce::CachedValue<juce::String> projectVersion;
        juce::CachedValue<juce::String> tags;

    private:
        JUCE_DECLARE_NON_COPYABLE (Data)
    };

    Expansion (MainController* mc, const juce::File& rootFolder);
    ~Expansion() override;

    //==============================================================================
    /** Asks the project's handler: an expansion has no networks of its own. */
    juce::ValueTree getEmbeddedNetwork (const juce::String& id) override;

    juce::File getRootFolder() const override               { return root; }

    /** AdditionalSourceCode, Images, AudioFiles, SampleMaps, MidiFiles, Samples, UserPresets. */
    juce::Array<int> getSubDirectoryIds() const override;

    /** Reads the info file, writes it back with its defaults, creates and resolves the
        sub-folders and loads the sample maps and MIDI files. Never fails.
    */
    virtual juce::Result initialise();

    virtual int getExpansionType() const                    { return FileBased; }

    /** The reference of the file at a path relative to the sub-folder of the type. */
    virtual PoolHelpers::Reference createReferenceForFile (const juce::String& relativePath, DirectoryType type);

    //==============================================================================
    /** Writes "expansion_info.xml" unless a packed info file exists. */
    void saveExpansionInfoFile();

    /** Resolves every sub-folder again (following redirect files). */
    void resolveSubDirectories();

    /** "{EXP::" + Name + "}". */
    juce::String getWildcard() const;

    /** The Name property; empty without data. */
    juce::String getName() const;

    /** A property of the info tree; void without data. */
    juce::var getProperty (const juce::Identifier& id) const;

    Data* getData() const noexcept                          { return data.get(); }

    juce::AudioFormatManager& getAudioFormatManager() noexcept { return afm; }

    /** True when the folder holds "expansion_info.xml", "info.kxi" or "info.kxp". */
    static bool isValidExpansion (const juce::File& folder);

    /** The usage counter: raised by whatever takes the expansion's content into the current
        state and lowered when it lets go. A preset saved while it is above 0 names the
        expansion in its "RequiredExpansions". It is 0 for a new expansion.
    */
    void incrementUsageCount() noexcept                     { usageCount.fetch_add (1); }
    void decrementUsageCount() noexcept                     { usageCount.fetch_sub (1); }
    int getUsageCount() const noexcept                      { return usageCount.load(); }

private:
    /** The folder of a redirect file that holds an absolute path or the global sample folder. */
    juce::File resolveLink (const juce::File& link);

    const juce::File root;
    std::unique_ptr<Data> data;
    std::atomic<int> usageCount { 0 };
    juce::AudioFormatManager afm;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Expansion)
    JUCE_DECLARE_NON_COPYABLE (Expansion)
};

} // namespace kobu
