#pragma once

#include "complexdata/SimpleRingBuffer.h"

namespace vantra::data
{

/** The plain property object of a node's display-buffer slot: the node that writes into the
    ring decides its shape (one to sixteen channels, one sample up to the ring's maximum), as
    compiled nodes and the nodes that ask for no display kind of their own expect. It is of the
    plain kind (index 0) and is replaced as soon as a node asks for another kind.
*/
class FreeShapeRingProperties : public kobu::SimpleRingBuffer::PropertyObject
{
public:
    using PropertyObject::PropertyObject;

    /** Limits "BufferLength" to 1 ... maxRingBufferSize and "NumChannels" to 1 ... 16 and
        returns true (other names keep their value).
    */
    bool validateInt (const juce::Identifier& id, int& value) const override
    {
        if (id == bufferLengthId)
            value = juce::jlimit (1, kobu::SimpleRingBuffer::maxRingBufferSize, value);
        else if (id == numChannelsId)
            value = juce::jlimit (1, 16, value);

        return true;
    }

private:
    // Made once: a size request may come while the audio thread runs.
    const juce::Identifier bufferLengthId { "BufferLength" }, numChannelsId { "NumChannels" };
};

} // namespace vantra::data
