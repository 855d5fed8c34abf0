/*
 * Keeps a counted block of floats and a slider count behind a read/write spin lock, and reports
 * changes as events. Single values are stored atomically under the read side, while a new block or
 * count goes in under the write side, so a reader inside the lock finds the two matched. Undoable
 * writes wrap themselves in an action that calls the same setter again with undo switched off. A
 * count requested by a thread that must not wait is parked in an atomic and applied later at the
 * pooled tick. Events follow the change and are sent outside the lock that the sending method
 * took.
 */
#include "complexdata/SliderPackData.h"
#include "complexdata/ComplexDataBase64.h"
#include "complexdata/SharedSampleBlock.h"

#include <atomic>
#include <cmath>

namespace kobu
{

namespace sliderPackHelpers
{
    /** Zero, denormals, infinities and NaN become 0. */
    float sanitise (float v) noexcept
    {
        // A negative zero is not a normal number either, so it is stored as plain 0.
        return std::isnormal (v) ? v : 0.0f;
    }

    /** Values are written under the read side of the data lock while other readers (the audio
        thread among them) are inside, so every access to a stored value is atomic.
    */
    float load (const float& slot) noexcept
    {
        // Relaxed order is enough because each value stands alone. The data lock, not this load,
        // keeps the block and the count matched.
        return std::atomic_ref<const float> (slot).load (std::memory_order_relaxed);
    }

    void store (float& slot, float v) noexcept
    {
        std::atomic_ref<float> (slot).store (v, std::memory_order_relaxed);
    }
} // namespace sliderPackHelpers

//==============================================================================
/** The undoable change of one slider or of all of them. */
struct SliderPackData::SliderPackAction : public juce::UndoableAction
{
    SliderPackAction (SliderPackData& d, int index, float oldV, float newV, juce::NotificationType n)
        : data (&d), sliderIndex (index), oldValue (oldV), newValue (newV), notification (n), singleValue (true)
    {
    }

    // The arrays arrive by value and are moved in, so the action owns both snapshots and later
    // edits of the pack or of the caller's array cannot alter them.
    SliderPackAction (SliderPackData& d, juce::Array<float> oldV, juce::Array<float> newV, juce::NotificationType n)
        : data (&d), notification (n), singleValue (false), oldValues (std::move (oldV)), newValues (std::move (newV))
    {
    }

    bool perform() override  { return apply (newValue, newValues); }
    bool undo() override     { return apply (oldValue, oldValues); }

    // The array is taken by value because setAllValues() sanitises its argument in place. The copy
    // leaves the stored snapshots as they were for the next undo or redo.
    bool apply (float value, juce::Array<float> values)
    {
        auto* d = data.get();

        // The pack has been deleted since the action was recorded, so false reports that nothing
        // was applied.
        if (d == nullptr)
            return false;

        // Undo is switched off in both calls. With it on, the setter would create another action
        // and perform that one, without end.
        if (singleValue)
            d->setValue (sliderIndex, value, notification, false);
        else
            d->setAllValues (values, notification, false);

        return true;
    }

    // Weak, because the undo history can outlive the pack.
    juce::WeakReference<SliderPackData> data;
    int sliderIndex = -1;
    float oldValue = 0.0f, newValue = 0.0f;
    juce::NotificationType notification;
    bool singleValue;
    // Filled only for a change of the whole pack; a single-slider action leaves them empty.
    juce::Array<float> oldValues, newValues;
};

//==============================================================================
SliderPackData::Listener::~Listener()
{
    data = nullptr;
}

void SliderPackData::Listener::setSliderPack (SliderPackData* newData)
{
    // The old pack is left before the new one is joined, so setting the same pack again removes
    // and re-adds the listener instead of adding it twice. A pack that was deleted meanwhile reads
    // as null and is skipped.
    if (auto* old = data.get())
        old->removeEventListener (this);

    data = newData;

    if (newData != nullptr)
        newData->addEventListener (this);
}

void SliderPackData::Listener::onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value)
{
    // Null once the pack is gone; the callbacks then receive a null pack.
    auto* d = data.get();

    switch (type)
    {
        case EventType::DisplayIndex:    displayedIndexChanged (d, (int) value); break;
        // The event value is the slider index that the sender passed, or -1 from setAllValues().
        case EventType::ContentChange:   sliderValuesChanged (d, (int) value); break;
        case EventType::ContentReplaced: sliderCountChanged (d); break;
        case EventType::Idle:
        default: break;
    }
}

