/*
 * Gives data holders their shared defaults: lookup by kind is passed on to one getter per kind,
 * and linkTo() does nothing.
 */
#include "complexdata/ExternalDataHolder.h"

namespace brel
{

ExternalDataHolder::~ExternalDataHolder()
{
    // From here on, weak references to the holder read null.
    masterReference.clear();
}

void ExternalDataHolder::linkTo (DataType, ExternalDataHolder&, int, int)
{
}

kobu::ComplexDataUIBase* ExternalDataHolder::getComplexBaseType (DataType t, int index)
{
    switch (t)
    {
        case DataType::Table:               return getTable (index);
        case DataType::SliderPack:          return getSliderPack (index);
        case DataType::AudioFile:           return getAudioFile (index);
        case DataType::FilterCoefficients:  return getFilterData (index);
        case DataType::DisplayBuffer:       return getDisplayBuffer (index);
        case DataType::numDataTypes:
        default:                            return nullptr;
    }
}

// Adds up the counts of the kinds before t: with 2 tables and 3 slider packs, audio file 1 gets 2
// + 3 + 1 = 6.
int ExternalDataHolder::getAbsoluteIndex (DataType t, int indexWithinKind) const
{
    int offset = 0;

    for (int k = 0; k < (int) t && k < (int) DataType::numDataTypes; ++k)
        offset += getNumDataObjects ((DataType) k);

    return offset + indexWithinKind;
}

} // namespace brel
