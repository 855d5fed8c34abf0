#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include "resources/pools/PoolBase.h"
#include "resources/pools/PoolHelpers.h"
#include "resources/pools/SharedFileReference.h"

#include <type_traits>

namespace kobu
{

template <typename DataType> class SharedPoolBase;

/** How loadFromReference() treats a reference.

    | mode           | searches | re-reads a hit | keeps a new entry | new file entry may be shared |
    |----------------|----------|----------------|-------------------|------------------------------|
    | CacheWeak      | yes      | no             | no                | yes                          |
    | CacheStrong    | yes      | no             | yes               | no                           |
    | ReloadWeak     | yes      | yes            | no                | yes                          |
    | ReloadStrong   | yes      | yes            | yes               | yes                          |
    | NoSearchWeak   | no       | no             | no                | yes                          |
    | NoSearchStrong | no       | no             | yes               | yes                          |
    | LookupOnly     | yes      | no             | no                | yes                          |

    8 acts as CacheWeak, 9 as CacheStrong whose new entry may be shared; 7 and anything outside
    0 to 9 act as NoSearchWeak. LookupOnly differs from CacheWeak only in the image pool, where a
    miss loads nothing.
*/
enum PoolLoadMode : int
{
    CacheWeak = 0,
    CacheStrong = 1,
    ReloadWeak = 2,
    ReloadStrong = 3,
    NoSearchWeak = 4,
    NoSearchStrong = 5,
    LookupOnly = 6
};

namespace PoolLoadModeHelpers
{
    inline int normalise (int mode) noexcept            { return (mode >= 0 && mode <= 9 && mode != 7) ? mode : (int) NoSearchWeak; }
    inline bool searches (int mode) noexcept            { mode = normalise (mode); return mode != NoSearchWeak && mode != NoSearchStrong; }
    inline bool reloads (int mode) noexcept             { mode = normalise (mode); return mode == ReloadWeak || mode == ReloadStrong; }
    inline bool keepsStrong (int mode) noexcept         { mode = normalise (mode); return mode == CacheStrong || mode == ReloadStrong || mode == NoSearchStrong || mode == 9; }
    inline bool mayUseSharedCache (int mode) noexcept   { return normalise (mode) != CacheStrong; }
}

//==============================================================================
/** One loaded resource: the reference it was loaded under, its data and its properties. */
template <typename DataType>
class PoolEntry : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PoolEntry>;

    explicit PoolEntry (const PoolHelpers::Reference& r) : ref (r) {}

    ~PoolEntry() override
    {
        masterReference.clear();
    }

    PoolHelpers::Reference ref;
    DataType data {};
    juce::var additionalData;

    /** The counted owner of the memory that data refers to, where data does not own it: the
        audio pool's samples live in a SharedAudioSamples. Who points into that memory keeps
        this owner too, so that a reload that gives data other memory leaves them the old one.
    */
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> dataStorage;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (PoolEntry)
    JUCE_DECLARE_NON_COPYABLE (PoolEntry)
};

//==============================================================================
/**
    The way callers hold a pool entry: strongly (the handle keeps the entry alive) or weakly
    (it only observes it). Every handle that loadFromReference() returns is strong.

    When a strong handle is given up (destroyed or assigned to), it tells its pool: the pool
    announces Changed when the entry lives on, or drops its list element and announces Removed
    when the entry died with the handle. Copies are independent handles; moving a handle hands
    its strong use over without telling the pool.
*/
template <typename DataType>
class PoolEntryHandle
{
public:
    using EntryType = PoolEntry<DataType>;
    using PoolType = SharedPoolBase<DataType>;

    /** An empty handle. */
    PoolEntryHandle() = default;

    PoolEntryHandle (PoolType* p, EntryType* e, bool strong)
        : strongUse (strong),
          pool (p)
    {
        if (strong)
            strongEntry = e;
        else
            weakEntry = e;
    }

    PoolEntryHandle (const PoolEntryHandle& other)
        : strongUse (other.strongUse),
          pool (other.pool),
          strongEntry (other.strongEntry),
          weakEntry (other.weakEntry)
    {
    }

    PoolEntryHandle (PoolEntryHandle&& other) noexcept
        : strongUse (other.strongUse),
          pool (std::move (other.pool)),
          strongEntry (std::move (other.strongEntry)),
          weakEntry (std::move (other.weakEntry))
    {
        other.strongUse = false;
        other.pool = nullptr;
        other.strongEntry = nullptr;
        other.weakEntry = nullptr;
    }

    PoolEntryHandle& operator= (const PoolEntryHandle& other)
    {
        if (this != &other)
        {
            auto copy = other;
            *this = std::move (copy);
        }

        return *this;
    }

