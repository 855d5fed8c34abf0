#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include "complexdata/ComplexDataListener.h"
#include "complexdata/ComplexDataUIBase.h"

#include <functional>
#include <vector>

namespace kobu
{

/** An audio file loaded as a buffer, with the sample range and loop range that its owner
    plays.

    The buffer loads by a reference text (a pool reference, a file path) through its data
    provider, which the owner installs; loading the empty reference unloads it. Without a
    provider nothing can be loaded. The audio thread reads the data under the data lock.

    A reference of the form "{XYZ::Id}payload" loads a multi-sample set instead (a sample map,
    an SFZ file) through the provider of that id from the main controller's registry. The set
    is read into a list of its own first and swapped in under the lock, so the audio thread
    never waits while files are parsed or loaded.
*/
class MultiChannelAudioBuffer : public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MultiChannelAudioBuffer>;

    /** What a data provider delivers for a reference. */
    struct LoadResult
    {
        juce::String reference;
        juce::AudioSampleBuffer buffer;
        double sampleRate = 0.0;
        juce::Range<int> loopRange;
        bool ok = false;

        /** Why the load failed, for messages (empty when it did not, or when nobody said). */
        juce::String errorText;
    };

    /** Follows the content of audio buffers: bufferWasLoaded() when new content is set (a
        load, a range change, a new multi-sample set), bufferWasModified() when the content was
        edited in place, sampleIndexChanged() when the audio side moved the played position.
        They come on the thread that delivers the buffer's event: a load tells its listeners
        on the loading thread, while the buffer's lock is held, so a listener that touches
        components hands the work to the message thread.
    */
    class Listener : public ComplexDataListener<MultiChannelAudioBuffer>
    {
    public:
        ~Listener() override = default;

        virtual void bufferWasLoaded() = 0;
        virtual void bufferWasModified() = 0;

        /** The owner that this listener follows for now shares another owner's file (a link);
            by default the same as a load of it.
        */
        virtual void bufferWasLinked()  { bufferWasLoaded(); }

        /** The sample the audio side played last. */
        virtual void sampleIndexChanged (int /*index*/) {}

    private:
        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;
    };

    /** Turns reference texts into audio data. */
    class DataProvider : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<DataProvider>;

        ~DataProvider() override = default;

        /** Loads the data of a reference; a result with ok false when it cannot. */
        virtual LoadResult loadFile (const juce::String& reference) = 0;

        /** The file that a reference text names, for a file browser (the empty file when it
            names none). By default an absolute path names its file.
        */
        virtual juce::File parseFileReference (const juce::String& reference) const
        {
            return juce::File::isAbsolutePath (reference) ? juce::File (reference) : juce::File();
        }

        /** Where a file browser for the data opens when no loaded file names a folder (the
            empty file: no folder of its own).
        */
        virtual juce::File getRootDirectory()                   { return {}; }

        /** The shared loading helper of concrete providers (the sample-map and SFZ
            providers' loaders): reads the whole file with the first format of formatManager
            that takes it (all channels, at its own rate) and gives the reference text. A file
            that is missing, that no format reads or whose header asks for more than the file
            can hold (over 64 channels, more samples than a buffer takes) gives the failure of
            createLoadFailure() with the file's name.
        */
        LoadResult loadAbsoluteFile (const juce::File& file, const juce::String& reference);

        /** A result that is not ok for a file that cannot be loaded: its reference is the
            name followed by " can't be loaded", its error text that followed by " not found".
        */
        static LoadResult createLoadFailure (const juce::String& fileName);

