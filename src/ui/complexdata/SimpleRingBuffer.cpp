/*
 * Holds the latest samples of each channel in a ring that writers fill at writeIndex and read()
 * copies out for display. Writing, reading and clearing take the data lock only as readers, which
 * keeps a resize out, and exclude one another through tryEnterRing() and exitRing(). Writers never
 * wait: if either step fails, the block is dropped. numAvailable counts the samples written since
 * the last read, which sets it back to zero. The property object can change a requested size
 * before it is applied.
 */
#include "ui/complexdata/SimpleRingBuffer.h"

namespace kobu
{

namespace ringBufferIds
{
    const juce::Identifier NumChannels ("NumChannels");
    const juce::Identifier BufferLength ("BufferLength");
}

bool SimpleRingBuffer::PropertyObject::validateInt (const juce::Identifier&, int&) const
{
    return true;
}

juce::var SimpleRingBuffer::PropertyObject::getProperty (const juce::Identifier& id) const
{
    // While the ring lives, its real size is reported rather than the stored value, which may have
    // been limited: a request for 40 channels is stored as 40 but reads back as 16.
    if (auto* ring = getOwner())
    {
        if (id == ringBufferIds::BufferLength)
            return ring->getRingBufferSize();

        if (id == ringBufferIds::NumChannels)
            return ring->getNumChannels();
    }

    if (auto* v = properties.getVarPointer (id))
        return *v;

    return {};
}

void SimpleRingBuffer::PropertyObject::setProperty (const juce::Identifier& id, const juce::var& value)
{
    properties.set (id, value);

    auto* ring = getOwner();

    if (ring == nullptr)
        return;

    // A length or channel count of zero or less is stored above but never reaches the ring.
    if (id == ringBufferIds::BufferLength && (int) value > 0)
        ring->setRingBufferSize (ring->getNumChannels(), (int) value);
    else if (id == ringBufferIds::NumChannels && (int) value > 0)
        ring->setRingBufferSize ((int) value, ring->getRingBufferSize());
}

void SimpleRingBuffer::PropertyObject::attachBuffer (SimpleRingBuffer& ring)
{
    // Asking for the current size again looks idle, but it passes that size through validateInt()
    // of the newly installed object, which may change it.
    ring.setRingBufferSize (ring.getNumChannels(), ring.getRingBufferSize());
}

juce::Array<juce::Identifier> SimpleRingBuffer::PropertyObject::getPropertyList() const
{
    juce::Array<juce::Identifier> names;

    for (const auto& p : properties)
        names.add (p.name);

    return names;
}

//==============================================================================
SimpleRingBuffer::SimpleRingBuffer()
{
    properties = new PropertyObject (this);
    setRingBufferSize (1, defaultRingBufferSize);
}

SimpleRingBuffer::~SimpleRingBuffer()
{
    properties = nullptr;
}

void SimpleRingBuffer::setRingBufferSize (int numChannels, int numSamples)
{
    if (properties != nullptr)
    {
        properties->validateInt (ringBufferIds::NumChannels, numChannels);
        properties->validateInt (ringBufferIds::BufferLength, numSamples);
    }

    // The limits come after validateInt(), so they also bind whatever the property object asked
    // for.
    numChannels = juce::jlimit (1, 16, numChannels);
    numSamples = juce::jlimit (1, maxRingBufferSize, numSamples);

    // An unchanged size keeps the samples and sends no event.
    if (numChannels == buffer.getNumChannels() && numSamples == buffer.getNumSamples())
        return;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
        buffer.setSize (numChannels, numSamples);
        buffer.clear();
        // The old index could lie beyond the end of a shorter ring, so the counters restart
        // together with the cleared samples.
        writeIndex.store (0);
        numAvailable.store (0);
        updateCounter = 0;
    }

    sendEvent (EventType::ContentReplaced, {}, juce::sendNotificationSync, true);
}

void SimpleRingBuffer::updatePropertyObject (int propertyObjectId)
{
    if (properties != nullptr && properties->getClassIndex() == propertyObjectId)
        return;

    // Only the plain kind is known here; the analysers and envelope displays install their
    // own objects through setPropertyObject().
    struct KindOnly : public PropertyObject
    {
        KindOnly (SimpleRingBuffer* b, int kind) : PropertyObject (b), classIndex (kind) {}
        int getClassIndex() const override { return classIndex; }
        const int classIndex;
    };

    // The new object starts with no stored properties; those of the replaced one are not carried
    // over.
    setPropertyObject (new KindOnly (this, propertyObjectId));
}

void SimpleRingBuffer::setPropertyObject (PropertyObject* newObject)
{
    // The pointer must be set before attachBuffer(), because setRingBufferSize() consults the
    // installed object.
    properties = newObject;

    if (properties != nullptr)
        properties->attachBuffer (*this);
}

