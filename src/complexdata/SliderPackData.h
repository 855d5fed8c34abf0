#pragma once

#include "complexdata/ComplexDataUIBase.h"

namespace kobu
{

/** An array of values that an editor shows as a row of sliders: step sequences, per-step
    amounts, harmonic levels.

    The values share one range and step size; new sliders start at the default value. Writes
    from outside are sanitised (zero, denormals, infinities and NaN are stored as 0). Value
    writes take the read side of the data lock, so the audio thread keeps reading meanwhile;
    a change of the number of sliders builds the new storage first and swaps it in under the
    write side. In the preallocated mode the pack owns storage for a fixed maximum and a change
    of the count only changes the count, never allocating. A change of the count is told to
    the editors and holders synchronously, so it belongs to the message thread: the audio
    thread asks for one with requestNumSliders().

    The storage is counted (ValueStorage): whoever holds it (a script buffer over the values)
    keeps it alive. A resize that allocates leaves such a holder with the old storage, valid
    but no longer the pack's. A script buffer given to setValuesFromVar() becomes the pack's
    storage: from then on the script and the pack share the values.

    The text form is the values as little-endian floats (4 bytes a value) in MemoryBlock Base64.
*/
class SliderPackData : public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SliderPackData>;

    static constexpr int defaultNumSliders = 16;

    /** The most sliders a count change gives (stored counts come from files and may be
        damaged; a pack of this size holds 256 KB of values).
    */
    static constexpr int maxNumSliders = 65536;

    /** Follows the values, the count and the displayed index of one pack. */
    class Listener : private ComplexDataUIUpdaterBase::EventListener
    {
    public:
        ~Listener() override;

        /** Sets the pack and registers with it (null unregisters). */
        void setSliderPack (SliderPackData* newData);

        /** The changed slider, or -1 when several may have changed. */
        virtual void sliderValuesChanged (SliderPackData* data, int index) = 0;

        /** The number of sliders or the storage changed. */
        virtual void sliderCountChanged (SliderPackData*) {}

        /** The audio side read this slider. */
        virtual void displayedIndexChanged (SliderPackData*, int) {}

    private:
        void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var data) override;

