#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace juce
{

/** A reference-counted buffer of floats that scripts handle as a value.

    This is the part that the script processors need to hand their channels to a script: a
    counted, resizable run of samples. The script-side interface (indexing, arithmetic, the
    conversion to and from var) comes with the script objects.
*/
class VariantBuffer : public ReferenceCountedObject
{
public:
    using Ptr = ReferenceCountedObjectPtr<VariantBuffer>;

    /** A buffer of the size, cleared. */
    explicit VariantBuffer (int numSamples = 0) : buffer (1, numSamples)
    {
        buffer.clear();
    }

    ~VariantBuffer() override = default;

    int size() const noexcept                       { return buffer.getNumSamples(); }

    float* getWritePointer() noexcept               { return size() > 0 ? buffer.getWritePointer (0) : nullptr; }
    const float* getReadPointer() const noexcept    { return size() > 0 ? buffer.getReadPointer (0) : nullptr; }

    /** Resizes the buffer (cleared). */
    void setSize (int numSamples)
    {
        buffer.setSize (1, numSamples);
        buffer.clear();
    }

private:
    AudioBuffer<float> buffer;

    JUCE_DECLARE_NON_COPYABLE (VariantBuffer)
};

} // namespace juce
