/*
 * Moves a filter node's display link from one data object to the next, and gives the node guarded
 * access to the object it is attached to. Coefficient and sample rate messages both find their
 * target through getFilterDataObject().
 */
#include "nodegraph/data/FilterBase.h"

namespace vantra::data
{

void filter_base::setExternalData (const brel::ExternalData& newData, int slotIndex)
{
    // Fetched before the base class takes the new block, so the old object can still be detached.
    auto* previous = externalData.obj;

    if (previous != newData.obj)
        detachFromData (previous);

    base::setExternalData (newData, slotIndex);

    attachToData (newData.obj);
}

kobu::FilterDataObject* filter_base::getFilterDataObject() const noexcept
{
    // The cast below is unchecked, so the kind has to be tested first.
    if (externalData.dataType != brel::ExternalData::DataType::FilterCoefficients)
        return nullptr;

    return static_cast<kobu::FilterDataObject*> (externalData.obj);
}

void filter_base::notifyCoefficientChange() noexcept
{
    Broadcaster::sendCoefficientUpdateMessage (getFilterDataObject());
}

void filter_base::setSampleRateOfData (double sampleRate) noexcept
{
    if (auto* d = getFilterDataObject(); d != nullptr && sampleRate > 0.0)
        d->setSampleRate (sampleRate);
}

bool filter_base::fillCoefficientData (CoefficientData& d) const
{
    d = getDisplayCoefficients();
    return true;
}

} // namespace vantra::data
