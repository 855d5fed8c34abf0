/*
 * Writes the left operand of `>>`, a buffer or a number, into the buffer on the right, unless a
 * DSP module takes over.
 */
#include "scripting/engine/RightShiftOp.h"

#include "scripting/processors/VariantBuffer.h"

namespace kobu
{

juce::var KobuJavascriptEngine::RootObject::RightShiftOp::applyToArrayOrObject (const juce::var& a, const juce::var& b) const
{
    // A DSP module on the left processes the buffers on the right.
    if (processWithDspModule (a, b))
        return a;

    if (auto* dest = juce::VariantBuffer::fromVar (b))
    {
        // With 0.5 on the left, each sample becomes 0.5f; an empty target is skipped.
        if (auto* source = juce::VariantBuffer::fromVar (a))
        {
            try { source->copyTo (*dest); }
            catch (const juce::String& message) { location.raiseError (message); }
        }
        else if (isNumberLike (a) && dest->size() > 0)
            juce::FloatVectorOperations::fill (dest->getWritePointer(), (float) (double) a, dest->size());
    }

    // Unmatched operand types also end here, without an error.
    return a;
}

} // namespace kobu
