#include "complexdata/SimpleRingBuffer.h"

#include "complexdata/RingBufferPropertyObjectRegistry.h"
#include "update/FloatSanitizers.h"

#include <cmath>

namespace kobu
{

namespace
{
    /** The resize announcements under way on the calling thread, innermost first: each lives
        on the stack of the resize that sends it, so a listener that resizes a ring whose
        announcement it is inside is seen, and other threads are not.
    */
    struct ResizeAnnouncement
    {
        explicit ResizeAnnouncement (const SimpleRingBuffer* r) : ring (r), outer (innermost)   { innermost = this; }
        ~ResizeAnnouncement()                                                                   { innermost = outer; }

        static bool isUnderWay (const SimpleRingBuffer* r)
        {
            for (auto* a = innermost; a != nullptr; a = a->outer)
                if (a->ring == r)
                    return true;

            return false;
        }

        const SimpleRingBuffer* const ring;
        ResizeAnnouncement* const outer;
        static thread_local ResizeAnnouncement* innermost;

        JUCE_DECLARE_NON_COPYABLE (ResizeAnnouncement)
    };

    thread_local ResizeAnnouncement* ResizeAnnouncement::innermost = nullptr;
}

namespace ringBufferIds
{
    const juce::Identifier NumChannels ("NumChannels");
    const juce::Identifier BufferLength ("BufferLength");
}

SimpleRingBuffer::PropertyObject::PropertyObject (SimpleRingBuffer* buffer, WriterBase* writerToUse)
    : owner (buffer), writer (writerToUse)
{
}

SimpleRingBuffer::PropertyObject::~PropertyObject() = default;

SimpleRingBuffer::WriterBase* SimpleRingBuffer::PropertyObject::getWriter() const noexcept
{
    return writer.get();
}

bool SimpleRingBuffer::PropertyObject::validateInt (const juce::Identifier& id, int& value) const
{
    if (id == ringBufferIds::BufferLength)
        return limitToRange (value, 512, maxRingBufferSize);

    if (id == ringBufferIds::NumChannels)
        return limitToRange (value, 1, 2);

    return false;
}

juce::var SimpleRingBuffer::PropertyObject::getProperty (const juce::Identifier& id) const
{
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

    if (id == ringBufferIds::BufferLength && (int) value > 0)
        ring->setRingBufferSize (ring->getNumChannels(), (int) value);
    else if (id == ringBufferIds::NumChannels && (int) value > 0)
        ring->setRingBufferSize ((int) value, ring->getRingBufferSize());
}

void SimpleRingBuffer::PropertyObject::initialiseRingBuffer (SimpleRingBuffer& ring)
{
    // An empty ring is sized by setPropertyObject(), from what this object stores.
    if (ring.getNumChannels() > 0 && ring.getRingBufferSize() > 0)
        ring.setRingBufferSize (ring.getNumChannels(), ring.getRingBufferSize());
}

juce::Path SimpleRingBuffer::PropertyObject::createPath (juce::Range<int> sampleRange, juce::Range<float> valueRange,
                                                       juce::Rectangle<float> targetBounds, double startValue) const
{
    juce::Path path;
    auto* ring = getOwner();

    if (ring == nullptr)
        return path;

    // The read buffer, as the last display tick left it: oldest first, only finite values.
    ring->bringReadBufferUpToDate();
    const juce::ScopedLock sl (ring->getReadLock());
    const auto& source = ring->getReadBuffer();
    const auto firstSample = juce::jmax (0, sampleRange.getStart());
    const auto endSample = juce::jmin (sampleRange.getEnd(), source.getNumSamples());

    if (endSample <= firstSample || source.getNumChannels() == 0)
        return path;

    const auto* data = source.getReadPointer (0);
    const auto numSamples = endSample - firstSample;
    const auto low = juce::jmin (valueRange.getStart(), valueRange.getEnd());
    const auto high = juce::jmax (valueRange.getStart(), valueRange.getEnd());

    // About one point per pixel of the target: each step draws the value of its samples
    // that lies furthest from 0.
    const auto width = (int) targetBounds.getWidth();
    const auto step = juce::jmax (1, juce::roundToInt ((double) numSamples / (double) juce::jmax (1, width)));

    // Path coordinates: x is the sample index, y is high minus the value. The two lone points
    // at the y of the range's ends make the bounds span the whole range, so that the
    // transform below (or a caller that fits the path into an area) places a value at the
    // same height whatever the data holds.
    const auto yOf = [high, low] (float v) { return high - juce::jlimit (low, high, FloatSanitizers::sanitizeFloatNumber (v)); };
    const auto startY = yOf ((float) startValue);

    path.startNewSubPath (0.0f, yOf (low));
    path.startNewSubPath (0.0f, yOf (high));
    path.startNewSubPath (0.0f, startY);

    const auto furthestFromZero = [data] (int first, int count)
    {
        const auto r = juce::FloatVectorOperations::findMinAndMax (data + first, count);
        return std::abs (r.getStart()) > std::abs (r.getEnd()) ? r.getStart() : r.getEnd();
    };

    for (int i = firstSample; i < endSample; i += step)
    {
        const auto count = juce::jmin (step, endSample - i);
        path.lineTo ((float) (i - firstSample), yOf (furthestFromZero (i, count)));
    }

    path.lineTo ((float) numSamples, startY);

    const auto bounds = path.getBounds();

    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
        path.applyTransform (juce::AffineTransform::fromTargetPoints (bounds.getTopLeft(), targetBounds.getTopLeft(),
                                                                      bounds.getTopRight(), targetBounds.getTopRight(),
                                                                      bounds.getBottomLeft(), targetBounds.getBottomLeft()));

    return path;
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
    // First among the listeners: displays that read the read buffer find it refreshed.
    addEventListener (this);

    // Empty until its writer (or a property object that stores a shape) sizes it.
    setPropertyObject (new PropertyObject (this));
}

SimpleRingBuffer::~SimpleRingBuffer()
{
    removeEventListener (this);
    properties = nullptr;
}

void SimpleRingBuffer::onComplexDataEvent (EventType type, juce::var)
{
    // The data lock before the read lock, in the order a resize takes them: the ring's shape
    // holds still while the read buffer takes it. A resize running on another thread refreshes
    // the read buffer itself and then announces the new ring, so a tick that meets it reads
    // nothing.
    const ReadWriteSpinLock::ScopedReadUnlessWritingLock dl (getDataLock());

    if (! dl.isLocked())
        return;

    const juce::ScopedLock sl (readLock);

    refreshReadBuffer();

    // Every other event reaches a listener followed by the display position: the read waits
    // for that, so that one read (one run of a transform that keeps state) serves both. A ring
    // that nobody looks at (no display listens, no script holds a view of its read buffer)
    // only notes that its read buffer is behind: whoever reads it next brings it up to date.
    if (type == EventType::DisplayIndex)
    {
        if (isReadBufferWatched())
        {
            read (readBuffer);
            readBufferBehind.store (false);
        }
        else
        {
            readBufferBehind.store (true);
        }
    }
}

bool SimpleRingBuffer::isReadBufferWatched() const
{
    if (getNumEventListeners() > 1)
        return true;

    for (const auto& v : readBufferValues)
        if (auto* o = v.getObject(); o != nullptr && o->getReferenceCount() > 1)
            return true;

    return false;
}

void SimpleRingBuffer::bringReadBufferUpToDate()
{
    if (! readBufferBehind.load())
        return;

    const ReadWriteSpinLock::ScopedReadUnlessWritingLock dl (getDataLock());

    if (! dl.isLocked())
        return;

    const juce::ScopedLock sl (readLock);
    refreshReadBuffer();

    if (readBufferBehind.exchange (false))
        read (readBuffer);
}

void SimpleRingBuffer::refreshReadBuffer()
{
    const juce::ScopedLock sl (readLock);
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    if (readBuffer.getNumChannels() == numChannels && readBuffer.getNumSamples() == numSamples
         && readBufferValues.size() == numChannels)
        return;

    juce::Array<juce::var> values;
    float* channels[16] = {};

    for (int c = 0; c < numChannels; ++c)
    {
        auto* channel = new SampleStorage (1, numSamples);
        channels[c] = channel->samples.get();
        values.add (juce::var (channel));
    }

    // Views that scripts hold keep the old values alive; they are released last.
    std::swap (readBufferValues, values);
    std::copy (std::begin (channels), std::end (channels), std::begin (readBufferChannels));

    if (numChannels > 0 && numSamples > 0)
        readBuffer.setDataToReferTo (readBufferChannels, numChannels, numSamples);
    else
        readBuffer.setSize (0, 0);
}

void SimpleRingBuffer::setGlobalUIUpdater (PooledUIUpdater* updater)
{
    ComplexDataUIBase::setGlobalUIUpdater (updater);

    if (auto p = properties)
        p->onUIUpdaterSet (*this, getPooledUpdater());
}

void SimpleRingBuffer::setRingBufferSize (int numChannels, int numSamples, bool acquireLock)
{
    // The write side below is taken either way: a caller that holds it already (acquireLock
    // false) re-enters it, as ReadWriteSpinLock passes the thread that holds it, and a caller
    // that passed false without holding it must not resize under a running write.
    juce::ignoreUnused (acquireLock);

    if (properties != nullptr)
    {
        properties->validateInt (ringBufferIds::BufferLength, numSamples);
        properties->validateInt (ringBufferIds::NumChannels, numChannels);
    }

    // Only a property object that accepts a zero leaves the ring empty.
    numChannels = juce::jlimit (0, 16, numChannels);
    numSamples = juce::jlimit (0, maxRingBufferSize, numSamples);

    auto hasShape = [this, numChannels, numSamples]
    {
        return numChannels == buffer.getNumChannels() && numSamples == buffer.getNumSamples();
    };

    {
        ReadWriteSpinLock::ScopedReadLock sl (getDataLock());

        if (hasShape())
            return;
    }

    // New storage rather than a resize in place: views of the old samples keep them alive.
    juce::ReferenceCountedObjectPtr<SampleStorage> next;
    float* channels[16] = {};

    if (numChannels > 0 && numSamples > 0)
    {
        next = new SampleStorage (numChannels, numSamples);

        for (int c = 0; c < numChannels; ++c)
            channels[c] = next->samples.get() + (size_t) c * (size_t) numSamples;
    }

    {
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());

        // Another thread's resize to the same shape came first, and announced it.
        if (hasShape())
            return;

        if (next != nullptr)
            buffer.setDataToReferTo (channels, numChannels, numSamples);
        else
            buffer.setSize (numChannels, numSamples);

        std::swap (storage, next);
        buffer.clear();
        cleared.store (true);
        writeIndex.store (0);
        numAvailable.store (0);
        updateCounter = 0;

        refreshReadBuffer();
    }

