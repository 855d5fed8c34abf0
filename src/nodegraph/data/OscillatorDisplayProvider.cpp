#include "nodegraph/data/OscillatorDisplayProvider.h"

#include "complexdata/RingBufferPropertyObjectRegistry.h"

namespace kobu
{

//==============================================================================
OscillatorDisplayProvider::OscillatorDisplayObject::OscillatorDisplayObject (SimpleRingBuffer* buffer, OscillatorDisplayProvider* p)
    : PropertyObject (buffer, p), provider (p)
{
}

// For a writer that is not an oscillator display provider the object shows no wave.
// Lists this kind with the ring buffers' registry while the program starts; src/CMakeLists.txt
// names the global so that the linker keeps this file (see RingBufferPropertyObjectRegistry).
extern "C" const bool kobuRingBufferKindOscillatorDisplay;
const bool kobuRingBufferKindOscillatorDisplay = RingBufferPropertyObjectRegistry::add (OscillatorDisplayProvider::propertyType,
    [] (SimpleRingBuffer* ring, SimpleRingBuffer::WriterBase* writer)
    {
        return new OscillatorDisplayProvider::OscillatorDisplayObject (ring, dynamic_cast<OscillatorDisplayProvider*> (writer));
    });

bool OscillatorDisplayProvider::OscillatorDisplayObject::validateInt (const juce::Identifier& id, int& value) const
{
    // A forced value reports whether it changed anything (so that an empty ring is sized to
    // the display when this object is installed); any other name reports true.
    const auto force = [&value] (int forced)
    {
        const bool changed = value != forced;
        value = forced;
        return changed;
    };

    if (id == juce::Identifier ("BufferLength"))
        return force (displayLength);

    if (id == juce::Identifier ("NumChannels"))
        return force (1);

    return true;
}

void OscillatorDisplayProvider::OscillatorDisplayObject::transformReadBuffer (juce::AudioSampleBuffer& b)
{
    if (auto* p = provider.get())
        p->fillDisplay (b);
}

//==============================================================================
OscillatorDisplayProvider::OscillatorDisplayProvider() = default;

OscillatorDisplayProvider::~OscillatorDisplayProvider()
{
    masterReference.clear();
}

juce::StringArray OscillatorDisplayProvider::getModeNames()
{
    return { "Sine", "Saw", "Triangle", "Square", "Noise" };
}

void OscillatorDisplayProvider::requestPropertyType (SimpleRingBuffer& buffer)
{
    buffer.requestPropertyObject (propertyType);

    if (buffer.getPropertyObject() == nullptr || buffer.getPropertyObject()->getClassIndex() != propertyType)
        buffer.setPropertyObject (new OscillatorDisplayObject (&buffer, this));
}

void OscillatorDisplayProvider::refreshDisplay() noexcept
{
    if (refreshDeferred)
    {
        refreshPending = true;
        return;
    }

    if (auto* rb = ringBuffer.get())
        rb->setDisplayIndex (0.0);
}

void OscillatorDisplayProvider::setRefreshDeferred (bool shouldDefer) noexcept
{
    refreshDeferred = shouldDefer;

    if (! shouldDefer && refreshPending && ringBuffer != nullptr)
    {
        refreshPending = false;
        refreshDisplay();
    }
}

void OscillatorDisplayProvider::fillDisplay (juce::AudioSampleBuffer& b)
{
    if (b.getNumChannels() < 1 || b.getNumSamples() < displayLength)
        return;

    auto local = phase;
    local.increment = (double) sineTableSize / (double) displayLength;

    auto noise = [this] { return random.nextFloat(); };
    auto* d = b.getWritePointer (0);

    for (int i = 0; i < displayLength; ++i)
        d[i] = local.tick ((int) mode, sineTable.get(), noise);
}

} // namespace kobu
