#include "complexdata/MultiChannelAudioBuffer.h"

#include "complexdata/UndoableBufferLoad.h"

#include <limits>

namespace kobu
{

//==============================================================================
void MultiChannelAudioBuffer::Listener::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    switch (type)
    {
        case EventType::DisplayIndex:    sampleIndexChanged ((int) value); break;
        case EventType::ContentChange:   bufferWasModified(); break;
        case EventType::ContentReplaced: bufferWasLoaded(); break;
        case EventType::Idle:
        default: break;
    }
}

const juce::Identifier MultiChannelAudioBuffer::singleSampleId ("Single Sample");

//==============================================================================
juce::String MultiChannelAudioBuffer::XYZProviderBase::getWildcard() const
{
    return "{XYZ::" + getId().toString() + "}";
}

MultiChannelAudioBuffer::SampleReference::Ptr MultiChannelAudioBuffer::XYZProviderBase::loadSample (const juce::String& sampleReference)
{
    if (pool != nullptr)
        if (auto cached = pool->getSharedSample (sampleReference))
            return cached;

    LoadResult loaded;

    if (auto* own = getDataProvider())
        loaded = own->loadFile (sampleReference);

    if (loaded.reference.isEmpty())
        loaded.reference = sampleReference;

    SampleReference::Ptr sample (new SampleReference (std::move (loaded)));

    if (sample->ok && pool != nullptr)
        pool->addSharedSample (sample.get());

    return sample;
}

//==============================================================================
void MultiChannelAudioBuffer::MultiSampleRegistry::registerXYZProvider (const juce::Identifier& id, const CreateFunction& f)
{
    if (id.isNull() || id == singleSampleId || f == nullptr)
        return;

    const juce::ScopedLock sl (lock);

    for (const auto& e : entries)
        if (e.id == id)
            return;

    entries.push_back ({ id, f });
}

MultiChannelAudioBuffer::XYZProviderBase::Ptr MultiChannelAudioBuffer::MultiSampleRegistry::createProvider (const juce::Identifier& id) const
{
    CreateFunction create;

    {
        const juce::ScopedLock sl (lock);

        for (const auto& e : entries)
            if (e.id == id)
                create = e.create;
    }

    return create != nullptr ? XYZProviderBase::Ptr (create()) : XYZProviderBase::Ptr();
}

int MultiChannelAudioBuffer::MultiSampleRegistry::getNumProviders() const
{
    const juce::ScopedLock sl (lock);
    return (int) entries.size();
}

juce::Array<juce::Identifier> MultiChannelAudioBuffer::MultiSampleRegistry::getProviderIds() const
{
    const juce::ScopedLock sl (lock);
    juce::Array<juce::Identifier> ids;

    for (const auto& e : entries)
        ids.add (e.id);

    return ids;
}

void MultiChannelAudioBuffer::MultiSampleRegistry::setFileProviderFunction (const FileProviderFunction& f)
{
    const juce::ScopedLock sl (lock);
    createFile = f;
}

MultiChannelAudioBuffer::DataProvider::Ptr MultiChannelAudioBuffer::MultiSampleRegistry::createFileProvider() const
{
    FileProviderFunction create;

    {
        const juce::ScopedLock sl (lock);
        create = createFile;
    }

    return create != nullptr ? DataProvider::Ptr (create()) : DataProvider::Ptr();
}

void MultiChannelAudioBuffer::MultiSampleRegistry::clear()
{
    std::vector<Entry> gone;
    FileProviderFunction goneFile;

    {
        const juce::ScopedLock sl (lock);
        gone.swap (entries);
        std::swap (goneFile, createFile);
    }
}

//==============================================================================
MultiChannelAudioBuffer::MultiChannelAudioBuffer() : data (new SampleData()) {}

MultiChannelAudioBuffer::~MultiChannelAudioBuffer() = default;

juce::Identifier MultiChannelAudioBuffer::getProviderId (const juce::String& text)
{
    if (! text.startsWith ("{XYZ::"))
        return {};

    const auto head = text.upToFirstOccurrenceOf ("}", false, false);

    if (head.length() == text.length())
        return {};

    const auto id = head.fromLastOccurrenceOf (":", false, false).trim();

    if (id.isEmpty())
        return {};

    return juce::Identifier (id);
}