    // A listener that resizes the ring while it hears of a resize gets no second event; a
    // resize on another thread meanwhile is announced as its own.
    if (! ResizeAnnouncement::isUnderWay (this))
    {
        const ResizeAnnouncement announcement (this);
        sendEvent (EventType::ContentReplaced, {}, juce::sendNotificationSync, true);
    }
}

void SimpleRingBuffer::updatePropertyObject (int propertyObjectId)
{
    if (properties != nullptr && properties->getClassIndex() == propertyObjectId)
        return;

    auto newObject = RingBufferPropertyObjectRegistry::create (propertyObjectId, this, getCurrentWriter());

    if (newObject == nullptr)
        newObject = new PropertyObject (this, getCurrentWriter());

    setPropertyObject (newObject.get());
}

void SimpleRingBuffer::setPropertyObject (PropertyObject* newObject)
{
    properties = newObject;

    if (properties == nullptr)
        return;

    const bool lengthOpen = getRingBufferSize() == 0;
    const bool channelsOpen = getNumChannels() == 0;

    properties->initialiseRingBuffer (*this);

    if (auto* updater = getPooledUpdater())
        properties->onUIUpdaterSet (*this, updater);

    // An empty ring takes the shape the object stores.
    int numChannels = getNumChannels();
    int numSamples = getRingBufferSize();
    bool fromStoredProperties = false;
    const auto stored = properties->getPropertyList();

    if (lengthOpen && stored.contains (ringBufferIds::BufferLength))
    {
        numSamples = (int) properties->getStoredProperty (ringBufferIds::BufferLength);
        fromStoredProperties = true;
    }

    if (channelsOpen && stored.contains (ringBufferIds::NumChannels))
    {
        numChannels = (int) properties->getStoredProperty (ringBufferIds::NumChannels);
        fromStoredProperties = true;
    }

    // An accepted channel count or a stored shape resizes; otherwise only an accepted length
    // does. setRingBufferSize() corrects both values again.
    if (properties->validateInt (ringBufferIds::NumChannels, numChannels)
         || fromStoredProperties
         || properties->validateInt (ringBufferIds::BufferLength, numSamples))
        setRingBufferSize (numChannels, numSamples);

    setDisplayIndex (0.0);
    clear();
}

