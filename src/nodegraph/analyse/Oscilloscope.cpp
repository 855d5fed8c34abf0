#include "nodegraph/analyse/Oscilloscope.h"

namespace vantra::analyse::Helpers
{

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
