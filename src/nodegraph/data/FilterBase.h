#pragma once

#include "nodegraph/data/DataBase.h"
#include "complexdata/FilterDataObject.h"

namespace vantra::data
{

/** The part of a filter node that shows its curve: the node's data slot holds a filter data
    object, and the node is a coefficient source of it.

    Handing the node a new block detaches it from the object of the previous block and
    attaches it to the new one. The node reports each parameter change with
    notifyCoefficientChange() (lock-free, so from the audio thread too) and its sample
    rate with setSampleRateOfData(); the display then asks getDisplayCoefficients() on the message
    thread, where the node computes the record from its current parameters.
*/
class filter_base : public base,
                    public kobu::FilterDataObject::Broadcaster
{
public:
    using CoefficientData = kobu::FilterDataObject::CoefficientData;

    filter_base() = default;
    ~filter_base() override = default;

    void setExternalData (const brel::ExternalData& newData, int slotIndex) override;

    /** The record of the node's current setting (all zero while the node is disabled). */
    virtual CoefficientData getDisplayCoefficients() const = 0;

    /** The filter data object of the current block, or null. */
    kobu::FilterDataObject* getFilterDataObject() const noexcept;

    /** Tells the attached object that the coefficients changed; nothing without one. */
    void notifyCoefficientChange() noexcept KOBU_NONBLOCKING;

    /** Hands the node's sample rate to the attached object when it differs (a rate of 0 or
        below is not passed on).
    */
    void setSampleRateOfData (double sampleRate) noexcept KOBU_NONBLOCKING;

private:
    bool fillCoefficientData (CoefficientData& d) const final;
};

} // namespace vantra::data