void SimpleRingBuffer::write (const float* const* data, int numChannels, int numSamples) noexcept
{
    if (data == nullptr || numSamples <= 0)
        return;

    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getDataLock());

    if (! sl.isLocked())
        return;

    const int size = buffer.getNumSamples();

    if (size <= 0 || ! tryEnterRing())
        return;

    if (const auto period = getEffectiveSyncPeriod (size); period > 0.0)
    {
        writeSynchronised (data, numChannels, numSamples, period);
        exitRing();
        setDisplayIndex ((double) numAvailable.load());
        return;
    }

    // Of a block longer than the ring only its end stays; it lands where a sample-by-sample
    // write would have put it.
    const int skipped = juce::jmax (0, numSamples - size);
    const int toWrite = numSamples - skipped;
    const int start = (int) (((juce::int64) writeIndex.load() + skipped) % size);
    const int firstPart = juce::jmin (size - start, toWrite);
    const int numToCopy = juce::jmin (numChannels, buffer.getNumChannels());

    for (int c = 0; c < numToCopy; ++c)
    {
        if (data[c] == nullptr)
            continue;

        buffer.copyFrom (c, start, data[c] + skipped, firstPart);

        if (toWrite > firstPart)
            buffer.copyFrom (c, 0, data[c] + skipped + firstPart, toWrite - firstPart);
    }

    writeIndex.store ((start + toWrite) % size);
    numAvailable.fetch_add (numSamples);
    cleared.store (false, std::memory_order_relaxed);
    exitRing();

    setDisplayIndex ((double) numAvailable.load());
}

