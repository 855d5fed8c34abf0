/*
 * Links a display ring buffer to the envelope that is its writer. When the buffer is read, its
 * contents are replaced by the envelope's current settings, so the graph shows parameters and not
 * recorded audio. The same object turns those settings into text and applies such text again.
 * Reading, export and restore all reach the envelope through getEnvelope() and do nothing to it
 * when that returns null.
 */
#include "nodegraph/envelope/flex_ahdsr_properties.h"

#include "nodegraph/data/FixedRingShape.h"
#include "complexdata/ComplexDataBase64.h"
#include "complexdata/RingBufferPropertyObjectRegistry.h"

#include <cstring>

namespace vantra::envelope::pimpl
{

flex_ahdsr_properties::flex_ahdsr_properties (kobu::SimpleRingBuffer* buffer, kobu::SimpleRingBuffer::WriterBase* w)
    : PropertyObject (buffer),
      writer (w)
{
}

flex_ahdsr_properties::~flex_ahdsr_properties() = default;

// Lists this kind with the ring buffers' registry while the program starts; src/CMakeLists.txt
// names the global so that the linker keeps this file (see RingBufferPropertyObjectRegistry).
extern "C" const bool kobuRingBufferKindFlexAhdsr;
const bool kobuRingBufferKindFlexAhdsr = kobu::RingBufferPropertyObjectRegistry::add (kobu::flex_ahdsr_base::displayPropertyType,
    [] (kobu::SimpleRingBuffer* ring, kobu::SimpleRingBuffer::WriterBase* writer) { return new flex_ahdsr_properties (ring, writer); });

bool flex_ahdsr_properties::validateInt (const juce::Identifier& id, int& value) const
{
    return data::forceRingShape (id, value, kobu::flex_ahdsr_base::numDisplayValues, 1);
}

kobu::flex_ahdsr_base* flex_ahdsr_properties::getEnvelope() const noexcept
{
    // Gives null both for a null writer and for one that is not a flex envelope, so callers must
    // test the result.
    return dynamic_cast<kobu::flex_ahdsr_base*> (writer.get());
}

void flex_ahdsr_properties::transformReadBuffer (juce::AudioSampleBuffer& b)
{
    auto* e = getEnvelope();

    if (e == nullptr || b.getNumChannels() == 0)
        return;

    float values[kobu::flex_ahdsr_base::numDisplayValues];
    e->getDisplayState (values);

    // A shorter buffer gets only the first values; in a longer one the samples after them stay as
    // they were.
    const int n = juce::jmin (b.getNumSamples(), (int) kobu::flex_ahdsr_base::numDisplayValues);
    auto* d = b.getWritePointer (0);

    for (int i = 0; i < n; ++i)
        d[i] = std::isfinite (values[i]) ? values[i] : 0.0f;
}

void flex_ahdsr_properties::installFor (kobu::SimpleRingBuffer& buffer, kobu::SimpleRingBuffer::WriterBase* w)
{
    buffer.requestPropertyObject (kobu::flex_ahdsr_base::displayPropertyType);

    // The writer is set only at construction, so an object bound to another writer is replaced,
    // not rebound. A null writer never counts as a match.
    if (auto* current = dynamic_cast<flex_ahdsr_properties*> (buffer.getPropertyObject()))
        if (current->writer.get() == w && w != nullptr)
            return;

    buffer.setPropertyObject (new flex_ahdsr_properties (&buffer, w));
}

//==============================================================================
juce::String flex_ahdsr_properties::encodeState (const float* displayValues)
{
    juce::MemoryOutputStream out;

    // The order of storedParameterIndices is the text's layout. Restoring walks the same array, so
    // reordering it would send old texts' values to the wrong parameters.
    for (int index : storedParameterIndices)
        out.writeFloat (displayValues[index]);

    return kobu::ComplexDataBase64::encode (out.getMemoryBlock());
}

bool flex_ahdsr_properties::decodeState (const juce::String& text, float* storedValues)
{
    juce::MemoryBlock block;

    // A short block would leave parameters it does not reach at 0: refused as a whole.
    if (! kobu::ComplexDataBase64::decode (text, block, 4096) || block.getSize() < (size_t) numStoredParameters * 4)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    for (int i = 0; i < numStoredParameters; ++i)
    {
        const auto bits = juce::ByteOrder::littleEndianInt (bytes + 4 * i);
        // The exponent field is 0 for zero and subnormal floats and 255 for infinity and NaN;
        // these are stored as 0. For example, 0.5 has the bits 0x3f000000, exponent 126, and is
        // kept, while 0x7f800000 has exponent 255 and becomes 0.
        const auto exponent = (bits >> 23) & 0xffu;
        float value = 0.0f;

        if (exponent != 0u && exponent != 0xffu)
            std::memcpy (&value, &bits, sizeof (value));

        storedValues[i] = value;
    }

    return true;
}

juce::String flex_ahdsr_properties::exportStateAsString() const
{
    auto* e = getEnvelope();

    if (e == nullptr)
        return {};

    float values[kobu::flex_ahdsr_base::numDisplayValues] = {};
    // The envelope reports its effective attack level: 0.3 with a sustain of 0.5 reads as 0.5.
    e->getDisplayState (values);
    return encodeState (values);
}

bool flex_ahdsr_properties::restoreStateFromString (const juce::String& text)
{
    auto* e = getEnvelope();
    float stored[numStoredParameters];

    // Decoding finishes before the first parameter is touched, so a refused text changes nothing.
    if (e == nullptr || ! decodeState (text, stored))
        return false;

    // Takes the same path as a drag on the graph: the drag handler comes first, then direct
    // application if it declines.
    for (int i = 0; i < numStoredParameters; ++i)
        e->setParameterFromDisplay (storedParameterIndices[i], (double) stored[i]);

    return true;
}

} // namespace vantra::envelope::pimpl
