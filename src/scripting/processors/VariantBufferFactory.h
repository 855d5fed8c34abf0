#pragma once

#include "scripting/processors/VariantBuffer.h"

namespace juce
{

/** The "Buffer" object of scripts: "Buffer.create" (numSamples) makes a new buffer of that
    size, cleared; "Buffer.referTo" (source[, offset[, numSamples]]) hands out a buffer that
    shows samples of another buffer without copying them (with more than three arguments it
    hands out the free buffer unchanged).

    The views come from a stack of 64 buffers made with the factory; one is free again when
    the script no longer holds it, so that views taken in every callback allocate nothing. A
    view keeps its source alive. "referTo" fails with "Buffer stack size reached!" when all 64
    are in use, and with "Referenced object is not a buffer" for a source that is not one; a
    stretch outside the source fails too.
*/
class VariantBuffer::Factory : public DynamicObject
{
public:
    static constexpr int stackSize = 64;

    Factory();
    ~Factory() override;

    /** A new buffer of the size (0 for anything but one number). */
    static var create (const var::NativeFunctionArgs& args);

    /** A view from the stack (see the class). */
    var referTo (const var& source, int offset, int numSamples);

    /** The first stack buffer that the script holds no longer, as it is (a call with more
        than three arguments); fails like referTo() for a source that is no buffer or a full
        stack.
    */
    VariantBuffer* takeFreeBuffer (const var& source);

private:
    ReferenceCountedArray<VariantBuffer> stack;

    JUCE_DECLARE_NON_COPYABLE (Factory)
};

} // namespace juce