double SimpleRingBuffer::getEffectiveSyncPeriod (int ringSize) const noexcept
{
    const auto period = syncPeriod.load();

    if (! (period > 0.0) || ! std::isfinite (period) || ringSize <= 0)
        return 0.0;

    return juce::jlimit (1.0, (double) ringSize, period);
}

int SimpleRingBuffer::getOldestIndex() const noexcept
{
    const int size = buffer.getNumSamples();

    if (size < timeOrderedLength || getEffectiveSyncPeriod (size) > 0.0)
        return 0;

    return juce::jlimit (0, size - 1, writeIndex.load());
}

double SimpleRingBuffer::getReadSize() const noexcept
{
    const auto period = getEffectiveSyncPeriod (buffer.getNumSamples());
    return period > 0.0 ? period : -1.0;
}

void SimpleRingBuffer::writeSynchronised (const float* const* data, int numChannels, int numSamples, double period) noexcept
{
    const int size = buffer.getNumSamples();
    const int numToCopy = juce::jmin (numChannels, buffer.getNumChannels());
    const int maxChunk = juce::jmax (1, (int) period);

    // A position left over from a longer cycle starts the new one at its beginning.
    auto position = syncPositions[0].load();

    if (! (position >= 0.0 && position < period))
        position = 0.0;

    // Each piece of at most one cycle takes the block's next samples, so that the cycle
    // holds the latest signal.
    for (int offset = 0; offset < numSamples;)
    {
        const int numInPiece = juce::jmin (maxChunk, numSamples - offset);
        const int start = (int) std::nearbyint (position);
        const int beforeWrap = juce::jlimit (0, numInPiece, juce::jmin (size - start, (int) std::ceil (period - position)));
        const int afterWrap = numInPiece - beforeWrap;

        for (int c = 0; c < numToCopy; ++c)
        {
            if (data[c] == nullptr)
                continue;

            if (beforeWrap > 0)
                buffer.copyFrom (c, start, data[c] + offset, beforeWrap);

            if (afterWrap > 0)
                buffer.copyFrom (c, 0, data[c] + offset + beforeWrap, afterWrap);
        }

        position = std::fmod (position + (double) numInPiece, period);
        offset += numInPiece;
    }

    syncPositions[0].store (position);
    cleared.store (false, std::memory_order_relaxed);
}

