/*
 * Draws each channel of the display's copy of the ring as a line, all channels over the same area.
 * A refresh replaces the copy, and painting takes its samples from there, so it needs no lock on
 * the ring.
 */
#include "complexdata/ui/RingBufferDisplay.h"

#include "complexdata/SimpleRingBuffer.h"

namespace kobu
{

RingBufferDisplay::RingBufferDisplay()
{
    setSize (defaultWidth, defaultHeight);
}

RingBufferDisplay::~RingBufferDisplay()
{
    // Comes first because the base destructor would detach only after this class's refresh() is
    // gone.
    detachFromRingBuffer();
    setLookAndFeel (nullptr);
}

void RingBufferDisplay::refresh()
{
    copyRingBuffer();
    repaint();
}

void RingBufferDisplay::paint (juce::Graphics& g)
{
    if (rb == nullptr)
        return;

    const int numSamples = shownValues.getNumSamples();
    const auto area = getLocalBounds().toFloat().reduced (2.0f);

    if (numSamples < 2 || area.isEmpty())
        return;

    g.setColour (juce::Colours::white.withAlpha (0.8f));

    for (int ch = 0; ch < shownValues.getNumChannels(); ++ch)
    {
        juce::Path p;
        const float* values = shownValues.getReadPointer (ch);
        const int numPoints = juce::jmin (numSamples, juce::jmax (2, juce::roundToInt (area.getWidth()) + 1));

        for (int i = 0; i < numPoints; ++i)
        {
            // Spreads the points from the first sample to the last: with 1000 samples and 253
            // points, point 126 reads sample 499 and point 252 sample 999. At least two points
            // keep the divisor above 0, and the 64-bit product cannot overflow.
            const int index = (int) ((juce::int64) i * (numSamples - 1) / (numPoints - 1));
            const float value = juce::jlimit (-1.0f, 1.0f, values[index]);
            const float x = area.getX() + area.getWidth() * (float) i / (float) (numPoints - 1);
            const float y = area.getCentreY() - value * area.getHeight() * 0.5f;

            if (i == 0)
                p.startNewSubPath (x, y);
            else
                p.lineTo (x, y);
        }

        g.strokePath (p, juce::PathStrokeType (1.0f));
    }
}

} // namespace kobu