//==============================================================================
SliderPackData::SliderPackData()
{
    // The member initialisers have run, so numPreallocated is 0 and swapValues() takes the
    // allocating branch: 16 sliders at 1.0. No event is sent during construction.
    juce::Array<float> initial;
    initial.insertMultiple (0, defaultValue, defaultNumSliders);
    swapValues (initial, false);
}

SliderPackData::~SliderPackData()
{
    // Clears the weak references first, so listeners and undo actions see null before the members
    // are destroyed.
    masterReference.clear();
}

juce::Array<float> SliderPackData::getAllValues() const
{
    // The read side keeps the block and the count from changing during the loop. Single values may
    // still change under the same side, hence the atomic load for each slot.
    ReadWriteSpinLock::ScopedReadLock sl (getDataLock());
    juce::Array<float> all;
    all.ensureStorageAllocated (numSliders);

    for (int i = 0; i < numSliders; ++i)
        all.add (sliderPackHelpers::load (values->get()[i]));

    return all;
}

void SliderPackData::swapValues (const juce::Array<float>& newValues, bool notify)
{
    if (numPreallocated > 0)
    {
        // The block keeps its length, so surplus input is dropped: 20 values for a block of 16
        // store the first 16. With fewer values, the slots after them keep their old contents.
        const int count = juce::jmin (newValues.size(), numPreallocated);

        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
        std::copy (newValues.begin(), newValues.begin() + count, values->get());
        numSliders = count;
    }
    else
    {
        // The new block is allocated and filled before the lock is taken, which keeps the write
        // side down to a pointer swap.
        ValueStorage::Ptr block (new ValueStorage (newValues.size()));
        std::copy (newValues.begin(), newValues.end(), block->get());
        swapStorage (block, newValues.size(), false);

        // The old storage goes (unless a buffer still holds it) after the lock is left.
        block = nullptr;
    }

    if (notify)
        sendEvent (EventType::ContentReplaced, {}, juce::sendNotificationSync, true);
}

// On return newStorage holds the previous block, so the caller decides when it is released.
// numPreallocated is not touched, which is why the preallocated mode does not come through here.
void SliderPackData::swapStorage (ValueStorage::Ptr& newStorage, int count, bool notify)
{
    jassert (newStorage != nullptr && count <= newStorage->getCapacity());

    {
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
        // Swapping exchanges two pointers and releases nothing, so no memory is freed while
        // readers are shut out.
        std::swap (values, newStorage);
        numSliders = count;
    }

    // Sent after the lock's scope has ended, so a listener can call getNumSliders() or getValue(),
    // which take the lock themselves.
    if (notify)
        sendEvent (EventType::ContentReplaced, {}, juce::sendNotificationSync, true);
}

void SliderPackData::setValuesFromVar (const juce::var& data)
{
    if (auto* list = data.getArray())
    {
        // An empty pack would leave the readers that step through it nothing to step on.
        if (list->isEmpty())
            return;

        juce::Array<float> newValues;
        newValues.ensureStorageAllocated (list->size());

        for (const auto& v : *list)
            newValues.add (sliderPackHelpers::sanitise ((float) (double) v));

        swapValues (newValues, false);
        return;
    }

    // Numbers, strings and other values without an object give a null pointer here and leave at
    // the check below.
    auto* shared = dynamic_cast<SharedSampleBlock*> (data.getObject());

    if (shared == nullptr)
        return;

    const int count = shared->getNumSharedSamples();
    auto* samples = shared->getSharedSamples();

    if (count <= 0 || samples == nullptr)
        return;

    // Copying leaves the caller's buffer on its own memory, so later writes to it do not reach the
    // pack.
    if (numPreallocated > 0 || ! shared->canShareSamples())
    {
        juce::Array<float> copied;
        copied.ensureStorageAllocated (count);

        for (int i = 0; i < count; ++i)
            copied.add (sliderPackHelpers::sanitise (samples[i]));

        swapValues (copied, false);
        return;
    }

    // A buffer that shows a pack's block already (another pack's values): that block is shared.
    ValueStorage::Ptr block (dynamic_cast<ValueStorage*> (shared->getSharedSampleOwner()));

    // The block is reused only when the buffer starts at its first value and fits its capacity. A
    // view that begins at the third value fails the pointer test and gets a new block. Reused
    // values are taken as they stand, without sanitising.
    if (block == nullptr || block->get() != samples || count > block->getCapacity())
    {
        block = new ValueStorage (count);

        for (int i = 0; i < count; ++i)
            block->get()[i] = sliderPackHelpers::sanitise (samples[i]);

        // The buffer is redirected after the copy, because samples points into the memory that it
        // showed until now.
        shared->showSharedSamples (block->get(), count, block.get());
    }

    // Pack and buffer now hold the same counted block. The pack's previous one comes back in this
    // pointer and is let go outside the lock.
    swapStorage (block, count, false);
    block = nullptr;
}