void MultiChannelAudioBuffer::setExcludedProviderIds (const juce::Array<juce::Identifier>& ids)
{
    excludedProviderIds = ids;
}

void MultiChannelAudioBuffer::setXYZProvider (const juce::Identifier& id)
{
    XYZProviderBase::Ptr next;

    if (! (id.isNull() || id == singleSampleId || excludedProviderIds.contains (id)))
    {
        if (currentXYZProvider != nullptr && currentXYZProvider->getId() == id)
            return;

        if (registry != nullptr)
            next = registry->createProvider (id);
    }

    {
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
        std::swap (next, currentXYZProvider);
    }

    // The previous provider is released here, outside the lock.
}

bool MultiChannelAudioBuffer::loadMultiSample (const juce::String& newReference, const juce::Identifier& id)
{
    XYZProviderBase::Ptr p;

    if (! (id == singleSampleId || excludedProviderIds.contains (id)))
    {
        if (currentXYZProvider != nullptr && currentXYZProvider->getId() == id)
            p = currentXYZProvider;
        else if (registry != nullptr)
            p = registry->createProvider (id);
    }

    if (p == nullptr)
    {
        // No usable provider: the single-file mode, with the data as it was and the reference
        // that asked for it.
        setXYZProvider ({});

        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
        reference = newReference;
        return false;
    }

    // Parsing and loading the samples run here, without the lock; only the finished list is
    // swapped in.
    XYZItemList newItems;
    bool ok = false;

    try
    {
        ok = p->parse (newReference, newItems);
    }
    catch (const juce::String&)
    {
        ok = false;
    }
    catch (const std::exception&)
    {
        ok = false;
    }

    for (const auto& item : newItems)
        if (item.data == nullptr || ! item.data->ok)
            ok = false;

    // A set that fails plays no part of itself (nor the set before it), and its reference
    // stays, as a file's that cannot be loaded does: a stored state still names it and a
    // later restore tries it again.
    if (! ok)
        newItems.clear();

    {
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
        xyzItems.swapWith (newItems);
        std::swap (p, currentXYZProvider);
        reference = newReference;
    }

    newItems.clear();   // the previous set is released outside the lock
    p = nullptr;

    sendContentReplaced();
    return ok;
}

bool MultiChannelAudioBuffer::fromBase64String (const juce::String& newReference)
{
    if (useUndoManager)
        if (auto* um = getUndoManager())
            return um->perform (new UndoableBufferLoad (this, newReference, reference));

    // The content of that reference is here already (or failed to load): nothing to do.
    if (newReference == reference)
        return false;

    if (newReference.isEmpty() && currentXYZProvider != nullptr)
    {
        // An empty reference in the multi-sample mode empties the set and keeps the provider.
        XYZItemList gone;

        {
            ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
            xyzItems.swapWith (gone);
            reference = {};
        }

        gone.clear();
        sendContentReplaced();
        return true;
    }

    const auto id = getProviderId (newReference);

    if (! id.isNull())
        return loadMultiSample (newReference, id);

    return loadSingleFile (newReference);
}

bool MultiChannelAudioBuffer::reload()
{
    if (reference.isEmpty() || currentXYZProvider != nullptr || reference == internalReference)
        return false;

    return loadSingleFile (reference);
}

