#include "complexdata/ModPlotterPropertyObject.h"

namespace kobu
{

ModPlotterPropertyObject::ModPlotterPropertyObject (SimpleRingBuffer* buffer, SimpleRingBuffer::WriterBase* writerToUse)
    : PropertyObject (buffer, writerToUse)
{
    storeProperty ("BufferLength", defaultLength);
    storeProperty ("NumChannels", 1);
}

bool ModPlotterPropertyObject::validateInt (const juce::Identifier& id, int& value) const
{
    if (id == bufferLengthId)
    {
        // Zero passes as a power of two here and is then raised by the range. A negative value
        // or one above the range is only limited (the next power of two of the latter might
        // not fit an int).
        const bool isPowerOfTwo = value >= 0 && juce::isPowerOfTwo (value);

        if (! isPowerOfTwo && value > 0 && value < maxLength)
            value = juce::nextPowerOfTwo (value);

        const auto limited = juce::jlimit (minLength, maxLength, value);
        const bool inRange = limited == value;
        value = limited;
        return isPowerOfTwo && inRange;
    }

    // Only one channel is plotted: true tells that the value had to change.
    if (id == numChannelsId)
        return forceValue (value, 1);

    return false;
}

void ModPlotterPropertyObject::setTransformFunction (TransformFunction f, SimpleRingBuffer::WriterBase* forWriter)
{
    transformFunction = std::move (f);
    transformWriter = forWriter;
    transformHasWriter = forWriter != nullptr;
}

bool ModPlotterPropertyObject::isTransformActive() const noexcept
{
    if (transformFunction == nullptr)
        return false;

    if (! transformHasWriter)
        return true;

    auto* writer = transformWriter.get();
    auto* ring = getOwner();
    return writer != nullptr && ring != nullptr && ring->getCurrentWriter() == writer;
}

void ModPlotterPropertyObject::transformReadBuffer (juce::AudioSampleBuffer& b)
{
    if (! isTransformActive() || b.getNumChannels() == 0)
        return;

    transformFunction (b.getWritePointer (0), b.getNumSamples());
}

void ModPlotterPropertyObject::install (SimpleRingBuffer& ring)
{
    if (dynamic_cast<ModPlotterPropertyObject*> (ring.getPropertyObject()) == nullptr)
        ring.setPropertyObject (new ModPlotterPropertyObject (&ring, ring.getCurrentWriter()));
}

} // namespace kobu
