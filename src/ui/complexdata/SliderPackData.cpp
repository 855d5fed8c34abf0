/*
 * Stores a row of slider values that can be resized and edited, with or without undo. An edit goes
 * through setValueInternal(), which writes under the data lock, and a change message follows after
 * the lock is released. With an undo manager, setValue() wraps the edit in an action that performs
 * and reverts it by the same route.
 */
#include "ui/complexdata/SliderPackData.h"

namespace kobu
{

/** The undoable change of one slider. */
struct SliderPackData::SliderPackAction : public juce::UndoableAction
{
    SliderPackAction (SliderPackData& d, int index, float oldV, float newV)
        : data (&d), sliderIndex (index), oldValue (oldV), newValue (newV)
    {
    }

    bool perform() override
    {
        // The action holds the data weakly because the undo history can outlive it; once the data
        // is gone, perform() and undo() report failure.
        if (auto* d = static_cast<SliderPackData*> (data.get()))
        {
            // Calling setValue() here with undo enabled would record a further action.
            d->setValueInternal (sliderIndex, newValue);
            d->sendContentChangeMessage (juce::sendNotificationAsync, sliderIndex);
            return true;
        }

        return false;
    }

    bool undo() override
    {
        if (auto* d = static_cast<SliderPackData*> (data.get()))
        {
            d->setValueInternal (sliderIndex, oldValue);
            d->sendContentChangeMessage (juce::sendNotificationAsync, sliderIndex);
            return true;
        }

        return false;
    }

    juce::WeakReference<ComplexDataUIBase> data;
    int sliderIndex;
    float oldValue, newValue;
};

//==============================================================================
SliderPackData::SliderPackData()
{
    values.insertMultiple (0, defaultValue, defaultNumSliders);
}

SliderPackData::~SliderPackData() = default;

void SliderPackData::setNumSliders (int numSliders)
{
    numSliders = juce::jmax (0, numSliders);

    {
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());

        // Shrinking drops values from the end; growing appends defaults, as index -1 means the
        // end. The remaining sliders keep their values.
        if (numSliders < values.size())
            values.removeRange (numSliders, values.size() - numSliders);
        else
            values.insertMultiple (-1, defaultValue, numSliders - values.size());
    }

    sendContentChangeMessage (juce::sendNotificationAsync, -1);
}

int SliderPackData::getNumSliders() const
{
    ReadWriteSpinLock::ScopedReadLock sl (getDataLock());
    return values.size();
}

void SliderPackData::setValueInternal (int sliderIndex, float value)
{
    ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());

    // The index is tested again under the lock because the count may have shrunk since, for
    // example when undoing an edit of slider 10 after a resize to 4.
    if (juce::isPositiveAndBelow (sliderIndex, values.size()))
        values.set (sliderIndex, value);
}

void SliderPackData::setValue (int sliderIndex, float value, juce::NotificationType notify, bool useUndoManager)
{
    if (! juce::isPositiveAndBelow (sliderIndex, getNumSliders()))
        return;

    if (useUndoManager && getUndoManager() != nullptr)
    {
        // getValue() runs before the action is performed, so it captures the value that undo
        // restores. The notify argument plays no part on this path: the action sends its messages
        // asynchronously.
        getUndoManager()->perform (new SliderPackAction (*this, sliderIndex, getValue (sliderIndex), value));
        return;
    }

    setValueInternal (sliderIndex, value);
    sendContentChangeMessage (notify, sliderIndex);
}

float SliderPackData::getValue (int sliderIndex) const
{
    ReadWriteSpinLock::ScopedReadLock sl (getDataLock());
    return juce::isPositiveAndBelow (sliderIndex, values.size()) ? values.getUnchecked (sliderIndex) : 0.0f;
}

// Only stores the limits: existing values are not moved into the new range, and setValue() does
// not consult it.
void SliderPackData::setRange (double minValue, double maxValue, double stepSize)
{
    minimum = minValue;
    maximum = maxValue;
    step = stepSize;
}

} // namespace kobu