//==============================================================================
juce::String SliderPackData::toBase64() const
{
    // One snapshot fixes the count and the length of the text together: 16 sliders give 64 bytes
    // before encoding.
    const auto all = getAllValues();

    juce::MemoryOutputStream out;

    for (auto v : all)
        out.writeFloat (v);

    return ComplexDataBase64::encode (out.getMemoryBlock());
}

void SliderPackData::fromBase64 (const juce::String& text)
{
    if (text.isNotEmpty())
        applyBase64 (text);
}

bool SliderPackData::fromBase64String (const juce::String& text)
{
    // Empty text is not a failure: the pack keeps its values and the result depends on the count
    // alone.
    if (text.isNotEmpty() && ! applyBase64 (text))
        return false;

    return getNumSliders() > 0;
}

bool SliderPackData::applyBase64 (const juce::String& text)
{
    juce::MemoryBlock block;

    // At least one whole float is required, so swapValues() is not handed an empty array from
    // here.
    if (! ComplexDataBase64::decode (text, block) || block.getSize() < sizeof (float))
        return false;

    juce::Array<float> restored;
    // The stream reads the block in place without copying it, so the block has to outlive the
    // stream.
    juce::MemoryInputStream in (block, false);

    // The division drops trailing bytes: 10 bytes restore two values and the last two bytes are
    // ignored.
    for (size_t i = 0; i < block.getSize() / sizeof (float); ++i)
        restored.add (sliderPackHelpers::sanitise (in.readFloat()));

    swapValues (restored, true);
    return true;
}

//==============================================================================
SliderPackData::SharedValues SliderPackData::getSharedValues() const
{
    // The counted pointer is copied inside the lock, so the block gains its new holder before a
    // swap can release it.
    ReadWriteSpinLock::ScopedReadLock sl (getDataLock());
    return { values, numSliders };
}

int SliderPackData::getNumSliders() const
{
    ReadWriteSpinLock::ScopedReadLock sl (getDataLock());
    return numSliders;
}

float SliderPackData::getValue (int sliderIndex) const
{
    ReadWriteSpinLock::ScopedReadLock sl (getDataLock());
    return juce::isPositiveAndBelow (sliderIndex, numSliders) ? sliderPackHelpers::load (values->get()[sliderIndex])
                                                              : defaultValue;
}

bool SliderPackData::tryGetNumSliders (int& result) const noexcept
{
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getDataLock());

    if (! sl.isLocked())
        return false;

    result = numSliders;
    return true;
}

bool SliderPackData::tryGetValue (int sliderIndex, float& result) const noexcept
{
    ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getDataLock());

    if (! sl.isLocked())
        return false;

    result = juce::isPositiveAndBelow (sliderIndex, numSliders) ? sliderPackHelpers::load (values->get()[sliderIndex])
                                                                : defaultValue;
    return true;
}

bool SliderPackData::trySetValue (int sliderIndex, float value, juce::NotificationType notify)
{
    {
        ReadWriteSpinLock::ScopedReadUnlessWritingLock sl (getDataLock());

        if (! sl.isLocked())
            return false;

        // The result tells only that the lock was free: an index outside the pack stores nothing
        // and still returns true.
        storeValue (sliderIndex, value);
    }

    sendEvent (EventType::ContentChange, sliderIndex, notify, true);
    return true;
}

void SliderPackData::setValue (int sliderIndex, float value, juce::NotificationType notify, bool useUndoManager)
{
    if (useUndoManager && getUndoManager() != nullptr)
    {
        // The old value is read before the action runs. perform() comes back into this method with
        // undo off, and that inner call stores the value and sends the event, so this one returns.
        getUndoManager()->perform (new SliderPackAction (*this, sliderIndex, getValue (sliderIndex), value, notify));
        return;
    }

    {
        // The read side suffices because the store is atomic; the write side would turn away the
        // audio thread's try-reads.
        ReadWriteSpinLock::ScopedReadLock sl (getDataLock());
        storeValue (sliderIndex, value);
    }

    sendEvent (EventType::ContentChange, sliderIndex, notify, true);
}

void SliderPackData::setValueWhileReading (int sliderIndex, float value) noexcept
{
    storeValue (sliderIndex, value);
    // Asynchronous, because the caller still holds the data lock and listeners should not run
    // inside it.
    sendEvent (EventType::ContentChange, sliderIndex, juce::sendNotificationAsync, true);
}

