#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include "complexdata/ComplexDataUIBase.h"

#include <memory>

namespace kobu
{

/** A ring buffer of display data that the audio thread writes and a display reads.

    A property object describes what the data is (an oscilloscope, an envelope's parameters,
    ...) and may force the channel count and length. Resizing reallocates and clears the
    buffer; writing never allocates and is skipped while a resize holds the lock.
*/
class SimpleRingBuffer : public ComplexDataUIBase,
                         public ComplexDataUIUpdaterBase::EventListener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SimpleRingBuffer>;

    static constexpr int defaultRingBufferSize = 8192;

    /** The longest ring any display asks for; longer requests (a damaged stored length) are
        cut to it.
    */
    static constexpr int maxRingBufferSize = 131072;

    class WriterBase;

    /** Describes the data and may constrain the buffer's size.

        The class index tells which kind of display the ring feeds; a writer asks for one with
        requestPropertyObject() and updatePropertyObject() makes it through
        RingBufferPropertyObjectRegistry. This base (index 0) is the plain buffer: one or two
        channels of 512 ... 131072 samples.
    */
    class PropertyObject : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<PropertyObject>;

        /** For the ring and the writer that feeds it (either may be null). */
        explicit PropertyObject (SimpleRingBuffer* buffer, WriterBase* writerToUse = nullptr);
        ~PropertyObject() override;

        /** The kind of data: 0 for this plain buffer; 1000 modulation plot, 2001 ... 2003
            envelopes, 3001 FFT, 3002 oscilloscope, 3003 goniometer, 9000 oscillator display.
        */
        virtual int getClassIndex() const                   { return 0; }

        /** Corrects a requested "BufferLength" or "NumChannels" in place.

            Here a length within 512 ... 131072 and one or two channels are kept and true is
            returned; a value outside is clamped into the range and false is returned, as for
            every other name (which keeps its value). What the flag means differs between the
            kinds: see setPropertyObject().
        */
        virtual bool validateInt (const juce::Identifier& id, int& value) const;

        SimpleRingBuffer* getOwner() const noexcept         { return static_cast<SimpleRingBuffer*> (owner.get()); }

        /** The writer this object was made for, or null (none, or it is gone). */
        WriterBase* getWriter() const noexcept;

        /** "BufferLength" and "NumChannels" report the ring's shape (while the ring exists);
            other names their stored value, or void.
        */
        virtual juce::var getProperty (const juce::Identifier& id) const;

        /** Stores the value; "BufferLength" or "NumChannels" above 0 also resize the ring. */
        virtual void setProperty (const juce::Identifier& id, const juce::var& value);

        /** Called with each copy that read() makes, after the copy: a display that computes
            its content rather than recording it (an oscillator's wave) fills it here.
        */
        virtual void transformReadBuffer (juce::AudioSampleBuffer&) {}

        /** True when transformReadBuffer() is worth running only while the ring is shared (a
            spectrum's transform); the default, false, runs it at every read (a display that
            computes its content needs it even when it alone shows the ring).
        */
        virtual bool transformsOnlyWhileShared() const      { return false; }

        /** The data drawn as a path into the target bounds: here the first channel of the
            read buffer (the ring as its last display tick read it), samples
            sampleRange.getStart() ... getEnd() - 1 spread over the width in steps of about one
            pixel (each step draws its value furthest from 0), values from valueRange's start
            (bottom) to its end (top) and clamped to them, starting and ending at startValue. The path's bounds are the whole value range over the whole
            width, so fitting it into an area keeps the values in place. Empty without the
            ring, a channel or samples in the range. Takes the ring's read lock; callers hold
            the read side of its data lock. A display that computes its content draws it here
            instead.
        */
        virtual juce::Path createPath (juce::Range<int> sampleRange, juce::Range<float> valueRange,
                                       juce::Rectangle<float> targetBounds, double startValue) const;

        /** Called once the ring has installed this object, before setPropertyObject() fits
            the ring's shape to it: sets the object up for the ring. The default keeps the
            ring's shape within what validateInt() allows and leaves an empty ring alone.
        */
        virtual void initialiseRingBuffer (SimpleRingBuffer& ring);

        /** The state this kind of data keeps beyond its properties, as text (an envelope's
            parameters); the default, for kinds that keep none, is empty.
        */
        virtual juce::String exportStateAsString() const    { return {}; }

