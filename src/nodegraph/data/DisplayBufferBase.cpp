/*
 * Connects a node to the ring buffer in its display slot and writes the node's values into it.
 * setExternalData() exchanges the buffer and takes the writer role, prepare() passes on channel
 * count and sample rate, and both write paths go through a lock attempt that never blocks. Specs
 * and buffer may arrive in either order, because each side is stored and the later one completes
 * the set-up.
 */
#include "nodegraph/data/DisplayBufferBase.h"

namespace vantra::data
{

template <bool EnableBuffer>
display_buffer_base<EnableBuffer>::~display_buffer_base()
{
    // An empty block makes the override give back the writer role, so a buffer that outlives this
    // node keeps no pointer to it.
    if constexpr (EnableBuffer)
        display_buffer_base::setExternalData ({}, 0);

    ringBuffer = nullptr;
}

template <bool EnableBuffer>
void display_buffer_base<EnableBuffer>::setExternalData (const brel::ExternalData& newData, int slotIndex)
{
    if constexpr (! EnableBuffer)
    {
        base::setExternalData (newData, slotIndex);
        return;
    }
    else
    {
        // Must run before the pointer is exchanged. A node that connected later keeps the role,
        // since it is given back only by its holder.
        if (ringBuffer != nullptr && ringBuffer->getCurrentWriter() == this)
            ringBuffer->setCurrentWriter (nullptr);

        base::setExternalData (newData, slotIndex);

        auto* rb = dynamic_cast<kobu::SimpleRingBuffer*> (newData.obj);

        if (rb == nullptr)
        {
            ringBuffer = nullptr;
            return;
        }

        ringBuffer = rb;
        rb->setCurrentWriter (this);
        requestPropertyType (*rb);

        // A new buffer has not seen the earlier specs, so they are applied again.
        if (preparedSpecs.sampleRate > 0.0)
            prepare (preparedSpecs);
    }
}

template <bool EnableBuffer>
void display_buffer_base<EnableBuffer>::prepare (PrepareSpecs specs)
{
    preparedSpecs = specs;

    if (ringBuffer != nullptr)
    {
        ringBuffer->setRingBufferSize (specs.numChannels, ringBuffer->getRingBufferSize());
        ringBuffer->setSamplerate (specs.sampleRate);
    }
}

template <bool EnableBuffer>
void display_buffer_base<EnableBuffer>::writeConstantToRing (double value, int numSamples) noexcept
{
    auto* rb = ringBuffer.get();

    if (rb == nullptr)
        return;

    // One attempt at the read side (a thread that holds the write side passes); a busy lock
    // is not waited for, the ring's own guard then drops the write if a resize runs.
    kobu::ReadWriteSpinLock::ScopedTryReadLock sl (rb->getDataLock());

    if (rb->isActive() || rb->getCurrentWriter() == this)
        rb->writeConstant (value, numSamples);
}

template <bool EnableBuffer>
void display_buffer_base<EnableBuffer>::updateBuffer (const float* values, int numSamples) noexcept
{
    auto* rb = ringBuffer.get();

    if (rb == nullptr || values == nullptr)
        return;

    kobu::ReadWriteSpinLock::ScopedTryReadLock sl (rb->getDataLock());

    // write() takes an array of channel pointers; the address of the single pointer serves as an
    // array of one.
    if (rb->isActive() || rb->getCurrentWriter() == this)
        rb->write (&values, 1, numSamples);
}

template class display_buffer_base<true>;
template class display_buffer_base<false>;

} // namespace vantra::data
