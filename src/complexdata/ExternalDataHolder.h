#pragma once

#include "complexdata/ExternalData.h"

namespace brel
{

/** An object that holds complex data objects of the five kinds, numbered per kind: modules,
    node networks and script components.
*/
class ExternalDataHolder
{
public:
    using DataType = ExternalData::DataType;

    virtual ~ExternalDataHolder();

    virtual int getNumDataObjects (DataType t) const = 0;

    virtual kobu::Table* getTable (int index) = 0;
    virtual kobu::SliderPackData* getSliderPack (int index) = 0;
    virtual kobu::MultiChannelAudioBuffer* getAudioFile (int index) = 0;
    virtual kobu::FilterDataObject* getFilterData (int index) = 0;
    virtual kobu::SimpleRingBuffer* getDisplayBuffer (int index) = 0;

    /** Makes the object of another holder this holder's object at the local index. */
    virtual void linkTo (DataType t, ExternalDataHolder& other, int otherIndex, int localIndex);

    virtual bool isDataHolderActive() const = 0;

    /** The object of a kind at an index through the kind's getter, or null. */
    kobu::ComplexDataUIBase* getComplexBaseType (DataType t, int index);

    /** The running number of an object over all kinds: the index within its kind plus the
        number of objects of every kind before it (tables, slider packs, audio files, filters,
        display buffers).
    */
    int getAbsoluteIndex (DataType t, int indexWithinKind) const;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ExternalDataHolder)
};

} // namespace brel
