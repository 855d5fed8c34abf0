#include "scripting/processors/VariantBufferFactory.h"

namespace juce
{

VariantBuffer::Factory::Factory()
{
    for (int i = 0; i < stackSize; ++i)
        stack.add (new VariantBuffer (0));

    setMethod ("create", [] (const var::NativeFunctionArgs& args) { return create (args); });

    setMethod ("referTo", [] (const var::NativeFunctionArgs& args) -> var
    {
        auto* self = dynamic_cast<Factory*> (args.thisObject.getObject());

        if (self == nullptr)
            throw String ("Factory Object is wrong");

        const auto source = args.numArguments > 0 ? args.arguments[0] : var();

        // More arguments than the three it takes: the free buffer comes back as it was.
        if (args.numArguments > 3)
            return var (self->takeFreeBuffer (source));

        const auto offset = args.numArguments > 1 ? (int) args.arguments[1] : 0;
        const auto numSamples = args.numArguments > 2 ? (int) args.arguments[2] : -1;
        return self->referTo (source, offset, numSamples);
    });
}

VariantBuffer::Factory::~Factory()
{
    stack.clear();
}

var VariantBuffer::Factory::create (const var::NativeFunctionArgs& args)
{
    const auto numSamples = args.numArguments == 1 ? (int) args.arguments[0] : 0;

    // The size comes from a script: a negative one makes an empty buffer, a huge one fails
    // as a script error instead of exhausting memory.
    constexpr int maxSamples = 1 << 26;

    if (numSamples > maxSamples)
        throw String ("Buffer.create(): " + String (numSamples) + " samples are too many");

    return var (new VariantBuffer (jmax (0, numSamples)));
}

VariantBuffer* VariantBuffer::Factory::takeFreeBuffer (const var& source)
{
    if (VariantBuffer::fromVar (source) == nullptr)
        throw String ("Referenced object is not a buffer");

    for (auto* b : stack)
        if (b->getReferenceCount() == 1)
            return b;

    throw String ("Buffer stack size reached!");
}

var VariantBuffer::Factory::referTo (const var& source, int offset, int numSamples)
{
    auto* sourceBuffer = VariantBuffer::fromVar (source);

    if (sourceBuffer == nullptr)
        throw String ("Referenced object is not a buffer");

    if (numSamples < 0)
        numSamples = sourceBuffer->size() - offset;

    if (offset < 0 || numSamples < 0 || offset + numSamples > sourceBuffer->size())
        throw String ("Buffer.referTo(): samples " + String (offset) + " to " + String (offset + numSamples)
                      + " lie outside the buffer of " + String (sourceBuffer->size()));

    auto* b = takeFreeBuffer (source);

    // The source's samples are shown elsewhere now: they are no longer known to be silent.
    sourceBuffer->markAsNotClear();
    b->referToData (numSamples > 0 ? sourceBuffer->getWritePointer() + offset : nullptr, numSamples);
    b->sampleOwner = sourceBuffer;
    return var (b);
}

} // namespace juce
