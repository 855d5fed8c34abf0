#include "ui/complexdata/SimpleRingBuffer.h"

namespace kobu
{

namespace ringBufferIds
{
    const juce::Identifier NumChannels ("NumChannels");
    const juce::Identifier BufferLength ("BufferLength");
}

bool SimpleRingBuffer::PropertyObject::validateInt (const juce::Identifier&, int&) const
{
    return true;
}

//==============================================================================
SimpleRingBuffer::SimpleRingBuffer()
{
    properties = new PropertyObject (this);
    setRingBufferSize (1, defaultRingBufferSize);
}

SimpleRingBuffer::~SimpleRingBuffer()
{
    properties = nullptr;
}

void SimpleRingBuffer::setRingBufferSize (int numChannels, int numSamples)
{
    if (properties != nullptr)
    {
        properties->validateInt (ringBufferIds::NumChannels, numChannels);
        properties->validateInt (ringBufferIds::BufferLength, numSamples);
    }

    numChannels = juce::jlimit (1, 16, numChannels);
    numSamples = juce::jmax (1, numSamples);

    if (numChannels == buffer.getNumChannels() && numSamples == buffer.getNumSamples())
        return;

    {
        ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
        buffer.setSize (numChannels, numSamples);
        buffer.clear();
        writeIndex.store (0);
    }

    sendContentRedirectMessage();
}

void SimpleRingBuffer::updatePropertyObject (int propertyObjectId)
{
    if (properties != nullptr && properties->getClassIndex() == propertyObjectId)
        return;

    // Only the plain kind is known here; the analysers and envelope displays install their
    // own objects through setPropertyObject().
    struct KindOnly : public PropertyObject
    {
        KindOnly (SimpleRingBuffer* b, int kind) : PropertyObject (b), classIndex (kind) {}
        int getClassIndex() const override { return classIndex; }
        const int classIndex;
    };

    setPropertyObject (new KindOnly (this, propertyObjectId));
}

void SimpleRingBuffer::setPropertyObject (PropertyObject* newObject)
{
    properties = newObject;

    if (properties != nullptr)
        setRingBufferSize (buffer.getNumChannels(), buffer.getNumSamples());
}

void SimpleRingBuffer::write (const float* const* data, int numChannels, int numSamples) noexcept
{
    ReadWriteSpinLock::ScopedTryReadLock sl (getDataLock());

    if (! sl.isLocked())
        return;

    const int size = buffer.getNumSamples();

    if (size <= 0)
        return;

    int index = writeIndex.load();

    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < juce::jmin (numChannels, buffer.getNumChannels()); ++c)
            buffer.setSample (c, index, data[c][i]);

        index = (index + 1) % size;
    }

    writeIndex.store (index);
}

void SimpleRingBuffer::write (float value, int numSamples) noexcept
{
    ReadWriteSpinLock::ScopedTryReadLock sl (getDataLock());

    if (! sl.isLocked())
        return;

    const int size = buffer.getNumSamples();

    if (size <= 0)
        return;

    int index = writeIndex.load();

    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, index, value);

        index = (index + 1) % size;
    }

    writeIndex.store (index);
}

void SimpleRingBuffer::clear()
{
    ReadWriteSpinLock::ScopedWriteLock sl (getDataLock());
    buffer.clear();
    writeIndex.store (0);
}

} // namespace kobu