bool MultiChannelAudioBuffer::loadSingleFile (const juce::String& newReference)
{
    LoadResult result;

    // The empty reference names nothing: it unloads the buffer, with or without a provider.
    if (newReference.isNotEmpty())
    {
        if (provider == nullptr)
        {
            // Kept for a provider that comes later; nothing is loaded. The reference names a
            // single file, so a multi-sample set no longer plays under it: its provider and its
            // samples go (released outside the lock), and the views are told.
            XYZProviderBase::Ptr previousProvider;
            XYZItemList previousItems;

            {
                ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
                std::swap (previousProvider, currentXYZProvider);
                xyzItems.swapWith (previousItems);
                reference = newReference;
            }

            const bool leftMultiSampleMode = previousProvider != nullptr || ! previousItems.isEmpty();
            previousItems.clear();
            previousProvider = nullptr;

            if (leftMultiSampleMode)
                sendContentReplaced();

            return false;
        }

        // The file is read here, before the lock.
        result = provider->loadFile (newReference);
    }

    XYZProviderBase::Ptr previousProvider;
    XYZItemList previousItems;

    // New data, made before the lock; a file that cannot be loaded leaves it empty.
    SampleData::Ptr newData (new SampleData());

    if (result.ok)
        std::swap (newData->buffer, result.buffer);

    {
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
        std::swap (previousProvider, currentXYZProvider);
        xyzItems.swapWith (previousItems);
        std::swap (data, newData);   // the old data is released outside the lock (or by its last viewer)

        if (result.ok)
        {
            reference = result.reference.isNotEmpty() ? result.reference : newReference;
            sampleRate = result.sampleRate;
            currentRange = { 0, data->buffer.getNumSamples() };
            loopRange = clampRange (result.loopRange, data->buffer.getNumSamples());
        }
        else
        {
            // A file that cannot be loaded empties the buffer, and its reference stays, so
            // that a stored state names it and a later restore tries it again. The loop range
            // and the rate stay as they were.
            reference = newReference;
            currentRange = {};
        }

        updateRangeChannels();
    }

    sendContentReplaced();
    return result.ok;
}

juce::Range<int> MultiChannelAudioBuffer::clampRange (juce::Range<int> r, int numSamples) noexcept
{
    auto s = juce::jmax (r.getStart(), 0);
    const auto e = juce::jmin (juce::jmax (r.getEnd(), s), juce::jmax (numSamples, 0));
    s = juce::jmin (s, e);
    return { s, e };
}

void MultiChannelAudioBuffer::sendContentReplaced()
{
    // On the loading thread, before the load returns, once the lock is free again: listeners
    // (a looper re-syncing under its module's audio lock, a node taking the new data) may
    // lock what the audio thread holds while it waits for this buffer's data.
    jassert (! getDataLock().isWriteLockedByCurrentThread());
    sendEvent (ComplexDataUIUpdaterBase::EventType::ContentReplaced, {}, juce::sendNotificationSync, true);
}

const juce::String MultiChannelAudioBuffer::internalReference ("{INTERNAL}");

void MultiChannelAudioBuffer::setFromAudioBuffer (const juce::AudioSampleBuffer& source, double newSampleRate,
                                                  juce::Range<int> newLoopRange)
{
    SampleData::Ptr newData (new SampleData());
    newData->buffer.makeCopyOf (source);
    XYZProviderBase::Ptr previousProvider;
    XYZItemList previousItems;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
        reference = internalReference;
        std::swap (data, newData);   // the old data is released outside the lock (or by its last viewer)
        sampleRate = newSampleRate;
        currentRange = { 0, data->buffer.getNumSamples() };

        // No loop range (0, 0) keeps the one there is; an empty one elsewhere ([100, 50] of a
        // script, which reads as 100 ... 100) is taken. Either way the loop ends up inside the
        // new content: a kept loop of a longer file, or a given one past the end, would make a
        // player read samples that are not there.
        if (newLoopRange != juce::Range<int>())
            loopRange = newLoopRange;

        loopRange = clampRange (loopRange, data->buffer.getNumSamples());

        updateRangeChannels();
        std::swap (previousProvider, currentXYZProvider);
        xyzItems.swapWith (previousItems);
    }

    sendContentReplaced();
}

void MultiChannelAudioBuffer::updateRangeChannels()
{
    const auto& buffer = data->buffer;
    const auto numChannels = buffer.getNumChannels();
    const auto start = juce::jlimit (0, buffer.getNumSamples(), currentRange.getStart());
    auto* const* channels = buffer.getArrayOfReadPointers();

    rangeChannels.resize ((size_t) numChannels);

    for (int ch = 0; ch < numChannels; ++ch)
        rangeChannels[(size_t) ch] = const_cast<float*> (channels[ch]) + start;
}

juce::String MultiChannelAudioBuffer::toBase64String() const
{
    ReadWriteSpinLock::ScopedReadLock sl (getDataLock());
    return reference;
}

