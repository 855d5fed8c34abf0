#include "complexdata/Oscilloscope.h"

#include "complexdata/RingBufferPropertyObjectRegistry.h"

namespace vantra::analyse::Helpers
{

// Lists this kind with the ring buffers' registry while the program starts; src/CMakeLists.txt
// names the global so that the linker keeps this file (see RingBufferPropertyObjectRegistry).
extern "C" const bool kobuRingBufferKindOscilloscope;
const bool kobuRingBufferKindOscilloscope = kobu::RingBufferPropertyObjectRegistry::add (Oscilloscope::propertyType,
    [] (kobu::SimpleRingBuffer* ring, kobu::SimpleRingBuffer::WriterBase* writer) { return new Oscilloscope (ring, writer); });

Oscilloscope::Oscilloscope (kobu::SimpleRingBuffer* buffer, kobu::SimpleRingBuffer::WriterBase* writer)
    : PropertyObject (buffer, writer)
{
    storeProperty (bufferLengthId, defaultLength);
    storeProperty (numChannelsId, 1);
}

bool Oscilloscope::validateInt (const juce::Identifier& id, int& value) const
{
    if (id == bufferLengthId)
        return limitToRange (value, 128, 65536);

    if (id == numChannelsId)
        return limitToRange (value, 1, 2);

    return false;
}

} // namespace vantra::analyse::Helpers
