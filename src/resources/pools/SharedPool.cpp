/*
 * Loads, caches and hands out the entries of one data type, with a process-wide cache that the
 * pools of that type share. loadFromReference() is the way in: it asks the shared cache, then the
 * pool's own list, and otherwise reads a file or decodes embedded data and registers the new
 * entry. entryList holds weak handles and keepAliveList strong ones, so a listed entry lives only
 * as long as somebody uses it or it is kept there. When a strong use ends, releaseStrongUse()
 * takes an entry that died off the list and tells the listeners.
 */
#include "resources/pools/SharedPool.h"

#include "frontend/controller/MainController.h"
#include "resources/handlers/FileHandlerBase.h"
#include "resources/images/ImageDecoder.h"
#include "resources/pools/SharedAudioSamples.h"
#include "streaming/codec/KobuLosslessAudioFormat.h"

namespace kobu
{

//==============================================================================
template <typename DataType>
typename SharedPoolBase<DataType>::SharedCacheShare& SharedPoolBase<DataType>::getSharedCacheShare()
{
    // A local static in a class template exists once per data type, so audio pools share one cache
    // and image pools another.
    static SharedCacheShare share;
    return share;
}

template <typename DataType>
typename SharedPoolBase<DataType>::SharedCache* SharedPoolBase<DataType>::acquireSharedCache()
{
    auto& share = getSharedCacheShare();
    const juce::SpinLock::ScopedLockType sl (share.lock);

    // The count covers every pool that uses the cache, not only the one that creates it. Each call
    // therefore needs exactly one releaseSharedCache(), a pair kept by the constructor and
    // destructor.
    if (share.count++ == 0)
        share.cache = new SharedCache();

    return share.cache;
}

template <typename DataType>
void SharedPoolBase<DataType>::releaseSharedCache()
{
    SharedCache* toDelete = nullptr;

    {
        auto& share = getSharedCacheShare();
        const juce::SpinLock::ScopedLockType sl (share.lock);

        // The cache is only detached under the spin lock and destroyed after it, so destroying
        // many entries does not keep other threads spinning. A pool created in the meantime finds
        // a count of 0 and a null pointer and makes a cache of its own.
        if (--share.count == 0)
            std::swap (toDelete, share.cache);
    }

    if (toDelete != nullptr)
    {
        // The entries go from the last to the first.
        while (! toDelete->entries.isEmpty())
            toDelete->entries.removeLast();

        delete toDelete;
    }
}

template <typename DataType>
int SharedPoolBase<DataType>::getNumEntriesInSharedCache()
{
    auto& share = getSharedCacheShare();
    const juce::SpinLock::ScopedLockType sl (share.lock);

    if (share.cache == nullptr)
        return 0;

    // The share's lock stays held while the cache's own lock is taken, so the last pool cannot
    // detach and delete the cache in between. Code that needs both locks must take them in this
    // order.
    const juce::ScopedLock cl (share.cache->lock);
    return share.cache->entries.size();
}

//==============================================================================
template <typename DataType>
SharedPoolBase<DataType>::SharedPoolBase (MainController* mc, FileHandlerBase* handler)
    : PoolBase (mc, handler),
      type (getDirectoryType())
{
    sharedCache = acquireSharedCache();

    // The lossless codec's format joins the basic formats, not as the default format.
    if constexpr (isAudio)
    {
        afm.registerBasicFormats();
        afm.registerFormat (new mavo::KobuLosslessAudioFormat(), false);
    }
}

template <typename DataType>
SharedPoolBase<DataType>::~SharedPoolBase()
{
    // The order matters. Releasing handles uses the entry list and sends messages, so the data
    // goes first, while the pool still works. Messages queued by that are then cancelled, and weak
    // references to the pool are cleared before the rest is taken apart. The share in the
    // process-wide cache is given back last.
    clearData();
    cancelPendingNotifications();
    masterReference.clear();

    afm.clearFormats();
    keepAliveList.clear();
    entryList.clear();

    releaseSharedCache();
    sharedCache = nullptr;
}

//==============================================================================
template <typename DataType>
PoolHelpers::Reference SharedPoolBase<DataType>::getReference (int index) const
{
    if (juce::isPositiveAndBelow (index, entryList.size()))
        if (auto* e = entryList.getReference (index).getEntry())
            return e->ref;

    return {};
}

template <typename DataType>
void SharedPoolBase<DataType>::clearData()
{
    ScopedNotificationHold hold (*this, Removed);

    // Giving up the kept handles runs their release, whose messages fall into the hold.
    {
        // The kept handles go before entryList because releaseStrongUse() finds their entries
        // through it. Each list is moved into a local first, so code reached by a release meets an
        // empty member and not one that is half cleared.
        auto kept = std::move (keepAliveList);
        keepAliveList.clear();
        kept.clear();
    }

    {
        auto listed = std::move (entryList);
        entryList.clear();
        listed.clear();
    }
}

template <typename DataType>
juce::var SharedPoolBase<DataType>::getAdditionalData (const PoolHelpers::Reference& r) const
{
    if (auto handle = getWeakReferenceToItem (r))
        return handle.getEntry()->additionalData;

    return {};
}

// The unit depends on the data type: bytes for audio and images, counted as 4 per sample or pixel,
// the number of direct children for sample maps, a musical length for MIDI files and characters
// for texts.
template <typename DataType>
juce::int64 SharedPoolBase<DataType>::getDataSize (const DataType& data)
{
    if constexpr (isAudio)
    {
        // The cast comes first so that the product is computed in 64 bits. Two channels of 44100
        // samples give 352800.
        return (juce::int64) data.getNumChannels() * data.getNumSamples() * 4;
    }
    else if constexpr (isImage)
    {
        return data.isValid() ? (juce::int64) data.getWidth() * data.getHeight() * 4 : 0;
    }
    else if constexpr (isSampleMap)
    {
        return data.isValid() ? data.getNumChildren() : 0;
    }
    else if constexpr (isMidiFile)
    {
        const auto& midi = data.getData();
        double maxTime = 0.0;

        for (int i = 0; i < midi.getNumTracks(); ++i)
        {
            auto* track = midi.getTrack (i);

            if (track != nullptr && track->getNumEvents() > 0)
                maxTime = juce::jmax (maxTime, track->getEventTime (track->getNumEvents() - 1));
        }

        // JUCE reports SMPTE timing as a negative time format, which has no ticks per quarter. The
        // fallback covers that and also keeps a zero from becoming the divisor below.
        const int ticksPerQuarter = midi.getTimeFormat() > 0 ? midi.getTimeFormat() : 96;
        // The result counts sixteenth notes: a last event at tick 3840 with 960 ticks per quarter
        // gives 15360 / 960 = 16.
        return (juce::int64) ((int) maxTime * 4) / ticksPerQuarter;
    }
    else
    {
        return data.getData().length();
    }
}

template <typename DataType>
juce::StringArray SharedPoolBase<DataType>::getTextDataForId (int index) const
{
    if (! juce::isPositiveAndBelow (index, entryList.size()))
        return {};

    auto* e = entryList.getReference (index).getEntry();

    if (e == nullptr)
        return {};

    juce::StringArray texts;
    texts.add (e->ref.getReferenceString());
    // The factor is 1/1024, so 352800 bytes of audio are shown as 344.5 kB.
    texts.add (juce::String ((float) getDataSize (e->data) * 0.0009765625f, 1) + " kB");
    texts.add (juce::String (e->getReferenceCount()));
    return texts;
}

template <typename DataType>
void SharedPoolBase<DataType>::writeItemToOutput (juce::OutputStream& output, const PoolHelpers::Reference& r)
{
    auto handle = getWeakReferenceToItem (r);
    auto* e = handle.getEntry();

    if (e == nullptr)
        return;

    // An embedded item has no file on disk, so the compressor gets an empty File as its source.
    const juce::File source = e->ref.getMode() == PoolHelpers::Reference::EmbeddedItem ? juce::File() : e->ref.getFile();
    getDataProvider()->getCompressor()->write (output, e->data, source);
}

template <typename DataType>
juce::Identifier SharedPoolBase<DataType>::getFileTypeName() const
{
    return FileHandlerBase::getSubDirectoryName (type);
}

template <typename DataType>
typename SharedPoolBase<DataType>::ManagedPtr SharedPoolBase<DataType>::getWeakReferenceToItem (const PoolHelpers::Reference& r) const
{
    // Only this pool's list is searched: an entry that lives just in the shared cache gives an
    // empty handle, and nothing is loaded. getAdditionalData() and writeItemToOutput() inherit
    // this limit. The handle is weak, so looking an entry up does not prolong its life.
    for (const auto& element : entryList)
    {
        if (auto* e = element.getEntry())
            if (e->ref == r)
                return ManagedPtr (const_cast<SharedPoolBase*> (this), e, false);
    }

    return {};
}

template <typename DataType>
juce::Array<PoolHelpers::Reference> SharedPoolBase<DataType>::collectAllReferences() const
{
    juce::Array<PoolHelpers::Reference> references;

    // A slot whose entry is gone adds an empty reference, so the first results keep the same
    // indices as entryList.
    for (int i = 0; i < entryList.size(); ++i)
        references.add (getReference (i));

    for (const auto& embedded : getDataProvider()->getListOfEmbeddedReferences())
    {
        bool listed = false;

        // The search includes embedded references appended in earlier rounds, so one that the
        // provider lists twice is added once.
        for (const auto& r : references)
            listed |= (r == embedded);

        if (! listed)
            references.add (embedded);
    }

    return references;
}

//==============================================================================
template <typename DataType>
void SharedPoolBase<DataType>::logMissing (const PoolHelpers::Reference& ref)
{
    if (auto* mc = getMainController())
        mc->getDebugLogger().logMessage (ref.getReferenceString() + " wasn't found.");
}

template <typename DataType>
std::unique_ptr<juce::InputStream> SharedPoolBase<DataType>::createStream (const PoolHelpers::Reference& ref) const
{
    switch (ref.getMode())
    {
        case PoolHelpers::Reference::AbsoluteFile:
        case PoolHelpers::Reference::ExpansionFile:
        case PoolHelpers::Reference::ProjectFile:
        {
            auto stream = std::make_unique<juce::FileInputStream> (ref.getFile());

            // Opening alone is no proof of a file: on POSIX systems a directory can be opened for
            // reading as well.
            if (stream->openedOk() && ref.getFile().existsAsFile())
                return stream;

            return nullptr;
        }

        case PoolHelpers::Reference::EmbeddedItem:
        {
            // An embedded reference can belong to another pool, and then that pool's provider has
            // the bytes. This pool's provider answers only for a reference that names no pool.
            auto* owner = ref.getPool() != nullptr ? ref.getPool() : static_cast<const PoolBase*> (this);
            return std::unique_ptr<juce::InputStream> (owner->getDataProvider()->createInputStream (ref.getReferenceString()));
        }

        case PoolHelpers::Reference::Invalid:
        case PoolHelpers::Reference::numModes:
        default:
            return nullptr;
    }
}

template <typename DataType>
void SharedPoolBase<DataType>::readFromStream (juce::InputStream* streamToUse, EntryType& entry, bool isReload)
{
    // Takes ownership of the stream; branches that pass it on to a reader release it again. The
    // MIDI and text branches dereference it without a test, so callers check for null first.
    std::unique_ptr<juce::InputStream> stream (streamToUse);

    // A copy of the var shares the entry's property set, which is updated in place.
    auto properties = entry.additionalData;

    if constexpr (isAudio)
    {
        // The same shape is read into the memory the samples have; another shape gets new
        // memory, and the old one stays with whoever still shows it.
        PoolHelpers::readAudioFile (afm, stream.release(), entry.data, properties);
        SharedAudioSamples::shareEntrySamples (entry);
    }
    else if constexpr (isImage)
    {
        // Pool files come from outside: a damaged image gives an empty entry, not a crash.
        if (stream != nullptr)
            ImageDecoder::decodeStream (*stream, entry.data, ImageDecoder::poolMaxBytes, ImageDecoder::defaultMaxPixels);
        else
            entry.data = {};

        if (entry.data.isValid())
        {
            // JUCE's image cache starts its purge timer outside its own lock: pools loading
            // images on several threads at once take turns here.
            static juce::CriticalSection imageCacheLock;
            const juce::ScopedLock sl (imageCacheLock);
            juce::ImageCache::addImageToCache (entry.data, entry.ref.getHashCode());
        }

        PoolHelpers::fillImageData (entry.data, properties);
    }
    else if constexpr (isSampleMap)
    {
        if (isReload && entry.ref.isEmbeddedReference())
        {
            // Embedded sample maps are stored compressed: decode them as a first load does.
            juce::MemoryBlock bytes;
            stream->readIntoMemoryBlock (bytes);

            juce::ValueTree decoded;
            getDataProvider()->getCompressor()->create (PoolHelpers::createStreamWithCopy (bytes), &decoded);
            // The assignment points the entry at the new tree and leaves the old one untouched: a
            // ValueTree copied from the entry earlier goes on showing the old content.
            entry.data = decoded;
            PoolHelpers::fillSampleMapData (entry.data, properties);
        }
        else
        {
            PoolHelpers::readSampleMap (stream.release(), entry.data, properties);
        }
    }
    else if constexpr (isMidiFile)
    {
        entry.data.getData().readFrom (*stream);
        PoolHelpers::fillMidiFileData (entry.data, properties);
    }
    else
    {
        entry.data.getData() = stream->readEntireStreamAsString();
        PoolHelpers::getOrCreatePropertySet (properties);
    }

    // On a first load the var was void, so the property set made during reading belongs to the
    // local copy alone and has to be stored. On a reload both already share one set and there is
    // nothing to do.
    if (entry.additionalData.isVoid())
        entry.additionalData = properties;
}

template <typename DataType>
typename SharedPoolBase<DataType>::ManagedPtr SharedPoolBase<DataType>::loadFromReference (PoolHelpers::Reference ref, int mode)
{
    using Reference = PoolHelpers::Reference;

    // The caller's mode is ignored for texts: they are always kept strongly, and a listed text is
    // handed out again without reading its file.
    if constexpr (isText)
        mode = CacheStrong;

    mode = PoolLoadModeHelpers::normalise (mode);

    // 1. A reference that names embedded data becomes an embedded reference.
    if (ref.isEmbeddedReference() || getDataProvider()->containsHashCode (ref.getHashCode()))
        ref = Reference::createEmbeddedReference (ref.getReferenceString(), this, ref.getFileType());

    // 2. The process-wide cache answers first.
    if (isUsingSharedCache())
        if (auto cached = sharedCache->find (ref.getHashCode()))
            return ManagedPtr (this, cached.get(), true);

    // 3. The listed entries.
    if (PoolLoadModeHelpers::searches (mode))
    {
        for (int i = 0; i < entryList.size(); ++i)
        {
            auto* e = entryList.getReference (i).getEntry();

            if (e == nullptr || e->ref != ref)
                continue;

            // This counted pointer keeps the entry alive through the reload and the synchronous
            // message, even if a listener drops the last other handle.
            typename EntryType::Ptr hit (e);

            if (PoolLoadModeHelpers::reloads (mode) && ! isText)
            {
                auto stream = createStream (ref);

                // The stream is opened before the entry is touched, so when the file has
                // disappeared the call returns an empty handle while the listed entry keeps its
                // old data.
                if (stream == nullptr)
                {
                    logMissing (ref);
                    return {};
                }

                readFromStream (stream.release(), *hit, true);
                // Sent synchronously because the data changed in place: those who already hold
                // this entry hear of the new content before the caller gets its handle.
                sendPoolChangeMessage (Reloaded, juce::sendNotificationSync, ref);
            }
            else
            {
                sendPoolChangeMessage (Changed, juce::sendNotificationAsync, ref);
            }

            return ManagedPtr (this, hit.get(), true);
        }
    }

    // 4. A new entry.
    if constexpr (isImage)
    {
        // For images a lookup that found nothing ends here, before an entry is made. The other
        // data types have no such exit and go on to load.
        if (mode == LookupOnly)
            return {};
    }

    // Until registration this pointer is the only owner, so each early return below destroys the
    // unfinished entry and leaves the lists unchanged.
    typename EntryType::Ptr newEntry (new EntryType (ref));
    bool isFileEntry = false;

    switch (ref.getMode())
    {
        case Reference::AbsoluteFile:
        case Reference::ExpansionFile:
        case Reference::ProjectFile:
        {
            auto stream = createStream (ref);

            if (stream == nullptr)
            {
                logMissing (ref);
                return {};
            }

            readFromStream (stream.release(), *newEntry, false);
            isFileEntry = true;
            break;
        }

        case Reference::EmbeddedItem:
        {
            // The first step made this pool the owner of every embedded reference, so its own
            // provider can be asked directly.
            auto stream = std::unique_ptr<juce::MemoryInputStream> (getDataProvider()->createInputStream (ref.getReferenceString()));

            if (stream == nullptr)
                return {};

            getDataProvider()->getCompressor()->create (stream.release(), &newEntry->data);

            // The decoded samples sit in memory that the buffer owns. They move into a holder
            // here, as readFromStream() does for files, so scripts can point into embedded audio
            // too.
            if constexpr (isAudio)
                SharedAudioSamples::shareEntrySamples (*newEntry);

            newEntry->additionalData = PoolHelpers::getEmbeddedItemData (*getDataProvider(), ref);
            break;
        }

        case Reference::Invalid:
        case Reference::numModes:
        default:
            logMissing (ref);
            return {};
    }

    // 5. Registration.
    const bool toSharedCache = isUsingSharedCache()
                                && (! isFileEntry || PoolLoadModeHelpers::mayUseSharedCache (mode));

    // While the shared cache is in use, embedded data goes there in every mode, a file only when
    // the mode allows it. Such an entry is not added to entryList, so the index-based methods and
    // getWeakReferenceToItem() do not see it.
    if (toSharedCache)
    {
        sharedCache->addIfNotThere (newEntry.get());
    }
    else
    {
        // The listed handle is weak and keeps nothing alive. Embedded items and strongly cached
        // files get a second, counted handle in keepAliveList, which holds them until that list is
        // cleared.
        entryList.add (ManagedPtr (this, newEntry.get(), false));

        if (! isFileEntry || PoolLoadModeHelpers::keepsStrong (mode))
            keepAliveList.add (ManagedPtr (this, newEntry.get(), true));
    }

    sendPoolChangeMessage (Added, juce::sendNotificationAsync, {});
    return ManagedPtr (this, newEntry.get(), true);
}

template <typename DataType>
void SharedPoolBase<DataType>::releaseStrongUse (ManagedPtr& handle)
{
    auto* e = handle.getEntry();

    if (e == nullptr)
        return;

    // Copied because the entry may be destroyed below, while the messages still need its
    // reference.
    const auto ref = e->ref;

    // A handle whose entry is not in this list, such as one found only in the shared cache, passes
    // through the loop unchanged.
    for (int i = 0; i < entryList.size(); ++i)
    {
        auto* listed = entryList.getReference (i).getEntry();

        if (listed == nullptr || listed->ref != ref)
            continue;

        // Dropping the counted pointer may destroy the entry.
        handle.strongEntry = nullptr;
        handle.strongUse = false;

        // The slot is weak, so it turns null exactly when the use just dropped was the last one.
        // Otherwise the entry stays listed and only its number of uses has changed.
        if (entryList.getReference (i).getEntry() != nullptr)
        {
            sendPoolChangeMessage (Changed, juce::sendNotificationAsync, ref);
        }
        else
        {
            entryList.remove (i);
            sendPoolChangeMessage (Removed, juce::sendNotificationAsync, ref);
        }

        return;
    }
}

//==============================================================================
template <typename DataType>
void SharedPoolBase<DataType>::loadAllFilesFromProjectFolder()
{
    keepAliveList.clear();
    entryList.clear();

    ScopedNotificationHold hold (*this, Added);

    auto* handler = getFileHandler();

    if (handler == nullptr)
        return;

    const auto files = handler->getFileList (type);
    const bool wasUsingSharedCache = isUsingSharedCache();
    // With the shared cache on, a file already cached there would be returned at once and never
    // reach entryList. Switching it off makes each file an entry of this pool, and the previous
    // setting comes back after the loop.
    setUseSharedCache (false);

    for (const auto& f : files)
    {
        PoolHelpers::Reference ref (getMainController(), f.getFullPathName(), type);
        loadFromReference (ref, CacheStrong);
    }

    setUseSharedCache (wasUsingSharedCache);
}

template <typename DataType>
void SharedPoolBase<DataType>::loadAllEmbeddedItems()
{
    ScopedNotificationHold hold (*this, Added);

    // Unlike the loading of the project folder, this neither empties the lists first nor switches
    // the shared cache off, so existing entries stay and new ones may go to the shared cache.
    for (const auto& ref : getDataProvider()->getListOfEmbeddedReferences())
        loadFromReference (ref, CacheStrong);
}

//==============================================================================
template class SharedPoolBase<juce::AudioSampleBuffer>;
// The template's methods are defined in this .cpp, so a data type without a line here fails to
// link. A new type also needs its own branches in getDataSize() and readFromStream(), where the
// final else treats the data as text.
template class SharedPoolBase<juce::Image>;
template class SharedPoolBase<juce::ValueTree>;
template class SharedPoolBase<SharedFileReference<juce::MidiFile>>;
template class SharedPoolBase<SharedFileReference<juce::String>>;

} // namespace kobu
