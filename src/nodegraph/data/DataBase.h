#pragma once

#include "complexdata/ExternalDataHolder.h"

namespace vantra::data
{

/** The part of a node that receives the complex-data block of one data slot.

    A data holder calls setExternalData() whenever the object of the slot or its storage
    changes, under the write side of the object's data lock; the node reads the block on the
    audio thread under the read side.
*/
class base
{
public:
    virtual ~base() = default;

    /** Stores the block and the slot index; nodes that keep more state override it. */
    virtual void setExternalData (const brel::ExternalData& newData, int slotIndex)
    {
        externalData = newData;
        index = slotIndex;
    }

    const brel::ExternalData& getExternalData() const noexcept { return externalData; }
    int getSlotIndex() const noexcept                          { return index; }

protected:
    brel::ExternalData externalData;
    int index = 0;
};

} // namespace vantra::data
