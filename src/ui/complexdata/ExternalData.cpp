/*
 * Turns a complex data object into a block holding its kind, sizes and data pointer, and gives the
 * kinds their names. The constructor finds the kind with getDataTypeOf(), then reads the object
 * under its data lock through a cast chosen by that kind. The block owns neither the object nor
 * its samples, so its pointers hold only while the object keeps that storage. The name helpers
 * work from the enum value alone, which is why the names table must stay in enum order.
 */
#include "ui/complexdata/ExternalData.h"

namespace brel
{

juce::String ExternalData::getDataTypeName (DataType t, bool plural)
{
    static const char* const names[] = { "Table", "SliderPack", "AudioFile", "Filter", "DisplayBuffer" };

    if (t == constantLookup)
        return "ConstantLookup";

    // The value is used as an array index below. numDataTypes ends here too and gives an empty
    // name.
    if (! juce::isPositiveAndBelow ((int) t, (int) DataType::numDataTypes))
        return {};

    return juce::String (names[(int) t]) + (plural ? "s" : "");
}

juce::Identifier ExternalData::getNumIdentifier (DataType t)
{
    if (! juce::isPositiveAndBelow ((int) t, (int) DataType::numDataTypes))
        return {};

    return juce::Identifier ("Num" + getDataTypeName (t, true));
}

juce::String ExternalData::formatValueAsLiteral (const juce::var& value, int typeCode)
{
    if (typeCode != 16 && typeCode != 32)
        return juce::String ((juce::int64) value);

    const double d = (double) value;
    double whole = 0.0;
    const double fraction = std::modf (d, &whole);

    juce::String text;

    // modf() keeps the sign of d, hence the abs(). Above 10 in magnitude a remainder under 0.001
    // is dropped: 12.0004 becomes "12.0", while 2.0004 keeps its digits.
    if (fraction == 0.0 || (std::abs (fraction) < 0.001 && std::abs (d) > 10.0))
        text = juce::String ((juce::int64) d) + ".0";
    else
        text = juce::String (d);

    // For a whole number the loop stops at the point: "12.0" becomes "12.", and with the suffix
    // "12.f", which C++ accepts as a literal where "12f" is an error.
    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);

    if (typeCode == 16)
        text << "f";

    return text;
}

ExternalData::ExternalData (kobu::ComplexDataUIBase* object)
{
    if (object == nullptr)
        return;

    dataType = getDataTypeOf (object);

    // obj is still null here, so an object of an unknown class gives a block for which isEmpty()
    // is true.
    if (dataType == DataType::numDataTypes)
        return;

    obj = object;
    ReadWriteSpinLock::ScopedReadLock sl (object->getDataLock());

    switch (dataType)
    {
        case DataType::Table:
        {
            auto* t = static_cast<kobu::Table*> (object);
            numSamples = t->getTableSize();
            numChannels = 1;
            data = const_cast<float*> (t->getReadPointer());
            break;
        }
        case DataType::SliderPack:
        {
            auto* p = static_cast<kobu::SliderPackData*> (object);
            numSamples = p->getNumSliders();
            numChannels = 1;
            data = p->getValuePointer();
            break;
        }
        case DataType::AudioFile:
        {
            auto* a = static_cast<kobu::MultiChannelAudioBuffer*> (object);
            const auto& buffer = a->getBuffer();
            numSamples = buffer.getNumSamples();
            numChannels = buffer.getNumChannels();
            // For this kind data points to the array of channel pointers, not to samples, so a
            // reader must look at dataType before casting it.
            data = numChannels > 0 ? const_cast<float**> (buffer.getArrayOfReadPointers()) : nullptr;
            sampleRate = a->getSampleRate();
            break;
        }
        case DataType::FilterCoefficients:
            sampleRate = static_cast<kobu::FilterDataObject*> (object)->getSampleRate();
            break;
        case DataType::DisplayBuffer:
        {
            auto* r = static_cast<kobu::SimpleRingBuffer*> (object);
            numSamples = r->getRingBufferSize();
            numChannels = r->getNumChannels();
            sampleRate = r->getSamplerate();
            break;
        }
        case DataType::numDataTypes:
        default:
            break;
    }
}

// A null object fails each dynamic_cast and falls through to the end. The static_casts in the
// constructor rely on this result.
ExternalData::DataType ExternalData::getDataTypeOf (const kobu::ComplexDataUIBase* object)
{
    if (dynamic_cast<const kobu::Table*> (object) != nullptr)                   return DataType::Table;
    if (dynamic_cast<const kobu::SliderPackData*> (object) != nullptr)          return DataType::SliderPack;
    if (dynamic_cast<const kobu::MultiChannelAudioBuffer*> (object) != nullptr) return DataType::AudioFile;
    if (dynamic_cast<const kobu::FilterDataObject*> (object) != nullptr)        return DataType::FilterCoefficients;
    if (dynamic_cast<const kobu::SimpleRingBuffer*> (object) != nullptr)        return DataType::DisplayBuffer;

    return DataType::numDataTypes;
}

} // namespace brel