void SimpleRingBuffer::write (const float* const* data, int numChannels, int numSamples) noexcept
{
    if (data == nullptr || numSamples <= 0)
        return;

    ReadWriteSpinLock::ScopedTryReadLock sl (getDataLock());

    if (! sl.isLocked())
        return;

    const int size = buffer.getNumSamples();

    // The size is tested first, so the ring is not claimed on a path that would return without
    // exitRing().
    if (size <= 0 || ! tryEnterRing())
        return;

    // Of a block longer than the ring only its end stays; it lands where a sample-by-sample
    // write would have put it.
    const int skipped = juce::jmax (0, numSamples - size);
    // With a ring of 8, writeIndex 3 and 20 samples, 12 are skipped and 8 are kept. They start at
    // (3 + 12) % 8 = 7, so one goes to the end and seven to the front, and the index ends at 7,
    // just as (3 + 20) % 8 gives.
    const int toWrite = numSamples - skipped;
    const int start = (int) (((juce::int64) writeIndex.load() + skipped) % size);
    const int firstPart = juce::jmin (size - start, toWrite);
    const int numToCopy = juce::jmin (numChannels, buffer.getNumChannels());

    // Ring channels without a source, or with a null one, keep their old samples while the shared
    // index moves on.
    for (int c = 0; c < numToCopy; ++c)
    {
        if (data[c] == nullptr)
            continue;

        buffer.copyFrom (c, start, data[c] + skipped, firstPart);

        if (toWrite > firstPart)
            buffer.copyFrom (c, 0, data[c] + skipped + firstPart, toWrite - firstPart);
    }

    writeIndex.store ((start + toWrite) % size);
    // Skipped samples count too, so the total can exceed the ring's length.
    numAvailable.fetch_add (numSamples);
    exitRing();

    setDisplayIndex ((double) numAvailable.load());
}

void SimpleRingBuffer::write (const juce::AudioSampleBuffer& source, int startSample, int numSamples) noexcept
{
    constexpr int maxChannels = 16;
    const float* channels[maxChannels] = {};

    startSample = juce::jlimit (0, source.getNumSamples(), startSample);
    // A negative count passes through here and is turned away by the pointer version of write().
    numSamples = juce::jmin (numSamples, source.getNumSamples() - startSample);
    const int numChannels = juce::jmin (maxChannels, source.getNumChannels());

    for (int c = 0; c < numChannels; ++c)
        channels[c] = source.getReadPointer (c, startSample);

    write (channels, numChannels, numSamples);
}

void SimpleRingBuffer::writeConstant (double value, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    ReadWriteSpinLock::ScopedTryReadLock sl (getDataLock());

    if (! sl.isLocked())
        return;

    const int size = buffer.getNumSamples();

    if (size <= 0 || ! tryEnterRing())
        return;

    const auto v = (float) value;
    const int start = writeIndex.load();
    const int firstPart = juce::jmin (size - start, numSamples);
    // With a ring of 8, start 6 and 20 samples, the first part is 2 and the second is limited to
    // 8, so the whole ring is filled. The index still advances by the full count, to 26 % 8 = 2.
    const int secondPart = juce::jmin (size, numSamples - firstPart);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c, start), v, firstPart);

        if (secondPart > 0)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), v, secondPart);
    }

    writeIndex.store ((int) (((juce::int64) start + numSamples) % size));
    numAvailable.fetch_add (numSamples);

    // The counter belongs to the ring's claim too: clear() resets it.
    bool announce = true;

    if (numSamples == 1)
    {
        // The old counter value is compared, so singleWritesPerEvent single writes stay silent and
        // the next one announces. Longer writes always announce.
        announce = updateCounter++ >= singleWritesPerEvent;

        if (announce)
            updateCounter = 0;
    }

    exitRing();

    if (announce)
        setDisplayIndex ((double) numAvailable.load());
}

int SimpleRingBuffer::read (juce::AudioSampleBuffer& destination)
{
    ReadWriteSpinLock::ScopedTryReadLock sl (getDataLock());

    if (! sl.isLocked())
        return -1;

    const int size = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    // Any reallocation happens before the ring is claimed, so a writer does not lose blocks to it.
    if (destination.getNumChannels() != numChannels || destination.getNumSamples() != size)
        destination.setSize (numChannels, size);

    // A writer holds the ring for one block at most; the display thread may wait that long.
    for (int attempt = 0; ! tryEnterRing(); ++attempt)
    {
        if (attempt < 64)
            ReadWriteSpinLock::pause();
        else
            juce::Thread::yield();
    }

    const int index = writeIndex.load();

    for (int c = 0; c < numChannels; ++c)
    {
        // Large rings are unrolled with the oldest sample first: at size 8192 and index 100,
        // samples 100 to 8191 come first and 0 to 99 follow. Smaller rings are copied in storage
        // order, so their newest sample sits just before writeIndex.
        if (size >= 4096)
        {
            destination.copyFrom (c, 0, buffer, c, index, size - index);
            destination.copyFrom (c, size - index, buffer, c, 0, index);
        }
        else
        {
            destination.copyFrom (c, 0, buffer, c, 0, size);
        }
    }

    const int numWritten = numAvailable.exchange (0);
    exitRing();

    // The writer may go on meanwhile: the copy is ours.
    for (int c = 0; c < numChannels; ++c)
    {
        auto* d = destination.getWritePointer (c);

        // NaN, infinities and denormals become zero before the property object sees the copy; zero
        // is not "normal" either and stays zero.
        for (int i = 0; i < size; ++i)
            if (! std::isnormal (d[i]))
                d[i] = 0.0f;
    }

    if (properties != nullptr)
        properties->fillReadBuffer (destination);

    return numWritten;
}

// Needs no write lock because the storage stays the same size. When the ring is busy the call does
// nothing, and it sends no event.
void SimpleRingBuffer::clear()
{
    ReadWriteSpinLock::ScopedTryReadLock sl (getDataLock());

    if (! sl.isLocked() || ! tryEnterRing())
        return;

    buffer.clear();
    writeIndex.store (0);
    numAvailable.store (0);
    updateCounter = 0;
    exitRing();
}

} // namespace kobu
