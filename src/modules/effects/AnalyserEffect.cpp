#include "modules/effects/AnalyserEffect.h"

namespace kobu
{

AnalyserEffect::AnalyserEffect (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id),
      ProcessorWithStaticExternalData (mc, 0, 0)
{
    modChains.createChains();

    addAttribute ("PreviewType", 1.0f, "The index of the visualisation type.");
    addAttribute ("BufferSize", (float) SimpleRingBuffer::defaultRingBufferSize, "The buffer size of the internal ring buffer.");

    analyserBuffer = getDisplayBuffer (0);

    if (analyserBuffer != nullptr)
        analyserBuffer->setRingBufferSize (2, SimpleRingBuffer::defaultRingBufferSize);
}

AnalyserEffect::~AnalyserEffect() = default;

float AnalyserEffect::getAttribute (int index) const
{
    if (index == BufferSize)
        return analyserBuffer != nullptr ? (float) analyserBuffer->getRingBufferSize() : 0.0f;

    return BuiltInEffect<MasterEffectProcessor>::getAttribute (index);
}

void AnalyserEffect::setInternalAttribute (int index, float value)
{
    if (index == BufferSize)
    {
        const int size = juce::roundToInt (value);

        if (analyserBuffer != nullptr && size > 0)
            analyserBuffer->setRingBufferSize (2, size);
    }

    BuiltInEffect<MasterEffectProcessor>::setInternalAttribute (index, value);
}

} // namespace kobu
