/*
 * Handles << for arrays and objects: a DSP module processes the right side, a buffer is
 * overwritten, and the left value is returned in every case.
 */
#include "scripting/engine/LeftShiftOp.h"

#include "scripting/processors/VariantBuffer.h"

namespace kobu
{

juce::var KobuJavascriptEngine::RootObject::LeftShiftOp::applyToArrayOrObject (const juce::var& a, const juce::var& b) const
{
    // A DSP module on the left processes the buffers on the right.
    if (processWithDspModule (a, b))
        return a;

    if (auto* dest = juce::VariantBuffer::fromVar (a))
    {
        if (auto* source = juce::VariantBuffer::fromVar (b))
        {
            const float* sourceChannels[] = { source->getReadPointer() };

            // A failed copy throws a plain text; raising it again here gives the error this
            // operator's location.
            try { dest->copyFrom (sourceChannels, source->size()); }
            catch (const juce::String& message) { location.raiseError (message); }
        }
        else if (isNumberLike (b) && dest->size() > 0)
            juce::FloatVectorOperations::fill (dest->getWritePointer(), sanitisedFloat (b), dest->size());
    }

    return a;
}

} // namespace kobu
