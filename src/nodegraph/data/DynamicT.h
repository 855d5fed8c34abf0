#pragma once

#include "nodegraph/data/DynamicBase.h"

#include <type_traits>

namespace vantra::data::pimpl
{

/** A data holder that owns its internal object of type T (a SampleLookupTable, a
    SliderPackData, a MultiChannelAudioBuffer, a FilterDataObject or a SimpleRingBuffer),
    created in T's default state and handed to the receiver at once.
*/
template <class T>
class dynamicT : public dynamic_base
{
public:
    dynamicT (data::base& receiver, int slotIndex)
        : dynamic_base (receiver, getDataTypeOfClass(), slotIndex),
          ownedData (new T())
    {
        setCurrentData (ownedData.get(), true);
    }

    ~dynamicT() override
    {
        masterReference.clear();
        ownedData = nullptr;
    }

    kobu::ComplexDataUIBase* getOwnedData() override        { return ownedData.get(); }

    T* getInternalData() const noexcept                     { return ownedData.get(); }

    static constexpr DataType getDataTypeOfClass()
    {
        if constexpr (std::is_base_of_v<kobu::Table, T>)                        return DataType::Table;
        else if constexpr (std::is_base_of_v<kobu::SliderPackData, T>)          return DataType::SliderPack;
        else if constexpr (std::is_base_of_v<kobu::MultiChannelAudioBuffer, T>) return DataType::AudioFile;
        else if constexpr (std::is_base_of_v<kobu::FilterDataObject, T>)        return DataType::FilterCoefficients;
        else
        {
            static_assert (std::is_base_of_v<kobu::SimpleRingBuffer, T>, "not a complex-data class");
            return DataType::DisplayBuffer;
        }
    }

protected:
    juce::ReferenceCountedObjectPtr<T> ownedData;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (dynamicT)
};

} // namespace vantra::data::pimpl