    PoolEntryHandle& operator= (PoolEntryHandle&& other) noexcept
    {
        if (this != &other)
        {
            if (strongUse)
                releaseStrongReference();

            pool = std::move (other.pool);
            weakEntry = std::move (other.weakEntry);
            strongEntry = std::move (other.strongEntry);
            strongUse = other.strongUse;

            other.strongUse = false;
            other.pool = nullptr;
            other.strongEntry = nullptr;
            other.weakEntry = nullptr;
        }

        return *this;
    }

    ~PoolEntryHandle()
    {
        weakEntry = nullptr;

        if (strongUse)
            releaseStrongReference();
    }

    /** The entry: the held one of a strong handle, the observed one (null once it died) of a
        weak one.
    */
    EntryType* getEntry() const noexcept
    {
        return strongUse ? strongEntry.get() : weakEntry.get();
    }

    explicit operator bool() const noexcept         { return getEntry() != nullptr; }

    /** The entry's data; null without an entry. */
    DataType* getData() const noexcept
    {
        auto* e = getEntry();
        return e != nullptr ? &e->data : nullptr;
    }

    /** The entry's reference; an invalid one without an entry. */
    PoolHelpers::Reference getRef() const
    {
        auto* e = getEntry();
        return e != nullptr ? e->ref : PoolHelpers::Reference();
    }

    juce::var getAdditionalData() const
    {
        auto* e = getEntry();
        return e != nullptr ? e->additionalData : juce::var();
    }

    bool isStrong() const noexcept                  { return strongUse; }
    PoolType* getPool() const noexcept              { return pool.get(); }

    /** Gives up the handle's use of its entry (a strong use tells the pool) and empties it. */
    void clear()                                    { *this = PoolEntryHandle(); }

    /** Tells the pool that a strong use ends; see the class comment. */
    void releaseStrongReference();

private:
    friend class SharedPoolBase<DataType>;

    bool strongUse = true;
    juce::WeakReference<PoolType> pool;
    typename EntryType::Ptr strongEntry;
    juce::WeakReference<EntryType> weakEntry;
};

//==============================================================================
/** An empty base of the pools that log through the main controller's debug logger. */
class InternalLogger
{
};

