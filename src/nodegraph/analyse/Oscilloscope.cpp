#include "nodegraph/analyse/Oscilloscope.h"

#include "complexdata/RingBufferPropertyObjectRegistry.h"

namespace vantra::analyse::Helpers
{

// Lists this kind with the ring buffers' registry while the program starts; src/CMakeLists.txt
// names the global so that the linker keeps this file (see RingBufferPropertyObjectRegistry).
extern "C" const bool kobuRingBufferKindOscilloscope;
const bool kobuRingBufferKindOscilloscope = kobu::RingBufferPropertyObjectRegistry::add (Oscilloscope::propertyType,
    [] (kobu::SimpleRingBuffer* ring, kobu::SimpleRingBuffer::WriterBase* writer) { return new Oscilloscope (ring, writer); });

bool Oscilloscope::validateInt (const juce::Identifier& id, int& value) const
{
    if (id == juce::Identifier ("BufferLength"))
        value = juce::jlimit (128, 65536, value);
    else if (id == juce::Identifier ("NumChannels"))
        value = juce::jlimit (1, 2, value);

    return true;
}

void Oscilloscope::attachBuffer (kobu::SimpleRingBuffer& ring)
{
    const auto numChannels = ring.getNumChannels();
    const auto numSamples = ring.getRingBufferSize();
    ring.setRingBufferSize (numChannels != 0 ? numChannels : 1, numSamples != 0 ? numSamples : 8192);
}

} // namespace vantra::analyse::Helpers
