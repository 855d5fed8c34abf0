#pragma once

#include <juce_core/juce_core.h>

#include "ui/complexdata/FilterDataObject.h"
#include "ui/complexdata/MultiChannelAudioBuffer.h"
#include "ui/complexdata/SimpleRingBuffer.h"
#include "ui/complexdata/SliderPackData.h"
#include "ui/complexdata/Table.h"

namespace brel
{

/** The kinds of complex data that modules, node networks and scripts share, and the block
    through which a data holder hands one object to a node's data slot.

    The block describes the object as it is when the block is made (made under the object's
    data lock): its kind, its size and, for the kinds with plain sample data, a pointer to it.
    A node reads the data under the object's data lock; the holder replaces the block under the
    write side of that lock whenever the object or its storage changes. An empty block (kind
    numDataTypes) has no object.
*/
struct ExternalData
{
    enum class DataType : int
    {
        Table = 0,
        SliderPack,
        AudioFile,
        FilterCoefficients,
        DisplayBuffer,
        numDataTypes
    };

    /** An empty block. */
    ExternalData() = default;

    /** The block of an object (empty for null): a table's look-up values, a slider pack's
        values, an audio file's channels (a float* const* array), a display buffer's and a
        filter's sizes only.
    */
    explicit ExternalData (kobu::ComplexDataUIBase* object);

    /** "Table", "SliderPack", "AudioFile", "Filter", "DisplayBuffer", or with plural "Tables",
        "SliderPacks", "AudioFiles", "Filters", "DisplayBuffers".
    */
    static juce::String getDataTypeName (DataType t, bool plural = false);

    /** The kind of an object by its class; numDataTypes for null or an unknown class. */
    static DataType getDataTypeOf (const kobu::ComplexDataUIBase* object);

    bool isEmpty() const noexcept                           { return obj == nullptr; }

    DataType dataType = DataType::numDataTypes;
    int numSamples = 0;
    int numChannels = 0;
    void* data = nullptr;
    kobu::ComplexDataUIBase* obj = nullptr;
    double sampleRate = 0.0;
};

} // namespace brel
