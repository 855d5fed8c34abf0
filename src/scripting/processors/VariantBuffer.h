#pragma once

#include "complexdata/SharedSampleBlock.h"
#include "nodegraph/ScriptMethodTable.h"
#include "tools/webview/WebViewBuffer.h"
#include "update/ObjectWithJSONConverter.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace juce
{

/** A reference-counted buffer of floats that scripts handle as a value.

    A buffer value is a var whose object is a VariantBuffer (see isBuffer() and fromVar()). A
    buffer either owns its samples or refers to outside memory (a channel that a script
    processor hands to a script) without copying it.

    Buffers carry script methods of their own (getBufferMethods(): analysis, Base64 texts,
    slices, resampling, the median filter and the decomposition into tonal, noise and
    transient parts); the script engine calls them like an object's methods.

    Sample writes from scripts are sanitised: a value that is not a normal float (zero,
    subnormal, infinite, not a number) is stored as 0, so that scripts cannot feed denormals or
    NaNs into the audio path. Index errors throw a String that the interpreter turns into a
    script error at the call.

    The silence mark lets gain operations skip a buffer known to be silent; every write clears
    it.

    A slider pack given a buffer as its values takes the samples as its storage: the buffer
    then shows the pack's block (see kobu::SharedSampleBlock).

    As a value written out a buffer is "buffer[N]" in JSON text (trace, JSON.stringify) and
    its binary form in a value stream (kobu::ValueStream, global cable data), from which the
    stream reads a buffer back.
*/
class VariantBuffer : public ReferenceCountedObject,
                      public ObjectWithJSONConverter,
                      public vantra::ScriptMethodTable::FloatBuffer,
                      public kobu::SharedSampleBlock,
                      public kobu::WebViewBuffer
{
public:
    using Ptr = ReferenceCountedObjectPtr<VariantBuffer>;

    /** The "Buffer" object of scripts, which makes buffers (see VariantBufferFactory.h). */
    class Factory;

    /** A buffer of the size, cleared. */
    explicit VariantBuffer (int numSamples = 0) : buffer (1, jmax (0, numSamples))
    {
        registerStreamReader();
        buffer.clear();
    }

    /** A buffer over outside memory, not copied (size 0 for a null pointer). */
    VariantBuffer (float* externalData, int numSamples)
    {
        registerStreamReader();
        referToData (externalData, numSamples);
    }

    /** A buffer over memory that a counted object owns: the buffer keeps the owner alive as
        long as it shows the samples, so that they stay valid whatever the owner's previous
        holder does with it.
    */
    VariantBuffer (float* externalData, int numSamples, ReferenceCountedObject* owner)
    {
        registerStreamReader();
        referToData (externalData, numSamples);

        if (size() > 0)
            sampleOwner = owner;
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

    // What a web view's WebSocket sends of the buffer, or fills with what a page sent.
    int getNumWebViewSamples() const noexcept override          { return size(); }
    const float* getWebViewSamples() const noexcept override    { return getReadPointer(); }
    float* getWebViewSamplesToWrite() noexcept override         { return getWritePointer(); }

    /** Resizes the buffer (cleared). At another size it owns its samples afterwards; at its
        own size it keeps the memory it has (and the owner of that memory).
    */
    void setSize (int numSamples)
    {
        numSamples = jmax (0, numSamples);

        if (numSamples != size())
        {
            buffer.setSize (1, numSamples);
            sampleOwner = nullptr;
            showsOutsideMemory = false;
        }

        buffer.clear();
    }

    /** Points the buffer at outside memory of one channel, or empties it for a null pointer.
        The owner of samples shown before is let go; set sampleOwner after this call to keep
        the new memory's owner alive.
    */
    void referToData (float* externalData, int numSamples)
    {
        sampleOwner = nullptr;

        if (externalData == nullptr || numSamples <= 0)
        {
            buffer.setSize (1, 0);
            showsOutsideMemory = false;
            return;
        }

        float* channels[] = { externalData };
        buffer.setDataToReferTo (channels, 1, numSamples);
        showsOutsideMemory = true;
    }

    //==============================================================================
    int getNumSharedSamples() const noexcept override                       { return size(); }
    float* getSharedSamples() noexcept override                             { return getWritePointer(); }
    ReferenceCountedObject* getSharedSampleOwner() const noexcept override  { return sampleOwner.get(); }
    bool canShareSamples() const noexcept override                          { return ! showsOutsideMemory || sampleOwner != nullptr; }

    void showSharedSamples (float* samples, int numSamples, ReferenceCountedObject* owner) override
    {
        referToData (samples, numSamples);

        if (size() > 0)
            sampleOwner = owner;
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

    /** The operation behind `a >> b`: copies this buffer into the start of the destination,
        then cleans every sample of the destination (its whole size, not only the copied
        part). Throws a String, before anything is written, when the destination is shorter.
    */
    void copyTo (VariantBuffer& destination) const
    {
        if (destination.size() < size())
            throw String ("destination buffer too small: ") + String (size());

        if (destination.size() == 0)
            return;

        destination.isClear = false;
        auto* d = destination.buffer.getWritePointer (0);

        if (size() > 0)
            FloatVectorOperations::copy (d, getReadPointer(), size());

        sanitiseRange (d, destination.size());
    }

    /** The operation behind `a << b`: copies size() samples from the start of the source's
        first channel and cleans them. Throws a String, before anything is written, when the
        source is shorter.
    */
    VariantBuffer& copyFrom (const float* const* sourceChannels, int sourceSize)
    {
        if (sourceSize < size())
            throw String ("second buffer too small: ") + String (size());

        if (size() == 0)
            return *this;

        isClear = false;
        auto* d = buffer.getWritePointer (0);
        FloatVectorOperations::copy (d, sourceChannels[0], size());
        sanitiseRange (d, size());
        return *this;
    }

    /** "Buffer (size: n)", followed by the peak and RMS (three decimals) when there are samples. */
    String toDebugString() const
    {
        String s;
        s << "Buffer (size: " << size() << ")";

        if (size() > 0)
            s << ", Max: " << String (getPeak(), 3) << ", RMS: " << String (getRMS (0, size()), 3);

        return s;
    }

    //==============================================================================
    /** The largest absolute sample (0 for a buffer known to be silent). */
    float getPeak() const noexcept
    {
        return isClear || size() == 0 ? 0.0f : buffer.getMagnitude (0, 0, size());
    }

    /** The root mean square of the range (squares summed in double precision); 0 for a buffer
        known to be silent or an empty range.
    */
    float getRMS (int start, int numSamples) const noexcept;

    /** A new buffer owning a copy of the samples. */
    Ptr clone() const;

    /** "Buffer" and the MemoryBlock Base64 text of the samples' bytes. */
    String toBase64() const;

    /** Takes the samples from a text of toBase64()'s form: false, the samples kept, for a
        text without the "Buffer" mark or not in the form. Throws "Too big" for more than
        176403 bytes.
    */
    bool fromBase64 (const String& text);

    /** The binary form: the type byte 3, the sample count as a compressed int, then the
        samples as little-endian 32-bit floats.
    */
    bool writeToStream (OutputStream& out) override;

    /** "buffer[N]", the number of samples; the formatting arguments do not matter. */
    void writeAsJSON (OutputStream& out, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces) override;

    /** Reads the binary form that writeToStream() writes, after its type byte; null when the
        stream ends early or claims more samples than it holds or than a buffer may have.
    */
    static Ptr readFromStream (InputStream& in);

    /** The type byte of a buffer's binary form. */
    static constexpr uint8 streamType = 3;

    /** Lets value streams read buffers back (readFromStream() for the type 3); once is enough. */
    static void registerStreamReader();

    /** The median of the zero-padded window of that size centred on every sample, as a new
        buffer of the same size.
    */
    Ptr applyMedianFilter (int windowSize) const;

    /** The script methods of every buffer ("normalise", "getMagnitude", ...), as native
        functions that take the buffer as their this-object. One table for all buffers, so
        that making a buffer adds nothing to it.
    */
    static const NamedValueSet& getBufferMethods();

    /** The largest buffer that fromBase64() takes, in bytes. */
    static constexpr int maxBase64Bytes = 176403;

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

    /** The object that owns the samples this buffer shows (another buffer, a slider pack's
        storage), kept alive while the buffer shows them; null while the buffer owns its samples
        or shows memory that someone else keeps valid.
    */
    ReferenceCountedObjectPtr<ReferenceCountedObject> sampleOwner;

private:
    AudioBuffer<float> buffer;
    bool showsOutsideMemory = false;

    JUCE_DECLARE_NON_COPYABLE (VariantBuffer)
};

} // namespace juce
