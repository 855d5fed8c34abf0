#pragma once

#include "complexdata/ComplexDataUIBase.h"

namespace kobu
{

/** The registration shared by the listeners of one kind of complex data (Table::Listener,
    MultiChannelAudioBuffer::Listener): it joins and leaves an object's updater. Each kind's
    listener turns the updater's events into its own calls in onComplexDataEvent(), which it
    overrides privately.
*/
template <class DataType>
class ComplexDataListener : private ComplexDataUIUpdaterBase::EventListener
{
public:
    ~ComplexDataListener() override = default;

    /** Registers with the object's updater (null does nothing). */
    void listenTo (DataType* d)
    {
        if (d != nullptr)
            d->addEventListener (this);
    }

    /** Leaves the object's updater (null does nothing). */
    void stopListeningTo (DataType* d)
    {
        if (d != nullptr)
            d->removeEventListener (this);
    }
};

} // namespace kobu
