/*
 * Keeps the list of filters that feed a display, as weak references guarded by the data lock. A
 * filter that is destroyed clears its references, so its entry reads as null until the next
 * attachToData() removes it.
 */
#include "ui/complexdata/FilterDataObject.h"

namespace kobu
{

FilterDataObject::Broadcaster::~Broadcaster()
{
    masterReference.clear();
}

void FilterDataObject::Broadcaster::attachToData (FilterDataObject* data)
{
    if (data == nullptr)
        return;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (data->getDataLock());

        // Counting down keeps the indices still to be visited valid after a removal.
        for (int i = data->broadcasters.size(); --i >= 0;)
            if (data->broadcasters.getReference (i).get() == nullptr)
                data->broadcasters.remove (i);

        for (auto& b : data->broadcasters)
            if (b.get() == this)
                return;

        data->broadcasters.add (this);
    }

    // The write lock has ended with the block above. A filter that was attached already returns
    // earlier and sends no event.
    data->sendEvent (ComplexDataUIUpdaterBase::EventType::ContentChange, -1, juce::sendNotificationAsync, true);
}

//==============================================================================
FilterDataObject::FilterDataObject() = default;
FilterDataObject::~FilterDataObject() = default;

int FilterDataObject::getNumBroadcasters() const
{
    ReadWriteSpinLock::ScopedReadLock sl (getDataLock());
    return broadcasters.size();
}

// Gives null for an index out of range and also for an entry whose filter is gone, so callers must
// check each result.
FilterDataObject::Broadcaster* FilterDataObject::getBroadcaster (int index) const
{
    ReadWriteSpinLock::ScopedReadLock sl (getDataLock());
    return juce::isPositiveAndBelow (index, broadcasters.size()) ? broadcasters.getReference (index).get() : nullptr;
}

} // namespace kobu