void MultiChannelAudioBuffer::setRange (juce::Range<int> newRange)
{
    const auto clamped = clampRange (newRange, data->buffer.getNumSamples());

    if (clamped == currentRange)
        return;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
        currentRange = clamped;
        updateRangeChannels();
    }

    sendContentReplaced();
}

void MultiChannelAudioBuffer::setLoopRange (juce::Range<int> newRange)
{
    {
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
        loopRange = newRange.getIntersectionWith ({ 0, data->buffer.getNumSamples() });
    }

    sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, -1, juce::sendNotificationAsync, true);
}

//==============================================================================
MultiChannelAudioBuffer::LoadResult MultiChannelAudioBuffer::XYZPool::loadFile (const juce::String& reference)
{
    if (auto shared = getSharedSample (reference))
        return *shared;

    LoadResult notFound;
    notFound.reference = reference;
    notFound.errorText = reference + " not found";
    return notFound;
}

MultiChannelAudioBuffer::SampleReference::Ptr MultiChannelAudioBuffer::XYZPool::getSharedSample (const juce::String& reference) const
{
    const juce::ScopedLock sl (lock);

    for (auto* entry : pool)
        if (entry->reference == reference)
            return entry;

    return nullptr;
}

void MultiChannelAudioBuffer::XYZPool::addToPool (const LoadResult& loadedSample)
{
    if (! loadedSample.ok)
        return;

    LoadResult copy (loadedSample);
    addSharedSample (new SampleReference (std::move (copy)));
}

void MultiChannelAudioBuffer::XYZPool::addSharedSample (SampleReference* loadedSample)
{
    SampleReference::Ptr keep (loadedSample);   // released here when it is not added

    if (loadedSample == nullptr || ! loadedSample->ok)
        return;

    const juce::ScopedLock sl (lock);

    for (auto* entry : pool)
        if (entry->reference == loadedSample->reference)
            return;

    pool.add (loadedSample);
}

void MultiChannelAudioBuffer::XYZPool::removeFromPool (const SampleReference* sample)
{
    SampleReference::Ptr gone;   // a last reference dies outside the lock

    const juce::ScopedLock sl (lock);

    for (int i = pool.size(); --i >= 0;)
    {
        if (pool.getUnchecked (i) == sample)
        {
            gone = pool.getUnchecked (i);
            pool.remove (i);
        }
    }
}

int MultiChannelAudioBuffer::XYZPool::getNumEntries() const
{
    const juce::ScopedLock sl (lock);
    return pool.size();
}

//==============================================================================
MultiChannelAudioBuffer::LoadResult MultiChannelAudioBuffer::DataProvider::createLoadFailure (const juce::String& fileName)
{
    LoadResult failed;
    failed.reference = fileName + " can't be loaded";
    failed.errorText = failed.reference + " not found";
    return failed;
}

MultiChannelAudioBuffer::LoadResult MultiChannelAudioBuffer::DataProvider::loadAbsoluteFile (const juce::File& file, const juce::String& referenceText)
{
    if (auto input = file.createInputStream())
    {
        const auto start = input->getPosition();

        for (auto* format : formatManager)
        {
            std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (input.get(), false));

            if (reader == nullptr)
            {
                input->setPosition (start);
                continue;
            }

            // The reader owns the stream from here on.
            input.release();

            // The length and channel count come from the file's header: a damaged one could ask
            // for more memory than any file holds. A file of that kind is not loaded.
            const auto maxLength = juce::jmin ((juce::int64) std::numeric_limits<int>::max(),
                                               (juce::jmax ((juce::int64) 0, file.getSize()) + 1024) * 8192);

            if (reader->lengthInSamples < 0 || reader->lengthInSamples > maxLength
                || reader->numChannels < 1 || reader->numChannels > 64)
                break;

            LoadResult result;
            const auto numSamples = (int) reader->lengthInSamples;
            result.buffer.setSize ((int) reader->numChannels, numSamples);

            if (! reader->read (&result.buffer, 0, numSamples, 0, true, true))
                break;

            result.sampleRate = reader->sampleRate;
            result.reference = referenceText;
            result.ok = true;
            return result;
        }
    }

    return createLoadFailure (file.getFileName());
}

} // namespace kobu
