/*
 * Loads audio by reference text through a provider and keeps it with its play and loop ranges,
 * next to a pool of loaded samples and a shared registry of providers. Changes to the buffer's
 * contents and ranges happen under the write side of the data lock, and the event follows once
 * that lock is released. The pool and the registry each guard their list with a lock of their own.
 */
#include "ui/complexdata/MultiChannelAudioBuffer.h"

namespace kobu
{

MultiChannelAudioBuffer::MultiSampleRegistry::Ptr MultiChannelAudioBuffer::MultiSampleRegistry::getInstance()
{
    static juce::SpinLock creationLock;
    static MultiSampleRegistry::Ptr instance;

    const juce::SpinLock::ScopedLockType sl (creationLock);

    // Test and creation share the lock, so two threads cannot both create a registry. The static
    // pointer keeps a reference, so the registry outlives the buffers that use it.
    if (instance == nullptr)
        instance = new MultiSampleRegistry();

    return instance;
}

void MultiChannelAudioBuffer::MultiSampleRegistry::addProvider (DataProvider* p)
{
    const juce::ScopedLock sl (lock);
    providers.addIfNotAlreadyThere (p);
}

int MultiChannelAudioBuffer::MultiSampleRegistry::getNumProviders() const
{
    const juce::ScopedLock sl (lock);
    return providers.size();
}

//==============================================================================
MultiChannelAudioBuffer::MultiChannelAudioBuffer()
    : registry (MultiSampleRegistry::getInstance())
{
}

MultiChannelAudioBuffer::~MultiChannelAudioBuffer() = default;

bool MultiChannelAudioBuffer::fromBase64String (const juce::String& newReference)
{
    // Unloading comes before the provider check, so it works without a provider.
    if (newReference.isEmpty())
    {
        {
            ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
            reference = {};
            buffer.setSize (0, 0);
            sampleRate = 0.0;
            currentRange = {};
            loopRange = {};
        }

        sendEvent (ComplexDataUIUpdaterBase::EventType::ContentReplaced, {}, juce::sendNotificationAsync, true);
        return true;
    }

    if (provider == nullptr)
        return false;

    // The load runs before the write lock is taken, so readers are not held up by it, and a failed
    // load leaves the old data untouched.
    auto result = provider->loadFile (newReference);

    if (! result.ok)
        return false;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
        // A provider may deliver its own form of the reference; the requested text is kept only
        // when it delivers none.
        reference = result.reference.isNotEmpty() ? result.reference : newReference;
        buffer = std::move (result.buffer);
        sampleRate = result.sampleRate;
        // This must follow the move above, since the range spans the new buffer's length.
        currentRange = { 0, buffer.getNumSamples() };
        loopRange = result.loopRange;
    }

    sendEvent (ComplexDataUIUpdaterBase::EventType::ContentReplaced, {}, juce::sendNotificationAsync, true);
    return true;
}

juce::String MultiChannelAudioBuffer::toBase64String() const
{
    ReadWriteSpinLock::ScopedReadLock sl (getDataLock());
    return reference;
}

void MultiChannelAudioBuffer::setRange (juce::Range<int> newRange)
{
    {
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
        // The range is cut to the buffer: with 1000 samples, 900 to 1200 becomes 900 to 1000. A
        // range wholly outside comes out empty.
        currentRange = newRange.getIntersectionWith ({ 0, buffer.getNumSamples() });
    }

    sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, -1, juce::sendNotificationAsync, true);
}

void MultiChannelAudioBuffer::setLoopRange (juce::Range<int> newRange)
{
    {
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
        loopRange = newRange.getIntersectionWith ({ 0, buffer.getNumSamples() });
    }

    sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, -1, juce::sendNotificationAsync, true);
}

//==============================================================================
MultiChannelAudioBuffer::LoadResult MultiChannelAudioBuffer::XYZPool::loadFile (const juce::String& reference)
{
    const juce::ScopedLock sl (lock);

    // The entry is returned by value, so a caller can move the audio out of its result without
    // emptying the pool.
    for (const auto& entry : pool)
        if (entry.reference == reference)
            return entry;

    LoadResult notFound;
    notFound.reference = reference;
    return notFound;
}

void MultiChannelAudioBuffer::XYZPool::addToPool (const LoadResult& loadedSample)
{
    if (! loadedSample.ok)
        return;

    const juce::ScopedLock sl (lock);

    // Search and insertion happen under one lock, so two threads adding the same reference leave
    // one entry, the first.
    for (const auto& entry : pool)
        if (entry.reference == loadedSample.reference)
            return;

    pool.add (loadedSample);
}

int MultiChannelAudioBuffer::XYZPool::getNumEntries() const
{
    const juce::ScopedLock sl (lock);
    return pool.size();
}

} // namespace kobu
