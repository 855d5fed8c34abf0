#include "nodegraph/analyse/GonioMeter.h"

#include "complexdata/RingBufferPropertyObjectRegistry.h"

namespace vantra::analyse::Helpers
{

// Lists this kind with the ring buffers' registry while the program starts; src/CMakeLists.txt
// names the global so that the linker keeps this file (see RingBufferPropertyObjectRegistry).
extern "C" const bool kobuRingBufferKindGonioMeter;
const bool kobuRingBufferKindGonioMeter = kobu::RingBufferPropertyObjectRegistry::add (GonioMeter::propertyType,
    [] (kobu::SimpleRingBuffer* ring, kobu::SimpleRingBuffer::WriterBase* writer) { return new GonioMeter (ring, writer); });

} // namespace vantra::analyse::Helpers
