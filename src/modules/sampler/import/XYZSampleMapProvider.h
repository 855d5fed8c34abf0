#pragma once

#include "frontend/controller/ControlledObject.h"
#include "streaming/loader/MavoMonolithInfo.h"
#include "complexdata/MultiChannelAudioBuffer.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

namespace kobu
{

class FileHandlerBase;

/**
    The multi-sample provider "SampleMap": a buffer reference "{XYZ::SampleMap}" followed by the
    id of a sample map fills the buffer's list with one item per "sample" of that map.

    The map is read from the sample-map pool of the expansion its name points to ("{EXP::...}"),
    else of the active expansion, else of the project. Each sample becomes an item with its key
    and velocity range (high ends exclusive), its root (the "Root" less "Pitch" cents), its
    round-robin group and its audio: the whole file, or for a monolith map the sample's part of
    the monolith, then cut to "SampleStart" ... "SampleEnd", scaled by normalisation, volume and
    pan, and with its loop and loop cross-fade baked in.

    Samples come from the main controller's shared cache first. Audio that the map changes
    (gain, range, cross-fade, or a loop other than the cached one) is a copy of its own: a
    cached sample is never changed while other items hold it, and only unchanged audio joins
    the cache.

    A sample that cannot be loaded stops the parse with its error text, thrown as a juce::String
    (the buffer then holds no set, and keeps the reference); an unknown map or monolith files that cannot be
    found make parse() return false.

    The SFZ provider derives from this class and fills its items with the same builder.
    Providers are reference-counted and made per buffer by the main controller's registry
    (SamplerSetup::registerMultiSampleProviders(), beside the front end's handler); any thread may parse.
*/
class XYZSampleMapProvider : public MultiChannelAudioBuffer::XYZProviderBase,
                             public ControlledObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XYZSampleMapProvider>;
    using DataProvider = MultiChannelAudioBuffer::DataProvider;
    using LoadResult = MultiChannelAudioBuffer::LoadResult;
    using SampleReference = MultiChannelAudioBuffer::SampleReference;
    using XYZItemList = MultiChannelAudioBuffer::XYZItemList;

    /** The combo box editor of the provider (modules/sampler/ui). */
    class Editor;

    //==============================================================================
    /** The loaders of the provider's samples: a data provider that knows the "sample" child a
        sample belongs to and reads audio files with its own formats.
    */
    class SampleLoader : public DataProvider
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<SampleLoader>;

        /** The sample of a "sample" child (its index among the map's samples, and the file
            name it plays). By default the file of the name.
        */
        virtual LoadResult loadSample (const juce::ValueTree& sample, int sampleIndex, const juce::String& fileName);

        /** True when loadSample() reads only the sample's part between its start and end (a
            monolith) rather than the whole file.
        */
        virtual bool readsSampleRange() const                   { return false; }

        /** The whole length of the sample in frames, on which its range is laid out: by default
            the length of the audio read.
        */
        virtual juce::int64 getFullLength (int sampleIndex, const SampleReference& audio) const;

        /** The key under which the shared cache keeps the audio of a sample: its file name. */
        virtual juce::String getCacheKey (const juce::ValueTree& sample, const juce::String& fileName) const;
    };

    /** Reads the samples of a monolith map from the monolith, each already cut to its range. */
    class MonolithDataProvider : public SampleLoader
    {
    public:
        MonolithDataProvider (XYZSampleMapProvider& owner, const juce::ValueTree& sampleMap, MavoMonolithInfo::Ptr monolith);

        /** The sample recorded under the name (the first "sample" whose file name it is);
            failed with "<name> not found" when there is none.
        */
        LoadResult loadFile (const juce::String& reference) override;

        LoadResult loadSample (const juce::ValueTree& sample, int sampleIndex, const juce::String& fileName) override;
        bool readsSampleRange() const override                  { return true; }
        juce::int64 getFullLength (int sampleIndex, const SampleReference& audio) const override;
        juce::String getCacheKey (const juce::ValueTree& sample, const juce::String& fileName) const override;

        /** Monolith samples have no file of their own: always the empty file. */
        juce::File parseFileReference (const juce::String& reference) const override;

        MavoMonolithInfo* getMonolith() const noexcept          { return monolith.get(); }

    private:
        juce::WeakReference<XYZSampleMapProvider> provider;
        juce::ValueTree map;
        MavoMonolithInfo::Ptr monolith;
    };

    /** Reads each sample from its own file, named by a pool reference of a sample file, with
        loadAbsoluteFile() and JUCE's basic formats.
    */
    class FileBasedDataProvider : public SampleLoader
    {
    public:
        explicit FileBasedDataProvider (XYZSampleMapProvider& owner);

        LoadResult loadFile (const juce::String& reference) override;

        /** The file of a sample-file reference (the empty file when it resolves to none). */
        juce::File parseFileReference (const juce::String& reference) const override;

    private:
        juce::WeakReference<XYZSampleMapProvider> provider;
    };

    //==============================================================================
    explicit XYZSampleMapProvider (MainController* mc);
    ~XYZSampleMapProvider() override;

    /** "SampleMap". */
    static juce::Identifier getStaticId();

    juce::Identifier getId() const override                     { return getStaticId(); }

    /** Reads the map named after the wildcard and fills the list (see the class comment). */
    bool parse (const juce::String& reference, XYZItemList& items) override;

    /** The loader of the last successful parse (null before the first). */
    DataProvider* getDataProvider() override                    { return dataProvider.get(); }

    /** A new editor of this provider (the one the interface side installed for its id), or
        null while none is installed.
    */
    ComplexDataUIBase::EditorBase* createEditor() override;

    /** The file handler whose pools serve a sample-map name: the expansion of its wildcard,
        else the active expansion, else the project.
    */
    FileHandlerBase* getHandlerForName (const juce::String& name) const;

    //==============================================================================
    using EditorCreator = ComplexDataUIBase::EditorBase* (*) (XYZSampleMapProvider&);

    /** Sets how createEditor() makes the editor of the providers of an id (the interface side
        installs them; null: none).
    */
    static void setEditorCreator (const juce::Identifier& providerId, EditorCreator newCreator);

protected:
    /** Fills the list with one item per "sample" child of the map, loading what the shared
        cache does not hold through the loader. Throws the error text of a sample that cannot
        be loaded.
    */
    void buildEntries (const juce::ValueTree& sampleMap, XYZItemList& items, SampleLoader& loader);

    /** Makes the loader the one getDataProvider() returns. */
    void setDataProvider (SampleLoader* newLoader)              { dataProvider = newLoader; }

private:
    /** The loader for a map: a monolith loader (null when its files cannot be found; throws a
        juce::Result when locating them fails) or a file loader.
    */
    SampleLoader::Ptr createLoaderFor (const juce::ValueTree& sampleMap, FileHandlerBase& handler);

    SampleLoader::Ptr dataProvider;

    JUCE_DECLARE_WEAK_REFERENCEABLE (XYZSampleMapProvider)
    JUCE_DECLARE_NON_COPYABLE (XYZSampleMapProvider)
};

} // namespace kobu
