#pragma once

#include "complexdata/SimpleRingBuffer.h"

namespace kobu
{

/** The property object of a ring that plots a modulation signal over time (class index 1000,
    the kind that nodes' display buffers ask for unless they have a display of their own): one
    channel, whose length is a power of two within 4096 ... 131072 (65536 when it is installed,
    which it also stores as its "BufferLength", with 1 as "NumChannels").
*/
class ModPlotterPropertyObject : public SimpleRingBuffer::PropertyObject
{
public:
    static constexpr int propertyType = 1000;
    static constexpr int defaultLength = 65536;
    static constexpr int minLength = 4096;
    static constexpr int maxLength = 131072;

    explicit ModPlotterPropertyObject (SimpleRingBuffer* buffer, SimpleRingBuffer::WriterBase* writerToUse = nullptr);

    int getClassIndex() const override                  { return propertyType; }

    /** "BufferLength" is raised to the next power of two (unless it is one; zero counts as
        one) and then limited to minLength ... maxLength: true only for a power of two within
        that range. "NumChannels" always becomes 1: true when it was another count. Other names
        keep their value and give false.
    */
    bool validateInt (const juce::Identifier& id, int& value) const override;

    /** Shapes the ring to one channel of defaultLength samples. */
    void attachBuffer (SimpleRingBuffer& ring) override;

    /** Makes the ring plot modulation: installs a new object unless it has one already. */
    static void install (SimpleRingBuffer& ring);

private:
    // Made once: a size request may come while the audio thread runs.
    const juce::Identifier bufferLengthId { "BufferLength" }, numChannelsId { "NumChannels" };
};

} // namespace kobu
