#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "ui/complexdata/ComplexDataUIBase.h"

#include <memory>

namespace kobu
{

/** A ring buffer of display data that the audio thread writes and a display reads.

    A property object describes what the data is (an oscilloscope, an envelope's parameters,
    ...) and may force the channel count and length. Resizing reallocates and clears the
    buffer; writing never allocates and is skipped while a resize holds the lock.
*/
class SimpleRingBuffer : public ComplexDataUIBase
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SimpleRingBuffer>;

    static constexpr int defaultRingBufferSize = 8192;

    /** Describes the data and may constrain the buffer's size. */
    class PropertyObject : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<PropertyObject>;

        explicit PropertyObject (SimpleRingBuffer* buffer) : owner (buffer) {}
        ~PropertyObject() override = default;

        /** The kind of data (1000 plain display, 3001 FFT, 3002 oscilloscope, ...). */
        virtual int getClassIndex() const                   { return 1000; }

        /** May change the requested size; returns whether it accepts the channel count. */
        virtual bool validateInt (const juce::Identifier& id, int& value) const;

        SimpleRingBuffer* getOwner() const noexcept         { return static_cast<SimpleRingBuffer*> (owner.get()); }

    private:
        juce::WeakReference<ComplexDataUIBase> owner;
    };

    SimpleRingBuffer();
    ~SimpleRingBuffer() override;

    /** Sets the channel count and length (the property object may override them);
        reallocates and clears the buffer when they change.
    */
    void setRingBufferSize (int numChannels, int numSamples);

    int getNumChannels() const noexcept                     { return buffer.getNumChannels(); }
    int getRingBufferSize() const noexcept                  { return buffer.getNumSamples(); }

    /** Replaces the property object when the requested kind differs from the current one. */
    void updatePropertyObject (int propertyObjectId);

    /** Installs a property object of a kind this class does not know. */
    void setPropertyObject (PropertyObject* newObject);

    PropertyObject* getPropertyObject() const noexcept      { return properties.get(); }

    /** Appends samples of all channels; skipped when the lock is busy. Audio-thread safe. */
    void write (const float* const* data, int numChannels, int numSamples) noexcept;

    /** Appends one value to every channel. */
    void write (float value, int numSamples = 1) noexcept;

    const juce::AudioSampleBuffer& getReadBuffer() const noexcept { return buffer; }
    int getWriteIndex() const noexcept                      { return writeIndex.load(); }

    void clear();

private:
    PropertyObject::Ptr properties;
    juce::AudioSampleBuffer buffer;
    std::atomic<int> writeIndex { 0 };

    JUCE_DECLARE_NON_COPYABLE (SimpleRingBuffer)
};

} // namespace kobu