        /** Restores a state from exportStateAsString()'s text; false, changing nothing, for a text that
            holds no state of this kind (the default, for kinds that keep none, ignores it).
        */
        virtual bool restoreStateFromString (const juce::String&) { return false; }

        /** The display flag that the node graph's display editors ask for when they build
            a display (false here; the modulation plot answers true). It changes nothing in
            what they draw.
        */
        virtual bool queryDisplayFlag() const               { return false; }

        /** Told when the ring gets its interface updater, and when this object is installed
            on a ring that has one: an object that runs work on the updater's ticks starts it
            here. The default does nothing.
        */
        virtual void onUIUpdaterSet (SimpleRingBuffer&, PooledUIUpdater*) {}

        /** The names of the stored properties, in the order they were first set. */
        juce::Array<juce::Identifier> getPropertyList() const;

    protected:
        /** The range check of validateInt(): limits the value to lowest ... highest and
            returns true when it was within them already.
        */
        static bool limitToRange (int& value, int lowest, int highest) noexcept
        {
            const auto limited = juce::jlimit (lowest, highest, value);
            const bool kept = limited == value;
            value = limited;
            return kept;
        }

        /** The fixed-value check of validateInt(): sets the value and returns true when it had
            to change.
        */
        static bool forceValue (int& value, int fixedValue) noexcept
        {
            const bool changed = value != fixedValue;
            value = fixedValue;
            return changed;
        }

        /** Stores a value in the property list without any other effect. */
        void storeProperty (const juce::Identifier& id, const juce::var& value) { properties.set (id, value); }

        /** The stored value of the name (void when none is stored), ignoring the ring's shape. */
        juce::var getStoredProperty (const juce::Identifier& id) const
        {
            if (auto* v = properties.getVarPointer (id))
                return *v;

            return {};
        }

    private:
        friend class SimpleRingBuffer;

