#pragma once

#include "complexdata/SimpleRingBuffer.h"

namespace vantra::analyse::Helpers
{

/** The property object of a waveform display: one or two channels of 128 ... 65536 samples
    (8192 and one channel unless told otherwise).
*/
class Oscilloscope : public kobu::SimpleRingBuffer::PropertyObject
{
public:
    static constexpr int propertyType = 3002;

    using PropertyObject::PropertyObject;

    int getClassIndex() const override                  { return propertyType; }

    /** "BufferLength" within 128 ... 65536, "NumChannels" within 1 ... 2. */
    bool validateInt (const juce::Identifier& id, int& value) const override;

    /** Keeps the ring's shape within those limits (one channel of 8192 samples for an empty one). */
    void attachBuffer (kobu::SimpleRingBuffer& ring) override;
};

} // namespace vantra::analyse::Helpers
