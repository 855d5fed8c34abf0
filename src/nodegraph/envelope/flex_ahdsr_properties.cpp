#include "nodegraph/envelope/flex_ahdsr_properties.h"

#include "nodegraph/data/FixedRingShape.h"

namespace vantra::envelope::pimpl
{

flex_ahdsr_properties::flex_ahdsr_properties (kobu::SimpleRingBuffer* buffer, kobu::SimpleRingBuffer::WriterBase* w)
    : PropertyObject (buffer),
      writer (w)
{
}

flex_ahdsr_properties::~flex_ahdsr_properties() = default;

bool flex_ahdsr_properties::validateInt (const juce::Identifier& id, int& value) const
{
    return data::forceRingShape (id, value, kobu::flex_ahdsr_base::numDisplayValues, 1);
}

kobu::flex_ahdsr_base* flex_ahdsr_properties::getEnvelope() const noexcept
{
    return dynamic_cast<kobu::flex_ahdsr_base*> (writer.get());
}

void flex_ahdsr_properties::fillReadBuffer (juce::AudioSampleBuffer& b)
{
    auto* e = getEnvelope();

    if (e == nullptr || b.getNumChannels() == 0)
        return;

    float values[kobu::flex_ahdsr_base::numDisplayValues];
    e->getDisplayState (values);

    const int n = juce::jmin (b.getNumSamples(), (int) kobu::flex_ahdsr_base::numDisplayValues);
    auto* d = b.getWritePointer (0);

    for (int i = 0; i < n; ++i)
        d[i] = std::isfinite (values[i]) ? values[i] : 0.0f;
}

void flex_ahdsr_properties::installFor (kobu::SimpleRingBuffer& buffer, kobu::SimpleRingBuffer::WriterBase* w)
{
    buffer.setRequestedPropertyType (kobu::flex_ahdsr_base::displayPropertyType);

    if (auto* current = dynamic_cast<flex_ahdsr_properties*> (buffer.getPropertyObject()))
        if (current->writer.get() == w && w != nullptr)
            return;

    buffer.setPropertyObject (new flex_ahdsr_properties (&buffer, w));
}

} // namespace vantra::envelope::pimpl
