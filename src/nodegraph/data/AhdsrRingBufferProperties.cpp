#include "nodegraph/data/AhdsrRingBufferProperties.h"

#include "nodegraph/data/FixedRingShape.h"

namespace vantra::envelope::pimpl
{

ahdsr_base::AhdsrRingBufferProperties::AhdsrRingBufferProperties (kobu::SimpleRingBuffer* buffer,
                                                                  kobu::SimpleRingBuffer::WriterBase* w)
    : PropertyObject (buffer),
      writer (w),
      engine (dynamic_cast<ahdsr_base*> (w))
{
}

ahdsr_base::AhdsrRingBufferProperties::AhdsrRingBufferProperties (kobu::SimpleRingBuffer* buffer, ahdsr_base* e)
    : PropertyObject (buffer),
      engine (e)
{
}

ahdsr_base::AhdsrRingBufferProperties::~AhdsrRingBufferProperties() = default;

bool ahdsr_base::AhdsrRingBufferProperties::validateInt (const juce::Identifier& id, int& value) const
{
    return data::forceFixedRingShape (id, value, (int) numDisplayValues, 1);
}

void ahdsr_base::AhdsrRingBufferProperties::fillReadBuffer (juce::AudioSampleBuffer& b)
{
    auto* e = engine.get();

    if (e == nullptr || b.getNumChannels() == 0)
        return;

    const int n = juce::jmin (b.getNumSamples(), (int) numDisplayValues);
    auto* d = b.getWritePointer (0);

    for (int i = 0; i < n; ++i)
        d[i] = sanitise (e->displayValues[i]);
}

void ahdsr_base::AhdsrRingBufferProperties::installFor (kobu::SimpleRingBuffer& buffer, kobu::SimpleRingBuffer::WriterBase* w)
{
    buffer.setRequestedPropertyType (displayPropertyType);

    if (auto* current = dynamic_cast<AhdsrRingBufferProperties*> (buffer.getPropertyObject()))
        if (current->getWriter() == w && w != nullptr)
            return;

    buffer.setPropertyObject (new AhdsrRingBufferProperties (&buffer, w));
}

} // namespace vantra::envelope::pimpl
