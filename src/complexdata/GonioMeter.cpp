#include "complexdata/GonioMeter.h"

#include "complexdata/RingBufferPropertyObjectRegistry.h"

namespace vantra::analyse::Helpers
{

// Lists this kind with the ring buffers' registry while the program starts; src/CMakeLists.txt
// names the global so that the linker keeps this file (see RingBufferPropertyObjectRegistry).
extern "C" const bool kobuRingBufferKindGonioMeter;
const bool kobuRingBufferKindGonioMeter = kobu::RingBufferPropertyObjectRegistry::add (GonioMeter::propertyType,
    [] (kobu::SimpleRingBuffer* ring, kobu::SimpleRingBuffer::WriterBase* writer) { return new GonioMeter (ring, writer); });

bool GonioMeter::validateInt (const juce::Identifier& id, int& value) const
{
    if (id == bufferLengthId)
        return limitToRange (value, 512, 32768);

    if (id == numChannelsId)
        return forceValue (value, 2);

    return false;
}

} // namespace vantra::analyse::Helpers
