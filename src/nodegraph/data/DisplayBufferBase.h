#pragma once

#include "nodegraph/core/PrepareSpecs.h"
#include "nodegraph/data/DataBase.h"
#include "complexdata/SimpleRingBuffer.h"

namespace vantra::data
{

/** The base of nodes that show what they compute in a display: they write into the ring
    buffer of their display-buffer slot on the audio thread.

    A block whose object is a ring buffer connects the node as the buffer's current writer and
    asks the buffer for the node's kind of property object; preparing sizes the buffer to the
    node's channel count and sets its sample rate. updateBuffer() is the one write of the audio
    thread: it never waits, and writes while the buffer is active or the node is its current
    writer (two nodes on one buffer both write until a script deactivates it; then only the
    last one connected).

    With EnableBuffer false the node keeps the block it is given but never connects.
*/
template <bool EnableBuffer>
class display_buffer_base : public base,
                            public kobu::SimpleRingBuffer::WriterBase
{
public:
    /** The property-object kind of a plain display. */
    static constexpr int plainPropertyType = 1000;

    display_buffer_base() = default;
    ~display_buffer_base() override;

    void setExternalData (const brel::ExternalData& newData, int slotIndex) override;

    /** Stores the specs and shapes a connected buffer (channel count, sample rate). */
    virtual void prepare (PrepareSpecs specs);

    /** Asks the ring for this node's kind of property object (a plain display here). */
    virtual void requestPropertyType (kobu::SimpleRingBuffer& buffer)  { buffer.requestPropertyObject (plainPropertyType); }

    /** Writes the value numSamples times. Audio thread: never waits, never allocates. A node
        without a buffer (as in a compiled network that gives it no data) returns here, inline
        in its frame, without a call.
    */
    void updateBuffer (double value, int numSamples) noexcept KOBU_NONBLOCKING
    {
        if (ringBuffer != nullptr)
            writeConstantToRing (value, numSamples);
    }

    /** Writes a block of values as one channel, under the same rules as updateBuffer(). */
    void updateBuffer (const float* values, int numSamples) noexcept KOBU_NONBLOCKING;

    kobu::SimpleRingBuffer* getRingBuffer() const noexcept     { return ringBuffer.get(); }
    const PrepareSpecs& getPreparedSpecs() const noexcept      { return preparedSpecs; }

protected:
    kobu::SimpleRingBuffer::Ptr ringBuffer;
    PrepareSpecs preparedSpecs;

private:
    void writeConstantToRing (double value, int numSamples) noexcept KOBU_NONBLOCKING;
};

extern template class display_buffer_base<true>;
extern template class display_buffer_base<false>;

} // namespace vantra::data
