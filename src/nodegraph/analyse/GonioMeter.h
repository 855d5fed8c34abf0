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

    /** "BufferLength" within 512 ... 32768, "NumChannels" always 2. */
    bool validateInt (const juce::Identifier& id, int& value) const override
    {
        if (id == juce::Identifier ("BufferLength"))
            value = juce::jlimit (512, 32768, value);
        else if (id == juce::Identifier ("NumChannels"))
            value = 2;

        return true;
    }
};

} // namespace vantra::analyse::Helpers
