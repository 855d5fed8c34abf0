#pragma once

#include "complexdata/SimpleRingBuffer.h"

namespace vantra::analyse::Helpers
{

/** The property object of a stereo-field display: always two channels, of 512 ... 32768
    samples.
*/
class GonioMeter : public kobu::SimpleRingBuffer::PropertyObject
{
public:
    static constexpr int propertyType = 3003;

    using PropertyObject::PropertyObject;

    int getClassIndex() const override                  { return propertyType; }

    /** "BufferLength" within 512 ... 32768 (true for a length within them), "NumChannels"
        always 2 (true when it had to change); false for other names.
    */
    bool validateInt (const juce::Identifier& id, int& value) const override;

private:
    // Made once: a size request may come while the audio thread runs.
    const juce::Identifier bufferLengthId { "BufferLength" }, numChannelsId { "NumChannels" };
};

} // namespace vantra::analyse::Helpers