        juce::NamedValueSet properties;
        juce::WeakReference<ComplexDataUIBase> owner;
        juce::WeakReference<WriterBase> writer;
    };

    /** The identity of what writes into a ring (a node): the ring keeps its current writer
        weakly, and a writer that is gone reads as none.
    */
    class WriterBase
    {
    public:
        virtual ~WriterBase()                               { masterReference.clear(); }

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (WriterBase)
    };

    /** An empty ring (no channels, no samples) with the plain property object: its writer
        sizes it when it is prepared, or a property object that stores a shape does.
    */
    SimpleRingBuffer();
    ~SimpleRingBuffer() override;

    /** Makes the writer the current one (null: none), replacing a previous writer. */
    void setCurrentWriter (WriterBase* newWriter)           { currentWriter = newWriter; }
    WriterBase* getCurrentWriter() const noexcept           { return currentWriter.get(); }

    /** The kind of property object the current writer asks for (0, the plain buffer, until one
        asks); the ring installs it at the next refreshPropertyObject().
    */
    void requestPropertyObject (int kind) noexcept       { requestedPropertyType = kind; }
    int getRequestedPropertyType() const noexcept           { return requestedPropertyType; }

    /** Installs the property object of the requested kind (when it differs from the current). */
    void refreshPropertyObject()                            { updatePropertyObject (requestedPropertyType); }

    /** Sets the length (up to maxRingBufferSize) and channel count (up to 16), both first
        corrected by the property object; reallocates and clears the buffer when they change.
        Every property object of this code base keeps at least one channel of one sample.

        A caller that holds the data lock's write side already passes false for acquireLock:
        the resize then runs inside that caller's write. A caller that passes false without
        holding it gets the lock taken all the same, as a resize under a running write would
        tear the block being written.
    */
    void setRingBufferSize (int numChannels, int numSamples, bool acquireLock = true);

    int getNumChannels() const noexcept                     { return buffer.getNumChannels(); }
    int getRingBufferSize() const noexcept                  { return buffer.getNumSamples(); }

    /** Replaces the property object when the requested kind differs from the current one.

        The new object is made by RingBufferPropertyObjectRegistry for the kind and the current
        writer; a kind that nobody registered gives a plain PropertyObject (every time).
    */
    void updatePropertyObject (int propertyObjectId);

    /** Installs a property object and fits the ring to it, then clears the ring.

        The object first sets itself up for the ring (initialiseRingBuffer()). An empty ring then takes
        the object's stored "BufferLength" and "NumChannels". The ring is resized to the corrected shape when validateInt() accepts the
        channel count, or else when the shape came from the stored properties or
        validateInt() accepts the length. Displays get a display event (asynchronously) and
        the content is cleared.
    */
    void setPropertyObject (PropertyObject* newObject);

    PropertyObject* getPropertyObject() const noexcept      { return properties.get(); }

    /** Takes the interface updater and tells the property object of it. */
    void setGlobalUIUpdater (PooledUIUpdater* updater) override;

    /** The ring has no stored form: its content is transient display data. */
    bool fromBase64String (const juce::String&) override   { return true; }
    juce::String toBase64String() const override           { return {}; }

    /** Appends a block of every channel and announces the new data for the next tick.

        Never waits for a writer and never allocates: while a resize holds the data lock, or a
        read or clear is copying the ring, the block is dropped; other readers of the data lock
        (nodes and scripts that describe the ring) do not make it drop the block. A block longer than the ring leaves its last
        getRingBufferSize() samples in time order, and the write index always advances by the
        block length (modulo the ring).

        While a sync period is set the ring keeps one cycle instead: the block goes, in pieces
        of at most one cycle, to the sync write position (wrapping at the end of the cycle to
        the ring's start), and that position moves on by the block length modulo the cycle;
        the write index and the count of new samples stay as they are.
    */
    void write (const float* const* data, int numChannels, int numSamples) noexcept KOBU_NONBLOCKING;

    /** Appends numSamples samples of every channel of the source from startSample on. */
    void write (const juce::AudioSampleBuffer& source, int startSample, int numSamples) noexcept KOBU_NONBLOCKING;

    /** Appends one value numSamples times to every channel. Single values are announced once
        in every 1025 writes, blocks at every call.
    */
    void writeConstant (double value, int numSamples = 1) noexcept KOBU_NONBLOCKING;

    /** Copies the ring into the destination (resized when its shape differs, so call it off
        the audio thread), rings of 4096 samples and more in time order (oldest first), shorter
        ones position by position; zero, denormal and non-finite samples read as 0. Returns the
        number of samples written since the previous read, or -1 when a resize is running.

        While a sync period is set only the cycle at the ring's start is copied (as it lies),
        and the count of new samples is left as it is.

        The property object then transforms the copy (transformReadBuffer()); one that asks for it
        (transformsOnlyWhileShared()) only while the ring is shared, that is referenced more
        than once (by its slot's holder and a node, ...): a ring nobody else uses is not worth
        the transform.
    */
    int read (juce::AudioSampleBuffer& destination);

    /** The ring's samples as the audio thread writes them (the write index marks the oldest);
        read it under the data lock.
    */
    const juce::AudioSampleBuffer& getInternalBuffer() const noexcept { return buffer; }

    /** The ring as displays and scripts see it: a copy in time order with only finite, normal
        values (see read()), of the ring's shape. The ring refreshes it itself, on the message
        thread, at each of its display events (it is its own first listener). Read it there, or
        under getReadLock().
    */
    const juce::AudioSampleBuffer& getReadBuffer() const noexcept { return readBuffer; }

    /** The counted owner of a channel of the read buffer (null for a channel the ring has not):
        a view of the channel that holds it stays valid after a resize gave the read buffer new
        storage, or after the ring itself is gone.
    */
    juce::ReferenceCountedObject* getReadBufferOwner (int channel) const noexcept
    {
        return juce::isPositiveAndBelow (channel, readBufferValues.size()) ? readBufferValues.getReference (channel).getObject()
                                                                           : nullptr;
    }

    /** Guards the read buffer: its refresh and the resize that gives it a new shape hold it. */
    const juce::CriticalSection& getReadLock() const noexcept { return readLock; }

    /** Reads the ring into the read buffer when display ticks passed while nobody watched it
        (see onComplexDataEvent()); call it before reading the read buffer. Not the audio
        thread.
    */
    void bringReadBufferUpToDate();

    /** Reads the ring into the read buffer at the display position that ends each delivery;
        gives the read buffer the ring's shape when the content was replaced. Message thread
        (or the thread that resizes).
    */
    void onComplexDataEvent (EventType type, juce::var data) override;

    /** The counted owner of the ring's samples (read it under the data lock): a view of the
        samples that holds it stays valid after a resize gave the ring new storage, or after
        the ring itself is gone. None while the ring is empty.
    */
    juce::ReferenceCountedObject* getSampleOwner() const noexcept { return storage.get(); }
    int getWriteIndex() const noexcept                      { return writeIndex.load(); }

    /** Where the oldest sample lies, as read() orders the ring: the write index for a ring of
        timeOrderedLength samples and more that runs free, else 0 (shorter rings keep their
        values in place, a synchronised ring its cycle from the start).
    */
    int getOldestIndex() const noexcept;

    /** The length from which read() puts the ring into time order. */
    static constexpr int timeOrderedLength = 4096;
    int getNumAvailable() const noexcept                    { return numAvailable.load(); }

    /** Zeroes the ring (unless it is cleared already) and resets the write index and count;
        dropped while a resize holds the data lock or a writer or reader holds the ring.
    */
    void clear();

    /** True from a resize or clear() until the next write: the storage holds only zeros. */
    bool isCleared() const noexcept                         { return cleared.load (std::memory_order_relaxed); }

    void setActive (bool shouldBeActive) noexcept           { active.store (shouldBeActive); }
    bool isActive() const noexcept                          { return active.load(); }

    void setSamplerate (double newSampleRate) noexcept      { sampleRate.store (newSampleRate); }
    double getSamplerate() const noexcept                   { return sampleRate.load(); }

    /** The cycle length in samples that an oscilloscope locks to (-1: free running), and the
        two positions within the cycle (0: where the next write goes, 1: the display's). Plain
        values that the audio thread sets on a note-on. A period that is not a positive number
        (a rate not known yet) leaves the ring free running; one below a sample counts as one
        sample, one longer than the ring as the ring.
    */
    void setSyncPeriod (double samplesPerCycle) noexcept     { syncPeriod.store (samplesPerCycle); }
    double getSyncPeriod() const noexcept                   { return syncPeriod.load(); }
    void resetSyncPositions() noexcept                      { syncPositions[0].store (0.0); syncPositions[1].store (0.0); }
    double getSyncPosition (int index) const noexcept       { return syncPositions[index & 1].load(); }

    /** The samples a read delivers while synchronised (the cycle within the ring), or -1 when
        the ring runs free and a read delivers all of it.
    */
    double getReadSize() const noexcept;

    /** Single writes between two display events. */
    static constexpr int singleWritesPerEvent = 1024;

