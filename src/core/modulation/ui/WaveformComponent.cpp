/*
 * Draws a wave table as a path with one point per pixel column. The table arrives either from a
 * broadcaster, through setWaveData(), or from a ring buffer, through refresh(); both store a
 * borrowed pointer, a length and a gain and then call refreshPath(). That method needs a
 * broadcaster in both cases, for its value mapper and interpolation mode. paint() only hands the
 * finished path to the look-and-feel.
 */
#include "core/modulation/ui/WaveformComponent.h"

#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/ui/RingBufferDisplayFactory.h"
#include "core/modules/Processor.h"

namespace kobu
{

WaveformComponent::WaveformComponent (Processor* module, int tableIndex)
    : WaveformComponent (dynamic_cast<WaveformBroadcaster*> (module), tableIndex)
{
}

WaveformComponent::WaveformComponent (WaveformBroadcaster* b, int tableIndex)
    : waveIndex (tableIndex == -1 ? 0 : tableIndex)
{
    waveformPath.setUsingNonZeroWinding (true);

    setColour (backgroundColourId, juce::Colour (0x00000000));
    setColour (secondPathColourId, juce::Colour (0xffffffff));
    setColour (pathColourId, juce::Colour (0x80ffffff));

    if (b != nullptr)
    {
        // Registering sends nothing by itself, so the current table is fetched here; resized()
        // builds the first path from it.
        sourceBroadcaster = b;
        b->addWaveformListener (this);
        b->getWaveformTableValues (waveIndex, &waveData, waveLength, waveGain);
    }

    setBufferedToImage (true);
}

WaveformComponent::~WaveformComponent()
{
    detachFromRingBuffer();

    if (auto* b = sourceBroadcaster.get())
        b->removeWaveformListener (this);

    setLookAndFeel (nullptr);
}

juce::Colour WaveformComponent::getColourForAnalyserBase (int colourId) const
{
    switch (colourId)
    {
        case bgColour:
        case itemColour1:
        case itemColour2:   return findColour (colourId);
        default:            return juce::Colour (0x00000000);
    }
}

void WaveformComponent::setWaveData (const float* values, int numValues, float gain)
{
    // The values are not copied, and resized() reads them again later, so the pointer has to stay
    // valid until the next call.
    waveData = values;
    waveLength = values != nullptr ? juce::jmax (0, numValues) : 0;
    waveGain = gain;
    refreshPath();
}

void WaveformComponent::refreshPath()
{
    waveformPath.clear();

    auto* b = sourceBroadcaster.get();

    if (b == nullptr)
        return;

    // The repaint is still needed here, to remove the previous wave from the buffered image.
    if (waveLength == 0)
    {
        repaint();
        return;
    }

    const int w = getWidth();
    const float h = (float) getHeight();
    const float mid = h * 0.5f;

    // The path starts and ends on the middle line, so the filled area lies between the wave and
    // the centre.
    waveformPath.startNewSubPath (0.0f, mid);

    if (waveData != nullptr && w > 0)
    {
        // 128 values on 256 pixels give a step of 0.5: column 3 lies at position 1.5, halfway
        // between values 1 and 2.
        const double step = (double) waveLength / (double) w;
        const bool interpolate = b->interpolationMode == 1;

        for (int x = 0; x < w; ++x)
        {
            const double pos = step * x;
            const int i = juce::jlimit (0, waveLength - 1, (int) pos);
            float v = waveData[i];

            if (interpolate)
            {
                // The table is treated as one cycle: after the last value comes the first. In the
                // same example column 255 lies at 127.5 and blends values 127 and 0.
                const int j = (i + 1) % waveLength;
                const float f = (float) (pos - i);
                v = (1.0f - f) * waveData[i] + f * waveData[j];
            }

            // The factor is negative because y grows downwards. At height 100 and gain 1, a mapped
            // value of 1 gives -49 + 50 = 1, and -1 gives 99.
            const float y = b->valueMapper (v) * waveGain * (2.0f - h) * 0.5f + mid;
            waveformPath.lineTo ((float) x, y);
        }
    }

    waveformPath.lineTo ((float) w, mid);
    repaint();
}

void WaveformComponent::refresh()
{
    if (rb == nullptr)
    {
        repaint();
        return;
    }

    // Shown a ring of a broadcaster, the component draws with that broadcaster's value
    // mapper and interpolation; it does not register with it, the ring's events redraw it.
    if (sourceBroadcaster == nullptr)
        if (auto* props = dynamic_cast<WaveformBroadcaster::BroadcasterPropertyObject*> (rb->getPropertyObject()))
            sourceBroadcaster = props->getBroadcaster();

    // The table drawn is the base's copy of the ring.
    if (rb->read (shownValues) < 0 || shownValues.getNumChannels() < 1)
        shownValues.setSize (1, 0);

    // This points into shownValues, which the next read may change, so each refresh() sets pointer
    // and length anew.
    waveData = shownValues.getNumSamples() > 0 ? shownValues.getReadPointer (0) : nullptr;
    waveLength = shownValues.getNumSamples();
    waveGain = 1.0f;
    refreshPath();
}

void WaveformComponent::registerAsRingDisplay()
{
    RingBufferDisplayFactory::registerCreator (WaveformBroadcaster::BroadcasterPropertyObject::propertyType, []
    {
        // The cast picks the broadcaster constructor, as a bare nullptr would fit both. The
        // component starts without a source and takes the ring's broadcaster in refresh().
        return std::make_unique<WaveformComponent> (static_cast<WaveformBroadcaster*> (nullptr), 0);
    });
}

void WaveformComponent::paint (juce::Graphics& g)
{
    // The ring displays' drawing: a script's look-and-feel restyles every display through it.
    auto& methods = getLookAndFeelMethods();
    methods.drawAnalyserBackground (g, *this, getLocalBounds().toFloat());
    methods.drawAnalyserPath (g, *this, waveformPath);
}

void WaveformComponent::resized()
{
    // The points are tied to pixel columns and to the height, so a new size needs a new path.
    refreshPath();
}

} // namespace kobu