void SliderPackData::storeValue (int sliderIndex, float value) noexcept
{
    // The caller's lock guarantees that numSliders belongs to this block, which makes the range
    // check valid for the store.
    if (juce::isPositiveAndBelow (sliderIndex, numSliders))
        sliderPackHelpers::store (values->get()[sliderIndex], sliderPackHelpers::sanitise (value));
}

void SliderPackData::setAllValues (juce::Array<float>& newValues, juce::NotificationType notify, bool useUndoManager)
{
    if (useUndoManager && getUndoManager() != nullptr)
    {
        getUndoManager()->perform (new SliderPackAction (*this, getAllValues(), newValues, notify));
        return;
    }

    {
        ReadWriteSpinLock::ScopedReadLock sl (getDataLock());
        // A shorter array changes just the front: 4 values for 16 sliders write 0 to 3. Surplus
        // values are ignored and left unsanitised.
        const int count = juce::jmin (newValues.size(), numSliders);

        for (int i = 0; i < count; ++i)
        {
            // The cleaned value goes back into the caller's array first, so both sides end up with
            // the same number.
            newValues.set (i, sliderPackHelpers::sanitise (newValues[i]));
            sliderPackHelpers::store (values->get()[i], newValues[i]);
        }
    }

    sendEvent (EventType::ContentChange, -1, notify, true);
}

void SliderPackData::setNumSliders (int newNumSliders)
{
    // A count asked for earlier from the audio thread is replaced by this one.
    requestedNumSliders.store (0);
    newNumSliders = juce::jmin (newNumSliders, maxNumSliders);

    if (newNumSliders <= 0 || newNumSliders == getNumSliders())
        return;

    if (numPreallocated > 0)
    {
        {
            // The block's values beyond the old count come back as they were left.
            ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
            // Asking for 20 in a block of 16 gives 16. The event below goes out even if the count
            // was 16 before.
            numSliders = juce::jmin (numPreallocated, newNumSliders);
        }

        sendEvent (EventType::ContentReplaced, {}, juce::sendNotificationSync, true);
        return;
    }

    auto current = getAllValues();
    juce::Array<float> resized;

    // Growing from 3 to 5 keeps the three values and appends the default twice; shrinking cuts the
    // end off.
    for (int i = 0; i < newNumSliders; ++i)
        resized.add (i < current.size() ? current[i] : defaultValue);

    swapValues (resized, true);
}

void SliderPackData::requestNumSliders (int newNumSliders) noexcept
{
    if (newNumSliders <= 0)
        return;

    // The count is stored before the call is requested, so the tick that answers it finds the
    // number.
    requestedNumSliders.store (juce::jmin (newNumSliders, maxNumSliders));
    requestPooledCall();
}

void SliderPackData::handlePooledRequest()
{
    // Taking the count and clearing it is one atomic step; a tick with nothing waiting reads 0 and
    // does nothing.
    if (const int requested = requestedNumSliders.exchange (0); requested > 0)
        setNumSliders (requested);
}

void SliderPackData::setUsePreallocatedLength (int numMaxSliders)
{
    numMaxSliders = juce::jmax (0, numMaxSliders);

    if (numMaxSliders == numPreallocated)
        return;

    const auto current = getAllValues();

    if (numMaxSliders == 0)
    {
        // Must be cleared before swapValues(), which picks its branch by this field and would
        // otherwise copy into the fixed block again.
        numPreallocated = 0;
        swapValues (current, true);
        return;
    }

    // The block starts zeroed, so slots beyond the copied values hold 0. Entering with 16 sliders
    // and a length of 8 keeps the first 8.
    ValueStorage::Ptr block (new ValueStorage (numMaxSliders));
    const int count = juce::jmin (current.size(), numMaxSliders);
    std::copy (current.begin(), current.begin() + count, block->get());

    {
        // Block, count and mode change in one scope, so no reader under the lock can pair the new
        // count with the old block.
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
        std::swap (values, block);
        numSliders = count;
        numPreallocated = numMaxSliders;
    }

    block = nullptr;

    sendEvent (EventType::ContentReplaced, {}, juce::sendNotificationSync, true);
}

void SliderPackData::setDisplayedIndex (int index) noexcept
{
    // Stored before the base class is told, so whoever reacts to that finds the new index here.
    displayedIndex.store (index);
    setDisplayIndex ((double) index);
}

void SliderPackData::setRange (double minValue, double maxValue, double stepSize)
{
    // Range and step are only kept here: the setters do not clip or round values to them. A start
    // of 2 with an end of 1 gives 2 to 2.
    range = { minValue, juce::jmax (minValue, maxValue) };
    step = stepSize;
}

} // namespace kobu