/**
    The pool of one data type: audio files (juce::AudioSampleBuffer), images (juce::Image),
    sample maps (juce::ValueTree), MIDI files and texts (SharedFileReference).

    Entries are reference-counted and keyed by the hash of their reference. The pool lists
    every entry it loaded (weakly) and keeps some of them alive itself (strongly), as the load
    mode says. An image pool with the shared cache on shares its images with every image pool
    of the process: a decoded image exists once.

    One pool is used by one thread at a time; its listeners follow PoolBase.
*/
template <typename DataType>
class SharedPoolBase : public PoolBase,
                       public InternalLogger
{
public:
    using EntryType = PoolEntry<DataType>;
    using ManagedPtr = PoolEntryHandle<DataType>;

    static constexpr bool isAudio = std::is_same_v<DataType, juce::AudioSampleBuffer>;
    static constexpr bool isImage = std::is_same_v<DataType, juce::Image>;
    static constexpr bool isSampleMap = std::is_same_v<DataType, juce::ValueTree>;
    static constexpr bool isMidiFile = std::is_same_v<DataType, SharedFileReference<juce::MidiFile>>;
    static constexpr bool isText = std::is_same_v<DataType, SharedFileReference<juce::String>>;

    static_assert (isAudio || isImage || isSampleMap || isMidiFile || isText, "not a pool data type");

    /** The directory type of the data. */
    static constexpr FileHandlerBase::DirectoryType getDirectoryType()
    {
        if constexpr (isAudio)          return FileHandlerBase::AudioFiles;
        else if constexpr (isImage)     return FileHandlerBase::Images;
        else if constexpr (isSampleMap) return FileHandlerBase::SampleMaps;
        else if constexpr (isMidiFile)  return FileHandlerBase::MidiFiles;
        else                            return FileHandlerBase::AdditionalSourceCode;
    }

    SharedPoolBase (MainController* mc, FileHandlerBase* handler);
    ~SharedPoolBase() override;

    //==============================================================================
    int getNumLoadedFiles() const override                          { return entryList.size(); }
    PoolHelpers::Reference getReference (int index) const override;
    void clearData() override;
    juce::var getAdditionalData (const PoolHelpers::Reference& r) const override;
    juce::StringArray getTextDataForId (int index) const override;
    void writeItemToOutput (juce::OutputStream& output, const PoolHelpers::Reference& r) override;
    juce::Identifier getFileTypeName() const override;

    //==============================================================================
    /** Returns a strong handle to the entry of the reference, loading it when needed (see
        PoolLoadMode); an empty handle when it cannot be found. The text pool always loads as
        CacheStrong.
    */
    ManagedPtr loadFromReference (PoolHelpers::Reference ref, int mode);

    /** A weak handle to the first live listed entry of the reference, without loading. */
    ManagedPtr getWeakReferenceToItem (const PoolHelpers::Reference& r) const;

    /** The references of the listed entries (an invalid one for each dead element), followed
        by the embedded items that are not listed.
    */
    juce::Array<PoolHelpers::Reference> collectAllReferences() const;

    /** Empties the pool and loads every file of the handler's folder of the pool's type,
        keeping each entry; one Added message at the end.
    */
    void loadAllFilesFromProjectFolder();

    /** Loads every item of the pool's embedded data, keeping each entry; one Added message at
        the end.
    */
    void loadAllEmbeddedItems();

    FileHandlerBase::DirectoryType getFileType() const noexcept    { return type; }
    juce::AudioFormatManager& getAudioFormatManager() noexcept      { return afm; }

    /** The number of entries in the process-wide cache of the data type. */
    static int getNumEntriesInSharedCache();

    /** The size measure of an entry's data, for the pool tables. */
    static juce::int64 getDataSize (const DataType& data);

private:
    friend class PoolEntryHandle<DataType>;

    /** The process-wide cache of the data type; see the class comment. */
    struct SharedCache
    {
        juce::CriticalSection lock;
        juce::ReferenceCountedArray<EntryType> entries;

        typename EntryType::Ptr find (juce::int64 hash) const
        {
            const juce::ScopedLock sl (lock);

            for (auto* e : entries)
                if (e->ref.getHashCode() == hash)
                    return e;

            return nullptr;
        }

        void addIfNotThere (EntryType* e)
        {
            const juce::ScopedLock sl (lock);

            for (auto* existing : entries)
                if (existing->ref.getHashCode() == e->ref.getHashCode())
                    return;

            entries.add (e);
        }
    };

    struct SharedCacheShare
    {
        juce::SpinLock lock;
        int count = 0;
        SharedCache* cache = nullptr;
    };

    static SharedCacheShare& getSharedCacheShare();
    static SharedCache* acquireSharedCache();
    static void releaseSharedCache();

    void releaseStrongUse (ManagedPtr& handle);
    std::unique_ptr<juce::InputStream> createStream (const PoolHelpers::Reference& ref) const;
    void readFromStream (juce::InputStream* stream, EntryType& entry, bool isReload);
    void logMissing (const PoolHelpers::Reference& ref);

    SharedCache* sharedCache = nullptr;
    juce::Array<ManagedPtr> entryList;
    juce::Array<ManagedPtr> keepAliveList;
    const FileHandlerBase::DirectoryType type;
    juce::AudioFormatManager afm;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SharedPoolBase)
    JUCE_DECLARE_NON_COPYABLE (SharedPoolBase)
};

//==============================================================================
template <typename DataType>
void PoolEntryHandle<DataType>::releaseStrongReference()
{
    auto* p = pool.get();

    if (p == nullptr)
        return;

    auto* e = getEntry();

    if (e == nullptr || ! e->ref.isValid())
        return;

    p->releaseStrongUse (*this);
}

using PooledAudioFile = PoolEntryHandle<juce::AudioSampleBuffer>;
using PooledImage = PoolEntryHandle<juce::Image>;
using PooledSampleMap = PoolEntryHandle<juce::ValueTree>;
using PooledMidiFile = PoolEntryHandle<SharedFileReference<juce::MidiFile>>;
using PooledAdditionalData = PoolEntryHandle<SharedFileReference<juce::String>>;

using AudioSampleBufferPool = SharedPoolBase<juce::AudioSampleBuffer>;
using ImagePool = SharedPoolBase<juce::Image>;
using SampleMapPool = SharedPoolBase<juce::ValueTree>;
using MidiFilePool = SharedPoolBase<SharedFileReference<juce::MidiFile>>;
using AdditionalDataPool = SharedPoolBase<SharedFileReference<juce::String>>;

// The five pools are compiled once, in SharedPool.cpp.
extern template class SharedPoolBase<juce::AudioSampleBuffer>;
extern template class SharedPoolBase<juce::Image>;
extern template class SharedPoolBase<juce::ValueTree>;
extern template class SharedPoolBase<SharedFileReference<juce::MidiFile>>;
extern template class SharedPoolBase<SharedFileReference<juce::String>>;

} // namespace kobu