        juce::WeakReference<SliderPackData> data;
    };

    /** The counted block of values that a pack reads and writes. A pack swaps in a new one
        when its count changes (outside the preallocated mode); a holder of the old one keeps
        it alive, detached from the pack.
    */
    class ValueStorage : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<ValueStorage>;

        /** A block of that many values (at least one), zeroed. */
        explicit ValueStorage (int numValues) : capacity (juce::jmax (1, numValues)), data ((size_t) capacity, true) {}

        float* get() const noexcept                     { return data.get(); }
        int getCapacity() const noexcept                { return capacity; }

    private:
        const int capacity;
        juce::HeapBlock<float> data;

        JUCE_DECLARE_NON_COPYABLE (ValueStorage)
    };

    /** The current storage and the number of sliders in it, taken together under the data
        lock: what a script buffer shares with the pack.
    */
    struct SharedValues
    {
        ValueStorage::Ptr storage;
        int numSliders = 0;
    };

    SliderPackData();
    ~SliderPackData() override;

    //==============================================================================
    /** Restores the values; true when the pack has sliders afterwards. */
    bool fromBase64String (const juce::String& text) override;
    juce::String toBase64String() const override        { return toBase64(); }

    /** The values as text ("0." for an empty pack). */
    juce::String toBase64() const;

    /** Replaces the values from the text; a text that is no pack, or holds fewer than four
        bytes, changes nothing.
    */
    void fromBase64 (const juce::String& text);

    //==============================================================================
    int getNumSliders() const;

    /** The stored values (getNumSliders() of them), for a node that reads them under the
        data lock; values change while readers are inside, so read them atomically
        (std::atomic_ref) or through getValue().
    */
    float* getValuePointer() const noexcept             { return values != nullptr ? values->get() : nullptr; }

    /** The storage with the current count, for a buffer that shows the values in place. */
    SharedValues getSharedValues() const;

    /** One slider's value, or the default value outside the pack. */
    float getValue (int sliderIndex) const;

    /** For readers that must not wait (the audio thread): the number of sliders, or one
        slider's value (the default value outside the pack); false, with nothing written,
        while another thread is changing the pack.
    */
    bool tryGetNumSliders (int& result) const noexcept KOBU_NONBLOCKING;
    bool tryGetValue (int sliderIndex, float& result) const noexcept KOBU_NONBLOCKING;

    /** Sets one slider without the undo manager for a writer that must not wait (the audio
        thread, with an asynchronous notification): false, with nothing written or sent, while
        another thread is changing the pack.
    */
    bool trySetValue (int sliderIndex, float value, juce::NotificationType notify);

    /** Sets one slider (through the undo manager when asked for and there is one). An index
        outside the pack writes nothing; the change is sent either way.
    */
    void setValue (int sliderIndex, float value, juce::NotificationType notify, bool useUndoManager = false);

    /** Writes one slider for a caller that holds the read side (or the write side) of the
        data lock already, as a node that writes from the audio thread does: the value is
        stored as setValue() stores it, without undo, and the change is collected for the
        next pooled tick. No lock, no allocation.
    */
    void setValueWhileReading (int sliderIndex, float value) noexcept;

    /** Sets the first values.size() sliders (sanitising the given values in place). */
    void setAllValues (juce::Array<float>& values, juce::NotificationType notify, bool useUndoManager = false);

    /** Changes the number of sliders, keeping the values that stay; new ones get the default
        value. A count below 1, or the current one, changes nothing; a count above
        maxNumSliders gives maxNumSliders. In the preallocated mode the count never exceeds the
        preallocated length, and sliders that come back show what the block holds for them
        (the values they had, or 0 for a slot never used).
    */
    void setNumSliders (int numSliders);

    /** Asks for a new number of sliders from a thread that must not wait (the audio thread):
        setNumSliders() allocates and tells the pack's editors and holders at once, which only
        the message thread may do. The count is kept, and the message thread applies it at the
        next tick of the pooled updater. The last request wins, and a setNumSliders() before the
        tick replaces it. No lock, no allocation. A count below 1 asks for nothing.
    */
    void requestNumSliders (int numSliders) noexcept KOBU_NONBLOCKING;

    /** The count that waits for the message thread, or 0. */
    int getRequestedNumSliders() const noexcept         { return requestedNumSliders.load(); }

    /** Takes the values from a script value, without an event: an array gives one slider per
        element (each sanitised); a buffer (SharedSampleBlock) becomes the pack's storage
        itself, so that the script and the pack share its values. In the preallocated mode
        the values are copied into the block instead, at most its length. An empty array or
        buffer, and any other value, change nothing.
    */
    void setValuesFromVar (const juce::var& data);

    /** Enters (a length above 0), changes or leaves (0) the preallocated mode. */
    void setUsePreallocatedLength (int numMaxSliders);

    int getPreallocatedLength() const noexcept          { return numPreallocated; }

    /** Marks the slider that the audio side read, for the editors. Lock-free. */
    void setDisplayedIndex (int index) noexcept KOBU_NONBLOCKING;
    int getDisplayedIndex() const noexcept              { return displayedIndex.load(); }

    /** The range of every slider; the end is raised to the start when below it. No event. */
    void setRange (double minValue, double maxValue, double stepSize);
    juce::Range<double> getRange() const noexcept      { return range; }
    double getStepSize() const noexcept                { return step; }

    void setDefaultValue (float newDefault) noexcept   { defaultValue = newDefault; }
    float getDefaultValue() const noexcept             { return defaultValue; }

    void setFlashActive (bool shouldFlash) noexcept    { flashActive = shouldFlash; }
    bool isFlashActive() const noexcept                { return flashActive; }
    void setShowValueOverlay (bool shouldShow) noexcept { showValueOverlay = shouldShow; }
    bool isValueOverlayShown() const noexcept          { return showValueOverlay; }

private:
    struct SliderPackAction;

    /** Applies a requested count (message thread, at the pooled tick). */
    void handlePooledRequest() override;

    /** Puts new values in place (owned mode: a new block; preallocated: copied into the block)
        and announces the replacement when asked.
    */
    void swapValues (const juce::Array<float>& newValues, bool notify);

    /** Owned mode: makes the storage (count values of it) the pack's, handing the previous
        storage back through the pointer; announces the replacement when asked.
    */
    void swapStorage (ValueStorage::Ptr& newStorage, int count, bool notify);

    /** Decodes a Base64 text of floats and puts them in place; false, changing nothing, when
        the text is not one.
    */
    bool applyBase64 (const juce::String& text);

    /** Stores a sanitised value in an existing slider; the caller holds the data lock. */
    void storeValue (int sliderIndex, float value) noexcept;
    juce::Array<float> getAllValues() const;

    ValueStorage::Ptr values;
    int numSliders = 0;
    int numPreallocated = 0;

    std::atomic<int> displayedIndex { -1 };
    std::atomic<int> requestedNumSliders { 0 };
    juce::Range<double> range { 0.0, 1.0 };
    double step = 0.01;
    float defaultValue = 1.0f;
    bool flashActive = true;
    bool showValueOverlay = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SliderPackData)
    JUCE_DECLARE_NON_COPYABLE (SliderPackData)
};

} // namespace kobu