private:
    /** The samples of every channel, one block that views may keep alive. */
    struct SampleStorage : public juce::ReferenceCountedObject
    {
        SampleStorage (int numChannels, int numSamples)
            : samples ((size_t) juce::jmax (1, numChannels * numSamples), true) {}

        juce::HeapBlock<float> samples;
    };

    /** Gives the read buffer the ring's shape (new storage, zeroed) unless it has it already. */
    void refreshReadBuffer();

    /** True while a display listens or a script holds a view of the read buffer. */
    bool isReadBufferWatched() const;

    juce::CriticalSection readLock;
    std::atomic<bool> readBufferBehind { false };
    juce::AudioSampleBuffer readBuffer;         // refers to the channels of readBufferValues
    float* readBufferChannels[16] = {};
    juce::Array<juce::var> readBufferValues;    // one SampleStorage of one channel each

    PropertyObject::Ptr properties;
    juce::ReferenceCountedObjectPtr<SampleStorage> storage;
    juce::AudioSampleBuffer buffer;     // refers to the channels of storage
    std::atomic<int> writeIndex { 0 };
    std::atomic<int> numAvailable { 0 };
    /** Claims the ring's samples for one writer, reader or clear at a time (an exchange, never
        a wait); the audio side drops its block when the claim fails.
    */
    bool tryEnterRing() noexcept        { return ! ringInUse.exchange (true, std::memory_order_acquire); }
    void exitRing() noexcept            { ringInUse.store (false, std::memory_order_release); }

    /** The cycle a synchronised write and read use: the sync period within 1 ... the ring's
        length, or 0 while the ring runs free.
    */
    double getEffectiveSyncPeriod (int ringSize) const noexcept;

    void writeSynchronised (const float* const* data, int numChannels, int numSamples, double period) noexcept;

    juce::WeakReference<WriterBase> currentWriter;
    int requestedPropertyType = 0;

    /** Whether a resize changed the length (the channel count) since the constructor gave the
        ring its default shape.
    */

    std::atomic<bool> ringInUse { false };
    std::atomic<bool> active { true };
    std::atomic<bool> cleared { true };
    std::atomic<double> sampleRate { -1.0 };
    std::atomic<double> syncPeriod { -1.0 };
    std::atomic<double> syncPositions[2] { 0.0, 0.0 };
    int updateCounter = 0;

    JUCE_DECLARE_NON_COPYABLE (SimpleRingBuffer)
};

} // namespace kobu