void SimpleRingBuffer::write (const juce::AudioSampleBuffer& source, int startSample, int numSamples) noexcept
{
    constexpr int maxChannels = 16;
    const float* channels[maxChannels] = {};

    startSample = juce::jlimit (0, source.getNumSamples(), startSample);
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

    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getDataLock());

    if (! sl.isLocked())
        return;

    const int size = buffer.getNumSamples();

    if (size <= 0 || ! tryEnterRing())
        return;

    const auto v = (float) value;
    const int start = writeIndex.load();
    const int firstPart = juce::jmin (size - start, numSamples);
    const int secondPart = juce::jmin (size, numSamples - firstPart);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c, start), v, firstPart);

        if (secondPart > 0)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), v, secondPart);
    }

    writeIndex.store ((int) (((juce::int64) start + numSamples) % size));
    numAvailable.fetch_add (numSamples);
    cleared.store (false, std::memory_order_relaxed);

    // The counter belongs to the ring's claim too: clear() resets it.
    bool announce = true;

    if (numSamples == 1)
    {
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
    // Fails only while a resize holds the ring (its own event brings the new one): the writer
    // counting itself in at this moment must not cost the copy, since a display that reads
    // once per announcement (an envelope's settings) would keep its old copy until the next.
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getDataLock());

    if (! sl.isLocked())
        return -1;

    const int size = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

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

    const auto period = getEffectiveSyncPeriod (size);
    int numCopied = size;
    int numWritten = 0;

    if (period > 0.0)
    {
        // One cycle from the ring's start, as it lies; the rest of the copy stays as it was.
        numCopied = juce::jlimit (1, size, (int) std::nearbyint (period));

        for (int c = 0; c < numChannels; ++c)
            destination.copyFrom (c, 0, buffer, c, 0, numCopied);

        numWritten = numAvailable.load();
    }
    else
    {
        // Oldest first, in the order that createPath() draws too.
        const int oldest = getOldestIndex();

        for (int c = 0; c < numChannels; ++c)
        {
            destination.copyFrom (c, 0, buffer, c, oldest, size - oldest);
            destination.copyFrom (c, size - oldest, buffer, c, 0, oldest);
        }

        numWritten = numAvailable.exchange (0);
    }

    exitRing();

    // The writer may go on meanwhile: the copy is ours.
    for (int c = 0; c < numChannels; ++c)
    {
        auto* d = destination.getWritePointer (c);

        for (int i = 0; i < numCopied; ++i)
            if (! std::isnormal (d[i]))
                d[i] = 0.0f;
    }

    if (properties != nullptr && (getReferenceCount() > 1 || ! properties->transformsOnlyWhileShared()))
        properties->transformReadBuffer (destination);

    return numWritten;
}

void SimpleRingBuffer::clear()
{
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getDataLock());

    if (! sl.isLocked() || ! tryEnterRing())
        return;

    buffer.clear();
    cleared.store (true, std::memory_order_relaxed);
    writeIndex.store (0);
    numAvailable.store (0);
    updateCounter = 0;
    exitRing();
}

} // namespace kobu