        /** The formats the provider reads (each concrete provider registers its own). */
        juce::AudioFormatManager formatManager;
    };

    /** A loaded sample shared between the multi-sample items that play it and the cache.
        Shared samples are never changed: whoever needs other audio makes a sample of its own.
    */
    struct SampleReference : public juce::ReferenceCountedObject,
                             public LoadResult
    {
        using Ptr = juce::ReferenceCountedObjectPtr<SampleReference>;

        SampleReference() = default;
        explicit SampleReference (LoadResult&& loaded) : LoadResult (std::move (loaded)) {}
    };

    /** The main controller's cache of samples that multi-sample providers have loaded, shared
        by every provider of one instance. It reads no files itself: a provider asks it first
        and, when the sample is not there, loads it through its own provider and adds it.
        The items of every buffer that plays a pooled sample share its audio with the pool.
        Entries stay until the pool goes or they are removed. Any thread.
    */
    class XYZPool : public DataProvider
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<XYZPool>;

        /** A copy of the pooled sample of the reference, or a result with ok false when there
            is none.
        */
        LoadResult loadFile (const juce::String& reference) override;

        /** The pooled sample of the reference itself (shared, not to be changed), or null. */
        SampleReference::Ptr getSharedSample (const juce::String& reference) const;

        /** Adds a loaded sample (results that are not ok, or whose reference is pooled
            already, are not added).
        */
        void addToPool (const LoadResult& loadedSample);

        /** Adds a loaded sample to be shared as it is, under the same rules. */
        void addSharedSample (SampleReference* loadedSample);

        /** Removes the sample from the pool (those that hold it keep it). */
        void removeFromPool (const SampleReference* sample);

        int getNumEntries() const;

    private:
        mutable juce::CriticalSection lock;
        juce::ReferenceCountedArray<SampleReference> pool;
    };

    /** One sample of a multi-sample set: where it sits on the keyboard and which sample it
        plays. Ranges are low inclusive, high exclusive.
    */
    struct XYZItem
    {
        juce::Range<int> velocityRange;
        juce::Range<int> keyRange;
        double rootNote = 0.0;
        int rrGroup = 0;
        SampleReference::Ptr data;
    };

    using XYZItemList = juce::Array<XYZItem>;

    /** Turns a reference of the form "{XYZ::Id}payload" into a list of samples (a sample map,
        an SFZ file). It loads each sample through the main controller's cache first and, when
        the cache does not hold it, through its own data provider, adding what that loads to
        the cache.
    */
    class XYZProviderBase : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<XYZProviderBase>;

        explicit XYZProviderBase (XYZPool* poolToUse) : pool (poolToUse) {}
        ~XYZProviderBase() override = default;

        virtual juce::Identifier getId() const = 0;

        /** A new editor of the provider's own (owned by the caller), or null when the provider
            has none or its interface side has not installed one.
        */
        virtual ComplexDataUIBase::EditorBase* createEditor()      { return nullptr; }

        /** Fills the list from the whole reference (prefix included). Returns false, or throws
            a juce::String with a message, when the set cannot be read; the buffer then holds
            no set and keeps the reference.
        */
        virtual bool parse (const juce::String& reference, XYZItemList& items) = 0;

        /** Where this provider loads samples that the cache does not hold. */
        virtual DataProvider* getDataProvider() = 0;

        /** "{XYZ::" + getId() + "}": the prefix of this provider's references. */
        juce::String getWildcard() const;

        /** The sample of a reference: the cached one (shared with the cache and every other
            user), else loaded through getDataProvider() and cached. A sample that cannot be
            loaded comes back with ok false.
        */
        SampleReference::Ptr loadSample (const juce::String& sampleReference);

    protected:
        XYZPool::Ptr pool;
    };

    /** The multi-sample providers that the buffers of one main controller may use, by id.
        Each controller owns one, so that the providers a buffer creates are bound to its own
        instance and never to another plug-in instance in the same process. The owner clears
        it when it goes; a buffer that outlives it then finds no provider.
    */
    class MultiSampleRegistry : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<MultiSampleRegistry>;
        using CreateFunction = std::function<XYZProviderBase*()>;

        /** Adds a creation function; an id registered already keeps its first function. */
        void registerXYZProvider (const juce::Identifier& id, const CreateFunction& f);

        /** A new provider for the id, or null when none is registered. */
        XYZProviderBase::Ptr createProvider (const juce::Identifier& id) const;

        int getNumProviders() const;

        /** The registered ids, in the order of registration. */
        juce::Array<juce::Identifier> getProviderIds() const;

        //==============================================================================
        using FileProviderFunction = std::function<DataProvider*()>;

        /** Sets how the controller's buffers load single files: its pool side registers a
            function that makes a provider over the controller's own pools.
        */
        void setFileProviderFunction (const FileProviderFunction& f);

        /** A new single-file provider, or null when none is registered. */
        DataProvider::Ptr createFileProvider() const;

        /** Forgets every creation function (the owner is going). */
        void clear();

    private:
        struct Entry
        {
            juce::Identifier id;
            CreateFunction create;
        };

        mutable juce::CriticalSection lock;
        std::vector<Entry> entries;
        FileProviderFunction createFile;
    };

    /** The id that names the single-file mode rather than a provider. */
    static const juce::Identifier singleSampleId;

    /** An empty buffer: no reference, no data, no provider. */
    MultiChannelAudioBuffer();
    ~MultiChannelAudioBuffer() override;

    void setProvider (DataProvider* newProvider)        { provider = newProvider; }
    DataProvider* getProvider() const noexcept          { return provider.get(); }

    /** Loads the reference through the provider. The reference that is loaded already
        returns false and changes nothing. A reference that the provider cannot load empties
        the buffer, keeps that reference (so a stored state names it, and restoring tries it
        again) and returns false. The empty reference unloads the buffer in the same way (and
        returns false: nothing was loaded); in the multi-sample mode it empties the set, keeps
        the provider and returns true. A multi-sample set whose parse
        fails or names a sample that cannot be loaded is refused as a whole, as a file that
        cannot be loaded is: no part of it is played, the set is empty, and its reference is
        kept (a stored state names it, and restoring tries it again); the call returns false.
        Without a provider the reference is kept and nothing is loaded.

        Every change of content sends ContentReplaced synchronously, on the loading thread,
        before this returns (right after the data lock is released).
    */
    bool fromBase64String (const juce::String& reference) override;

    /** Loads the current single-file reference again (its file changed); false when there is
        none or it cannot be loaded.
    */
    bool reload();

    /** While set and the buffer has an undo manager, fromBase64String() loads through an
        undoable step (UndoableBufferLoad) that undo reverts to the previous reference; the
        editors set it around the user's actions. One thread sets it, loads and clears it.
    */
    void setUseUndoManager (bool shouldUseUndo) noexcept        { useUndoManager = shouldUseUndo; }
    bool isUsingUndoManager() const noexcept                    { return useUndoManager; }

    /** Replaces the content by a copy of the buffer (made here, outside the lock) at the sample
        rate, as the reference "{INTERNAL}": a recording, not a file. A loop range replaces the
        loop (its end limited to the buffer, never before its start); no loop range (0, 0)
        keeps it. Leaves the multi-sample mode. Tells the listeners.
    */
    void setFromAudioBuffer (const juce::AudioSampleBuffer& source, double newSampleRate, juce::Range<int> newLoopRange);

    /** The reference of content set by setFromAudioBuffer(). */
    static const juce::String internalReference;

    /** The reference of the loaded data ("" when empty). */
    juce::String toBase64String() const override;

    /** The loaded samples, counted. A load replaces them as a whole and never changes the
        samples of the previous data, so whoever keeps a reference (a waveform view that refers
        to the channels) reads valid samples until it lets go, whatever is loaded meanwhile.
    */
    struct SampleData : public juce::ReferenceCountedObject
    {
        using Ptr = juce::ReferenceCountedObjectPtr<SampleData>;
        juce::AudioSampleBuffer buffer;
    };

    /** The data; read it under the data lock. */
    const juce::AudioSampleBuffer& getBuffer() const noexcept { return data->buffer; }

    /** The counted data that getBuffer() shows (never null); take it under the data lock. */
    SampleData::Ptr getSampleData() const noexcept              { return data; }

    double getSampleRate() const noexcept               { return sampleRate; }

    juce::Range<int> getCurrentRange() const noexcept   { return currentRange; }

    /** Sets the played range, limited to the buffer (a start past the end gives an empty range
        at the end); an unchanged range sends nothing, a new one ContentReplaced.
    */
    void setRange (juce::Range<int> newRange);

    /** The channels from the start of the current range on (one pointer per channel of the
        buffer, null without channels): what nodes play. Read them under the data lock; they
        are rebuilt whenever the data or the range changes.
    */
    float* const* getRangeChannelPointers() const noexcept
    {
        return rangeChannels.empty() ? nullptr : rangeChannels.data();
    }

    juce::Range<int> getLoopRange() const noexcept      { return loopRange; }
    void setLoopRange (juce::Range<int> newRange);

    //==============================================================================
    /** Where this buffer finds its multi-sample providers (its main controller's registry). */
    void setMultiSampleRegistry (MultiSampleRegistry* r)        { registry = r; }
    MultiSampleRegistry* getMultiSampleRegistry() const noexcept { return registry.get(); }

    /** Provider ids this buffer must not use (nodes that convolve or record exclude the
        multi-sample kinds).
    */
    void setExcludedProviderIds (const juce::Array<juce::Identifier>& ids);
    const juce::Array<juce::Identifier>& getExcludedProviderIds() const noexcept { return excludedProviderIds; }

    /** Selects the multi-sample provider of the id; "", the single-sample id, an excluded or
        an unregistered id select none. The current provider is kept when it has the id.
    */
    void setXYZProvider (const juce::Identifier& id);

    /** The active multi-sample provider, null in single-file mode; read it under the data
        lock on the audio thread, together with the items.
    */
    XYZProviderBase* getCurrentXYZProvider() const noexcept     { return currentXYZProvider.get(); }
    const XYZItemList& getXYZItems() const noexcept             { return xyzItems; }

    /** The provider id of a "{XYZ::Id}payload" reference; empty for any other text. */
    static juce::Identifier getProviderId (const juce::String& reference);

private:
    bool loadMultiSample (const juce::String& newReference, const juce::Identifier& id);
    bool loadSingleFile (const juce::String& newReference);
    void sendContentReplaced();

    /** The range limited to [0, numSamples]: start = max (start, 0), end = min (max (end,
        start), numSamples), then start = min (start, end).
    */
    static juce::Range<int> clampRange (juce::Range<int> r, int numSamples) noexcept;

    /** Points the range channels at the current range of the buffer; call it under the write
        side of the data lock.
    */
    void updateRangeChannels();

    DataProvider::Ptr provider;
    MultiSampleRegistry::Ptr registry;
    XYZProviderBase::Ptr currentXYZProvider;
    XYZItemList xyzItems;
    juce::Array<juce::Identifier> excludedProviderIds;
    juce::String reference;
    SampleData::Ptr data;
    double sampleRate = 0.0;
    juce::Range<int> currentRange, loopRange;
    std::vector<float*> rangeChannels;
    bool useUndoManager = false;

    JUCE_DECLARE_NON_COPYABLE (MultiChannelAudioBuffer)
};

} // namespace kobu
