#pragma once

#include "nodegraph/ScriptMethodTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace juce
{

/** A reference-counted buffer of floats that scripts handle as a value.

    A buffer value is a var whose object is a VariantBuffer (see isBuffer() and fromVar()). A
    buffer either owns its samples or refers to outside memory (a channel that a script
    processor hands to a script) without copying it.

    Sample writes from scripts are sanitised: a value that is not a normal float (zero,
    subnormal, infinite, not a number) is stored as 0, so that scripts cannot feed denormals or
    NaNs into the audio path. Index errors throw a String that the interpreter turns into a
    script error at the call.

    The silence mark lets gain operations skip a buffer known to be silent; every write clears
    it.
*/
class VariantBuffer : public ReferenceCountedObject,
                      public vantra::ScriptMethodTable::FloatBuffer
{
public:
    using Ptr = ReferenceCountedObjectPtr<VariantBuffer>;

    /** The "Buffer" object of scripts, which makes buffers (see VariantBufferFactory.h). */
    class Factory;

    /** A buffer of the size, cleared. */
    explicit VariantBuffer (int numSamples = 0) : buffer (1, jmax (0, numSamples))
    {
        buffer.clear();
    }

    /** A buffer over outside memory, not copied (size 0 for a null pointer). */
    VariantBuffer (float* externalData, int numSamples)
    {
        referToData (externalData, numSamples);
    }

    ~VariantBuffer() override = default;

    //==============================================================================
    int size() const noexcept                       { return buffer.getNumSamples(); }
    int getNumChannels() const noexcept             { return buffer.getNumChannels(); }

    float* getWritePointer() noexcept               { isClear = false; return size() > 0 ? buffer.getWritePointer (0) : nullptr; }
    const float* getReadPointer() const noexcept    { return size() > 0 ? buffer.getReadPointer (0) : nullptr; }

    AudioBuffer<float>& getBuffer() noexcept        { return buffer; }

    // What a network's native methods see of the buffer: one channel they may write.
    float* getChannelData() noexcept override       { return getWritePointer(); }
    int getNumSamples() const noexcept override     { return size(); }
    void markAsNotClear() noexcept override         { isClear = false; }

    /** Resizes the buffer (cleared); it owns its samples afterwards. */
    void setSize (int numSamples)
    {
        buffer.setSize (1, jmax (0, numSamples));
        buffer.clear();
    }

    /** Points the buffer at outside memory of one channel, or empties it for a null pointer. */
    void referToData (float* externalData, int numSamples)
    {
        if (externalData == nullptr || numSamples <= 0)
        {
            buffer.setSize (1, 0);
            return;
        }

        float* channels[] = { externalData };
        buffer.setDataToReferTo (channels, 1, numSamples);
    }

    //==============================================================================
    /** The sample at the index; throws a String for an index outside the buffer. */
    float& operator[] (int sampleIndex)
    {
        if ((unsigned int) sampleIndex < (unsigned int) size())
            return buffer.getWritePointer (0)[sampleIndex];

        throw toDebugString() + " Error: Invalid sample index: " + String (sampleIndex);
    }

    /** The sample at the index as a double value; throws a String outside the buffer. */
    var getSample (int sampleIndex) const
    {
        if ((unsigned int) sampleIndex < (unsigned int) size())
            return (double) buffer.getReadPointer (0)[sampleIndex];

        throw toDebugString() + " Error: Invalid get sample index: " + String (sampleIndex);
    }

    /** Stores a sanitised value at the index; throws a String outside the buffer. */
    void setSample (int sampleIndex, float newValue)
    {
        if ((unsigned int) sampleIndex >= (unsigned int) size())
            throw toDebugString() + " Error: Invalid set sample index: " + String (sampleIndex);

        isClear = false;
        buffer.getWritePointer (0)[sampleIndex] = sanitise (newValue);
    }

    /** Copies this buffer into the start of the destination, sanitising the copied samples.
        Throws a String when the destination is shorter.
    */
    void copyTo (VariantBuffer& destination) const
    {
        if (destination.size() < size())
            throw String ("destination buffer too small: ") + String (size());

        if (size() == 0)
            return;

        destination.isClear = false;
        auto* d = destination.buffer.getWritePointer (0);
        FloatVectorOperations::copy (d, getReadPointer(), size());
        sanitiseRange (d, size());
    }

    /** Copies size() samples from the source, sanitising them. Throws a String when the
        source is shorter.
    */
    void copyFrom (const float* source, int numSourceSamples)
    {
        if (numSourceSamples < size())
            throw String ("second buffer too small: ") + String (size());

        if (size() == 0)
            return;

        isClear = false;
        auto* d = buffer.getWritePointer (0);
        FloatVectorOperations::copy (d, source, size());
        sanitiseRange (d, size());
    }

    /** "Buffer (size: n)", followed by the peak and RMS when there are samples. */
    String toDebugString() const
    {
        String s;
        s << "Buffer (size: " << size() << ")";

        if (size() > 0)
            s << ", Max: " << buffer.getMagnitude (0, 0, size()) << ", RMS: " << buffer.getRMSLevel (0, 0, size());

        return s;
    }

    //==============================================================================
    /** A value that is not a normal float becomes 0. */
    static float sanitise (float f) noexcept        { return std::isnormal (f) ? f : 0.0f; }

    static void sanitiseRange (float* data, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            data[i] = sanitise (data[i]);
    }

    /** The buffer that a var holds, or null. */
    static VariantBuffer* fromVar (const var& v) noexcept
    {
        return v.isObject() ? dynamic_cast<VariantBuffer*> (v.getObject()) : nullptr;
    }

    static bool isBuffer (const var& v) noexcept     { return fromVar (v) != nullptr; }

    /** The silence mark: set by code that knows the buffer is silent, cleared by writes. */
    bool isClear = false;

    /** The buffer whose samples this one shows (kept alive while it does), or null. */
    Ptr referencedBuffer;

private:
    AudioBuffer<float> buffer;

    JUCE_DECLARE_NON_COPYABLE (VariantBuffer)
};

} // namespace juce
