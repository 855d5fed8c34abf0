#pragma once

#include "complexdata/SimpleRingBuffer.h"

namespace kobu
{

/** The property object of a ring that plots a modulation signal over time: one channel, whose
    length is a power of two within 4096 ... 131072 (65536 when it is installed).

    It is of the plain display's kind (1000): a node that plots its modulation installs it with
    install(), and other writers of that kind keep it.
*/
class ModPlotterPropertyObject : public SimpleRingBuffer::PropertyObject
{
public:
    static constexpr int propertyType = 1000;
    static constexpr int defaultLength = 65536;
    static constexpr int minLength = 4096;
    static constexpr int maxLength = 131072;

    explicit ModPlotterPropertyObject (SimpleRingBuffer* buffer);

    int getClassIndex() const override                  { return propertyType; }

    /** "BufferLength" is rounded up to a power of two within minLength ... maxLength;
        "NumChannels" is always 1.
    */
    bool validateInt (const juce::Identifier& id, int& value) const override;

    /** Shapes the ring to one channel of defaultLength samples. */
    void attachBuffer (SimpleRingBuffer& ring) override;

    /** Makes the ring plot modulation: installs a new object unless it has one already. */
    static void install (SimpleRingBuffer& ring);
};

} // namespace kobu
